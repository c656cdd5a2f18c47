#pragma once
// The check a value box runs when the keyboard leaves it.
//
// The keyboard leaves a box inside Qt's handling of whatever took it: a
// shortcut (Alt+F opening the File menu), a menu item chosen, a mouse
// press on another control. A modal message box opened right there runs a
// second event loop under that handling, and the menu bar or button that is
// half way through it may not survive the loop (the File menu's shortcut
// crashed that way). So the check runs at once, and whatever it does to the
// box (a text put right, a "0" for a text that is no number) is done before
// the control that took the keyboard acts; the notices it gives wait until
// that event is over, no menu is open and no window opened meanwhile is in
// front, and are shown then, in order.
//
// Leaving means going to another control of the box's window. Another window
// taking the keyboard (a message box, another program) or a popup that gives
// it back (a menu, a list) is no leaving: the box keeps its text, and is
// checked when the keyboard really leaves it. So a message box opened by the
// page itself (Write EEPROM refusing the box's text) never brings a second
// one from the box.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kalvix {

// `check` runs each time the keyboard leaves `box`, for as long as the box
// lives. It may give notices (message boxes with OK only); a question it
// asks is put at once, as it needs its answer.
void checkOnLeave(QWidget* box, std::function<void()> check);

} // namespace kalvix
