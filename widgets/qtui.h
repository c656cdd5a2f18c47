#pragma once
// The program's real user interface: message boxes, file dialogs, the main
// window's two status fields and the hourglass, behind the kalvix::ui() seam.

#include "ui.h"

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace kalvix {

class QtUserInterface : public UserInterface {
public:
    // dialogParent: the window message boxes and file dialogs are centred on
    // (the main window); without one the active window is used.
    explicit QtUserInterface(QWidget* dialogParent = nullptr);
    ~QtUserInterface() override;

    // The main window hands in the labels of its status fields 1 and 2. Texts
    // written before are shown at once; a null label just stops showing.
    void setStatusFields(QLabel* field1, QLabel* field2);

    MsgAnswer message(const QString& text, MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                      const QString& title = kProgramTitle) override;
    // A window-modal box on the dialog parent (application-modal when no
    // window is active), deleted when closed.
    void notice(const QString& text, MsgIcon icon = MsgIcon::None, const QString& title = kProgramTitle) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& defaultSuffix) override;
    void setStatus(int field, const QString& text) override;
    QString status(int field) const override;
    // Nesting-safe: every "on" needs its "off"; an extra "off" is ignored.
    void setBusyCursor(bool busy) override;
    int busyDepth() const { return m_busyDepth; }

    // "Text files (*.txt)|*.txt|All files (*.*)|*.*" or a Qt filter list
    // ("Text files (*.txt);;All files (*)") becomes a Qt filter list.
    static QString qtFilter(const QString& filter);

private:
    QWidget* dialogParent() const;

    QPointer<QWidget> m_parent;
    QPointer<QLabel> m_field[3];
    QString m_status[3];
    QString m_lastDir;
    int m_busyDepth = 0;
};

} // namespace kalvix
