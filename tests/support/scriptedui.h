#pragma once
// A UserInterface for tests: records every message box and status text and
// answers from a queue, so no test ever blocks on a modal loop.

#include "ui.h"

#include <QFileInfo>
#include <QList>
#include <QQueue>
#include <QString>

namespace kalvix::test {

struct ShownMessage {
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
    QString title;
    bool waitedFor = true; // the caller waited for its OK (false: a notice)
};

class ScriptedUserInterface : public UserInterface {
public:
    ScriptedUserInterface() { installUserInterface(this); }
    ~ScriptedUserInterface() override { installUserInterface(nullptr); }

    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title) override
    {
        messages.append({text, icon, buttons, title, true});
        if (!answers.isEmpty())
            return answers.dequeue();
        return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
    // Recorded as a message box; it takes no answer.
    void notice(const QString& text, MsgIcon icon, const QString& title) override
    {
        messages.append({text, icon, MsgButtons::Ok, title, false});
    }
    QString openFileName(const QString&, const QString&) override
    {
        return openNames.isEmpty() ? QString() : openNames.dequeue();
    }
    // The save dialog as the user types into it: the next typed name, with
    // the default suffix added when it has none; a name that exists is asked
    // about (a message box answered from `answers`), and "No" cancels.
    QString saveFileName(const QString&, const QString&, const QString& defaultSuffix) override
    {
        saveSuffixes << defaultSuffix;
        if (saveNames.isEmpty())
            return {};
        QString name = saveNames.dequeue();
        if (!defaultSuffix.isEmpty() && !QFileInfo(name).fileName().contains(QLatin1Char('.')))
            name += QLatin1Char('.') + defaultSuffix;
        if (QFileInfo::exists(name)
            && message(QFileInfo(name).fileName() + QStringLiteral(" already exists.\nDo you want to replace it?"),
                       MsgIcon::Exclamation, MsgButtons::YesNo, kProgramTitle)
                   != MsgAnswer::Yes)
            return {};
        return name;
    }
    void setStatus(int field, const QString& text) override
    {
        if (field == 1 || field == 2) {
            statusText[field] = text;
            statusHistory.append(QStringLiteral("%1:%2").arg(field).arg(text));
        }
    }
    QString status(int field) const override { return (field == 1 || field == 2) ? statusText[field] : QString(); }
    void setBusyCursor(bool busy) override { busyDepth += busy ? 1 : -1; }

    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& m : messages)
            out << m.text;
        return out;
    }
    void clear()
    {
        messages.clear();
        statusHistory.clear();
        saveSuffixes.clear();
        statusText[1].clear();
        statusText[2].clear();
    }

    QList<ShownMessage> messages;
    QQueue<MsgAnswer> answers;
    QQueue<QString> openNames;
    QQueue<QString> saveNames; // what the user types into the save dialog
    QStringList saveSuffixes;  // the default suffix of each save dialog shown
    QString statusText[3];
    QStringList statusHistory;
    int busyDepth = 0;
};

} // namespace kalvix::test
