// The one edit policy, on every page that has flag boxes and a parity option
// on a live flag word (Tamsel, Ulvane, Korvik, Gaveth, Dravon, Meralt, and
// the Wexlin's data option): what a user's change sends, what it never
// sends, and how two changes close together both reach the module.
//
// Each row names a page and one of its controls; the page, its flag word and
// the module come from the row's page number alone. Tamsel's "10KHz Counter"
// (CheckDIN1) goes by its own rule and has its own test in test_tamsel.
//
// KALVIX_TEST_GROUP="Gaveth-Wexlin" keeps the rows of those pages only, so
// that several runs of this program share the rows side by side; unset, every
// row runs.
#include "analoginpages.h"
#include "digitalinputpages.h"
#include "digitaloutpages.h"
#include "frmulvane.h"
#include "processpages.h"
#include "temperaturepages.h"
#include "modelpage.h"
#include "pagefactory.h"
#include "pagefixture.h"
#include "replymargin.h"
#include "testgroup.h"

#include <QAbstractButton>
#include <algorithm>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;
using kalvix::test::inGroup;

namespace {

// The boxes and the option on a flag word, with their bits.
using FlagControls = QList<QPair<QString, int>>;

// What a page's flag word is and how its module is set up.
struct FlagPage {
    int page;
    const char* model;
    int reg;      // the live flag word
    int copy;     // its EEPROM copy
    int firmware; // a release that has every box
    int baud;
    quint16 word; // the module's word at the start: parity on (options usable), odd off
    FlagControls controls;
    bool idleWritesModule = false; // idle, a change goes to the module's word too
};

const QList<FlagPage>& flagPages()
{
    static const FlagControls din = {
        {QStringLiteral("CheckDIN2"), 0},  // "Negate Inputs"
        {QStringLiteral("CheckDIN4"), 1},  // "Down Counters"
        {QStringLiteral("CheckDIN5"), 2},  // "Delay 12ms "
        {QStringLiteral("CheckDIN6"), 3},  // "Parity ON/OFF"
        {QStringLiteral("OptionDIN2"), 4}, // "Odd"
    };
    static const FlagControls gaveth = {
        {QStringLiteral("CheckGaveth(0)"), 1}, // "Speed Up Acquisition"
        {QStringLiteral("CheckGaveth(1)"), 2}, // "Delay 12ms"
        {QStringLiteral("CheckGaveth(2)"), 3}, // "Parity ON/OFF"
        {QStringLiteral("OptionGaveth2"), 4},  // "Odd"
    };
    static const FlagControls korvik = {
        {QStringLiteral("CheckDOUT1"), 7},  // "Safe State Set"
        {QStringLiteral("CheckDOUT2"), 0},  // "Negate Outputs"
        {QStringLiteral("CheckDOUT3"), 6},  // "Reset on Tx"
        {QStringLiteral("CheckDOUT4"), 2},  // "Delay 12ms "
        {QStringLiteral("CheckDOUT5"), 3},  // "Parity ON/OFF"
        {QStringLiteral("OptionDOUT2"), 4}, // "Odd"
    };
    static const FlagControls dravon = {
        {QStringLiteral("CheckDAQ1"), 8},  // "Square Root Extr."
        {QStringLiteral("CheckDAQ2"), 9},  // "Positive Burn Out"
        {QStringLiteral("CheckDAQ3"), 14}, // "4 wire PT100"
        {QStringLiteral("CheckDAQ4"), 3},  // "Parity ON/OFF"
        {QStringLiteral("OptionDAQ2"), 4}, // "Odd"
        {QStringLiteral("CheckDAQ5"), 2},  // "Delay 12ms"
    };
    static const FlagControls meralt = {
        {QStringLiteral("CheckDelay"), 2},      // "Delay 12ms", which the displays leave alone
        {QStringLiteral("checkParity"), 3},     // "Parity ON/OFF"
        {QStringLiteral("OptionOdd"), 4},       // "Odd"
        {QStringLiteral("CheckAuto"), 10},      // "Auto"
        {QStringLiteral("CheckResetonTx"), 15}, // "Reset on Tx": the sign bit
    };
    // Tamsel: bit 5 (autoreset, shown only); Ulvane: counting mode 1 in bits 8..;
    // The Wexlin's flag word changes on the module only by its data option
    // ("Raw" is bit 13); its boxes wait for Write EEPROM.
    static const FlagControls wexlin = {
        {QStringLiteral("OptionWexlin2"), 13}, // "Raw"
    };
    // Korvik: bit 8, which no control shows; Meralt: bit 15 set; Wexlin:
    // "INPUT #1".
    static const QList<FlagPage> pages{
        {PageKorvik, "Korvik", 40005, 40069, 3, 38400, 0x0108, korvik},
        {PageTamsel, "Tamsel", 40009, 40073, 3, 38400, 0x0028, din},
        {PageUlvane, "Ulvane", 40020, 40084, 2, 9600, 0x0108, din},
        {PageGaveth, "Gaveth", 40003, 40067, 2, 9600, 0x0008, gaveth},
        {PageDravon, "Dravon", 40010, 40074, 3, 9600, 0x0008, dravon},
        {PageMeralt, "Meralt", 40011, 40075, 3, 9600, 0x8008, meralt, true},
        {PageWexlin, "Wexlin", 40003, 40067, 3, 9600, 0x0100, wexlin},
    };
    return pages;
}

const FlagPage& flagPage(int page)
{
    for (const FlagPage& p : flagPages())
        if (p.page == page)
            return p;
    qFatal("no flag page %d", page);
}

} // namespace

class TestEditPolicy : public QObject, test::PageFixture {
    Q_OBJECT

    ModelPage* m_page = nullptr;
    FlagPage m_fp{};

    QAbstractButton* button(const QString& name) const { return control<QAbstractButton>(m_page, name); }

    // The page as the navigation makes it, shown, its module holding the
    // page's starting flag word.
    bool open(int pageNumber)
    {
        m_fp = flagPage(pageNumber);
        clearPageCreators();
        registerDigitalInputPages(); // rows, settings lists and creators
        registerDigitalOutPages();
        registerAnalogInPages();
        registerProcessPages();
        registerTemperaturePages();
        if (!setUpPage(pageNumber, m_fp.firmware, m_fp.baud))
            return false;
        sim->setReg(m_fp.reg, m_fp.word);
        m_page = openPage<ModelPage>(pageNumber, QSize(900, 700));
        clearPageCreators();
        if (!m_page)
            return false;
        // The Ulvane page paces Write EEPROM by seconds: run its pauses fast.
        if (auto* ulvane = qobject_cast<FrmUlvane*>(m_page))
            ulvane->setPauseSpeed(100);
        return true;
    }
    bool start() { return startPolling(m_page); }
    // Every request the module received, one log line each: what a failed
    // check on the order of requests shows.
    QString wire() const
    {
        QStringList lines;
        for (const SimRequest& r : sim->requests())
            lines << r.toLogLine();
        return lines.join('\n');
    }

    // The row's page opened, polling when asked; the row's control (nullptr
    // when the page could not be opened or started).
    QAbstractButton* openRow(bool polling)
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        if (!open(page) || (polling && !start()))
            return nullptr;
        return button(name);
    }

    // Columns page, control, bit: every control on every page (but the
    // pages whose idle changes go to the module, when asked).
    static void controlRows(const QStringList& ways = {QString()}, bool idleWriters = true)
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("way");
        for (const FlagPage& p : flagPages())
            for (const auto& [name, bit] : inGroup(p.model) ? p.controls : FlagControls())
                for (const QString& way : ways)
                    if (idleWriters || !p.idleWritesModule)
                        QTest::addRow("%s %s%s%s", p.model, qPrintable(name), way.isEmpty() ? "" : " ", qPrintable(way))
                            << p.page << name << bit << way;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStringList models;
        for (const FlagPage& p : flagPages())
            models << QLatin1String(p.model);
        const QString unknown = test::pageWithoutRows(models);
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown));
    }

    void cleanup() { closePage(m_page); }

    // A user's committed change while polling: a read of the live word, then
    // at once a write of it with only that bit changed.
    void userChangeWritesOneBit_data() { controlRows({"mouse", "Space"}); }
    void userChangeWritesOneBit()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, bit);
        QFETCH(QString, way);
        QAbstractButton* b = openRow(true);
        QVERIFY(b);
        QCOMPARE(b->isChecked(), bool(m_fp.word & (1 << bit))); // Start showed the module's word
        sim->clearRequests();

        const quint16 expected = m_fp.word ^ (1u << bit);
        if (way == QLatin1String("mouse"))
            click(b);
        else
            QTest::keyClick(b, Qt::Key_Space);

        QCOMPARE(requestsOn(m_fp.reg), QStringList({"03", "06=" + hexWord(expected)}));
        QCOMPARE(writes().size(), 1);
        // Nothing between the edit's read and its write: the polling waited.
        // The edit reads the one word; a polled block may start at the same
        // register (Meralt) and is no part of the edit.
        const QVector<SimRequest> log = sim->requests();
        for (int i = 0; i < log.size(); ++i)
            if (log[i].isRead() && log[i].reg == m_fp.reg && log[i].countOrValue == 1) {
                QVERIFY(i + 1 < log.size());
                QVERIFY(log[i + 1].isWrite());
            }
        QCOMPARE(sim->reg(m_fp.reg), expected);
        QCOMPARE(b->isChecked(), bool(expected & (1 << bit)));

        QVERIFY(pollRounds());
        QVERIFY(m_page->isPolling());
        QCOMPARE(writes().size(), 1);
        QCOMPARE(b->isChecked(), bool(expected & (1 << bit)));
    }

    // A right click, and a press released off the control, are no change.
    void noCommittedChangeSendsNothing_data() { controlRows(); }
    void noCommittedChangeSendsNothing()
    {
        SKIP_WITHOUT_ROWS();
        QAbstractButton* b = openRow(true);
        QVERIFY(b);
        const bool was = b->isChecked();
        sim->clearRequests();

        click(b, Qt::RightButton);
        QCOMPARE(b->isChecked(), was);
        QTest::mousePress(b, Qt::LeftButton, {}, clickPoint(b));
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() + 30, b->height() + 30));
        QCOMPARE(b->isChecked(), was);

        QVERIFY(pollRounds());
        QVERIFY(requestsOn(m_fp.reg).isEmpty());
        QVERIFY(writes().isEmpty());
        QCOMPARE(sim->reg(m_fp.reg), m_fp.word);
    }

    // What the program does to a control (showing the module's word at
    // Start, a word changed on the module, setChecked) never writes.
    void programChangesNeverWrite_data() { controlRows(); }
    void programChangesNeverWrite()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, bit);
        // Start shows the module's word (parity on) over the page's own.
        QAbstractButton* b = openRow(true);
        QVERIFY(b);
        QCOMPARE(b->isChecked(), bool(m_fp.word & (1 << bit)));
        QVERIFY2(writes().isEmpty(), qPrintable(describe(writes()).join(' ')));

        const quint16 other = m_fp.word ^ (1u << bit);
        sim->setReg(m_fp.reg, other);
        QVERIFY(pollRounds(6));
        b->setChecked(!b->isChecked());
        QVERIFY(pollRounds(6));
        QVERIFY2(writes().isEmpty(), qPrintable(describe(writes()).join(' ')));
        QCOMPARE(sim->reg(m_fp.reg), other);
        QVERIFY(m_page->isPolling());
    }

    // A second change while the first one's read waits for a late reply is
    // queued: both reach the module, each on a read of its own, in order.
    void secondChangeIsQueued_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("firstBit");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("secondBit");
        struct Pair {
            int page;
            const char* model;
            const char* first;
            int firstBit;
            const char* second;
            int secondBit;
        };
        static const Pair pairs[] = {
            {PageTamsel, "Tamsel", "CheckDIN2", 0, "CheckDIN5", 2},
            {PageTamsel, "Tamsel", "CheckDIN5", 2, "CheckDIN4", 1},
            {PageTamsel, "Tamsel", "CheckDIN4", 1, "OptionDIN2", 4},
            {PageUlvane, "Ulvane", "CheckDIN2", 0, "CheckDIN5", 2},
            {PageUlvane, "Ulvane", "CheckDIN5", 2, "CheckDIN4", 1},
            {PageUlvane, "Ulvane", "CheckDIN4", 1, "OptionDIN2", 4},
            {PageKorvik, "Korvik", "CheckDOUT2", 0, "CheckDOUT1", 7},
            {PageKorvik, "Korvik", "CheckDOUT3", 6, "OptionDOUT2", 4},
            {PageGaveth, "Gaveth", "CheckGaveth(0)", 1, "CheckGaveth(1)", 2},
            {PageGaveth, "Gaveth", "CheckGaveth(1)", 2, "OptionGaveth2", 4},
            {PageDravon, "Dravon", "CheckDAQ1", 8, "CheckDAQ3", 14},
            {PageMeralt, "Meralt", "CheckAuto", 10, "OptionOdd", 4},
        };
        for (const Pair& p : pairs)
            if (inGroup(p.model))
                QTest::addRow("%s %s then %s", p.model, p.first, p.second)
                    << p.page << QString::fromLatin1(p.first) << p.firstBit << QString::fromLatin1(p.second)
                    << p.secondBit;
    }
    void secondChangeIsQueued()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, page);
        QFETCH(QString, first);
        QFETCH(int, firstBit);
        QFETCH(QString, second);
        QFETCH(int, secondBit);
        const test::ReplyMargin margin(500); // the module below is slow, never silent
        QVERIFY(open(page));
        QVERIFY(start());
        sim->clearRequests();

        bool secondClicked = false;
        sim->injectFault(SimFault::Late, -1, 60); // every reply from now on comes late
        atRequest([this](const SimRequest& r) { return r.isRead() && r.reg == m_fp.reg; },
                  [&] {
                      secondClicked = true;
                      click(button(second));
                  });
        click(button(first));
        sim->clearFaults();
        QVERIFY(secondClicked);

        const quint16 one = m_fp.word | (1u << firstBit);
        const quint16 both = one | (1u << secondBit);
        QVERIFY2(requestsOn(m_fp.reg) == QStringList({"03", "06=" + hexWord(one), "03", "06=" + hexWord(both)}),
                 qPrintable(wire()));
        QCOMPARE(sim->reg(m_fp.reg), both);
        QVERIFY(button(first)->isChecked());
        QVERIFY(button(second)->isChecked());
        QVERIFY(!m_page->isActing());

        QVERIFY(pollRounds());
        QVERIFY(m_page->isPolling());
        QCOMPARE(sim->reg(m_fp.reg), both);
    }

    // A change whose read gets no answer writes nothing, and the control
    // shows the module's word again.
    void failedReadWritesNothing_data() { controlRows(); }
    void failedReadWritesNothing()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, bit);
        QAbstractButton* b = openRow(true);
        QVERIFY(b);
        sim->clearRequests();

        sim->injectFault(SimFault::Silence, -1);
        click(b);
        QVERIFY(writes().isEmpty());
        QCOMPARE(sim->reg(m_fp.reg), m_fp.word);
        QCOMPARE(b->isChecked(), bool(m_fp.word & (1 << bit)));
        QVERIFY2(ui.status(1).contains(QString::number(m_fp.reg)), qPrintable(ui.status(1)));
        QVERIFY(m_page->isPolling());

        sim->clearFaults();
        QTRY_COMPARE(m_page->messageLabel(), QStringLiteral("OK"));
        QVERIFY(writes().isEmpty());
    }

    // Idle, a change is the page's own: nothing is sent at the click, and
    // Write EEPROM sends it to the word's EEPROM copy.
    void idleChangeStaysOnThePage_data() { controlRows({QString()}, false); }
    void idleChangeStaysOnThePage()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, bit);
        QAbstractButton* b = openRow(false);
        QVERIFY(b);
        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(b->isChecked(), bool(m_fp.word & (1 << bit)));
        sim->clearRequests();

        const quint16 expected = m_fp.word ^ (1u << bit);
        click(b);
        QCOMPARE(b->isChecked(), bool(expected & (1 << bit)));
        QCOMPARE(sim->requestCount(), 0);

        m_page->writeEepromButton()->click();
        QStringList copies;
        for (const SimRequest& r : writes())
            if (r.reg == m_fp.copy)
                copies << hexWord(r.countOrValue);
        QCOMPARE(copies, QStringList({hexWord(expected)}));
        QCOMPARE(sim->reg(m_fp.reg), m_fp.word); // the working word waits for a reset
        QVERIFY(!m_page->isPolling());
    }
};

QTEST_MAIN(TestEditPolicy)
#include "test_editpolicy.moc"
