#pragma once
// The person's own choices, as the page sees them: a list entry chosen
// (QComboBox::activated) and a text typed (QLineEdit::textEdited). A page
// counts only these as his; a control set by the program is a display.

#include "lamp.h"
#include "state.h"
#include "valueentry.h"

#include <QComboBox>
#include <QLineEdit>

namespace kalvix::test {

inline void personPicks(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

inline void personTypes(QLineEdit* box, const QString& text)
{
    box->setText(text);
    emit box->textEdited(text);
}

// The person clicks a value label and enters `text` in its dialog.
inline void personEnters(QLabel* label, const QString& text)
{
    const ValueEntryRunner before = valueEntryRunner();
    setValueEntryRunner([text](QWidget*) {
        shared().ChangeValueOK = true;
        shared().ChangeValueResult = text;
    });
    if (auto* l = qobject_cast<ClickableLabel*>(label))
        emit l->clicked();
    setValueEntryRunner(before);
}

} // namespace kalvix::test
