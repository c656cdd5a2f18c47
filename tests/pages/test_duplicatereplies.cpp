// A reply sent twice, on every page and every path that takes a module's
// word as what it holds: the scan's read of the page's settings, Check
// Connection, Start (its model check, with the Presko and Brisko release
// registers; the settings read of the pages that read them at Start; its
// blocks, the copy read after a block and the Meralt reads between them),
// Start pressed during a read, the polling (the Ulvane's two blocks, the
// Pemmet2's single reads after its block), the activation read, and the
// calibration window's reads (q and m, the low and the high value).
//
// Every reply comes 50 ms late (within its time-out), and the reply to the
// request before the read under test is sent again 25 ms after it (or as the
// row says), so that the copy comes while the read under test waits for its
// own reply: every time (the read made once more meets it again), or once
// (the read made once more is clean).
//
// Whatever the path, no word of another register is taken for the module's:
// - Write EEPROM sends the words the module holds, or nothing because the
//   page knows it did not read them;
// - the page shows the module's settings (its settings file, saved, is the
//   one saved after a clean read), or, where the read failed, what it showed
//   before; the calibration window's boxes show the module's values or stay
//   empty;
// - a read that failed is named: status field 1 (the calibration window's
//   status) names a register or says that the replies were out of step;
// - a copy that comes only once: the read made once more gives the module's
//   words and the path ends as on a clean line.
//
// KALVIX_TEST_GROUP="Korvik" keeps that model's reads (the scan's read,
// Check Connection, Start during a read, the activation), "KorvikStart" its
// Start and polling rows, "HobrelCal" the calibration window's; unset, every
// row runs.
#include "allpagemodels.h"
#include "dlgcalform.h"
#include "frmulvane.h"
#include "modelpage.h"
#include "replymargin.h"
#include "scanfixture.h"
#include "settingsfile.h"
#include "testgroup.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <memory>
#include <optional>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimOutcome;
using kalvix::sim::SimRequest;

namespace {

constexpr int kReplyDelayMs = 50; // every reply late, within its time-out
constexpr int kTwiceMs = 25;      // the copy: while the next request waits for its reply

enum class Path {
    ScanRead,        // the page's read of its settings after the scan opened it
    CheckConnection, // Options > Check Connection, on the page the scan opened
    StartDuringRead, // Start pressed during Check Connection's read: it runs after it
    Start,           // Start: model check, release, settings read, blocks and the reads after them
    Polling,         // the polling's ticks
    Activation,      // the page chosen again: its read of the settings
    CalSpanZero,     // the calibration window's read of q and m (input 2)
    CalLow,          // "Read low value"
    CalHigh,         // "Read high value"
};

const char* pathName(Path p)
{
    switch (p) {
    case Path::ScanRead:
        return "scan's read";
    case Path::CheckConnection:
        return "Check Connection";
    case Path::StartDuringRead:
        return "Start during the read";
    case Path::Start:
        return "Start";
    case Path::Polling:
        return "polling";
    case Path::Activation:
        return "activation";
    case Path::CalSpanZero:
        return "calibration q/m";
    case Path::CalLow:
        return "calibration low value";
    case Path::CalHigh:
        return "calibration high value";
    }
    return "";
}

// One path of one page: the reply of `prev` comes twice, and `under` is the
// read it would meet. `skip`: the reply twice only from the read of `prev`
// after that many answered ones (the scan's own read of 40001 before the
// page's model check, Start's model check before its settings read).
struct Row {
    const char* model;
    int page;
    Path path;
    int prev;
    int under;
    int skip = 0;
    int twiceMs = kTwiceMs;
    const char* group = nullptr; // the ctest entry, where groupOf's would run too long
};

// The ctest entry that runs a row: its model's reads, its Start and
// polling, or its calibration window.
QString groupOf(const Row& r)
{
    if (r.group)
        return QLatin1String(r.group);
    switch (r.path) {
    case Path::Start:
    case Path::Polling:
        return QLatin1String(r.model) + QLatin1String("Start");
    case Path::CalSpanZero:
    case Path::CalLow:
    case Path::CalHigh:
        return QLatin1String(r.model) + QLatin1String("Cal");
    default:
        return QLatin1String(r.model);
    }
}

// clang-format off
const Row kRows[] = {
    {"Tamsel", PageTamsel, Path::ScanRead, 40001, 40002, 1},
    {"Tamsel", PageTamsel, Path::CheckConnection, 40001, 40002, 1},
    {"Tamsel", PageTamsel, Path::StartDuringRead, 40074, 40001},
    {"Tamsel", PageTamsel, Path::Start, 40001, 40002},
    {"Tamsel", PageTamsel, Path::Polling, 40002, 40002},

    {"Korvik", PageKorvik, Path::ScanRead, 40001, 40002, 1},
    {"Korvik", PageKorvik, Path::CheckConnection, 40001, 40002, 1},
    {"Korvik", PageKorvik, Path::StartDuringRead, 40070, 40001},
    {"Korvik", PageKorvik, Path::Start, 40001, 40002},
    {"Korvik", PageKorvik, Path::Start, 40002, 40070},
    {"Korvik", PageKorvik, Path::Start, 40001, 40070, 0, 90},
    {"Korvik", PageKorvik, Path::Polling, 40002, 40002},

    {"Dravon", PageDravon, Path::ScanRead, 40001, 40002, 1},
    {"Dravon", PageDravon, Path::CheckConnection, 40001, 40002, 1},
    {"Dravon", PageDravon, Path::StartDuringRead, 40073, 40001},
    {"Dravon", PageDravon, Path::Start, 40001, 40002},
    {"Dravon", PageDravon, Path::Start, 40002, 40073},
    {"Dravon", PageDravon, Path::Polling, 40002, 40002},

    {"Meralt", PageMeralt, Path::ScanRead, 40001, 40002, 1},
    {"Meralt", PageMeralt, Path::CheckConnection, 40001, 40002, 1},
    {"Meralt", PageMeralt, Path::StartDuringRead, 40011, 40001},
    {"Meralt", PageMeralt, Path::Polling, 40011, 40011},
    {"Meralt", PageMeralt, Path::Start, 40001, 40002},
    {"Meralt", PageMeralt, Path::Start, 40002, 40073},
    {"Meralt", PageMeralt, Path::Start, 40073, 40011},
    {"Meralt", PageMeralt, Path::Start, 40011, 40083, 0, kTwiceMs, "MeraltStart2"},
    {"Meralt", PageMeralt, Path::Start, 40073, 40083, 0, 80, "MeraltStart2"},

    {"Hobrel", PageHobrel, Path::ScanRead, 40001, 40004},
    {"Hobrel", PageHobrel, Path::CheckConnection, 40001, 40004},
    {"Hobrel", PageHobrel, Path::StartDuringRead, 40011, 40001},
    {"Hobrel", PageHobrel, Path::Start, 40001, 40002},
    {"Hobrel", PageHobrel, Path::Start, 40002, 40066},
    {"Hobrel", PageHobrel, Path::Polling, 40012, 40012},
    {"Hobrel", PageHobrel, Path::CalSpanZero, 40022, 40026},
    {"Hobrel", PageHobrel, Path::CalLow, 40026, 40014},
    {"Hobrel", PageHobrel, Path::CalHigh, 40014, 40014},

    {"Gaveth", PageGaveth, Path::ScanRead, 40001, 40004, 1},
    {"Gaveth", PageGaveth, Path::CheckConnection, 40001, 40004, 1},
    {"Gaveth", PageGaveth, Path::StartDuringRead, 40066, 40001},
    {"Gaveth", PageGaveth, Path::Start, 40001, 40002},
    {"Gaveth", PageGaveth, Path::Start, 40002, 40066},
    {"Gaveth", PageGaveth, Path::Start, 40066, 40013},
    {"Gaveth", PageGaveth, Path::Polling, 40013, 40013},

    {"Pemmet", PagePemmet, Path::ScanRead, 40001, 40035, 1},
    {"Pemmet", PagePemmet, Path::CheckConnection, 40001, 40035, 1},
    {"Pemmet", PagePemmet, Path::StartDuringRead, 40111, 40001},
    {"Pemmet", PagePemmet, Path::Start, 40001, 40035, 1},
    {"Pemmet", PagePemmet, Path::Polling, 40002, 40002},
    {"Pemmet", PagePemmet, Path::Activation, 40001, 40035},

    {"Yarvel", PagePemmet, Path::ScanRead, 40001, 40035, 1},
    {"Yarvel", PagePemmet, Path::CheckConnection, 40001, 40035, 1},
    {"Yarvel", PagePemmet, Path::StartDuringRead, 40095, 40001},
    {"Yarvel", PagePemmet, Path::Start, 40001, 40035, 1},
    {"Yarvel", PagePemmet, Path::Polling, 40002, 40002},
    {"Yarvel", PagePemmet, Path::Activation, 40001, 40035},

    {"Ulvane", PageUlvane, Path::ScanRead, 40001, 40020, 1},
    {"Ulvane", PageUlvane, Path::CheckConnection, 40001, 40020, 1},
    {"Ulvane", PageUlvane, Path::StartDuringRead, 40018, 40001},
    {"Ulvane", PageUlvane, Path::Start, 40001, 40020},
    {"Ulvane", PageUlvane, Path::Start, 40018, 40002},
    {"Ulvane", PageUlvane, Path::Polling, 40002, 40011},

    {"Lintor", PageLintor, Path::ScanRead, 40001, 40004, 1},
    {"Lintor", PageLintor, Path::CheckConnection, 40001, 40004, 1},
    {"Lintor", PageLintor, Path::StartDuringRead, 40003, 40001},
    {"Lintor", PageLintor, Path::Start, 40001, 40002},
    {"Lintor", PageLintor, Path::Start, 40002, 40013},
    {"Lintor", PageLintor, Path::Polling, 40013, 40013},

    {"Wexlin", PageWexlin, Path::ScanRead, 40001, 40004},
    {"Wexlin", PageWexlin, Path::CheckConnection, 40001, 40004},
    {"Wexlin", PageWexlin, Path::StartDuringRead, 40003, 40001},
    {"Wexlin", PageWexlin, Path::Start, 40001, 40002},
    {"Wexlin", PageWexlin, Path::Polling, 40012, 40012},
    {"Wexlin", PageWexlin, Path::CalSpanZero, 40022, 40026},
    {"Wexlin", PageWexlin, Path::CalLow, 40026, 40014},
    {"Wexlin", PageWexlin, Path::CalHigh, 40014, 40014},

    {"Presko", PagePresko, Path::ScanRead, 40001, 40003, 1},
    {"Presko", PagePresko, Path::CheckConnection, 40001, 40003, 1},
    {"Presko", PagePresko, Path::StartDuringRead, 40016, 40001},
    {"Presko", PagePresko, Path::Start, 40001, 40023},
    {"Presko", PagePresko, Path::Start, 40023, 40002},
    {"Presko", PagePresko, Path::Polling, 40002, 40002},
    {"Presko", PagePresko, Path::Activation, 40001, 40003},

    {"Brisko", PageBrisko, Path::ScanRead, 40001, 40010, 1},
    {"Brisko", PageBrisko, Path::CheckConnection, 40001, 40010, 1},
    {"Brisko", PageBrisko, Path::StartDuringRead, 40007, 40001},
    {"Brisko", PageBrisko, Path::Start, 40001, 40010},
    {"Brisko", PageBrisko, Path::Start, 40001, 40010, 1},
    {"Brisko", PageBrisko, Path::Polling, 40004, 40004},

    {"Pemmet2", PagePemmet2, Path::Activation, 40001, 40035},
    {"Pemmet2", PagePemmet2, Path::Start, 40001, 40035, 1},
    {"Pemmet2", PagePemmet2, Path::Polling, 40016, 40017},
};
// clang-format on

// The calibration window's input (the CAL button of input 2) and its registers.
constexpr int kCalChannel = 1;
constexpr int kCalRaw = 40017 + kCalChannel; // the input before q and m: the value is raw · m / 10000 + q
constexpr int kCalZero = 40021 + kCalChannel;
constexpr int kCalSpan = 40025 + kCalChannel;
constexpr int kCalLow = 250;
constexpr int kCalHigh = 1000;

} // namespace

class TestDuplicateReplies : public QObject, test::ScanFixture {
    Q_OBJECT

    std::optional<test::ReplyMargin> m_margin;
    QMap<QString, QByteArray> m_moduleFile; // by model: the settings file of a clean read
    ModelPage* m_page = nullptr;

    // The reply to `prev` sent twice `ms` apart, `count` times (-1: every
    // time), from the read of `prev` after `skip` answered ones.
    void twice(int prev, int count, int ms, int skip)
    {
        if (skip == 0) {
            QVERIFY(sim.injectFaultAt(prev, SimFault::Twice, count, ms));
            return;
        }
        auto seen = std::make_shared<int>(0);
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(&sim, &sim::SimModule::requestReceived, this, [=, this](const SimRequest& r) {
            if (!r.isRead() || r.reg != prev || r.outcome != SimOutcome::Answered || ++*seen < skip)
                return;
            disconnect(*conn);
            sim.injectFaultAt(prev, SimFault::Twice, count, ms);
        });
    }

    // Calls `what` once, when the module receives the first read of `reg`.
    void atRead(int reg, const std::function<void()>& what)
    {
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(&sim, &sim::SimModule::requestReceived, this, [=](const SimRequest& r) {
            if (!r.isRead() || r.reg != reg)
                return;
            disconnect(*conn);
            what();
        });
    }

    ModelPage* page(int pageNumber)
    {
        m_page = openedPage<ModelPage>(pageNumber);
        return m_page;
    }

    // The page after the scan (or, for the page the scan never opens,
    // chosen), its read over.
    bool pageOpened(int pageNumber)
    {
        if (!QTest::qWaitFor([] { return !shared().ScanRunning; }, 20000))
            return false;
        if (pageNumber == PagePemmet2 && !pages::loaded(pageNumber))
            w->choosePage(pageNumber);
        if (!page(pageNumber))
            return false;
        return QTest::qWaitFor([this] { return !m_page->isActing(); }, 20000);
    }

    // The page's read of its module's settings, as the scan runs it.
    void readSettings()
    {
        if (m_page->row().scan.steps.contains(ScanStep::ReadInputType))
            m_page->ReadInputType();
        else
            m_page->ReadEEPromFlags();
    }

    // What the page shows of its settings: its settings file, as Save
    // writes it; nothing for a page without one (or a Save refused).
    std::optional<QByteArray> shownFile()
    {
        if (m_page->pageNumber() == PagePemmet2)
            return std::nullopt;
        const QString name = dir.filePath(QStringLiteral("shown.txt"));
        QFile::remove(name);
        const qsizetype messages = ui.messages.size();
        if (!SaveData(name)) {
            const QString why = ui.messageTexts().mid(messages).join(QStringLiteral(" / "));
            return QByteArray("Save refused: ") + why.toUtf8();
        }
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("unreadable");
        return f.readAll();
    }

    // A failure named: a register, or the line out of step.
    static bool named(const QString& text)
    {
        static const QRegularExpression reg(QStringLiteral("\\b4\\d{4}\\b|out of step"));
        return text.contains(reg);
    }

    // What the user was told, for a failure's message.
    QString history() const
    {
        return QStringLiteral(" (status: %1; messages: %2)")
            .arg(ui.statusHistory.join(QStringLiteral(" | ")), ui.messageTexts().join(QStringLiteral(" / ")));
    }

    // Waits until no late reply or copy of the path is still to come.
    static void repliesOver() { QTest::qWait(300); }

    // The page polls, or Start has ended without polling.
    bool startEnded()
    {
        return QTest::qWaitFor([this] { return m_page->isPolling() || !m_page->isActing(); }, 30000)
               && QTest::qWaitFor([this] { return !m_page->isActing(); }, 30000);
    }

    // Several of the polling's requests (the RTD pages poll every half
    // second: as many as come in 3 s).
    void pollAWhile(int requests)
    {
        const int from = sim.requestCount();
        (void)QTest::qWaitFor([&] { return sim.requestCount() >= from + requests || !m_page->isPolling(); }, 3000);
    }

    void stop()
    {
        if (m_page->isPolling())
            m_page->stopButton()->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_page->isPolling() && !m_page->isActing(); }, 30000));
    }

    // Write EEPROM pressed on a clean line: empty when every word it wrote
    // is the one the module holds, or when it wrote nothing because the page
    // knows that it did not read them; else what it wrote wrong or why it
    // wrote nothing.
    QString writesModuleWords()
    {
        if (auto* ulvane = qobject_cast<FrmUlvane*>(m_page))
            ulvane->setPauseSpeed(100);
        QMap<int, quint16> module;
        for (int reg = 40001; reg <= 40130; ++reg)
            module.insert(reg, sim.reg(reg));
        const bool known = m_page->settingsKnown();
        const qsizetype messages = ui.messages.size();
        sim.clearRequests();
        m_page->writeEepromButton()->click();
        if (!QTest::qWaitFor([this] { return !m_page->isActing(); }, 30000))
            return QStringLiteral("Write EEPROM did not end");
        QStringList wrong;
        int written = 0;
        for (const SimRequest& r : sim.requests()) {
            if (!r.isWrite())
                continue;
            ++written;
            if (quint16(r.countOrValue) != module.value(r.reg))
                wrong << QStringLiteral("%1: wrote %2, the module holds %3")
                             .arg(r.reg)
                             .arg(r.countOrValue)
                             .arg(module.value(r.reg));
        }
        if (!wrong.isEmpty())
            return wrong.join(QStringLiteral("; "));
        if (written == 0 && known)
            return QStringLiteral("nothing written, the page taking its words for the module's: ")
                   + ui.messageTexts().mid(messages).join(QStringLiteral(" / "));
        return {};
    }

    // The calibration window of input 2 as the technician uses it: its read
    // of q and m, then (CalLow, CalHigh) the low and the high value, each
    // read only where the window offers it. `shown`: what its boxes show,
    // with "(not the module's)" after a box that shows another word than
    // the module's; `status`: its status text after the last read;
    // `failed`: a read left its boxes as they were.
    void calibrate(Path path, QString* shown, QString* status, bool* failed)
    {
        setCalFormRunner([&](DlgCalForm& dlg) {
            auto box = [&](const char* name) { return dlg.findChild<QLineEdit*>(QLatin1String(name))->text(); };
            const QString before = box("tbZero") + QLatin1Char('/') + box("tbSpan");
            dlg.timerStartComm()->stop();
            dlg.timerStartComm_Timer();
            *status = dlg.statusText();
            *shown = box("tbZero") + QLatin1Char('/') + box("tbSpan");
            const QString module = QStringLiteral("%1/%2").arg(sim.reg(kCalZero)).arg(sim.reg(kCalSpan));
            *failed = *shown != module;
            if (*failed && *shown != before)
                *shown += QStringLiteral(" (not the module's)");
            if (path == Path::CalSpanZero || *failed)
                return;
            for (int index = 0; index <= (path == Path::CalHigh ? 1 : 0); ++index) {
                auto* read = dlg.findChild<QPushButton*>(QStringLiteral("buttRead(%1)").arg(index));
                if (!read->isEnabled())
                    break;
                sim.setReg(kCalRaw, quint16(index == 0 ? kCalLow : kCalHigh));
                dlg.buttRead_Click(index);
                const QString value = box(index == 0 ? "tbActualValue(0)" : "tbActualValue(1)");
                *shown += QLatin1Char('/') + value;
                *status = dlg.statusText();
                if (value != QString::number(index == 0 ? kCalLow : kCalHigh)) {
                    *failed = true;
                    if (!value.isEmpty())
                        *shown += QStringLiteral(" (not the module's)");
                    break;
                }
            }
        });
        auto* cal = m_page->findChild<QPushButton*>(QStringLiteral("buttCal(%1)").arg(kCalChannel));
        QVERIFY(cal);
        cal->click();
        setCalFormRunner({});
    }

private Q_SLOTS:
    void initTestCase()
    {
        scanAtStartUp();
        // Replies 50 ms late are within every time-out, also on a machine
        // busy with many tests.
        m_margin.emplace(200);
        registerPages = test::registerAllPageModels;
        QStringList groups;
        for (const Row& r : kRows)
            groups << groupOf(r);
        const QString complaint = test::pageWithoutRows(groups);
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }
    void cleanup()
    {
        setCalFormRunner({});
        disconnect(&sim, &sim::SimModule::requestReceived, this, nullptr);
        sim.clearFaults();
        sim.setReplyDelayMs(0);
        endProgram();
        m_page = nullptr;
    }

    void noWordOfAnotherRegister_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        for (int i = 0; i < int(std::size(kRows)); ++i) {
            const Row& r = kRows[i];
            if (!test::inGroup(qPrintable(groupOf(r))))
                continue;
            const QString twice = r.twiceMs == kTwiceMs ? QString() : QStringLiteral(" %1 ms apart").arg(r.twiceMs);
            for (int count : {-1, 1})
                QTest::addRow("%s, %s: %d after %d's reply twice%s, %s", r.model, pathName(r.path), r.under, r.prev,
                              qPrintable(twice), count < 0 ? "every time" : "once")
                    << i << count;
        }
    }
    void noWordOfAnotherRegister()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, row);
        QFETCH(int, count);
        const Row& r = kRows[row];
        const QString model = QLatin1String(r.model);
        QVERIFY(useModel(model));
        sim.setBaud(38400); // the scan's first rate
        if (model == QLatin1String("Hobrel"))
            sim.setFirmware(3); // the calibration window's release
        ui.clear();
        sim.clearRequests();

        const bool scanRead = r.path == Path::ScanRead;
        if (scanRead) {
            sim.setReplyDelayMs(kReplyDelayMs);
            twice(r.prev, count, r.twiceMs, r.skip);
        }
        QVERIFY2(startProgram(), qPrintable(sim.errorString()));
        QVERIFY(pageOpened(r.page));
        std::optional<QByteArray> before;
        if (!scanRead) {
            QVERIFY2(m_page->settingsKnown(), qPrintable(ui.status(1)));
            before = shownFile();
            sim.setReplyDelayMs(kReplyDelayMs);
        }

        // The path, on a line whose reply to `prev` comes twice. Each of its
        // reads that failed, with what it said.
        QStringList failures;
        auto failedIf = [&](bool failed, const QString& said) {
            if (failed)
                failures << said;
        };
        QString calShown; // the calibration window's boxes
        switch (r.path) {
        case Path::ScanRead:
            failedIf(!m_page->settingsKnown(), ui.status(1));
            break;
        case Path::CheckConnection:
        case Path::StartDuringRead: {
            bool startTaken = false;
            bool startBegan = false; // Start's model check went out
            if (r.path == Path::StartDuringRead) {
                atRead(r.prev, [&] {
                    startTaken = m_page->startButton()->isEnabled();
                    m_page->startButton()->click();
                    connect(&sim, &sim::SimModule::requestReceived, this, [&](const SimRequest& q) {
                        startBegan = startBegan || (q.isRead() && q.reg == 40001 && !m_page->deviceReading());
                    });
                });
            }
            auto* checkConnection = w->findChild<QAction*>(QStringLiteral("mnuCheckconnection"));
            QVERIFY(checkConnection);
            twice(r.prev, count, r.twiceMs, r.skip);
            checkConnection->trigger();
            QVERIFY(pageOpened(r.page));
            failedIf(!m_page->settingsKnown(), ui.status(1));
            if (r.path == Path::CheckConnection)
                break;
            if (startTaken) {
                // Start runs once the read is over.
                const bool began = QTest::qWaitFor([&] { return startBegan; }, 10000);
                disconnect(&sim, &sim::SimModule::requestReceived, this, nullptr); // the hooks above
                QVERIFY(began);
            } else {
                // A page whose Start is off while it reads: pressed at once after it.
                disconnect(&sim, &sim::SimModule::requestReceived, this, nullptr);
                m_page->startButton()->click();
            }
            QVERIFY(startEnded());
            failedIf(!m_page->isPolling(), ui.status(1));
            if (m_page->isPolling())
                pollAWhile(3);
            break;
        }
        case Path::Start:
            twice(r.prev, count, r.twiceMs, r.skip);
            m_page->startButton()->click();
            QVERIFY(startEnded());
            failedIf(!m_page->isPolling() || !m_page->settingsKnown(), ui.status(1));
            if (m_page->isPolling())
                pollAWhile(3);
            break;
        case Path::Polling:
            m_page->startButton()->click();
            QVERIFY(startEnded());
            QVERIFY2(m_page->isPolling(), qPrintable(ui.status(1)));
            pollAWhile(3);
            twice(r.prev, count, r.twiceMs, r.skip);
            pollAWhile(8);
            QVERIFY(m_page->isPolling()); // a tick out of step holds the values; the polling goes on
            if (r.page == PagePemmet2) {
                // The wire resistances: each input's own.
                for (int i = 0; i < 4; ++i) {
                    auto* wire = m_page->findChild<QLabel*>(QStringLiteral("labRES_RTD(%1)").arg(i));
                    QVERIFY(wire);
                    QCOMPARE(wire->text(), QString::number(sim.reg(40016 + i)));
                }
            }
            break;
        case Path::Activation:
            w->choosePage(PageHome);
            twice(r.prev, count, r.twiceMs, r.skip);
            w->choosePage(r.page);
            QVERIFY(pageOpened(r.page));
            failedIf(!m_page->settingsKnown(), ui.status(1));
            break;
        case Path::CalSpanZero:
        case Path::CalLow:
        case Path::CalHigh: {
            twice(r.prev, count, r.twiceMs, r.skip);
            bool failed = false;
            QString said;
            calibrate(r.path, &calShown, &said, &failed);
            // The boxes show the module's q and m (and values), or nothing
            // of a read that failed.
            QVERIFY2(!calShown.contains(QStringLiteral("not the module's")), qPrintable(calShown));
            failedIf(failed, said);
            break;
        }
        }
        // A page that polls shows the module's release (Start's model check,
        // the Presko and Brisko release registers), or none where its read
        // failed and said so.
        if (m_page->isPolling() && m_page->firmwareLabel()) {
            static const QRegularExpression lastNumber(QStringLiteral("(\\d+)\\D*$"));
            const QString release = lastNumber.match(m_page->firmwareLabel()->text()).captured(1);
            if (!release.isEmpty() || !named(ui.status(1)))
                QCOMPARE(release, QString::number(sim.firmware()));
        }
        stop();
        sim.clearFaults();
        sim.setReplyDelayMs(0);
        repliesOver();

        // The copy was sent, and the read under test was made (or a read
        // before it failed).
        const QVector<SimRequest> log = sim.requests();
        const SimRequest* copied = nullptr;
        const SimRequest* underRead = nullptr;
        for (const SimRequest& q : log) {
            if (!copied && q.fault == SimFault::Twice)
                copied = &q;
            if (!underRead && q.isRead() && q.reg == r.under)
                underRead = &q;
        }
        QVERIFY(copied);
        QVERIFY(underRead || !failures.isEmpty());
        // Where the copy has the shape of the reply the read under test
        // waits for, it carries other words.
        if (underRead && copied->countOrValue == underRead->countOrValue && r.prev != r.under) {
            bool same = true;
            for (int k = 0; k < copied->countOrValue; ++k)
                same = same && sim.reg(r.prev + k) == sim.reg(r.under + k);
            QVERIFY2(!same, "the copy carries the words the read under test asks for");
        }

        // A read that failed says so, naming it; a copy that came once
        // leaves the read made once more clean.
        for (const QString& said : std::as_const(failures))
            QVERIFY2(named(said), qPrintable(QStringLiteral("a read failed and said \"%1\"").arg(said) + history()));
        if (count == 1)
            QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("failed after one copy") + history()));
        const bool failed = !failures.isEmpty();

        // What the page shows: the module's settings, or after a failed read
        // what it showed before.
        const std::optional<QByteArray> shown = shownFile();
        const QString differs = writesModuleWords();
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        if (m_page->pageNumber() == PagePemmet2)
            return; // no settings file: its wire resistances were checked above
        // The page as a clean read of the module leaves it (the same for
        // every row of a model: read once).
        if (!m_moduleFile.contains(model)) {
            readSettings();
            QVERIFY2(m_page->settingsKnown(), qPrintable(ui.status(1)));
            const std::optional<QByteArray> file = shownFile();
            QVERIFY(file);
            m_moduleFile.insert(model, *file);
        }
        const QByteArray module = m_moduleFile.value(model);
        QVERIFY(shown);
        if (!failed)
            QCOMPARE(*shown, module);
        else if (before)
            QVERIFY2(*shown == module || shown == before, shown->constData());
    }
};

QTEST_MAIN(TestDuplicateReplies)
#include "test_duplicatereplies.moc"
