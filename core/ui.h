#pragma once
// The one seam through which shared routines and windows talk to the user:
// message boxes, file dialogs, the main window's status fields and the
// hourglass. The program installs the real implementation (widgets); tests
// install a scripted one so nothing ever blocks on a modal loop.

#include <QString>
#include <QStringList>

namespace kalvix {

inline const QString kProgramTitle = QStringLiteral("Kalvix");

enum class MsgIcon {
    None,
    Critical,
    Question,
    Exclamation,
    Information
};
enum class MsgButtons {
    Ok,
    YesNo,
    OkCancel
};
enum class MsgAnswer {
    Ok,
    Yes,
    No,
    Cancel
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    virtual MsgAnswer message(const QString& text, MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                              const QString& title = kProgramTitle) = 0;
    // A message box with OK alone that is not waited for: shown, and the
    // call returns at once. For what is told from inside the wait of an
    // action that goes on (a command refused while a page works on the
    // line): a box waited for there would hold the action up until it was
    // closed. Default: message().
    virtual void notice(const QString& text, MsgIcon icon = MsgIcon::None, const QString& title = kProgramTitle)
    {
        message(text, icon, MsgButtons::Ok, title);
    }
    // Empty result: the user cancelled.
    virtual QString openFileName(const QString& title, const QString& filter) = 0;
    // The save dialog adds `defaultSuffix` ("txt") to a name typed without
    // one before it asks whether to replace an existing file, so its
    // question is about the name it returns.
    virtual QString saveFileName(const QString& title, const QString& filter, const QString& defaultSuffix) = 0;
    // Status bar fields 1 and 2 of the main window.
    virtual void setStatus(int field, const QString& text) = 0;
    virtual QString status(int field) const = 0;
    // Hourglass on or off.
    virtual void setBusyCursor(bool busy) = 0;
};

// A quiet default used until something else is installed: it records the
// status fields, answers every question with its first button and every file
// dialog with "cancelled".
class NullUserInterface : public UserInterface {
public:
    MsgAnswer message(const QString&, MsgIcon, MsgButtons buttons, const QString&) override;
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void setStatus(int field, const QString& text) override;
    QString status(int field) const override;
    void setBusyCursor(bool) override {}

private:
    QString m_status[3];
};

// The installed interface (never null). install(nullptr) restores the default.
UserInterface& ui();
void installUserInterface(UserInterface* ui);

// Shorthands.
inline MsgAnswer msgBox(const QString& text, MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok)
{
    return ui().message(text, icon, buttons);
}
inline void setStatusText(int field, const QString& text) { ui().setStatus(field, text); }

// Scoped hourglass.
class BusyCursor {
public:
    BusyCursor() { ui().setBusyCursor(true); }
    ~BusyCursor() { ui().setBusyCursor(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace kalvix
