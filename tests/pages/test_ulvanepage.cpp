// The Ulvane page against a simulated Ulvane module on a pseudo-terminal:
// Start, the two alternating blocks, the display, the settings read and
// edits, Write EEPROM, Module Reset and the settings file.
#include "personedit.h"
#include "digitalinputpages.h"
#include "frmulvane.h"
#include "navigation.h"
#include "pageapi.h"
#include "pagefixture.h"
#include "scriptedui.h"
#include "settingsfile.h"
#include "simmodule.h"
#include "state.h"
#include "ulvanewords.h"
#include "valueentry.h"
#include "armetor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimModule;
using kalvix::sim::SimRequest;

namespace {

// Success text of Write EEPROM, matched whole. The write tests use it both ways: as the single
// message of a finished sequence, and as text that must be absent when a value is refused or a
// write fails.
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");

// One register write as the module received it. A list of these pins registers, values and order
// in a single comparison, so a swapped pair of writes fails as clearly as a wrong value.
struct Write {
    int reg;
    int value;
    bool operator==(const Write& o) const { return reg == o.reg && value == o.value; }
};
// Puts the value in hex because most expected words are packed bit fields: 0x0A13 can be read
// digit by digit, 2579 cannot.
QDebug operator<<(QDebug d, const Write& w) { return d << w.reg << "=" << Qt::hex << w.value; }

} // namespace

// Each test function gets a fresh simulated module and a fresh page from init(). Tests drive the
// page through its controls, as a user would, then check three sides: the requests the module
// logged, the registers it holds, and what the page, status fields and messages show.
class TestUlvanePage : public QObject, test::PageFixture {
    Q_OBJECT

    SimModule* m_sim = nullptr; // the fixture's module
    // Points at the fixture's own user interface. Base classes are constructed before members, so
    // the address is good from the start and stays the same for all test functions.
    test::ScriptedUserInterface* m_ui = &ui;
    // Made in init() and deleted in cleanup(). The page has no parent, so nothing else frees it.
    FrmUlvane* m_page = nullptr;

    // Finds a control by object name and widget type together; the right name with another type
    // counts as missing. qFatal ends the whole run, so a renamed control is reported by name
    // instead of surfacing later as a null pointer. Names are case-sensitive.
    template <class T>
    T* control(const QString& name) const
    {
        T* w = m_page->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    QLabel* label(const QString& name) const { return control<QLabel>(name); }
    QComboBox* list(const QString& name) const { return control<QComboBox>(name); }
    QCheckBox* box(const QString& name) const { return control<QCheckBox>(name); }
    QPushButton* button(const QString& name) const { return control<QPushButton>(name); }
    ARMetor* meter(const QString& name) const { return control<ARMetor>(name); }

    // Write requests (function 6) logged since the last clearRequests(), oldest first. For a
    // write, countOrValue carries the value; for a read it carries the number of registers, which
    // is how blockRuns() tells a block from a single read.
    QList<Write> writes() const
    {
        QList<Write> out;
        for (const SimRequest& r : requests(6))
            out << Write{r.reg, r.countOrValue};
        return out;
    }
    // Block reads in order, consecutive repeats folded into one.
    QList<int> blockRuns() const
    {
        // A block is nine registers long, so single-register reads fall out here. Reads at 40002,
        // 40002, 40011 give the list 40002, 40011: a block asked for twice running does not count
        // as a break in the alternation.
        QList<int> out;
        for (const SimRequest& r : requests(3))
            if (r.countOrValue == 9 && (out.isEmpty() || out.last() != r.reg))
                out << r.reg;
        return out;
    }

    // Clicks Start and checks that polling began. A failed QVERIFY returns from this helper alone:
    // the failure is recorded, but the calling test goes on. A test that expects Start to be
    // refused must click the button itself, as wrongModel() does.
    void start()
    {
        button("StartDIN")->click();
        QVERIFY(m_page->isPolling());
        QVERIFY(shared().StartComm);
    }
    // Clicks Stop and checks that polling ended. cleanup() relies on it too, so that no page is
    // deleted while it polls.
    void stop()
    {
        button("StopDIN")->click();
        QVERIFY(!m_page->isPolling());
    }
    // Waits until the display has shown both blocks at least `rounds` times
    // more.
    void waitDisplays(int rounds = 1)
    {
        // The goal is counted from the reads already logged, so earlier traffic does not satisfy
        // it. With alternating blocks, four reads per round cover each block twice, which leaves
        // room for a read that was under way when the test changed a register.
        const int goal = requests(3).size() + 4 * rounds;
        QTRY_VERIFY_WITH_TIMEOUT(requests(3).size() >= goal, 5000);
        // The display timer, after the reads' late window.
        QTest::qWait(700);
    }

private Q_SLOTS:
    // Runs before every test function. The order matters: the page's row is registered first, then
    // the fixture sets up the module, and the page is built last, when both are there. m_sim is
    // borrowed from the fixture's smart pointer and must be fetched again each time.
    void init()
    {
        registerDigitalInputPages(); // the page's row and settings-file list
        QVERIFY(setUpPage(PageUlvane, 2, 9600));
        m_sim = sim.get();
        m_page = new FrmUlvane;
        m_page->resize(900, 700);
        m_page->show();
        m_page->setPauseSpeed(100); // Write EEPROM's pauses run 100 times faster
    }

    // Runs after a failed test as well, when the page may still be polling, so it stops the page
    // before deleting it. Clearing the page registry comes last; init() fills it again for the
    // next function.
    void cleanup()
    {
        if (m_page->isPolling())
            stop();
        delete m_page;
        m_page = nullptr;
        pages::clear();
    }

    // State of a page that has read nothing yet. The measure-type word 0x0101 means input 1,
    // frequency, for both measurements. The baud list has the five rates that start at 4800,
    // because the longer list depends on the firmware release.
    void loadStateAndScroller()
    {
        QCOMPARE(m_page->objectName(), QStringLiteral("frmUlvane"));
        QCOMPARE(list("cbCombIngressi")->count(), 6);
        QCOMPARE(list("cbCombIngressi")->currentIndex(), 0);
        QCOMPARE(list("BaudDIN")->count(), 5);
        QCOMPARE(list("BaudDIN")->currentText(), QStringLiteral("4800"));
        QCOMPARE(list("cbIngresso(1)")->currentText(), QStringLiteral("inp. #1"));
        QCOMPARE(list("cbTipoMisura(1)")->count(), 4);
        QVERIFY(control<QRadioButton>("OptionDIN1")->isChecked());
        QCOMPARE(m_page->SetMeasureType(), 0x0101);
        QCOMPARE(m_page->ReadFlagsFromForm(), 0);
        QCOMPARE(m_page->commstep(), 0);

        // The scroll area covers the page whatever its size.
        auto* scroller = control<QScrollArea>("Scroller1");
        m_page->resize(500, 300);
        // Retried rather than compared once, since the scroll area may follow the new page size
        // only after the event loop has run. One size smaller and one larger than the initial 900
        // by 700 are tried.
        QTRY_COMPARE(scroller->geometry(), m_page->rect());
        m_page->resize(1200, 900);
        QTRY_COMPARE(scroller->geometry(), m_page->rect());
    }

    // The page's pause waits on the monotonic clock with the window running.
    void pauseLetsWindowRun()
    {
        // Undoes the hundredfold speed set in init(), so that 0.1 s really has to last 100 ms. The
        // 10 ms timer fires within that time only if Pause() runs the event loop; a plain sleep
        // would leave ticked false.
        m_page->setPauseSpeed(1);
        bool ticked = false;
        QTimer::singleShot(10, this, [&] { ticked = true; });
        QElapsedTimer t;
        t.start();
        PageActions::Pause(0.1);
        QVERIFY(t.elapsed() >= 100);
        QVERIFY(ticked);
    }

    // Address and filter are entered through the value-entry dialog, within
    // their limits; Cancel keeps the caption. Nothing is sent.
    void valueEntry()
    {
        // The scripted answers are used up in order, one per dialog: 12 for the address, then
        // nullopt, which stands for Cancel, for the filter. entryLimits records the range each
        // dialog was opened with, so 1 to 255 belongs to the address and 1 to 254 to the filter.
        entries << QStringLiteral("12") << std::nullopt; // an address, then Cancel
        QTest::mouseClick(label("AddressDIN"), Qt::LeftButton);
        QCOMPARE(label("AddressDIN")->text(), QStringLiteral("12"));
        QTest::mouseClick(label("FilterDIN"), Qt::LeftButton);
        QCOMPARE(label("FilterDIN")->text(), QStringLiteral("1"));
        QCOMPARE(entryLimits, (QList<QPair<int, int>>{{1, 255}, {1, 254}}));
        QCOMPARE(m_sim->requestCount(), 0);
    }

    // Start reads the settings, then block A; the display then alternates
    // blocks and every block lands in its own buffer.
    void startReadsSettingsThenAlternatesBlocks()
    {
        // Each register gets a value that can be recognised on the page. 40002 opens block A and
        // 40011 opens block B, and their different values show which block a buffer holds. 40015
        // is the fifth register of block B, so it must turn up at index 5 of ReadBufferB.
        m_sim->setReg(40002, 0x0201);
        m_sim->setReg(40015, 0x0301);
        m_sim->setReg(40018, 0x3912);
        m_sim->setReg(40019, 5);
        m_sim->setReg(40020, 0x0118);
        m_sim->setReg(40085, 0x0105);
        m_sim->setReg(40011, 0x1111);
        // What each buffer holds at every display: a block never lands in
        // the other block's buffer.
        QSet<int> seenA, seenB;
        // Looks at the buffers at each display tick and collects the distinct values, so even a
        // short mix-up is caught, which one look at the end could miss. isValid() skips a buffer
        // that has not been filled yet.
        connect(m_page->displayTimer(), &QTimer::timeout, this, [&] {
            if (shared().ReadBufferA[1].isValid())
                seenA << shared().ReadBufferA[1].toInt();
            if (shared().ReadBufferB[1].isValid())
                seenB << shared().ReadBufferB[1].toInt();
        });
        start();

        // The five single reads come in a fixed order: identification, flags, filter, baud and
        // address, measure types. The sixth read request, at index 5, is then the first block
        // read, which shows that polling begins after the settings are in.
        const QList<int> first = singleReads();
        QCOMPARE(first.mid(0, 5), QList<int>({40001, 40020, 40019, 40085, 40018}));
        QCOMPARE(requests(3).at(5).reg, 40002);
        QVERIFY(writes().isEmpty()); // showing the settings wrote nothing

        QCOMPARE(label("FirmwDIN")->text(), QStringLiteral("Firmware rel:  2"));
        QCOMPARE(m_ui->status(2), QStringLiteral("Connected to Ulvane , COM1,9600,n,8,1  Module Address:1"));
        QVERIFY(!button("StartDIN")->isEnabled());
        QVERIFY(navigationLocked());
        QCOMPARE(shared().CommDeviceKind, 1);

        waitDisplays(3);
        const QList<int> runs = blockRuns();
        // At least five runs are needed for the alternation to mean anything: A, B, A, B, A. With
        // one or two runs the loop below would pass on almost no evidence.
        QVERIFY2(runs.size() >= 5, qPrintable(QString::number(runs.size())));
        for (int i = 0; i < runs.size(); ++i)
            QCOMPARE(runs[i], i % 2 == 0 ? 40002 : 40011);
        // Exact sets, not mere membership. Had one answer of block B landed in buffer A, seenA
        // would hold 0x1111 beside 0x0201.
        QCOMPARE(seenA, QSet<int>({0x0201}));
        QCOMPARE(seenB, QSet<int>({0x1111}));
        QCOMPARE(shared().ReadBufferB[5].toInt(), 0x0301);
        QCOMPARE(label("MessageDIN")->text(), QStringLiteral("OK"));

        // Settings shown: flags 0x0118, filter, baud/address 0x0105, measure types 0x3912.
        QVERIFY(box("CheckDIN6")->isChecked());
        // In the flag word 0x0118, bit 3 ticks CheckDIN6, bit 4 selects OptionDIN2 and bit 8
        // selects entry 1 of the counting-mode list. The low three bits are 0, so the other boxes
        // stay clear.
        QVERIFY(!box("CheckDIN2")->isChecked());
        QVERIFY(!box("CheckDIN4")->isChecked());
        QVERIFY(!box("CheckDIN5")->isChecked());
        QVERIFY(control<QRadioButton>("OptionDIN2")->isChecked());
        QVERIFY(control<QRadioButton>("OptionDIN1")->isEnabled());
        QCOMPARE(list("cbCombIngressi")->currentText(), QStringLiteral("dec. 9 - inc.10"));
        QCOMPARE(label("FilterDIN")->text(), QStringLiteral("5"));
        // The word 0x0105 holds two settings: the low byte is address 5, and the bits from 8 up
        // are baud code 1, which is 9600. The code sits in the item data, since the row number
        // differs from it in the seven-rate list.
        QCOMPARE(label("AddressDIN")->text(), QStringLiteral("5"));
        QCOMPARE(list("BaudDIN")->currentData().toInt(), 1);
        QCOMPARE(list("BaudDIN")->currentText(), QStringLiteral("9600"));
        // Each byte of the measure-type word is one measurement, the input in its low four bits
        // and the type in its high four. In 0x3912 the low byte 0x12 is input 2 with type 1,
        // period, and the high byte 0x39 is input 9 with type 3.
        QCOMPARE(list("cbIngresso(0)")->currentText(), QStringLiteral("inp. #2"));
        QCOMPARE(list("cbTipoMisura(0)")->currentText(), QStringLiteral("period"));
        QCOMPARE(list("cbIngresso(1)")->currentText(), QStringLiteral("inp. #9"));
        QCOMPARE(list("cbTipoMisura(1)")->count(), 1);
        // Type 3 of input 9, which measures frequency only: no entry, and
        // the tooltip names the code.
        QCOMPARE(list("cbTipoMisura(1)")->currentIndex(), -1);
        QVERIFY2(list("cbTipoMisura(1)")->toolTip().contains(QStringLiteral("code 3 (module)")),
                 qPrintable(list("cbTipoMisura(1)")->toolTip()));
        QVERIFY(writes().isEmpty());

        // After Stop the release number and the OK text must be gone, so that the page does not
        // look connected, and navigation must be free again.
        stop();
        QCOMPARE(label("FirmwDIN")->text(), QStringLiteral("Firmware rel: "));
        QCOMPARE(label("MessageDIN")->text(), QString());
        QVERIFY(!navigationLocked());
        QVERIFY(button("StartDIN")->isEnabled());
    }

    // One picture of the module that exercises every display rule: status bits to lamps, 16-bit
    // and 32-bit counters to totals and meters, overflow bits to colours, and the two measurement
    // fields.
    void lampsCountersMetersOverflow()
    {
        m_sim->setReg(40002, 0xFC00 | 0x0201); // inputs 1 and 10; bits 10..15 change nothing
        m_sim->setReg(40005, 32768);           // input 3
        m_sim->setReg(40010, 65535);           // input 8
        // The 32-bit counters are stored low word first: 65536 is 0 in 40011 and 1 in 40012. The
        // value 0x80000000 for input 10 does not fit a signed 32-bit number, so a signed
        // conversion would show it as negative.
        m_sim->setReg32(40011, 65536);         // input 9: (0, 1)
        m_sim->setReg32(40013, 0x80000000u);   // input 10: (0, 0x8000)
        m_sim->setReg(40015, 0x0301);
        m_sim->setReg(40016, 123);
        m_sim->setReg(40017, 456);
        start();
        waitDisplays();

        // Picture 2 is a lit lamp and 1 a dark one. Status bit k belongs to lamp k, so 0x0201
        // lights lamps 0 and 9.
        for (int k = 0; k < 10; ++k)
            QCOMPARE(label(QStringLiteral("StatoIN(%1)").arg(k))->property("picture").toInt(),
                     (k == 0 || k == 9) ? 2 : 1);
        QCOMPARE(label("TotIN(2)")->text(), QStringLiteral("32768"));
        QCOMPARE(meter("BargDIN3")->percent(), 50);
        QCOMPARE(meter("BargDIN8")->percent(), 100);
        QCOMPARE(label("TotIN(8)")->text(), QStringLiteral("65536"));
        // The meters of the 32-bit counters use the same scale as the 16-bit ones and stop at the
        // top: 32768 gives 50 percent, 65536 and everything above gives 100.
        QCOMPARE(meter("BargDIN9")->percent(), 100);
        QCOMPARE(label("TotIN(9)")->text(), QStringLiteral("2147483648"));
        // This meter's object name is written in capitals, unlike BargDIN9. The lookup is
        // case-sensitive, so the spelling must stay.
        QCOMPARE(meter("BARGDIN10")->percent(), 100);
        for (int k = 0; k < 10; ++k) {
            // The overflow word 0x0301 has bits 0, 8 and 9 set, so inputs 1, 9 and 10 turn bright
            // red. The others keep the dark red, which makes an overflow a change of colour and
            // not of visibility.
            const QColor c = label(QStringLiteral("OverFlowIN(%1)").arg(k))->palette().color(QPalette::Window);
            QCOMPARE(c, (k == 0 || k == 8 || k == 9) ? QColor(255, 0, 0) : QColor(64, 0, 0));
        }
        QCOMPARE(control<QLineEdit>("tbMisura(0)")->text(), QStringLiteral("123"));
        QCOMPARE(control<QLineEdit>("tbMisura(1)")->text(), QStringLiteral("456"));

        // The 32-bit meters follow their counter down again: never frozen.
        m_sim->setReg32(40011, 32768);
        // Input 10 drops from beyond the top of the scale straight to 0, and input 9 from 65536 to
        // 32768. Both meters have to leave the 100 percent stop.
        m_sim->setReg32(40013, 0);
        waitDisplays();
        QCOMPARE(label("TotIN(8)")->text(), QStringLiteral("32768"));
        QCOMPARE(meter("BargDIN9")->percent(), 50);
        QCOMPARE(meter("BARGDIN10")->percent(), 0);
        QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messageTexts().join('|')));
    }

    // The measure-type word read from the module or loaded from a settings
    // file: a list that lacks an input or type code of it (an input 0, as an
    // input 11 to 15) shows no entry, and its tooltip names the code and
    // where it came from ("" below, with the code); the word is saved and
    // goes back as it stands.
    void measureTypeWords_data()
    {
        // The columns shown and codes run in parallel, in the order input 1, type 1, input 2, type
        // 2. A place with an empty shown text has a code, and a place with an entry has none.
        QTest::addColumn<int>("word");
        QTest::addColumn<QStringList>("shown"); // input 1, type 1, input 2, type 2
        QTest::addColumn<QStringList>("codes"); // the codes the tooltips name, "" where none
        QTest::newRow("0x3912") << 0x3912 << QStringList{"inp. #2", "period", "inp. #9", ""}
                                << QStringList{"", "", "", "3"};
        // A zero word is not empty in the same way for both parts: type code 0 is frequency, a
        // real entry, while input code 0 matches no input, since inputs count from 1.
        QTest::newRow("zero") << 0x0000 << QStringList{"", "frequency", "", "frequency"}
                              << QStringList{"0", "", "0", ""};
        QTest::newRow("input 1, input 0")
            << 0x0001 << QStringList{"inp. #1", "frequency", "", "frequency"} << QStringList{"", "", "0", ""};
        // In 0x010B the low byte gives input 11 with type 0. Four bits can hold 11 to 15, but the
        // list ends at input 10.
        QTest::newRow("input 11") << 0x010B << QStringList{"", "frequency", "inp. #1", "frequency"}
                                  << QStringList{"11", "", "", ""};
        QTest::newRow("type 4") << 0x0143 << QStringList{"inp. #3", "", "inp. #1", "frequency"}
                                << QStringList{"", "4", "", ""};
        // Bit 7 is the top bit of the first type code. The low byte 0x83 is input 3 with type 8,
        // and the high byte 0x80 is input 0 with type 8, so three of the four lists show nothing.
        QTest::newRow("bit 7") << 0x8083 << QStringList{"inp. #3", "", "", ""} << QStringList{"", "8", "0", "8"};
    }
    void measureTypeWords()
    {
        QFETCH(int, word);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, codes);
        QTemporaryDir dir;
        for (const QString& from : {QStringLiteral("module"), QStringLiteral("settings file")}) {
            // Start from measurement 1 = inp. #4 TON, measurement 2 = inp. #6 TOFF.
            m_page->SetMeasureTypeOnForm(0x3624);
            // Confirms that the starting word took effect. All four lists now show entries that
            // differ from what the rows expect, so a list the new word failed to touch would be
            // noticed.
            QCOMPARE(list("cbTipoMisura(0)")->currentText(), QStringLiteral("TON"));

            m_sim->setReg(40018, quint16(word));
            if (from == QLatin1String("module")) {
                QVERIFY(m_page->ReadEEPromFlags());
            } else {
                // Values 1 to 9 are counters, 10 the flags, 11 baud and address, 12 the
                // measure-type word, 13 the filter. The word is written as an unsigned decimal
                // here, although the page saves it signed.
                const QString file = dir.filePath(QStringLiteral("measure.txt"));
                QVERIFY(writeSettingsFile(file, QStringList{"DATAFORMAT 1.0 Ulvane", "1", "2", "3", "4", "5", "6", "7",
                                                            "8", "9", "17", "513", QString::number(word), "6"}));
                QVERIFY(LoadData(file));
            }
            const char* const names[4] = {"cbIngresso(0)", "cbTipoMisura(0)", "cbIngresso(1)", "cbTipoMisura(1)"};
            for (int i = 0; i < 4; ++i) {
                QComboBox* l = list(names[i]);
                QCOMPARE(l->currentText(), shown[i]);
                // The tooltip must name the source as well as the code, for example "code 3
                // (module)". Without the source, the second pass of the loop could pass on a text
                // left from the first.
                const QString code = QStringLiteral("code %1 (%2)").arg(codes[i], from);
                const QString tip = l->toolTip();
                QVERIFY2(codes[i].isEmpty() ? !tip.contains(QStringLiteral("not an entry")) : tip.contains(code),
                         qPrintable(QStringLiteral("%1 from the %2: %3").arg(QLatin1String(names[i]), from, tip)));
            }
            // Saved as it stands (a signed number).
            const std::optional<QByteArray> saved = savedFile();
            QVERIFY(saved);
            QCOMPARE(saved->split('\n').value(12).trimmed(), "\"" + QByteArray::number(qint16(word)) + "\"");
            QVERIFY(!m_page->link().modCom().PortOpen());
            QVERIFY(writes().isEmpty());
        }
    }

    // A failed flag-word read ends the settings reads, a failed filter read
    // only keeps the filter; the measure type is read either way. Status
    // field 1 names the register that failed, as on every page.
    void deviceReadFailures_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QList<int>>("reads");
        // Without the flag word, the filter and the baud and address word are not asked for, but
        // 40018 still is. Each failing register appears once in its list, so a read refused with
        // an exception is not repeated.
        QTest::newRow("40020") << 40020 << QList<int>({40001, 40020, 40018});
        QTest::newRow("40019") << 40019 << QList<int>({40001, 40020, 40019, 40085, 40018});
    }
    void deviceReadFailures()
    {
        QFETCH(int, failing);
        label("FilterDIN")->setText(QStringLiteral("3"));
        label("AddressDIN")->setText(QStringLiteral("9"));
        m_sim->setReg(40019, 12);
        m_sim->setReg(40085, 0x0105);
        m_sim->setReg(40018, 0x3912);
        m_sim->clearRequests();
        // The fault is armed when the module sees the request before the one that is to fail,
        // because it acts on the next request. To fail 40019, the trigger is 40020. A count of 1
        // lets the reads after it succeed.
        const int before = failing == 40020 ? 40001 : 40020;
        atRequest([before](const SimRequest& r) { return r.reg == before; },
                  [this] { m_sim->injectFault(SimFault::Exception, 1); });
        QVERIFY(!m_page->ReadEEPromFlags());
        QTEST(singleReads(), "reads");
        QCOMPARE(label("FilterDIN")->text(), QStringLiteral("3"));
        // The address tells the two cases apart. After a failed 40020 the reads stop before 40085
        // and the old 9 stays; after a failed 40019 they go on, and 0x0105 sets address 5.
        QCOMPARE(label("AddressDIN")->text(), failing == 40020 ? QStringLiteral("9") : QStringLiteral("5"));
        QCOMPARE(list("cbIngresso(1)")->currentText(), QStringLiteral("inp. #9"));
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(m_ui->status(1), QStringLiteral("Communication failed reading %1: not shown").arg(failing));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(!navigationLocked());
    }

    void flagWordsShown_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("mode");
        // The mode is the list entry expected for the bits from 8 up. Entry 0 means no mode bit,
        // entry 1 is bit 8, and so on, so 0x1000, which is bit 12, gives entry 5.
        QTest::newRow("0x0118") << 0x0118 << 1;
        QTest::newRow("0x1000") << 0x1000 << 5;
        // Two mode bits: no entry stands for them (the word goes back as it stands).
        QTest::newRow("two modes") << 0x0300 << -1;
        // Bit 15 lies outside the counting mode's bits 8..13: no mode bit is set.
        QTest::newRow("bit 15") << 0x8000 << 0;
    }
    void flagWordsShown()
    {
        QFETCH(int, word);
        QFETCH(int, mode);
        // Starts from an entry that no row expects, so a word that left the list alone would fail.
        list("cbCombIngressi")->setCurrentIndex(3);
        m_page->SetEPRFLGOnForm(word);
        QCOMPARE(list("cbCombIngressi")->currentIndex(), mode);
        QCOMPARE(box("CheckDIN6")->isChecked(), bool(word & 0x08));
        // Bit 3, shown by CheckDIN6, also governs whether the option buttons can be used; bit 4
        // chooses between them. The choice is shown even when the buttons are disabled, as with a
        // word that has bit 4 alone.
        QCOMPARE(control<QRadioButton>("OptionDIN1")->isEnabled(), bool(word & 0x08));
        QCOMPARE(control<QRadioButton>("OptionDIN2")->isChecked(), bool(word & 0x10));
    }

    void wordBuilders()
    {
        // List rows count from 0 and inputs from 1, so row 2 is input 3. Together with type row 1
        // this makes the low byte 0x13.
        list("cbIngresso(0)")->setCurrentIndex(2);
        list("cbTipoMisura(0)")->setCurrentIndex(1);
        list("cbIngresso(1)")->setCurrentIndex(9);
        // Inputs 9 and 10 measure frequency only, so choosing one cuts the type list to a single
        // entry. Input 10 with type 0 gives the high byte 0x0A, hence 0x0A13.
        QCOMPARE(list("cbTipoMisura(1)")->count(), 1);
        QCOMPARE(m_page->SetMeasureType(), 0x0A13);
        // Back to input 8: the four types again, frequency selected.
        list("cbIngresso(1)")->setCurrentIndex(7);
        QCOMPARE(list("cbTipoMisura(1)")->count(), 4);
        QCOMPARE(list("cbTipoMisura(1)")->currentIndex(), 0);

        box("CheckDIN2")->setChecked(true);
        box("CheckDIN6")->setChecked(true);
        control<QRadioButton>("OptionDIN2")->setChecked(true);
        list("cbCombIngressi")->setCurrentIndex(2);
        // The word is a sum of separate bits: 0x01 from CheckDIN2, 0x08 from CheckDIN6, 0x10 from
        // OptionDIN2 and 0x0200 from mode entry 2.
        QCOMPARE(m_page->ReadFlagsFromForm(), 0x0219);
        QCOMPARE(m_sim->requestCount(), 0); // idle edits send nothing
    }

    // A flag box while polling: read 40020, change one bit, write it back.
    void liveFlagEdits()
    {
        // Several bits are set beforehand, so that an edit which rebuilt the word from one box
        // instead of changing one bit would lose them.
        m_sim->setReg(40020, 0x0219);
        start();
        QVERIFY(box("CheckDIN6")->isChecked());
        m_sim->clearRequests();

        box("CheckDIN4")->click();
        // CheckDIN4 is bit 1: 0x0219 becomes 0x021B. CheckDIN6 is bit 3, and clearing it gives
        // 0x0213. Bit 4, the option choice, survives although its buttons become disabled.
        QCOMPARE(m_sim->reg(40020), quint16(0x021B));
        box("CheckDIN6")->click();
        QCOMPARE(m_sim->reg(40020), quint16(0x0213));
        QVERIFY(!control<QRadioButton>("OptionDIN1")->isEnabled());
        QVERIFY(!control<QRadioButton>("OptionDIN2")->isEnabled());
        QCOMPARE(writes(), QList<Write>({{40020, 0x021B}, {40020, 0x0213}}));
        // Each write follows its own read of 40020.
        QList<int> order;
        for (const SimRequest& r : m_sim->requests())
            if (r.reg == 40020)
                order << r.function;
        // Function 3 is a read and 6 a write. The second edit has to read again instead of
        // building on the word from the first, since the register may have changed in between.
        QCOMPARE(order, QList<int>({3, 6, 3, 6}));

        // A read that fails writes nothing and says so.
        m_sim->clearRequests();
        // The module stays silent until clearFaults(). With no word to start from, the page must
        // not write, because a guess would overwrite the other flag bits.
        m_sim->injectFault(SimFault::Silence, -1);
        box("CheckDIN2")->click();
        QVERIFY(writes().isEmpty());
        QVERIFY(m_ui->status(1).contains(QStringLiteral("40020")));
        m_sim->clearFaults();
        QVERIFY(m_page->isPolling());
        // Block reads fail too while the module is silent. Once it answers again, polling must
        // recover by itself and show OK without a new Start.
        QTRY_COMPARE_WITH_TIMEOUT(label("MessageDIN")->text(), QStringLiteral("OK"), 5000);
        QCOMPARE(m_sim->reg(40020), quint16(0x0213));
    }

    void firmwareRules_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("rates");
        QTest::addColumn<QString>("firstRate");
        QTest::addColumn<bool>("boxes");
        // Release 1 offers five rates from 4800 and keeps the boxes for bits 1 to 3 disabled.
        // Release 2 adds 1200 and 2400 in front and enables the boxes.
        QTest::newRow("release 1") << 1 << 5 << "4800" << false;
        QTest::newRow("release 2") << 2 << 7 << "1200" << true;
    }
    void firmwareRules()
    {
        QFETCH(int, release);
        QFETCH(int, rates);
        QFETCH(QString, firstRate);
        QFETCH(bool, boxes);
        // Gives the page the long list first, so that Start with release 1 has to shorten it. A
        // new page already has five rates and would hide a missing change.
        m_page->CheckFWVersion(2); // a page that holds the seven rates
        m_sim->setFirmware(release);
        m_sim->setReg(40085, 0x0301);
        start();
        QComboBox* baud = list("BaudDIN");
        QCOMPARE(baud->count(), rates);
        QCOMPARE(baud->itemText(0), firstRate);
        // The two added rates have codes 6 and 7 but stand first in the list, so in the seven-rate
        // list the row is not the code. Code 3, which is 38400, is row 3 in one list and row 5 in
        // the other.
        for (int i = 0; i < baud->count(); ++i)
            QCOMPARE(baud->itemData(i).toInt(), rates == 5 ? i : QList<int>({6, 7, 0, 1, 2, 3, 4})[i]);
        QCOMPARE(baud->currentText(), QStringLiteral("38400"));
        QCOMPARE(box("CheckDIN4")->isEnabled(), boxes);
        QCOMPARE(box("CheckDIN5")->isEnabled(), boxes);
        QCOMPARE(box("CheckDIN6")->isEnabled(), boxes);
        QCOMPARE(control<QRadioButton>("OptionDIN2")->isEnabled(), boxes && box("CheckDIN6")->isChecked());
        QCOMPARE(m_ui->status(1) == ulvane::kOldFirmwareNotice, !boxes);
        QCOMPARE(label("FirmwDIN")->text(), QStringLiteral("Firmware rel:  %1").arg(release));
    }

    void writeEepromWhileIdle()
    {
        // Must be connected before the click, as the whole sequence runs inside the click. The
        // signal reports the nominal seconds, so the speed-up from init() does not change the
        // values compared below.
        QSignalSpy pauses(m_page, &FrmUlvane::pauseStarted);
        m_page->CheckFWVersion(2);
        label("AddressDIN")->setText(QStringLiteral("7"));
        label("FilterDIN")->setText(QStringLiteral("9"));
        // Looked up by code and not by row, because the seven-rate list does not run in code
        // order.
        list("BaudDIN")->setCurrentIndex(list("BaudDIN")->findData(2)); // 19200
        box("CheckDIN2")->setChecked(true);
        list("cbCombIngressi")->setCurrentIndex(1);
        list("cbIngresso(0)")->setCurrentIndex(2);
        list("cbTipoMisura(0)")->setCurrentIndex(1);
        list("cbIngresso(1)")->setCurrentIndex(9);

        button("WEEPDIN")->click();
        // The single read checks which module is on the line before anything is written to it.
        QCOMPARE(singleReads(), QList<int>({40001}));
        // The order is flags, measure types, baud with address, filter. Here 0x0101 is CheckDIN2
        // plus mode entry 1, 0x0A13 the two measurements, and 0x0207 baud code 2 with address 7.
        // The values go to the EEPROM copies, so the running settings change only with the reset.
        QCOMPARE(writes(), QList<Write>({{40084, 0x0101}, {40082, 0x0A13}, {40085, 0x0207}, {40083, 9}}));
        QList<double> seconds;
        for (const auto& args : pauses)
            seconds << args.at(0).toDouble();
        QCOMPARE(seconds, QList<double>({1, 2, 2, 2}));
        QCOMPARE(m_ui->messageTexts(), QStringList({kEepromDone}));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(button("WEEPDIN")->isEnabled());
        QVERIFY(button("ResetDIN")->isEnabled());

        // Reset: the module takes the copies, and answers at its new address
        // and rate; a Start there shows the settings applied.
        m_ui->clear();
        // Reset is sent at the old address and rate, since the module takes over its EEPROM copies
        // only when it resets. After that the old connection settings no longer reach it.
        button("ResetDIN")->click();
        QCOMPARE(m_ui->messageTexts(), QStringList({QStringLiteral("Module is Resetted!")}));
        QCOMPARE(writes().last(), (Write{40022, 1}));
        QCOMPARE(m_sim->reg(40020), quint16(0x0101));
        QCOMPARE(m_sim->reg(40018), quint16(0x0A13));
        QCOMPARE(m_sim->reg(40019), quint16(9));
        QCOMPARE(m_sim->address(), 7);
        QCOMPARE(m_sim->baud(), 19200);

        // Puts wrong values on the page, so that the checks below can pass only if Start reads the
        // settings back from the module.
        label("AddressDIN")->setText(QStringLiteral("1"));
        box("CheckDIN2")->setChecked(false);
        // The program has to follow the module to its new address and rate before Start. The edits
        // on the page do not change the connection settings by themselves.
        shared().ModuleAddress = 7;
        shared().CommSettings = QStringLiteral("19200,n,8,1");
        start();
        QCOMPARE(label("AddressDIN")->text(), QStringLiteral("7"));
        QCOMPARE(list("BaudDIN")->currentText(), QStringLiteral("19200"));
        QVERIFY(box("CheckDIN2")->isChecked());
        QCOMPARE(label("FilterDIN")->text(), QStringLiteral("9"));
        QCOMPARE(m_page->SetMeasureType(), 0x0A13);
    }

    // While polling the writes go through the open port between block reads;
    // none is lost and the polling goes on.
    void writeEepromWhilePolling()
    {
        start();
        m_sim->clearRequests();
        // Entered after Start, because Start's settings read would replace an earlier entry with
        // the module's own filter.
        test::personEnters(label("FilterDIN"), QStringLiteral("12"));
        button("WEEPDIN")->click();
        // Only the filter was entered by hand. The other three words are what Start read: 0x0201,
        // for example, is input 1 and input 2, both frequency, whereas a page that has read
        // nothing would give 0x0101.
        QCOMPARE(writes(), QList<Write>({{40084, 0}, {40082, 0x0201}, {40085, 0x0101}, {40083, 12}}));
        QCOMPARE(m_ui->messageTexts(), QStringList({kEepromDone}));
        // Block reads ran between the first and the last write.
        const QVector<SimRequest> log = m_sim->requests();
        int firstWrite = -1, lastWrite = -1, readsBetween = 0;
        for (int i = 0; i < log.size(); ++i)
            if (log[i].isWrite()) {
                if (firstWrite < 0)
                    firstWrite = i;
                lastWrite = i;
            }
        // Counts the reads logged between the first and the last write. If the pauses blocked the
        // event loop, the four writes would stand side by side and the count would be 0.
        for (int i = firstWrite; i < lastWrite; ++i)
            readsBetween += log[i].isRead() ? 1 : 0;
        QVERIFY2(readsBetween > 0, "no polling during the pauses");
        QVERIFY(m_page->isPolling());
        QVERIFY(button("ResetDIN")->isEnabled());
        const int before = requests(3).size();
        // Reads after the sequence show that polling really goes on; isPolling() alone could stay
        // true with nothing being sent.
        QTRY_VERIFY(requests(3).size() > before + 2);
    }

    void writeEepromRefusesBadValues_data()
    {
        // The column what picks the control to spoil, and why is the part of the message that must
        // name the setting. Labels get text that is not a number; lists get no selection.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("why");
        QTest::newRow("address") << "address"
                                 << "module address";
        QTest::newRow("filter") << "filter"
                                << "input filter";
        QTest::newRow("baud") << "baud"
                              << "baud rate";
        QTest::newRow("measure") << "measure"
                                 << "measurement 1";
    }
    void writeEepromRefusesBadValues()
    {
        QFETCH(QString, what);
        QFETCH(QString, why);
        if (what == "address")
            label("AddressDIN")->setText(QStringLiteral("x1"));
        else if (what == "filter")
            label("FilterDIN")->setText(QStringLiteral("fast"));
        else if (what == "baud")
            list("BaudDIN")->setCurrentIndex(-1);
        else
            list("cbTipoMisura(0)")->setCurrentIndex(-1);
        button("WEEPDIN")->click();
        // All values are checked before the first request, so one bad value leaves the EEPROM
        // untouched instead of partly written.
        QCOMPARE(m_sim->requestCount(), 0);
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages[0].text.contains(why), qPrintable(m_ui->messages[0].text));
        QVERIFY(!m_ui->messages[0].text.contains(kEepromDone));
    }

    // A write that fails ends the sequence: nothing after it is written and
    // the message says so.
    void writeEepromStopsAtFailedWrite()
    {
        // The fault is armed when the module sees the write to 40084 and so strikes the one after
        // it, 40082, which is the register the message must name. It stays in force, so a repeated
        // attempt would fail as well.
        connect(m_sim, &SimModule::requestReceived, this, [this](const SimRequest& r) {
            if (r.isWrite() && r.reg == 40084)
                m_sim->injectFault(SimFault::Exception, -1);
        });
        button("WEEPDIN")->click();
        m_sim->clearFaults();
        QList<int> regs;
        for (const Write& w : writes())
            regs << w.reg;
        // The registers that follow 40082 in the sequence must be missing from the log. Those
        // before it are left out of the check, as they were sent in good order.
        QVERIFY(!regs.contains(40085));
        QVERIFY(!regs.contains(40083));
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages[0].text.contains(QStringLiteral("40082")));
        QVERIFY(!m_ui->messageTexts().contains(kEepromDone));
        QVERIFY(!m_page->link().modCom().PortOpen());
        // The failure path has to tidy up like the success path: port closed and button usable, so
        // that the user can try again.
        QVERIFY(button("WEEPDIN")->isEnabled());
    }

    void moduleResetWhilePolling()
    {
        // Unlike the idle reset, this one must also end the polling, release the port and the
        // navigation, and say in its message that communication stopped.
        start();
        button("ResetDIN")->click();
        QCOMPARE(writes(), QList<Write>({{40022, 1}}));
        QVERIFY(!m_page->isPolling());
        QVERIFY(!shared().StartComm);
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(button("StartDIN")->isEnabled());
        QVERIFY(!navigationLocked());
        QCOMPARE(m_ui->messageTexts(), QStringList({QStringLiteral("Module is Resetted! Comunication Stopped")}));
    }

    void wrongModel()
    {
        m_sim->setModelCode(1);
        // Clicked directly, because start() would report the refused Start as a failure.
        button("StartDIN")->click();
        QVERIFY(!m_page->isPolling());
        QCOMPARE(m_ui->messageTexts(),
                 QStringList({QStringLiteral("ERROR! Module is not Ulvane or communication failed")}));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(button("StartDIN")->isEnabled());
        QCOMPARE(m_page->commstep(), 1); // set by every Start that got past its refusals
        // The device read of another model shows nothing and says nothing.
        m_ui->clear();
        label("FilterDIN")->setText(QStringLiteral("3"));
        // True means that the line worked, not that settings were shown. The filter keeps its 3
        // and no message appears, so a caller cannot take this result as proof of the right model.
        QVERIFY(m_page->ReadEEPromFlags()); // another model is no failure of the line
        QCOMPARE(label("FilterDIN")->text(), QStringLiteral("3"));
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!navigationLocked());
    }

    void settingsFileRoundTrip()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ulvane.txt"));
        // Address 1 at 9600, filter 5, Negate Inputs, both measurements inp. #1 frequency.
        list("BaudDIN")->setCurrentIndex(list("BaudDIN")->findData(1));
        label("AddressDIN")->setText(QStringLiteral("1"));
        label("FilterDIN")->setText(QStringLiteral("5"));
        box("CheckDIN2")->setChecked(true);
        // Every counter gets its own number, so a shifted line shows up: input 1 has 100, input 2
        // has 101, input 10 has 109.
        for (int k = 0; k < 10; ++k)
            label(QStringLiteral("TotIN(%1)").arg(k))->setText(QString::number(100 + k));
        QVERIFY(SaveData(file));
        const auto& fd = shared().FileData;
        // Value 10 is the flag word with bit 0 for CheckDIN2. Value 11 is 0x0101, address 1 with
        // baud code 1, and value 12 is also 0x0101, input 1 with frequency twice. Both read 257 in
        // decimal.
        QCOMPARE(QStringList({fd[10], fd[11], fd[12], fd[13]}), QStringList({"1", "257", "257", "5"}));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.at(0), QByteArray("\"DATAFORMAT 1.0 Ulvane\"\r"));
        // The first value is 101, the counter of input 2: the counter of input 1 is not in the
        // file. Values are in quotes and lines end with a carriage return and a line feed, of
        // which the split leaves the carriage return.
        QCOMPARE(lines.at(1), QByteArray("\"101\"\r"));
        QCOMPARE(lines.at(13), QByteArray("\"5\"\r"));

        // Everything changed, then the file brings it back (but counter 1).
        list("BaudDIN")->setCurrentIndex(0);
        label("AddressDIN")->setText(QStringLiteral("9"));
        label("FilterDIN")->setText(QStringLiteral("99"));
        box("CheckDIN2")->setChecked(false);
        list("cbIngresso(1)")->setCurrentIndex(9);
        for (int k = 0; k < 10; ++k)
            label(QStringLiteral("TotIN(%1)").arg(k))->setText(QStringLiteral("0"));
        m_ui->clear();
        QVERIFY(LoadData(file));
        QCOMPARE(list("BaudDIN")->currentData().toInt(), 1);
        QCOMPARE(label("AddressDIN")->text(), QStringLiteral("1"));
        QCOMPARE(label("FilterDIN")->text(), QStringLiteral("5"));
        QVERIFY(box("CheckDIN2")->isChecked());
        QCOMPARE(m_page->SetMeasureType(), 0x0101);
        QCOMPARE(label("TotIN(0)")->text(), QStringLiteral("0"));
        // The last counter comes from value 9 of the file. The first one stays at the 0 set above,
        // as no line carries it.
        QCOMPARE(label("TotIN(9)")->text(), QStringLiteral("109"));
        QCOMPARE(m_ui->messageTexts(),
                 QStringList({QStringLiteral("Data correctly loaded! Press 'WRITE EEPROM' to update Ulvane")}));
        // Loading a file changes the page alone. The message asks for Write EEPROM because the
        // module has not received anything yet.
        QCOMPARE(m_sim->requestCount(), 0);
    }

    // Files the page did not write: each line is taken on its own.
    void settingsFileOddLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("counter2");
        QTest::addColumn<QString>("why"); // of a refused file
        // Counters of inputs 2 to 10, in that order. Rows that test a later value reuse them, and
        // value 1 is what the column counter2 expects once a file is loaded.
        const QStringList nine = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
        // The page before the load: flags 0x0008, 38400, address 3, filter 4, counters 0.
        QTest::newRow("full") << (nine + QStringList{"17", "513", "257", "6"}) << true << 0x0011 << "19200"
                              << "1"
                              << "6"
                              << "1" << QString();
        // Every line is checked; a bad one refuses the whole file and names itself.
        QTest::newRow("unknown baud code")
            << (nine + QStringList{"17", "2305", "257", "6"}) << false << 0x0008 << "38400"
            << "3"
            << "4"
            << "0"
            << "Value 11 of the settings file (\"2305\"): 9 is not a baud rate code";
        QTest::newRow("flags not a number")
            << (nine + QStringList{"x", "513", "257", "6"}) << false << 0x0008 << "38400"
            << "3"
            << "4"
            << "0"
            << "Value 10 of the settings file (\"x\"): not a number";
        // With two values present, the message names value 3, the first one missing, and not the
        // last one needed.
        QTest::newRow("short") << QStringList{"1", "2"} << false << 0x0008 << "38400"
                               << "3"
                               << "4"
                               << "0"
                               << "The file ends before value 3: Ulvane settings files hold 13 values";
        // Read to the end of the file: up to 20 values, the first 13 used.
        QTest::newRow("20 values") << (nine
                                       + QStringList{"17", "513", "257", "6", "x", "", "7", "8", "9", "-1", "65536"})
                                   << true << 0x0011 << "19200"
                                   << "1"
                                   << "6"
                                   << "1" << QString();
        // Nine counters and twelve more values make 21, one above the limit. The extra values are
        // refused for their number, although they would be ignored up to 20.
        QTest::newRow("21 values") << (nine
                                       + QStringList{"17", "513", "257", "6", "1", "2", "3", "4", "5", "6", "7", "8"})
                                   << false << 0x0008 << "38400"
                                   << "3"
                                   << "4"
                                   << "0"
                                   << "more than 20 values";
        QTest::newRow("counter not a number")
            << (QStringList{"hello"} + nine.mid(1) + QStringList{"17", "513", "257", "6"}) << false << 0x0008 << "38400"
            << "3"
            << "4"
            << "0"
            << "Value 1 of the settings file (\"hello\"): not a number";
        // A filter the module does not take is shown as it stands (Write
        // EEPROM refuses it).
        QTest::newRow("filter beyond its limits")
            << (nine + QStringList{"17", "513", "257", "60000"}) << true << 0x0011 << "19200"
            << "1"
            << "60000"
            << "1" << QString();
        // -32768 is the signed form of 0x8000. A file may hold negative numbers, so the refusal is
        // about bit 15 and not about the sign.
        QTest::newRow("flag bit the module does not define")
            << (nine + QStringList{"-32768", "513", "257", "6"}) << false << 0x0008 << "38400"
            << "3"
            << "4"
            << "0"
            << "Value 10 of the settings file (\"-32768\"): -32768 sets bits the module does not define";
        // A measure-type word the lists cannot show (input 15, type 15; an
        // input 0) is taken as the file gives it: the lists show no entry
        // and the word goes back as it stands.
        QTest::newRow("measure type of no input")
            << (nine + QStringList{"17", "513", "255", "6"}) << true << 0x0011 << "19200"
            << "1"
            << "6"
            << "1" << QString();
        // Never rounded or taken as another input into something the file does not say.
        QTest::newRow("counter with decimals")
            << (QStringList{"1", "2.4"} + nine.mid(2) + QStringList{"17", "513", "257", "6"}) << false << 0x0008
            << "38400"
            << "3"
            << "4"
            << "0"
            << "Value 2 of the settings file (\"2.4\"): not a whole number";
        QTest::newRow("filter with a decimal comma")
            << (nine + QStringList{"17", "513", "257", "6,0"}) << false << 0x0008 << "38400"
            << "3"
            << "4"
            << "0"
            << "Value 13 of the settings file (\"6,0\"): not a whole number";
        // The word 0x0001 gives input 1 for the first measurement and input 0 for the second. It
        // loads, as in the row above it with input 15, while the other settings are applied
        // normally.
        QTest::newRow("measurement of input 0")
            << (nine + QStringList{"17", "513", "1", "6"}) << true << 0x0011 << "19200"
            << "1"
            << "6"
            << "1" << QString();
        // 70000 is above 65535, so it does not fit a 16-bit word. Cutting it to 16 bits would give
        // 4464, a different address and baud code.
        QTest::newRow("word overflow") << (nine + QStringList{"17", "70000", "257", "6"}) << false << 0x0008 << "38400"
                                       << "3"
                                       << "4"
                                       << "0"
                                       << "Value 11 of the settings file (\"70000\"): overflow";
        // 2400 baud (code 7) on a page that has read no firmware yet: its
        // five-rate list lacks it until it reads one.
        QTest::newRow("rate not offered")
            << (nine + QStringList{"17", "1793", "257", "6"}) << false << 0x0008 << "38400"
            << "3"
            << "4"
            << "0"
            << QStringLiteral(
                   "Value 11 of the settings file (\"1793\"): the page's baud list lacks 2400 baud until the "
                   "page has read the module's firmware. ")
                   + settingsReadAdvice(*pageRow(PageUlvane));
    }
    void settingsFileOddLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, loaded);
        QFETCH(int, flags);
        QFETCH(QString, baud);
        QFETCH(QString, address);
        QFETCH(QString, filter);
        QFETCH(QString, counter2);
        QFETCH(QString, why);
        // The starting values differ from those in the files that load. This way each check tells
        // whether a value was taken from the file or left alone, and a refused file must leave all
        // of them as they are here.
        m_page->SetEPRFLGOnForm(0x0008);
        // 38400 has code 3 and is in the five-rate list of a page that has not read any firmware.
        list("BaudDIN")->setCurrentIndex(list("BaudDIN")->findData(3));
        label("AddressDIN")->setText(QStringLiteral("3"));
        label("FilterDIN")->setText(QStringLiteral("4"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("odd.txt"));
        QVERIFY(writeSettingsFile(file, QStringList({"DATAFORMAT 1.0 Ulvane"}) + lines));

        QCOMPARE(LoadData(file), loaded);
        QCOMPARE(m_page->ReadFlagsFromForm(), flags);
        QCOMPARE(list("BaudDIN")->currentText(), baud);
        QCOMPARE(label("AddressDIN")->text(), address);
        QCOMPARE(label("FilterDIN")->text(), filter);
        QCOMPARE(label("TotIN(1)")->text(), counter2);
        // One message in either case: the confirmation of a loaded file or the reason for a
        // refusal. A file with a bad line does not bring up a box for each value.
        QCOMPARE(m_ui->messages.size(), 1);
        if (!loaded)
            QVERIFY2(m_ui->messages[0].text.contains(why), qPrintable(m_ui->messages[0].text));
    }
};

// Creates a QApplication, which widgets need; the variant without a GUI would not do here. The
// included moc file is required because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_MAIN(TestUlvanePage)
#include "test_ulvanepage.moc"
