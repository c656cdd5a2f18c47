// The main window's File menu: Open and Save of the current page's settings
// file, and Exit, with the closing of the program that goes with it (its
// pages closed first, refused while a page or the scan holds the line).

#include "mdiform1.h"

#include "autoscan.h"
#include "changevalue.h"
#include "modcom.h"
#include "pageapi.h"
#include "pagewindows.h"
#include "settingsfile.h"
#include "shellwindows.h"
#include "state.h"
#include "ui.h"

#include <QApplication>
#include <QCloseEvent>

#include <exception>

namespace kalvix {

namespace {

// Exit refused while a page or the scan holds the line. A page at work that
// is not the one shown is named: what to wait for, since its Stop is not on
// the page in front.
QString exitRefusal()
{
    QString text = QStringLiteral("Communication must be stopped before exit !");
    if (const ModelPageApi* holder = pages::actingPage(); holder && holder->pageNumber() != shared().nrFinestra())
        text += QLatin1Char('\n') + pages::lineHeldText(*holder);
    return text;
}

} // namespace

void MDIForm1::OpenMNU_Click() { FileOpenCommand(); }

void MDIForm1::SaveMNU_Click() { FileSaveCommand(); }

void MDIForm1::ExitMNU_Click()
{
    if (shared().StartComm || pages::actingPage()) {
        msgBox(exitRefusal(), MsgIcon::Exclamation);
        return;
    }
    KillAllTimers();
    CloseAllForms();
    m_exitRequested = true;
    close();
}

void MDIForm1::KillAllTimers()
{
    try {
        if (ModelPageApi* p = pages::loaded(shared().nrFinestra()))
            p->stopTimers();
    } catch (const std::exception& e) {
        msgBox(QString::fromLocal8Bit(e.what()), MsgIcon::Exclamation);
    }
}

void MDIForm1::CloseAllForms()
{
    m_windows->closePages();
    m_scanWindow->hide();
    m_windows->hideFixedPages();
    // An open value-entry dialog goes too.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ChangeValue*>(w))
            dialog->reject();
}

void MDIForm1::closeEvent(QCloseEvent* event)
{
    SharedState& s = shared();
    // QueryUnload: refused while a page or the scan holds the line. The scan
    // runs inside this window's handlers, so it must never be pulled away
    // from under it.
    if (s.StartComm || s.ScanRunning || pages::actingPage()) {
        msgBox(exitRefusal(), MsgIcon::Exclamation);
        event->ignore();
        return;
    }
    // Unload.
    WriteAutoScan(s.AutoScan);
    if (!m_exitRequested)
        CloseAllForms();
    if (m_modCom->PortOpen())
        m_modCom->setPortOpen(false);
    event->accept();
}

} // namespace kalvix
