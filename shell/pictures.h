#pragma once
// The shell's pictures, drawn by the program itself: the gear frames of the
// activity animation, the home page's banner, the program icon and the scan
// button's picture.

#include <QIcon>
#include <QPixmap>

namespace kalvix::pictures {

// Frame 1..5 of the gear animation, 65 x 57 pixels: the activity clip's
// gears at the start of each fifth of the clip.
QPixmap gearFrame(int frame);

// The home page's banner (a module on its rail, with the series name).
QPixmap homeBanner(const QSize& size);

// The program's icon (a gear on a module's front).
QIcon programIcon();

// The scan button's picture: a magnifier over a plug.
QIcon scanIcon();

} // namespace kalvix::pictures
