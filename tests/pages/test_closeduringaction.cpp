// A page that is inside one of its actions can't be taken away: closing its
// window, closing the page, unloading the pages, Exit and closing the main
// window are refused with the message while it polls or waits for its
// module, the action then completes, and afterwards the same close goes
// through. The pages are opened in the main window as the navigation opens
// them.
//
// The refusal is tried from inside the wait: at the request the module
// receives while the page waits for its (late) reply, or at a pause of the
// Ulvane page's paced Write EEPROM. Closing the Ulvane window in that pause
// used to free the page's ModCom under the next write.
//
// The line is the acting page's own meanwhile: Check Connection, File Open,
// another page's Start, Module Reset and Write EEPROM and another page's
// activation read are refused with the name of the page at work, send
// nothing and say nothing of the module; the action completes as it would
// alone. They used to run into the page's open port ("COM1: in use by
// another program", "No devices on line", "This is not a Yarvel or Pemmet").
#include "allpagemodels.h"
#include "digitalinputpages.h"
#include "frmulvane.h"
#include "mdiform1.h"
#include "modelpage.h"
#include "pagefactory.h"
#include "pagefixture.h"
#include "pcsetup.h"
#include "replymargin.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;

namespace {
const QString kRefused = QStringLiteral("Communication must be stopped before exit !");
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");
const QString kResetDone = QStringLiteral("Module is Resetted!");
const QStringList kUlvaneCopies = {"40084", "40082", "40085", "40083"};
const QStringList kTamselCopies = {"40072", "40073", "40074"};
QString lineHeld(const QString& model)
{
    return QStringLiteral("The %1 page is communicating with its module: wait until it has finished.").arg(model);
}
} // namespace

class TestCloseDuringAction : public QObject, test::PageFixture {
    Q_OBJECT

    std::unique_ptr<MDIForm1> m_w;

    // One way of taking the page away; true when it went through at once
    // (the window or page close() said so, or the page is no longer loaded).
    bool takeAway(const QString& how, int pageNumber, QWidget* page)
    {
        if (how == QLatin1String("window closed"))
            return m_w->pageSubWindow(pageNumber)->close();
        if (how == QLatin1String("page closed"))
            return page->close();
        if (how == QLatin1String("pages unloaded"))
            m_w->CloseAllForms();
        else if (how == QLatin1String("Exit"))
            m_w->ExitMNU_Click();
        else if (how == QLatin1String("main window closed"))
            return m_w->close();
        else
            qFatal("no way %s", qPrintable(how));
        return pages::loaded(pageNumber) == nullptr;
    }

    // The main window shown with `pageNumber` chosen, and that page; the
    // Ulvane page's pauses 100 times shorter.
    ModelPage* windowWithPage(int pageNumber)
    {
        m_w = std::make_unique<MDIForm1>();
        m_w->resize(1100, 800);
        m_w->show();
        if (!QTest::qWaitForWindowExposed(m_w.get()))
            return nullptr;
        m_w->choosePage(pageNumber);
        auto* p = qobject_cast<ModelPage*>(m_w->pageWidget(pageNumber));
        if (auto* ulvane = qobject_cast<FrmUlvane*>(p))
            ulvane->setPauseSpeed(100);
        return p && p->isVisible() && shared().nrFinestra() == pageNumber ? p : nullptr;
    }

    // Runs `attempt` once from inside the wait of `p`'s action (0: at a
    // pause of the Ulvane page's Write EEPROM; else at the request
    // `function` on `reg`, the module answering late).
    void armAttempt(ModelPage* p, int function, int reg, std::function<void()> attempt)
    {
        if (function == 0) {
            auto* ulvane = qobject_cast<FrmUlvane*>(p);
            QVERIFY(ulvane);
            connect(
                ulvane, &FrmUlvane::pauseStarted, this, [ulvane, attempt] { QTimer::singleShot(0, ulvane, attempt); },
                Qt::SingleShotConnection);
        } else {
            sim->injectFault(SimFault::Late, -1, 60);
            atRequest([=](const SimRequest& r) { return r.function == function && r.reg == reg; }, attempt);
        }
    }

private Q_SLOTS:
    void cleanup()
    {
        disarm();
        if (sim)
            sim->clearFaults();
        if (m_w)
            if (auto* page = qobject_cast<ModelPage*>(m_w->pageWidget(shared().nrFinestra())))
                if (page->isPolling())
                    page->StopCommunication();
        m_w.reset();
        clearPageCreators();
    }

    void closeRefusedWhileActing_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("polling");   // Start first
        QTest::addColumn<QString>("action"); // the control clicked
        QTest::addColumn<int>("function");   // the request the close is tried at (0: at a pause)
        QTest::addColumn<int>("reg");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("written"); // registers the action writes, in order
        QTest::addColumn<QString>("done");        // its closing message
        QTest::addColumn<bool>("pollingAfter");

        for (const char* how : {"window closed", "page closed", "pages unloaded", "Exit", "main window closed"})
            QTest::addRow("Ulvane idle Write EEPROM, %s in a pause", how)
                << int(PageUlvane) << false << "WEEPDIN" << 0 << 0 << how << kUlvaneCopies << kEepromDone << false;
        QTest::newRow("Ulvane Write EEPROM while polling, window closed in a pause")
            << int(PageUlvane) << true << "WEEPDIN" << 0 << 0 << "window closed" << kUlvaneCopies << kEepromDone
            << true;
        QTest::newRow("Ulvane idle Module Reset, pages unloaded while the reset waits")
            << int(PageUlvane) << false << "ResetDIN" << 6 << 40022 << "pages unloaded" << QStringList{"40022"}
            << kResetDone << false;
        QTest::newRow("Ulvane Start, window closed while the model check waits")
            << int(PageUlvane) << false << "StartDIN" << 3 << 40001 << "window closed" << QStringList{} << QString()
            << true;
        for (const char* how : {"window closed", "Exit"})
            QTest::addRow("Tamsel live flag edit, %s while the read waits", how)
                << int(PageTamsel) << true << "CheckDIN2" << 3 << 40009 << how << QStringList{"40009"} << QString()
                << true;
        QTest::newRow("Tamsel idle Write EEPROM, pages unloaded while a write waits")
            << int(PageTamsel) << false << "WEEPDIN" << 6 << 40072 << "pages unloaded" << kTamselCopies << kEepromDone
            << false;
        QTest::newRow("Tamsel Start, main window closed while the model check waits")
            << int(PageTamsel) << false << "StartDIN" << 3 << 40001 << "main window closed" << QStringList{}
            << QString() << true;
    }
    void closeRefusedWhileActing()
    {
        QFETCH(int, page);
        QFETCH(bool, polling);
        QFETCH(QString, action);
        QFETCH(int, function);
        QFETCH(int, reg);
        QFETCH(QString, how);
        QFETCH(QStringList, written);
        QFETCH(QString, done);
        QFETCH(bool, pollingAfter);
        const test::ReplyMargin margin(500); // the module below answers late, never not at all

        const bool tamsel = page == PageTamsel;
        clearPageCreators();
        registerDigitalInputPages();
        QVERIFY(setUpPage(page, tamsel ? 3 : 2, tamsel ? 38400 : 9600));
        QPointer<ModelPage> p = windowWithPage(page);
        QVERIFY(p);
        if (polling) {
            p->startButton()->click();
            QVERIFY(p->isPolling());
            QVERIFY(pollRounds());
        }
        sim->clearRequests();
        ui.clear();

        // The close, tried once from inside the action's wait.
        int tries = 0;
        bool wentThrough = true;
        bool actingThen = false;
        auto attempt = [&] {
            if (tries++ || !p)
                return;
            actingThen = p->isActing();
            wentThrough = takeAway(how, page, p);
        };
        armAttempt(p, function, reg, attempt);
        control<QAbstractButton>(p, action)->click();
        sim->clearFaults();

        // Refused, and the page and its window outlived the wait.
        QCOMPARE(tries, 1);
        QVERIFY(actingThen);
        QVERIFY(!wentThrough);
        QVERIFY(p);
        QVERIFY(m_w->pageSubWindow(page));
        QCOMPARE(pages::loaded(page), static_cast<ModelPageApi*>(p.data()));
        QVERIFY(m_w->isVisible());
        QVERIFY(!ui.messages.isEmpty());
        QCOMPARE(ui.messages.first().text, kRefused);
        QCOMPARE(ui.messages.first().icon, MsgIcon::Exclamation);

        // The action went to its end.
        QStringList regs;
        for (const SimRequest& r : writes())
            regs << QString::number(r.reg);
        QCOMPARE(regs, written);
        QStringList said{kRefused};
        if (!done.isEmpty())
            said << done;
        QCOMPARE(ui.messageTexts(), said);
        QCOMPARE(p->isPolling(), pollingAfter);
        QVERIFY(!p->isActing());
        QVERIFY(!pages::actingPage());

        // Once it is over (and the polling stopped), the same close goes through.
        if (p->isPolling())
            p->stopButton()->click();
        QVERIFY(!shared().StartComm);
        ui.clear();
        QVERIFY(takeAway(how, page, p));
        QVERIFY(ui.messages.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!p || !p->isVisible());
        if (how != QLatin1String("page closed"))
            QVERIFY(!pages::loaded(page));
        if (how == QLatin1String("Exit") || how == QLatin1String("main window closed"))
            QVERIFY(!m_w->isVisible());
    }

    // PC-Setup shown while a page's action holds the port: the port is the
    // program's own, offered with the page at work named, not greyed as
    // "in use by another program".
    void pcSetupNamesThePageAtWork()
    {
        const test::ReplyMargin margin(500);
        clearPageCreators();
        registerDigitalInputPages();
        QVERIFY(setUpPage(PageUlvane, 2, 9600));
        QPointer<ModelPage> p = windowWithPage(PageUlvane);
        QVERIFY(p);
        QString tip;
        bool offered = false;
        armAttempt(p, 0, 0, [&] {
            m_w->LabPCSetup_Click();
            auto* com1 = control<QAbstractButton>(m_w->pcSetupPage(), QStringLiteral("SetCOM1"));
            offered = com1->isEnabled();
            tip = com1->toolTip();
        });
        control<QAbstractButton>(p, QStringLiteral("WEEPDIN"))->click();
        QCOMPARE(tip, lineHeld(QStringLiteral("Ulvane")));
        QVERIFY(offered);
        QStringList regs;
        for (const SimRequest& r : writes())
            regs << QString::number(r.reg);
        QCOMPARE(regs, kUlvaneCopies);
    }

    void otherCommandsRefusedWhileActing_data()
    {
        QTest::addColumn<int>("page");       // the page whose action holds the line
        QTest::addColumn<QString>("action"); // its control clicked
        QTest::addColumn<int>("function");   // the request the command is tried at (0: at a pause)
        QTest::addColumn<int>("reg");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("command");  // what is tried meanwhile
        QTest::addColumn<int>("other");        // the page of the command (-1: the main window's)
        QTest::addColumn<QString>("verdict");  // an activation read's verdict once it can read
        QTest::addColumn<QString>("inStatus"); // the refusal in status field 1 after this; empty: in a box

        struct Holder {
            const char* name;
            int page;
            const char* action;
            int function;
            int reg;
            QStringList written;
        };
        const Holder ulvane{"Ulvane Write EEPROM, in a pause", PageUlvane, "WEEPDIN", 0, 0, kUlvaneCopies};
        const Holder tamsel{"Tamsel Write EEPROM, while a write waits", PageTamsel, "WEEPDIN", 6, 40072, kTamselCopies};
        auto row = [](const Holder& h, const char* command, int other, const char* verdict = "",
                      const char* inStatus = "") {
            QTest::addRow("%s: %s", h.name, command)
                << h.page << h.action << h.function << h.reg << h.written << command << other << verdict << inStatus;
        };
        const char* notRead = "Settings not read. ";
        for (const Holder& h : {ulvane, tamsel}) {
            row(h, "Check Connection", -1);
            row(h, "Start", PageKorvik);
            row(h, "Pemmet label", PagePemmet, "This is not a Yarvel or Pemmet", notRead);
        }
        row(ulvane, "File Open", -1);
        row(ulvane, "Module Reset", PageKorvik);
        row(ulvane, "Write EEPROM", PageKorvik);
        row(ulvane, "CAL", PageHobrel);
        row(ulvane, "output switched", PagePresko, "", "unable to write 40003: ");
        row(ulvane, "Presko label", PagePresko, "This module is not a Presko", notRead);
        row(ulvane, "Pemmet2 label", PagePemmet2, "This is not a Pemmet2", notRead);
    }
    void otherCommandsRefusedWhileActing()
    {
        QFETCH(int, page);
        QFETCH(QString, action);
        QFETCH(int, function);
        QFETCH(int, reg);
        QFETCH(QStringList, written);
        QFETCH(QString, command);
        QFETCH(int, other);
        QFETCH(QString, verdict);
        QFETCH(QString, inStatus);
        const test::ReplyMargin margin(500);

        const bool tamsel = page == PageTamsel;
        clearPageCreators();
        test::registerAllPageModels();
        QVERIFY(setUpPage(page, tamsel ? 3 : 2, tamsel ? 38400 : 9600));
        const bool label = command.endsWith(QLatin1String(" label"));
        // A page whose buttons are pressed is there before the action; a
        // page chosen by its label comes during it.
        QPointer<ModelPage> o;
        if (other >= 0 && !label) {
            QVERIFY(windowWithPage(other));
            o = qobject_cast<ModelPage*>(m_w->pageWidget(other));
            m_w->choosePage(page);
        } else {
            QVERIFY(windowWithPage(page));
        }
        QPointer<ModelPage> p = qobject_cast<ModelPage*>(m_w->pageWidget(page));
        QVERIFY(p);
        if (auto* ulvane = qobject_cast<FrmUlvane*>(p.data()))
            ulvane->setPauseSpeed(100);

        // The action alone, for what it sends.
        sim->clearRequests();
        control<QAbstractButton>(p, action)->click();
        const QStringList alone = describe(sim->requests());
        QStringList regs;
        for (const SimRequest& r : writes())
            regs << QString::number(r.reg);
        QCOMPARE(regs, written);
        sim->clearRequests();
        ui.clear();

        QList<bool> buttonsBefore;
        auto buttons = [&o] {
            QList<bool> on;
            if (o)
                for (const QPushButton* b : {o->startButton(), o->resetButton(), o->writeEepromButton()})
                    on << (b && b->isEnabled());
            return on;
        };
        buttonsBefore = buttons();

        // The command, tried once from inside the action's wait.
        int tries = 0;
        bool actingThen = false;
        qsizetype sentBefore = -1, sentAfter = -1;
        auto attempt = [&] {
            if (tries++ || !p)
                return;
            actingThen = p->isActing();
            sentBefore = sim->requests().size();
            if (command == QLatin1String("Check Connection"))
                m_w->buttCheckDevice_Click();
            else if (command == QLatin1String("File Open"))
                m_w->OpenMNU_Click();
            else if (command == QLatin1String("Start"))
                o->startButton()->click();
            else if (command == QLatin1String("Module Reset"))
                o->resetButton()->click();
            else if (command == QLatin1String("Write EEPROM"))
                o->writeEepromButton()->click();
            else if (command == QLatin1String("CAL"))
                control<QAbstractButton>(o, QStringLiteral("buttCal(0)"))->click();
            else if (command == QLatin1String("output switched"))
                control<QAbstractButton>(o, QStringLiteral("buttOUTKorvik(0)"))->click();
            else if (label)
                m_w->choosePage(other);
            sentAfter = sim->requests().size();
        };
        armAttempt(p, function, reg, attempt);
        control<QAbstractButton>(p, action)->click();
        sim->clearFaults();

        // Refused, in the page's name, with nothing sent and nothing said
        // of any module.
        QCOMPARE(tries, 1);
        QVERIFY(actingThen);
        QCOMPARE(sentAfter, sentBefore);
        const QString held = lineHeld(p->modelName());
        // A page chosen meanwhile is in front when the action ends: its box names its page.
        QStringList said{label ? p->modelName() + QStringLiteral(" page: ") + kEepromDone : kEepromDone};
        if (!inStatus.isEmpty())
            QCOMPARE(ui.status(1), inStatus + held);
        else
            said.prepend(held);
        QCOMPARE(ui.messageTexts(), said);
        // A box waited for would hold the action up until it was closed.
        if (inStatus.isEmpty())
            QVERIFY(!ui.messages.first().waitedFor);
        for (const QString& s : ui.statusHistory)
            QVERIFY2(!s.contains(QLatin1String("in use by another program")) && !s.contains(QLatin1String("No devices"))
                         && (verdict.isEmpty() || !s.contains(verdict)),
                     qPrintable(ui.statusHistory.join('|')));
        QVERIFY(!shared().ScanRunning);
        if (o) {
            QVERIFY(!o->link().modCom().PortOpen());
            QVERIFY(!o->isPolling());
            QCOMPARE(buttons(), buttonsBefore);
        }

        // The action went to its end as it does alone.
        QCOMPARE(describe(sim->requests()), alone);
        QVERIFY(!p->isActing());

        // A page that could not read at its activation reads at the next,
        // and only then says what module it found.
        if (label) {
            sim->clearRequests();
            m_w->choosePage(page);
            m_w->choosePage(other);
            QCOMPARE(singleReads().value(0), 40001);
            QCOMPARE(ui.status(2), verdict);
            QVERIFY(!ui.status(1).contains(held));
        }
    }
};

QTEST_MAIN(TestCloseDuringAction)
#include "test_closeduringaction.moc"
