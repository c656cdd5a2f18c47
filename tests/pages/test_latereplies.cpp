// A module whose replies come after their time-out, in every part of a
// technician's round with a Tamsel: the scan's read of the settings, Check
// Connection, Start's read, the polling and Write EEPROM's model check. Once
// one reply, once every reply comes late: no register ever shows another's
// value, and Write EEPROM sends the words the module holds (40072 = filter
// 20, 40073 = flags 0x0001, 40074 = address 1 at 9600) and nothing else.
#include "modelpage.h"
#include "scanfixture.h"
#include "tamsel.h"
#include "testgroup.h"

#include <QAction>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;

namespace {

// Past the time-out of any request these tests make (the fixture's margin
// of 150 ms and a 12-register block at 9600), within two of them.
constexpr int kLateMs = 230;
constexpr int kSlowMs = 40; // within every time-out

enum class Flow {
    ScanRead,
    CheckConnection,
    StartRead,
    Polling,
    WriteModelCheck
};

} // namespace

class TestLateReplies : public QObject, test::ScanFixture {
    Q_OBJECT

    void moduleHoldsItsSettings()
    {
        QVERIFY(useModel(QStringLiteral("Tamsel")));
        for (int reg = 40002; reg <= 40013; ++reg)
            sim.setReg(reg, quint16(100 + reg - 40002)); // counters and inputs: every word its own
        sim.setReg(40008, 20);                           // filter
        sim.setReg(40009, 0x0001);                       // flags: Delay
        sim.setReg(40010, 0x0101);                       // baud code 1 (9600), address 1
    }

    // Every reply late from now on, or one: the reply to `reg`, or to the
    // next request when none is named. With one, the others come 40 ms late
    // (within their time-out), so that the late one arrives while the next
    // request waits for its own reply.
    void lateness(bool every, int reg = 0)
    {
        if (!every) {
            if (reg)
                QVERIFY(sim.injectFaultAt(reg, SimFault::Late, 1, kLateMs));
            else
                sim.injectFault(SimFault::Late, 1, kLateMs);
        }
        sim.injectFaultEvery(SimFault::Late, 1, every ? kLateMs : kSlowMs);
    }

    // What the page shows of the module's settings, as "filter/address/baud/Delay".
    QString shownSettings()
    {
        return QStringLiteral("%1/%2/%3/%4")
            .arg(text(QStringLiteral("FilterDIN")), text(QStringLiteral("AddressDIN")),
                 list(QStringLiteral("BaudDIN"))->currentText())
            .arg(checked(QStringLiteral("CheckDIN2")) ? QStringLiteral("on") : QStringLiteral("off"));
    }

    // Write EEPROM pressed: each register written with its value, once for
    // every value it got (a write tried again after a late echo is the same
    // write).
    QStringList writeEeprom()
    {
        ui.clear();
        sim.clearRequests();
        press(QStringLiteral("WEEPDIN"));
        QStringList out;
        for (const SimRequest& r : sim.requests()) {
            const QString w = QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue);
            if (r.isWrite() && !out.contains(w))
                out << w;
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() { scanAtStartUp(); }
    void cleanup() { endProgram(); }

    void noValueShifts_data()
    {
        QTest::addColumn<int>("flow");
        QTest::addColumn<bool>("every");
        const struct {
            const char* group; // the ctest entry that runs the rows
            const char* name;
            Flow flow;
        } flows[] = {
            {"scan", "scan's read", Flow::ScanRead},
            {"check", "Check Connection", Flow::CheckConnection},
            {"start", "Start's read", Flow::StartRead},
            {"polling", "polling", Flow::Polling},
            {"write", "Write EEPROM's model check", Flow::WriteModelCheck},
        };
        for (const auto& f : flows) {
            if (!test::inGroup(f.group))
                continue;
            QTest::addRow("%s, one reply late", f.name) << int(f.flow) << false;
            QTest::addRow("%s, every reply late", f.name) << int(f.flow) << true;
        }
    }
    void noValueShifts()
    {
        QFETCH(int, flow);
        QFETCH(bool, every);
        moduleHoldsItsSettings();
        const QString module = QStringLiteral("20/1/9600/on");

        // The settings reads start with 40002 (then 40003..40007, 40008, 40009, 40074).
        if (Flow(flow) == Flow::ScanRead)
            lateness(every, 40002);
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!shared().ScanRunning, 20000);
        auto* page = openedPage<ModelPage>(PageTamsel);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 20000);
        if (Flow(flow) == Flow::ScanRead) {
            sim.clearFaults();
            QCOMPARE(shownSettings(), module);
        }

        switch (Flow(flow)) {
        case Flow::ScanRead:
            break;
        case Flow::CheckConnection: {
            // The page first shows something else, so the read must bring the module's words.
            sim.setReg(40008, 21);
            page->ReadEEPromFlags();
            sim.setReg(40008, 20);
            lateness(every, 40002);
            auto* checkConnection = w->findChild<QAction*>(QStringLiteral("mnuCheckconnection"));
            QVERIFY(checkConnection);
            checkConnection->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!shared().ScanRunning, 20000);
            page = openedPage<ModelPage>(PageTamsel);
            QVERIFY(page);
            QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 20000);
            sim.clearFaults();
            QCOMPARE(shownSettings(), module);
            break;
        }
        case Flow::StartRead:
        case Flow::Polling: {
            if (Flow(flow) == Flow::StartRead)
                lateness(every);
            press(QStringLiteral("StartDIN"));
            QTRY_VERIFY_WITH_TIMEOUT(page->isPolling(), 10000);
            if (Flow(flow) == Flow::Polling)
                lateness(every);
            // Several blocks, late ones among them, shown.
            const int from = sim.requestCount();
            QTRY_VERIFY_WITH_TIMEOUT(sim.requestCount() >= from + 6, 20000);
            QCOMPARE(shownSettings(), module);
            QCOMPARE(text(QStringLiteral("TotIN(0)")), QStringLiteral("101")); // 40003
            sim.clearFaults();
            press(QStringLiteral("StopDIN"));
            QTRY_VERIFY(!page->isPolling() && !page->isActing());
            QCOMPARE(shownSettings(), module);
            break;
        }
        case Flow::WriteModelCheck:
            lateness(every, 40001);
            break;
        }

        QCOMPARE(writeEeprom(), QStringList({"40072=20", "40073=1", "40074=257"}));
        QCOMPARE(ui.messageTexts(),
                 QStringList{QStringLiteral("EEProm updated! Please reset module to apply changes.")});
        sim.clearFaults();
    }

    // Every reply to 40002 later than all its tries: the scan's read of the
    // settings fails and says which register; the replies that come after
    // it are not taken for the registers read next, and Write EEPROM sends
    // nothing.
    void readWithoutItsReplyFails()
    {
        if (!test::inGroup("scan"))
            QSKIP("another group's run");
        moduleHoldsItsSettings();
        QVERIFY(sim.injectFaultAt(40002, SimFault::Late, -1, 3 * 166 + 60));
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!shared().ScanRunning, 20000);
        auto* page = openedPage<ModelPage>(PageTamsel);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isActing(), 20000);
        QVERIFY2(ui.status(1).contains(QStringLiteral("40002")), qPrintable(ui.status(1)));
        QCOMPARE(writeEeprom(), QStringList());
        QCOMPARE(ui.messageTexts().size(), 1);
        QVERIFY2(ui.messageTexts().first().startsWith(QStringLiteral("EEProm not updated!")),
                 qPrintable(ui.messageTexts().first()));
        sim.clearFaults();
    }
};

QTEST_MAIN(TestLateReplies)
#include "test_latereplies.moc"
