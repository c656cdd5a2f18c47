/*
 * Provides a page whose calls end up as text lines in one log shared by all pages, so a test can
 * check which calls came and in what order. registerTestPages() ties page numbers to a creator,
 * which builds a TestPage serving as both widget and page interface. Start and Stop switch the
 * shared StartComm flag, and that flag also decides whether the page may close. Nothing here
 * empties the log, so a test comparing its whole content has to clear it first.
 */
#pragma once
// A small model page for the shell's tests: a widget with its own ModCom and
// Start/Stop buttons that records what the main window and the device scan
// call on it ("0:CheckFWVersion 3", "1:Activate nr=0", ...). The scan's
// hand-over runs the page's registered row, as on a real page.

#include "modcom.h"
#include "modcomline.h"
#include "navigation.h"
#include "pageapi.h"
#include "pagefactory.h"
#include "pagetable.h"
#include "scanhandover.h"
#include "state.h"
#include "ui.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace kalvix::test {

inline QStringList& pageLog()
{
    // A static in an inline function is one object for the whole program, so each source file
    // including this header sees the same list.
    static QStringList log;
    return log;
}

inline QString modelNameOf(int page)
{
    static const char* const names[] = {"Tamsel", "Korvik", "Dravon", "Meralt", "Gaveth", "Hobrel", "Ulvane",
                                        "Wexlin", "Lintor", "Pemmet", "Presko", "Brisko", "Pemmet2"};
    // The limit goes with the thirteen names above, so both must change together. Other numbers
    // give an empty string.
    return (page >= 0 && page <= 12) ? QLatin1String(names[page]) : QString();
}

class TestPage : public QWidget, public ModelPageApi {
public:
    explicit TestPage(int nr, QWidget* parent = nullptr) : QWidget(parent), m_nr(nr)
    {
        setObjectName(QStringLiteral("TestPage%1").arg(nr));
        // Every number gets two spaces, so page 2 reads "Dravon  WINDOW" here.
        setWindowTitle(modelNameOf(nr) + QStringLiteral("  WINDOW"));
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        m_start = new QPushButton(QStringLiteral("&Start"), this);
        m_start->setObjectName(QStringLiteral("StartTest"));
        auto* stop = new QPushButton(QStringLiteral("S&top"), this);
        stop->setObjectName(QStringLiteral("StopTest"));
        layout->addWidget(m_start);
        layout->addWidget(stop);
        // The timer does no work of its own; timerRunning() reports whether it is active.
        m_timer.setInterval(50);
        QObject::connect(m_start, &QPushButton::clicked, this, [this] { start(); });
        QObject::connect(stop, &QPushButton::clicked, this, [this] { stopComm(); });
        log(QStringLiteral("Load"));
    }
    // Announced from the destructor body, while the members and the QWidget base still exist.
    ~TestPage() override { pages::announceUnloaded(m_nr, this); }

    void start()
    {
        // The flag is shared, so a start is ignored while any page is communicating, and
        // navigation is not disabled a second time.
        if (shared().StartComm)
            return;
        shared().StartComm = true;
        m_timer.start();
        setStartEnabled(false);
        DisableNavigation();
    }
    void stopComm()
    {
        if (!shared().StartComm)
            return;
        shared().StartComm = false;
        m_timer.stop();
        setStartEnabled(true);
        EnableNavigation();
    }
    bool timerRunning() const { return m_timer.isActive(); }

    int pageNumber() const override { return m_nr; }
    QString modelName() const override { return modelNameOf(m_nr); }
    PageLine& line() override { return m_line; }
    void setMessageLabel(const QString& text) override { m_message = text; }
    QString messageLabel() const override { return m_message; }
    void CheckFWVersion(int release) override { log(QStringLiteral("CheckFWVersion %1").arg(release)); }
    bool ReadEEPromFlags() override
    {
        log(QStringLiteral("ReadEEPromFlags"));
        return true;
    }
    void ReadInputType() override { log(QStringLiteral("ReadInputType")); }
    void scanStarting() override { log(QStringLiteral("ScanStarting")); }
    // The hand-over a model page makes, as its registered row declares it.
    void openedByScan(int modelCode, int release) override
    {
        // A page number without a row makes the hand-over do nothing.
        if (const PageRow* row = pageRow(m_nr))
            openForScan(*this, row->scan, modelCode, release);
    }
    void windowActivated() override
    {
        const auto& nr = shared().NrFinestra;
        // An unset number is logged as "empty", which keeps it apart from window 0.
        log(QStringLiteral("Activate nr=") + (nr ? QString::number(*nr) : QStringLiteral("empty")));
    }
    void windowDeactivated() override { log(QStringLiteral("Deactivate")); }
    void setStartEnabled(bool on) override { m_start->setEnabled(on); }
    void stopTimers() override
    {
        // Unlike stopComm(), this leaves StartComm, the Start button and navigation as they are.
        m_timer.stop();
        log(QStringLiteral("stopTimers"));
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // A refused close writes no "Unload" line, so that entry in the log means the close was
        // accepted.
        if (shared().StartComm) {
            msgBox(QStringLiteral("Communication must be stopped before exit !"), MsgIcon::Exclamation);
            event->ignore();
            return;
        }
        log(QStringLiteral("Unload"));
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Escape is used up here; other keys go on to QWidget.
        if (event->key() == Qt::Key_Escape)
            shared().EscPressed = 1;
        else
            QWidget::keyPressEvent(event);
    }

private:
    void log(const QString& what) { pageLog() << QStringLiteral("%1:%2").arg(m_nr).arg(what); }

    int m_nr;
    ModCom m_com;
    // Built from m_com, which must therefore stay declared before it.
    ModComLine m_line{m_com};
    QTimer m_timer;
    QPushButton* m_start = nullptr;
    QString m_message;
};

// Registers the test page for these page numbers (all thirteen by default).
inline void registerTestPages(const QList<int>& numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
{
    // The number is captured by value because the creator runs after this loop has moved on.
    for (int nr : numbers)
        registerPageCreator(nr, [nr](QWidget* parent) {
            // The same object is handed over twice, once as the widget and once as its
            // ModelPageApi.
            auto* p = new TestPage(nr, parent);
            return PageWidget{p, p};
        });
}

} // namespace kalvix::test
