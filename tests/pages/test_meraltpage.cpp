// The Meralt page against a simulated Meralt module: through the real page,
// its real ModCom and a pseudo-terminal, with the controls found by name.
#include "armetor.h"
#include "inputtypes.h"
#include "lamp.h"
#include "meralt.h"
#include "pagefactory.h"
#include "pagefixture.h"
#include "processpages.h"
#include "settingsfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;

namespace {
// The page must show these texts letter for letter, the double space in the notice included.
// kWrongModel also serves as a beginning, where the status line may go on after it.
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");
const QString kWrongModel = QStringLiteral("ERROR! Module is not Meralt or communication failed");
const QString kNotice = QStringLiteral("FW Version = 1, Delay 12ms and Parity checkboxes  are disabled");

// The boxes in flag-word order, with their bits.
const QList<QPair<QString, int>> kBoxes = {
    {"CheckDelay", 2}, {"checkParity", 3},  {"CheckSquareRoot", 8}, {"CheckBurnOUt", 9},   {"CheckAuto", 10},
    {"CheckInv", 11},  {"CheckReload", 12}, {"Check_4_20", 13},     {"Check_4_wires", 14}, {"CheckResetonTx", 15}};
} // namespace

// Most tests follow one path: open() builds a page, the test sets registers of the simulated
// module or works the controls, and the outcome is checked on both sides, in the captions and in
// the log of requests. The helpers turn page state into short strings and lists, so one comparison
// covers many controls. Each test calls open() itself because the firmware release differs between
// rows; cleanup() closes the page afterwards.
class TestMeraltPage : public QObject, test::PageFixture {
    Q_OBJECT

    Meralt* m_page = nullptr;

    // The index does not run in step with the registers: labels 6 to 9 are 40012 to 40015, but 10
    // and 11 are 40017 and 40018, while 12 is 40016.
    QLabel* value(int i) const { return ctl<QLabel>(controlArrayName(QStringLiteral("ValuePID"), i)); }
    QComboBox* types() const { return ctl<QComboBox>(QStringLiteral("comboInputTypePID")); }
    QComboBox* filters() const { return ctl<QComboBox>(QStringLiteral("comboInputFilterPID")); }
    QComboBox* baud() const { return ctl<QComboBox>(QStringLiteral("comboBaudPID")); }
    // The captions in index order. Comparing the whole list also finds a label that changed when
    // it should not have.
    QStringList values() const
    {
        QStringList out;
        for (int i = 0; i < meralt::kValues; ++i)
            out << value(i)->text();
        return out;
    }
    // The flag word the boxes and options show, and "+" / "-" for the
    // parity options' enabled state.
    QString flags() const
    {
        int w = 0;
        for (const auto& [name, bit] : kBoxes)
            if (button(name)->isChecked())
                w |= 1 << bit;
        // Bit 4 is the parity type. It belongs to an option and not to a box, so it is missing
        // from kBoxes; with "Even" selected it stays 0.
        if (button(QStringLiteral("OptionOdd"))->isChecked())
            w |= 0x10;
        // "Odd" stands for both options in the sign at the end. Word 0x0D08 has the parity bit 3
        // set, so the options are enabled and the result is "0x0d08+".
        return hexWord(w) + (button(QStringLiteral("OptionOdd"))->isEnabled() ? '+' : '-');
    }
    // Character k is lamp k, which shows bit 8 + k of the status word: 0x0A00 has bits 9 and 11
    // set and gives "01010000".
    QString lamps() const
    {
        QString s;
        for (int k = 0; k < 8; ++k)
            s += ctl<LabelLamp>(controlArrayName(QStringLiteral("StatusPID"), k))->isOn() ? '1' : '0';
        return s;
    }
    int meter(int i) const { return ctl<ARMetor>(QStringLiteral("BargPID%1").arg(i))->percent(); }
    // The user chooses entry `p` of a list.
    static void choose(QComboBox* list, int p)
    {
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the signal is sent by hand. The index is set first, so that a slot reading the list
        // finds the new entry.
        list->setCurrentIndex(p);
        emit list->activated(p);
    }
    // "R40002x10" for a read, "W40012=5000" for a write.
    QStringList log() const
    {
        // The order of arrival is kept, so a test can check a sequence and not just which requests
        // were made.
        QStringList out;
        for (const SimRequest& r : sim->requests())
            out << (r.isRead() ? QStringLiteral("R%1x%2") : QStringLiteral("W%1=%2")).arg(r.reg).arg(r.countOrValue);
        return out;
    }

    // The release given here is the module's. The page itself still knows none and works with 0
    // until it reads the module or a test calls CheckFWVersion(). Tests that stay idle therefore
    // call it when they need the controls of release 3.
    bool open(int firmware = 3, int baudRate = 9600)
    {
        clearPageCreators();
        registerProcessPages();
        if (!setUpPage(PageMeralt, firmware, baudRate))
            return false;
        m_page = openPage<Meralt>(PageMeralt, QSize(1000, 750));
        return m_page != nullptr;
    }
    bool start() { return startPolling(m_page); }
    // Let the display show the module's latest block.
    bool displayed()
    {
        // The first round may have been under way when the test changed the registers; the second
        // begins after the change. The display is then called directly, so the checks that follow
        // do not depend on when the page would refresh itself.
        if (!pollRounds(2))
            return false;
        m_page->ManageContinuePID();
        return true;
    }
    // The value is queued before the click, because the click takes it from `entries` at once. An
    // empty optional in the queue stands for Cancel.
    void enter(const QString& name, const QString& v)
    {
        entries << v;
        click(ctl(name));
    }
    // A page filled as the user would fill it (idle, release 3): PT100,
    // "10 Sec", span 10000, zero -5, address 5 at 1200, safe time 100, the
    // PID values, "Square Root Extr.", "Reset on Tx", parity on and "Odd".
    void fillExample()
    {
        // Release 3 has to come first: below it the rate list has no 1200, and below 2 the parity
        // box is disabled and a click on it would do nothing.
        m_page->CheckFWVersion(3);
        // Entry 3 is PT100, code 4 in the register. Choosing it also sets the type's default
        // scales, 600 and -200, which the expected writes contain although no scale is entered
        // here.
        choose(types(), 3);
        choose(filters(), 4);
        enter(QStringLiteral("ValuePID(4)"), QStringLiteral("10000"));
        enter(QStringLiteral("ValuePID(5)"), QStringLiteral("-5"));
        const char* pid[][2] = {{"6", "5000"},  {"7", "150"},   {"8", "30"},    {"9", "5"},
                                {"10", "9000"}, {"11", "1000"}, {"12", "2500"}, {"13", "500"}};
        for (const auto& p : pid)
            enter(QStringLiteral("ValuePID(%1)").arg(QLatin1String(p[0])), QLatin1String(p[1]));
        enter(QStringLiteral("labAddressPID"), QStringLiteral("5"));
        enter(QStringLiteral("labSafetimePID"), QStringLiteral("100"));
        // The rate is looked up by its code, since its position depends on whether the list holds
        // five or seven rates.
        choose(baud(), baud()->findData(6)); // 1200
        click(button(QStringLiteral("CheckSquareRoot")));
        click(button(QStringLiteral("CheckResetonTx")));
        click(button(QStringLiteral("checkParity")));
        // "Odd" comes after checkParity because the options stay disabled until that box is
        // ticked.
        click(button(QStringLiteral("OptionOdd")));
    }
    // What fillExample() must send. 1028 is 0x0404, type code 4 and filter 4; 1541 is 0x0605, rate
    // code 6 and address 5; 33048 is 0x8118, bits 15, 8, 4 and 3. Negative values appear as
    // patterns, -200 as 65336 and -5 as 65531. The manual reset, 2500 in 40080, comes before the
    // output limits, unlike in the label order.
    static QStringList exampleWrites()
    {
        return {"40066=1028",  "40067=600",  "40068=65336", "40069=600",   "40070=65336", "40071=10000",
                "40072=65531", "40073=1541", "40074=100",   "40075=33048", "40076=5000",  "40077=150",
                "40078=30",    "40079=5",    "40080=2500",  "40081=9000",  "40082=1000",  "40083=500"};
    }
    // The same 18 values in the same order, but written as signed numbers: the flag word 33048
    // becomes 33048 - 65536 = -32488. Tests index this list from 0, while messages count the
    // values from 1.
    static QStringList exampleFile()
    {
        return {"1028",   "600",  "-200", "600", "-200", "10000", "-5",   "1541", "100",
                "-32488", "5000", "150",  "30",  "5",    "2500",  "9000", "1000", "500"};
    }

private Q_SLOTS:
    void cleanup() { closePage(m_page); }

    // The state before any contact with a module: release 0, five rates and default captions. The
    // span 0 and safe time 1 seen here lie outside their entry limits, which writeEepromRefusals()
    // builds on.
    void pageAtLoad()
    {
        QVERIFY(open());
        QCOMPARE(m_page->windowTitle(), QStringLiteral("Meralt  WINDOW"));
        QCOMPARE(types()->currentIndex(), 0);
        QCOMPARE(filters()->currentText(), QStringLiteral("0 Sec"));
        QCOMPARE(values(), QStringList({"10000", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
        QCOMPARE(text("UnitaMisuraPID2"), QStringLiteral("mV"));
        QCOMPARE(baud()->count(), 5);
        QCOMPARE(baud()->currentText(), QStringLiteral("9600"));
        QCOMPARE(text("labAddressPID"), QStringLiteral("1"));
        QCOMPARE(text("labSafetimePID"), QStringLiteral("1"));
        QCOMPARE(text("FirmwPID"), QStringLiteral("Firmware rel:"));
        QCOMPARE(m_page->FWVersion(), 0);
        QVERIFY(shared().ClickOnInputPID);
        QCOMPARE(value(12)->toolTip(), QStringLiteral("40016 - PID Manual Reset"));
        QCOMPARE(ctl(QStringLiteral("OutputPID"))->toolTip(), QStringLiteral("40019 - PID Output"));
        QCOMPARE(button(QStringLiteral("Check_4_20"))->text(), QStringLiteral("Output 4..20mA"));
        QCOMPARE(button(QStringLiteral("CheckResetonTx"))->toolTip(),
                 QStringLiteral("40011.15 - Reset Comm Timer on Rx/Tx"));
        QCOMPARE(ctl(QStringLiteral("StatusPID(7)"))->toolTip(), QStringLiteral("40022.15 - Output Underflow"));
        QCOMPARE(ctl(QStringLiteral("labSafetimePID"))->toolTip(), QStringLiteral("40010 - Safe TIme"));
        // Filling lists, boxes and captions at load must not be taken for edits by the user.
        QVERIFY(writes().isEmpty());
    }

    // The firmware rules: delay, parity and options by release, five or
    // seven rates with the rate kept by code, the notice below release 2.
    void releases_data()
    {
        // The releases of a row are applied one after the other. The last two rows go back from 3,
        // so the list must shrink from seven rates to five again, and for release 1 the boxes must
        // be locked again.
        QTest::addColumn<QList<int>>("releases");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("notice");
        QTest::newRow("0") << QList<int>{0} << false << 5 << kNotice;
        QTest::newRow("1") << QList<int>{1} << false << 5 << kNotice;
        QTest::newRow("2") << QList<int>{2} << true << 5 << "";
        QTest::newRow("3") << QList<int>{3} << true << 7 << "";
        QTest::newRow("3 then 2") << QList<int>{3, 2} << true << 5 << "";
        QTest::newRow("3 then 1") << QList<int>{3, 1} << false << 5 << kNotice;
    }
    void releases()
    {
        QFETCH(QList<int>, releases);
        QFETCH(bool, usable);
        QFETCH(int, count);
        QFETCH(QString, notice);
        QVERIFY(open());
        ui.clear();
        // 19200 has code 2. It stands third among five rates and fifth among seven, so a page that
        // kept the position instead of the code would end up on another rate.
        choose(baud(), baud()->findData(2)); // 19200
        for (int r : releases)
            m_page->CheckFWVersion(r);
        QCOMPARE(m_page->FWVersion(), releases.last());
        QCOMPARE(baud()->count(), count);
        QList<int> codes;
        for (int i = 0; i < baud()->count(); ++i)
            codes << baud()->itemData(i).toInt();
        QCOMPARE(codes, count == 7 ? QList<int>({6, 7, 0, 1, 2, 3, 4}) : QList<int>({0, 1, 2, 3, 4}));
        QCOMPARE(baud()->currentText(), QStringLiteral("19200"));
        QCOMPARE(ctl(QStringLiteral("CheckDelay"))->isEnabled(), usable);
        QCOMPARE(ctl(QStringLiteral("checkParity"))->isEnabled(), usable);
        // With a usable release the options are left out of the check, because they also depend on
        // whether the parity box is ticked.
        if (!usable) {
            QVERIFY(!ctl(QStringLiteral("OptionEven"))->isEnabled());
            QVERIFY(!ctl(QStringLiteral("OptionOdd"))->isEnabled());
        }
        QCOMPARE(ui.status(1), notice);
    }

    // Start: the model check, the two blocks with their single reads, then
    // the second block polled; the connection text and the release.
    void startSequence()
    {
        QVERIFY(open(3, 9600));
        QVERIFY(start());
        const QStringList l = log();
        // The model register is read first. The block from 40002 covers 40002 to 40011 and is
        // followed by 40073; the block from 40011 covers 40011 to 40022 and is followed by 40083.
        // The sixth request is already the first poll.
        QCOMPARE(l.mid(0, 6), QStringList({"R40001x1", "R40002x10", "R40073x1", "R40011x12", "R40083x1", "R40011x12"}));
        // The loop starts at that sixth request, so none of the settings registers below 40011 may
        // be read again while the page polls.
        for (const QString& r : l.mid(5))
            QCOMPARE(r, QStringLiteral("R40011x12"));
        QCOMPARE(ui.status(2), QStringLiteral("Connected to Meralt, COM1,9600,n,8,1  Module Address:1"));
        QCOMPARE(text("FirmwPID"), QStringLiteral("Firmware rel:  3"));
        QCOMPARE(text("MessagePID"), QStringLiteral("OK"));
        QCOMPARE(baud()->count(), 7);
        QVERIFY(!m_page->startButton()->isEnabled());
        QCOMPARE(shared().CommDeviceKind, 4);
        // The shared start address must be that of the polled block, not of the block from 40002
        // that Start read before.
        QCOMPARE(shared().ReadStartAddress, 40011);
    }

    // Start has to give up after the model register. Nothing may be left behind: no polling, no
    // shared flag, no open port, a usable Start button, and no release shown although the other
    // module has one.
    void startOnAnotherModel()
    {
        QVERIFY(open());
        QVERIFY(sim->setModel(QStringLiteral("Dravon")));
        sim->setFirmware(2); // 0x0302
        m_page->startButton()->click();
        QCOMPARE(ui.messageTexts(), QStringList{kWrongModel});
        QVERIFY(!m_page->isPolling());
        QVERIFY(!shared().StartComm);
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->startButton()->isEnabled());
        // A single request also shows that a wrong model is an answer and not a failure, so the
        // read is not tried again.
        QCOMPARE(log(), QStringList{"R40001x1"});
        QCOMPARE(text("FirmwPID"), QStringLiteral("Firmware rel:"));
    }

    // A failed single read at Start leaves its controls and is named; the
    // polling goes on.
    void startSingleReadFails_data()
    {
        QTest::addColumn<int>("before"); // the read before the one that fails
        QTest::addColumn<int>("failing");
        // The fault must hit one read in the middle of Start, so it is armed when the request
        // before it arrives: the block from 40002 comes before 40073, the block from 40011 before
        // 40083.
        QTest::newRow("40073") << 40002 << 40073;
        QTest::newRow("40083") << 40011 << 40083;
    }
    void startSingleReadFails()
    {
        QFETCH(int, before);
        QFETCH(int, failing);
        QVERIFY(open());
        // 0x0311 is rate code 3 and address 17. The value and the 900 below differ from a fresh
        // page's "1" and "0", so the caption tells whether the read got through.
        sim->setReg(40073, 0x0311);
        sim->setReg(40083, 900);
        // Three tries of one read.
        atRequest([before](const SimRequest& r) { return r.reg == before; },
                  [this] { sim->injectFault(SimFault::Silence, 3); });
        QVERIFY(start());
        // Each row checks both captions: the one whose read failed keeps its old text, and the
        // other still gets the module's value.
        QCOMPARE(text("labAddressPID"), failing == 40073 ? QStringLiteral("1") : QStringLiteral("17"));
        QCOMPARE(value(13)->text(), failing == 40083 ? QStringLiteral("0") : QStringLiteral("900"));
        QVERIFY2(ui.status(1).contains(QString::number(failing)), qPrintable(ui.status(1)));
        QVERIFY(m_page->isPolling());
        // The three silent answers are used up by the failed read, so the polls that follow must
        // succeed and bring the message back to OK.
        QTRY_COMPARE(text("MessagePID"), QStringLiteral("OK"));
    }

    // Start's full display of both blocks, 40073 and 40083.
    void fullDisplay_data()
    {
        QTest::addColumn<int>("typeFilter");
        QTest::addColumn<int>("comm");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("rate");
        // The literal is split after \xB0 because C is a hexadecimal digit too and would otherwise
        // be read as part of the escape. fromLatin1() turns the byte B0 into the degree sign.
        const QString tcj = QString::fromLatin1("TC-J (-200.0 .. 1000.0 \xB0"
                                                "C)");
        // 0x0603 is type code 6 with filter 3, and 0x0311 is rate code 3 with address 17.
        QTest::newRow("TC-J 5 Sec, 17 at 38400") << 0x0603 << 0x0311 << tcj << "5 Sec"
                                                 << "17"
                                                 << "38400";
        // Type 14, filter 7 and rate code 5 have no entry in their lists, so the lists must show
        // an empty text and not keep an older choice. The address in the low byte, 0x64 = 100, is
        // still shown.
        QTest::newRow("codes without entry") << 0x0E07 << 0x0564 << ""
                                             << ""
                                             << "100"
                                             << "";
    }
    void fullDisplay()
    {
        QFETCH(int, typeFilter);
        QFETCH(int, comm);
        QFETCH(QString, type);
        QFETCH(QString, filter);
        QFETCH(QString, address);
        QFETCH(QString, rate);
        QVERIFY(open());
        sim->setReg(40002, quint16(typeFilter));
        sim->setReg(40004, quint16(-150));
        sim->setReg(40010, 77);
        sim->setReg(40011, 0x0D08); // parity, square root, auto, inverted
        // Registers 40012 to 40021 in order. The fifth value, 300, is the manual reset in 40016;
        // 9500 and 500 are the output limits; 2222, -40 and 3000 are the output and the two input
        // readings.
        const int pid[] = {4000, 120, 60, 7, 300, 9500, 500, 2222, -40, 3000};
        for (int i = 0; i < 10; ++i)
            sim->setReg(40012 + i, quint16(pid[i]));
        sim->setReg(40073, quint16(comm));
        sim->setReg(40083, 800);
        QVERIFY(start());
        QCOMPARE(types()->currentText(), type);
        QCOMPARE(filters()->currentText(), filter);
        QCOMPARE(values().mid(1, 1), QStringList{"-150"});
        // In label order the limits 9500 and 500 come before the manual reset 300, although the
        // module has them the other way round. The last value, 800, is from 40083.
        QCOMPARE(values().mid(6), QStringList({"4000", "120", "60", "7", "9500", "500", "300", "800"}));
        QCOMPARE(text("labSafetimePID"), QStringLiteral("77"));
        QCOMPARE(text("OutputPID"), QStringLiteral("2222"));
        QCOMPARE(text("InputTechPID"), QStringLiteral("-40"));
        QCOMPARE(text("InputScaledPID"), QStringLiteral("3000"));
        QCOMPARE(text("labAddressPID"), address);
        QCOMPARE(baud()->currentText(), rate);
        QCOMPARE(flags(), QStringLiteral("0x0d08+"));
        QVERIFY(!ctl(QStringLiteral("OutputPID"))->isEnabled()); // auto mode
        // Start has just changed lists, boxes and options by code, and none of these changes may
        // go back to the module as an edit.
        QVERIFY(writes().isEmpty());
    }

    // The periodic display: meters by the rounding rule, lamps, output, flags
    // (all but "Delay 12ms").
    void periodicDisplay_data()
    {
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("outPercent");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("lit");
        // A measured value below 0 gives 0 percent, and the next row shows that one above 10000
        // gives 100. The caption still shows the real number in both cases.
        QTest::newRow("-5") << -5 << 0 << 10000 << 100 << 0x0A00 << "01010000";
        QTest::newRow("12000") << 12000 << 100 << 0 << 0 << 0xFF00 << "11111111";
        QTest::newRow("4567") << 4567 << 46 << 250 << 2 << 0x0100 << "10000000";
        // A half goes to the even neighbour: 250 is 2.5 percent and gives 2, while 350 is 3.5
        // percent and gives 4. The status 0x00FF lights no lamp, since the lamps show the high
        // byte.
        QTest::newRow("250") << 250 << 2 << 350 << 4 << 0x00FF << "00000000";
    }
    void periodicDisplay()
    {
        QFETCH(int, measured);
        QFETCH(int, percent);
        QFETCH(int, output);
        QFETCH(int, outPercent);
        QFETCH(int, status);
        QFETCH(QString, lit);
        QVERIFY(open());
        QVERIFY(start());
        sim->setReg(40021, quint16(measured));
        sim->setReg(40019, quint16(output));
        sim->setReg(40022, quint16(status));
        sim->setReg(40011, 0x0404); // auto, delay: the box keeps the page's
        QVERIFY(displayed());
        QCOMPARE(text("InputScaledPID"), QString::number(measured));
        // Meters 1 and 2 both follow the measured value in 40021; meter 3 follows the output in
        // 40019.
        QCOMPARE(meter(1), percent);
        QCOMPARE(meter(2), percent);
        QCOMPARE(meter(3), outPercent);
        QCOMPARE(text("OutputPID"), QString::number(output));
        QCOMPARE(lamps(), lit);
        // The module's word is 0x0404, but bit 2 is not taken over, so the page shows 0x0400. The
        // minus follows from the clear parity bit.
        QCOMPARE(flags(), QStringLiteral("0x0400-"));
        QVERIFY(!ctl(QStringLiteral("OutputPID"))->isEnabled());
        QVERIFY(writes().isEmpty());
    }

    // A user's flag change: one bit of the module's 40011, after a read of
    // it; polling or idle (idle: the model checked first, the port closed
    // again). No committed change writes nothing.
    void flagEdits_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("expected");
        // 0x8008 with bit 10 added is 0x8408, or 33800. Bits 15 and 3 must survive the change.
        QTest::newRow("polling CheckAuto") << true << 0x8008 << "CheckAuto"
                                           << "mouse" << 33800;
        QTest::newRow("polling CheckAuto key") << true << 0x8008 << "CheckAuto"
                                               << "Space" << 33800;
        QTest::newRow("polling CheckResetonTx off") << true << 0x8008 << "CheckResetonTx"
                                                    << "mouse" << 0x0008;
        QTest::newRow("polling OptionEven") << true << 0x8018 << "OptionEven"
                                            << "mouse" << 32776;
        QTest::newRow("polling OptionOdd") << true << 0x8008 << "OptionOdd"
                                           << "mouse" << 32792;
        QTest::newRow("polling right click") << true << 0x8008 << "CheckAuto"
                                             << "right" << 0x8008;
        // Unticking parity clears bit 3 alone. Bit 4, the parity type, stays in the word although
        // the options can no longer be used.
        QTest::newRow("polling checkParity off") << true << 0x0018 << "checkParity"
                                                 << "mouse" << 0x0010;
        QTest::newRow("idle CheckSquareRoot off") << false << 0x0118 << "CheckSquareRoot"
                                                  << "mouse" << 0x0018;
        QTest::newRow("idle CheckSquareRoot on") << false << 0x0018 << "CheckSquareRoot"
                                                 << "mouse" << 0x0118;
        QTest::newRow("idle CheckDelay key") << false << 0x0018 << "CheckDelay"
                                             << "Space" << 0x001C;
        QTest::newRow("idle OptionEven") << false << 0x0018 << "OptionEven"
                                         << "mouse" << 0x0008;
        QTest::newRow("idle checkParity on") << false << 0x0000 << "checkParity"
                                             << "mouse" << 0x0008;
        QTest::newRow("idle right click") << false << 0x0118 << "CheckSquareRoot"
                                          << "right" << 0x0118;
    }
    // The edit is made by mouse or keyboard, and then three places must agree: the requests sent,
    // the module's register, and the word the page builds from its own controls. Rows whose
    // expected word equals the starting word stand for input that commits no change.
    void flagEdits()
    {
        QFETCH(bool, polling);
        QFETCH(int, word);
        QFETCH(QString, control);
        QFETCH(QString, way);
        QFETCH(int, expected);
        QVERIFY(open());
        sim->setReg(40011, quint16(word));
        // Both ways bring the module's word onto the page before the edit, so that one click flips
        // a box from the state the row assumes. The requests this takes are dropped below.
        if (polling)
            QVERIFY(start());
        else
            QVERIFY(m_page->ReadEEPromFlags());
        sim->clearRequests();
        QAbstractButton* b = button(control);
        if (way == QLatin1String("Space"))
            QTest::keyClick(b, Qt::Key_Space);
        else
            click(b, way == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton);

        // 03 and 06 are the Modbus functions for reading registers and writing one. The read has
        // to come first, because the page changes one bit in the word the module holds at that
        // moment.
        const QString write = "06=" + hexWord(expected);
        if (expected == word) {
            QVERIFY(writes().isEmpty());
        } else if (polling) {
            QCOMPARE(requestsOn(40011), QStringList({"03", write}));
        } else {
            // Without polling the page has not just heard from the module, so the model register
            // is read before 40011 is touched.
            QCOMPARE(log().mid(0, 1), QStringList{"R40001x1"});
            QCOMPARE(requestsOn(40011), QStringList({"03", write}));
            QVERIFY(!m_page->link().modCom().PortOpen());
        }
        QCOMPARE(sim->reg(40011), quint16(expected));
        // The mask brings the page's word into the range 0 to 65535, so that a word with bit 15
        // set can be compared with the expected number.
        QCOMPARE(m_page->ReadFlags() & 0xFFFF, expected);
        // The parity box decides whether the parity type can be chosen.
        QCOMPARE(button(QStringLiteral("OptionOdd"))->isEnabled(), bool(expected & 8));
        QCOMPARE(m_page->isPolling(), polling);
    }

    // What must never write: a change whose read of 40011 fails, a display
    // that flips the option to the module's bit, an idle change with another
    // model on the line, a change while the device read fills the page.
    void flagNoWrites_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("failed read polling") << "failed read polling";
        QTest::newRow("failed read idle") << "failed read idle";
        QTest::newRow("display flips option") << "display flips option";
        QTest::newRow("idle on another model") << "idle on another model";
    }
    // The rows share one ending: no write in the log. `what` picks the situation, and the
    // beginning or end of its text also decides whether the page polls.
    void flagNoWrites()
    {
        QFETCH(QString, what);
        QVERIFY(open());
        sim->setReg(40011, 0x0008);
        if (what.endsWith(QLatin1String("polling")) || what.startsWith(QLatin1String("display")))
            QVERIFY(start());
        sim->clearRequests();
        ui.clear();
        if (what == QLatin1String("failed read polling")) {
            // A count of -1 keeps the fault active until clearFaults(), so repeated tries of the
            // read fail as well.
            sim->injectFault(SimFault::Silence, -1);
            click(button(QStringLiteral("CheckAuto")));
            sim->clearFaults();
            QVERIFY(ui.status(1).contains(QStringLiteral("40011")));
            QVERIFY(!button(QStringLiteral("CheckAuto"))->isChecked()); // the module kept its word
        } else if (what == QLatin1String("failed read idle")) {
            // The model check answered; 40011 does not.
            atRequest([](const SimRequest& r) { return r.reg == 40001; },
                      [this] { sim->injectFault(SimFault::Silence, 3); });
            click(button(QStringLiteral("CheckAuto")));
            sim->clearFaults();
            // Just the first request on 40011 is compared, as the page may try the read again.
            // What matters is that a read was attempted and that no write follows it.
            QCOMPARE(requestsOn(40011).mid(0, 1), QStringList{"03"});
            QVERIFY(ui.status(1).contains(QStringLiteral("40011")));
            QVERIFY(!m_page->link().modCom().PortOpen());
        } else if (what.startsWith(QLatin1String("display"))) {
            // Bit 4 set and then cleared moves the selection to "Odd" and back to "Even". Both
            // moves come from the display, so they must not be handled like a click on an option.
            sim->setReg(40011, 0x0018);
            QVERIFY(displayed());
            QVERIFY(button(QStringLiteral("OptionOdd"))->isChecked());
            sim->setReg(40011, 0x0008);
            QVERIFY(displayed());
            QVERIFY(button(QStringLiteral("OptionEven"))->isChecked());
        } else {
            QVERIFY(sim->setModel(QStringLiteral("Dravon")));
            sim->setFirmware(3);
            // Written after the change of model, so that the last check has a known word to
            // compare with.
            sim->setReg(40011, 0x0008);
            click(button(QStringLiteral("CheckAuto")));
            QCOMPARE(log(), QStringList{"R40001x1"});
            QVERIFY(ui.status(1).startsWith(kWrongModel));
            QVERIFY(!m_page->link().modCom().PortOpen());
        }
        QVERIFY2(writes().isEmpty(), qPrintable(describe(writes()).join(' ')));
        if (what != QLatin1String("display flips option"))
            QCOMPARE(sim->reg(40011), quint16(0x0008));
    }

    // Entry limits of every kind of value label.
    void valueEntryLimits_data()
    {
        // `type` is the position in the input type list, which matters for the measure scales: the
        // same start label takes -10000 to 10000 for mV but 0 to 15000 for Ohm. The rows for other
        // labels use type 0.
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::newRow("start mV") << "ValuePID(1)" << 0 << -10000 << 10000;
        QTest::newRow("start Ohm") << "ValuePID(1)" << 1 << 0 << 15000;
        QTest::newRow("start uA") << "ValuePID(1)" << 2 << 0 << 20000;
        QTest::newRow("full Ohm") << "ValuePID(0)" << 1 << 350 << 15000;
        QTest::newRow("user start") << "ValuePID(3)" << 0 << -32000 << 32000;
        QTest::newRow("span") << "ValuePID(4)" << 0 << 9000 << 11000;
        QTest::newRow("zero") << "ValuePID(5)" << 0 << -1000 << 1000;
        QTest::newRow("gain") << "ValuePID(7)" << 0 << 0 << 9999;
        QTest::newRow("integral") << "ValuePID(8)" << 0 << 0 << 6000;
        QTest::newRow("manual reset") << "ValuePID(12)" << 0 << 0 << 10000;
        QTest::newRow("output init") << "ValuePID(13)" << 0 << 0 << 10000;
        QTest::newRow("output") << "OutputPID" << 0 << 0 << 10000;
        QTest::newRow("address") << "labAddressPID" << 0 << 1 << 255;
        QTest::newRow("safe time") << "labSafetimePID" << 0 << 10 << 250;
    }
    void valueEntryLimits()
    {
        QFETCH(QString, label);
        QFETCH(int, type);
        QFETCH(int, min);
        QFETCH(int, max);
        QVERIFY(open());
        choose(types(), type);
        // Entering the upper limit itself also checks that the range includes its end.
        enter(label, QString::number(max));
        QCOMPARE(PageFixture::entryLimits, (QList<QPair<int, int>>{{min, max}}));
        QCOMPARE(text(label), QString::number(max));
        entries << std::nullopt; // Cancel keeps the label
        click(ctl(label));
        QCOMPARE(text(label), QString::number(max));
        QVERIFY(writes().isEmpty());
    }

    // Which entries reach the module at once: the set-point, PID values and
    // output, only while polling; never the scales, calibration or 40083.
    void valueEntryWrites_data()
    {
        // `reg` is the register the entry must reach at once, and 0 means that nothing may be
        // written.
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("polling");
        QTest::addColumn<int>("reg");
        QTest::newRow("set-point polling") << "ValuePID(6)" << true << 40012;
        QTest::newRow("set-point idle") << "ValuePID(6)" << false << 0;
        QTest::newRow("derivative polling") << "ValuePID(9)" << true << 40015;
        QTest::newRow("max output polling") << "ValuePID(10)" << true << 40017;
        QTest::newRow("min output polling") << "ValuePID(11)" << true << 40018;
        QTest::newRow("manual reset polling") << "ValuePID(12)" << true << 40016;
        QTest::newRow("output polling") << "OutputPID" << true << 40019;
        QTest::newRow("output init polling") << "ValuePID(13)" << true << 0;
        // Labels 0 to 5 are the scales, span and zero. Even while polling they change on the page
        // alone and reach the module through Write EEPROM.
        for (int i = 0; i <= 5; ++i)
            QTest::addRow("ValuePID(%d) polling", i) << QStringLiteral("ValuePID(%1)").arg(i) << true << 0;
        QTest::newRow("address polling") << "labAddressPID" << true << 0;
        QTest::newRow("safe time polling") << "labSafetimePID" << true << 0;
    }
    void valueEntryWrites()
    {
        QFETCH(QString, label);
        QFETCH(bool, polling);
        QFETCH(int, reg);
        QVERIFY(open());
        if (polling)
            QVERIFY(start());
        sim->clearRequests();
        // A number each label takes whatever its type.
        const QString v = label == QLatin1String("ValuePID(4)")   ? QStringLiteral("10000")
                          : label == QLatin1String("ValuePID(0)") ? QStringLiteral("5000")
                                                                  : QStringLiteral("50");
        enter(label, v);
        QCOMPARE(text(label), v);
        // The caption takes the new value in both cases; the write is what differs. Comparing the
        // whole list of writes shows that the entry touched no second register.
        if (reg) {
            QCOMPARE(describe(writes()), QStringList{QStringLiteral("%1=%2").arg(reg).arg(v)});
            QCOMPARE(sim->reg(reg), quint16(v.toInt()));
        } else {
            QVERIFY2(writes().isEmpty(), qPrintable(describe(writes()).join(' ')));
        }
        QCOMPARE(m_page->isPolling(), polling);
    }

    // A live write the module refuses leaves the caption as it was; an entry
    // that is not a whole number is not taken.
    void valueEntryRefused()
    {
        QVERIFY(open());
        QVERIFY(start());
        const QString before = value(6)->text();
        // Each try of the write gets an exception reply until clearFaults(). The caption then has
        // to keep what the module still holds, and the status line must name the register.
        sim->injectFault(SimFault::Exception, -1);
        enter(QStringLiteral("ValuePID(6)"), QStringLiteral("4321"));
        sim->clearFaults();
        QCOMPARE(value(6)->text(), before);
        QVERIFY(ui.status(1).contains(QStringLiteral("40012")));
        QCOMPARE(sim->reg(40012), quint16(before.toInt()));

        sim->clearRequests();
        const QString gain = value(7)->text();
        // A comma makes this something other than a whole number. It must not be cut to 12, so
        // both the caption and the module stay as they are.
        enter(QStringLiteral("ValuePID(7)"), QStringLiteral("12,5"));
        QCOMPARE(value(7)->text(), gain);
        QVERIFY(writes().isEmpty());
        QVERIFY(m_page->isPolling());
    }

    // Stop applies the release's rules: below 2 the delay and parity
    // controls go off with the notice; from 2 they come back (the options
    // while parity is on). Stop on an idle page only re-applies the rules.
    void stopRules_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("word");
        QTest::addColumn<bool>("boxes");
        QTest::addColumn<bool>("options");
        QTest::addColumn<QString>("notice");
        QTest::newRow("1") << 1 << 0x0008 << false << false << kNotice;
        QTest::newRow("3 parity on") << 3 << 0x0008 << true << true << "";
        QTest::newRow("3 parity off") << 3 << 0x0000 << true << false << "";
    }
    // Parity is on in the row for release 1, which shows that the release outweighs the parity
    // bit. For release 3 the bit decides about the options, while the boxes are free either way.
    void stopRules()
    {
        QFETCH(int, release);
        QFETCH(int, word);
        QFETCH(bool, boxes);
        QFETCH(bool, options);
        QFETCH(QString, notice);
        QVERIFY(open(release));
        sim->setReg(40011, quint16(word));
        QVERIFY(start());
        // Start may have put a text into the status line already; clearing it makes sure that the
        // notice checked below comes from Stop.
        ui.clear();
        m_page->stopButton()->click();
        QVERIFY(!m_page->isPolling());
        QCOMPARE(ctl(QStringLiteral("CheckDelay"))->isEnabled(), boxes);
        QCOMPARE(ctl(QStringLiteral("checkParity"))->isEnabled(), boxes);
        QCOMPARE(ctl(QStringLiteral("OptionEven"))->isEnabled(), options);
        QCOMPARE(ctl(QStringLiteral("OptionOdd"))->isEnabled(), options);
        QCOMPARE(ui.status(1), notice);
        QCOMPARE(baud()->count(), release >= 3 ? 7 : 5);

        // Idle: the rules again, nothing sent.
        sim->clearRequests();
        // The box is put into the state the rule forbids and the rate list is filled anew, so the
        // second Stop has something to put right.
        ctl(QStringLiteral("CheckDelay"))->setEnabled(!boxes);
        fillBaudList(baud(), release < 3);
        m_page->stopButton()->click();
        QCOMPARE(baud()->count(), release >= 3 ? 7 : 5);
        QCOMPARE(ctl(QStringLiteral("CheckDelay"))->isEnabled(), boxes);
        QCOMPARE(sim->requestCount(), 0);
    }

    // Write EEPROM: the 18 values in order, polling and idle.
    void writeEeprom_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::newRow("idle") << false;
        QTest::newRow("polling") << true;
    }
    void writeEeprom()
    {
        QFETCH(bool, polling);
        QVERIFY(open());
        if (polling)
            QVERIFY(start());
        // While the page polls, some of these entries and clicks write to the module at once. The
        // log is cleared afterwards so that the writes of the button stand alone.
        fillExample();
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        QCOMPARE(describe(writes()), exampleWrites());
        QCOMPARE(ui.messageTexts().last(), kEepromDone);
        QCOMPARE(m_page->isPolling(), polling);
        // The port must be left as it was found: open if the page polls, closed if it was idle.
        QCOMPARE(m_page->link().modCom().PortOpen(), polling);
        // Address 5 and 1200 baud have been written but apply after a reset, so the module must
        // still answer on the old line settings.
        if (polling)
            QVERIFY(pollRounds());
    }

    // A value that cannot be sent is named and nothing is written: a fresh
    // page's span "0" and safe time "1", no baud entry, a caption outside
    // its limits.
    void writeEepromRefusals_data()
    {
        // `change` is a list of words. "span" and "safe" replace the two unusable values of a
        // fresh page; the other words each spoil one value. Both repairs are needed in the later
        // rows, or the refusal could name 40071 or 40074 instead.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reg");
        QTest::newRow("fresh page: span 0") << ""
                                            << "40071";
        QTest::newRow("fresh page: safe time 1") << "span"
                                                 << "40074";
        QTest::newRow("no baud entry") << "span,safe,nobaud"
                                       << "40073";
        QTest::newRow("gain over") << "span,safe,gain"
                                   << "40077";
        QTest::newRow("decimal set-point") << "span,safe,setpoint"
                                           << "40076";
    }
    void writeEepromRefusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, reg);
        QVERIFY(open());
        // setText() goes past the entry dialog and its limits, so the captions can hold what a
        // user could not type there, such as a gain of 10000 where 9999 is the highest.
        if (change.contains(QLatin1String("span")))
            value(4)->setText(QStringLiteral("10000"));
        if (change.contains(QLatin1String("safe")))
            ctl<QLabel>(QStringLiteral("labSafetimePID"))->setText(QStringLiteral("10"));
        if (change.contains(QLatin1String("nobaud")))
            baud()->setCurrentIndex(-1);
        if (change.contains(QLatin1String("gain")))
            value(7)->setText(QStringLiteral("10000"));
        if (change.contains(QLatin1String("setpoint")))
            value(6)->setText(QStringLiteral("12,5"));
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        // The values are checked before anything is sent: not even the model register may have
        // been read.
        QCOMPARE(sim->requestCount(), 0);
        QCOMPARE(ui.messageTexts().size(), 1);
        QVERIFY2(ui.messageTexts().last().contains(reg), qPrintable(ui.messageTexts().last()));
        QVERIFY(m_page->writeEepromButton()->isEnabled());
    }

    // A write that fails stops the sequence, without the success message.
    void writeEepromFailure()
    {
        QVERIFY(open());
        fillExample();
        sim->clearRequests();
        // From the write after 40070 on, the module refuses.
        atRequest([](const SimRequest& r) { return r.isWrite() && r.reg == 40070; },
                  [this] { sim->injectFault(SimFault::Exception, -1); });
        m_page->writeEepromButton()->click();
        sim->clearFaults();
        const QStringList sent = describe(writes());
        // 40066 to 40070 go through. Whatever follows must be a try of 40071, so a sequence that
        // skipped the refused register and went on would fail in the loop.
        QCOMPARE(sent.mid(0, 5), exampleWrites().mid(0, 5));
        for (const QString& w : sent.mid(5))
            QVERIFY2(w.startsWith(QStringLiteral("40071=")), qPrintable(w));
        QVERIFY(!ui.messageTexts().contains(kEepromDone));
        QVERIFY(ui.messageTexts().last().contains(QStringLiteral("40071")));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->writeEepromButton()->isEnabled());
    }

    void moduleReset_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("written");
        QTest::newRow("polling") << true << "Meralt"
                                 << "Module is Resetted! Comunication Stopped" << true;
        QTest::newRow("idle") << false << "Meralt"
                              << "Module is Resetted!" << true;
        QTest::newRow("idle Dravon") << false << "Dravon" << kWrongModel << false;
    }
    // A reset ends the communication, so all rows finish in the same idle state even if the page
    // polled before. The wording of the message tells whether polling was stopped.
    void moduleReset()
    {
        QFETCH(bool, polling);
        QFETCH(QString, model);
        QFETCH(QString, message);
        QFETCH(bool, written);
        QVERIFY(open());
        if (polling)
            QVERIFY(start());
        QVERIFY(sim->setModel(model));
        sim->clearRequests();
        m_page->resetButton()->click();
        QCOMPARE(ui.messageTexts().last(), message);
        // 40022 is the status word when read and takes the reset command when 1 is written. With
        // another model on the line it must not be written, since the register may mean something
        // else there.
        QCOMPARE(requestsOn(40022), written ? QStringList{"06=0x0001"} : QStringList{});
        QVERIFY(!m_page->isPolling());
        QVERIFY(!shared().StartComm);
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->startButton()->isEnabled());
        QVERIFY(m_page->resetButton()->isEnabled());
    }

    // Write EEPROM, a reset, and the device read shows what was sent.
    void writeResetAndReadBack()
    {
        QVERIFY(open());
        fillExample();
        click(button(QStringLiteral("checkParity"))); // the line stays at n
        choose(baud(), baud()->findData(1));          // and at 9600
        m_page->writeEepromButton()->click();
        QCOMPARE(ui.messageTexts().last(), kEepromDone);
        m_page->resetButton()->click();
        QCOMPARE(ui.messageTexts().last(), QStringLiteral("Module is Resetted!"));
        // The reset makes the stored settings take effect: the module now answers at address 5,
        // and values sent to 40066 and 40076 appear in 40002 and 40012.
        QCOMPARE(sim->address(), 5);
        QCOMPARE(sim->reg(40002), quint16(0x0404));
        QCOMPARE(sim->reg(40012), quint16(5000));

        // The page shows something else; the device read brings the module's back.
        const QStringList sent = values();
        choose(types(), 0);
        enter(QStringLiteral("ValuePID(6)"), QStringLiteral("1"));
        click(button(QStringLiteral("CheckSquareRoot")));
        // The page must now call the new address, or the device read would get no answer.
        shared().ModuleAddress = 5;
        sim->clearRequests();
        QVERIFY(m_page->ReadEEPromFlags());
        // Here each register is read on its own and not as a block, so that a failed read affects
        // its own controls alone. The type comes before the scales, because choosing a type puts
        // its defaults into their captions.
        QCOMPARE(log(), QStringList({"R40001x1", "R40002x1", "R40003x1", "R40004x1", "R40005x1", "R40006x1", "R40007x1",
                                     "R40008x1", "R40010x1", "R40012x1", "R40013x1", "R40014x1", "R40015x1", "R40016x1",
                                     "R40017x1", "R40018x1", "R40083x1", "R40073x1", "R40011x1"}));
        QCOMPARE(types()->currentIndex(), 3);
        QCOMPARE(filters()->currentText(), QStringLiteral("10 Sec"));
        QCOMPARE(values(), sent);
        // The example word 0x8118 without parity, bit 3. The "Odd" bit 4 stays, and the minus
        // shows the disabled options.
        QCOMPARE(flags(), QStringLiteral("0x8110-"));
        QCOMPARE(text("labAddressPID"), QStringLiteral("5"));
        QCOMPARE(text("labSafetimePID"), QStringLiteral("100"));
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // The device read: each read tested; a failed one leaves its controls
    // and is named; another model changes nothing and says nothing.
    void deviceReadFailures()
    {
        QVERIFY(open());
        sim->setReg(40011, 0x0508);
        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(flags(), QStringLiteral("0x0508+"));

        // 40011 fails: boxes and options kept, captions updated.
        sim->setReg(40011, 0x0000);
        sim->setReg(40007, 10100);
        sim->setReg(40083, 700);
        // Three tries of one read: 40011's.
        atRequest([](const SimRequest& r) { return r.reg == 40073; },
                  [this] { sim->injectFault(SimFault::Silence, 3); });
        // 40011 is read straight after 40073 and is the last read, so everything before it has
        // been shown by the time it fails.
        QVERIFY(!m_page->ReadEEPromFlags());
        sim->clearFaults();
        QCOMPARE(flags(), QStringLiteral("0x0508+"));
        QCOMPARE(value(4)->text(), QStringLiteral("10100"));
        QCOMPARE(value(13)->text(), QStringLiteral("700"));
        QVERIFY2(ui.status(1).contains(QStringLiteral("40011")), qPrintable(ui.status(1)));
        // The mark for a running device read must be taken back on failure as well, or later edits
        // could be mistaken for the page filling itself.
        QVERIFY(!m_page->ReadingDevice());
        QVERIFY(!m_page->link().modCom().PortOpen());

        // 40004 fails after the type read: its caption keeps its text, not
        // the new type's default.
        sim->setReg(40002, 0x0400); // PT100
        sim->setReg(40003, 550);
        // -7 is neither in the module nor the default start scale of PT100, which is -200, so the
        // caption shows which of the three sources won.
        value(1)->setText(QStringLiteral("-7"));
        atRequest([](const SimRequest& r) { return r.reg == 40003; },
                  [this] { sim->injectFault(SimFault::Silence, 3); });
        QVERIFY(!m_page->ReadEEPromFlags());
        sim->clearFaults();
        QCOMPARE(types()->currentIndex(), 3);
        QCOMPARE(value(0)->text(), QStringLiteral("550"));
        QCOMPARE(value(1)->text(), QStringLiteral("-7"));

        // Another model: nothing changes, no message; the boxes still work.
        const QStringList before = values();
        QVERIFY(sim->setModel(QStringLiteral("Dravon")));
        ui.clear();
        // A different model counts as success with nothing to show, unlike a read that fails.
        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(values(), before);
        QVERIFY(ui.messageTexts().isEmpty());
        QVERIFY(ui.status(1).isEmpty());
        QVERIFY(!m_page->ReadingDevice());
        QVERIFY(sim->setModel(QStringLiteral("Meralt")));
        sim->setReg(40011, 0x0508);
        // Bit 9 added to 0x0508 gives 0x0708. The write proves that the page still takes clicks as
        // edits after the device reads that failed or were broken off.
        click(button(QStringLiteral("CheckBurnOUt")));
        QCOMPARE(sim->reg(40011), quint16(0x0708));
    }

    // Save, then load into a fresh page: every control of the image back.
    void settingsFileRoundTrip()
    {
        QVERIFY(open());
        fillExample();
        click(button(QStringLiteral("CheckAuto"))); // OutputPID off
        const auto saved = savedFile();
        QVERIFY(saved);
        QStringList expected = exampleFile();
        // "CheckAuto" adds bit 10 to the example's 0x8118. The file holds the word signed: 0x8518
        // is 34072, written as -31464.
        expected[9] = QString::number(qint16(0x8518));
        QCOMPARE(*saved, settingsFile(QStringLiteral("Meralt"), expected));

        QVERIFY(open());
        // A fresh page offers five rates and would refuse the 1200 in the file, so the release is
        // set before loading.
        m_page->CheckFWVersion(3);
        // The options are disabled at this point because parity is off. Loading must select "Odd"
        // all the same, and enable both options because the file has parity on.
        QVERIFY(!ctl(QStringLiteral("OptionOdd"))->isEnabled());
        QVERIFY(loadFile(*saved));
        QVERIFY(ui.messageTexts().last().startsWith(QStringLiteral("Data correctly loaded!")));
        QCOMPARE(types()->currentIndex(), 3);
        QCOMPARE(filters()->currentText(), QStringLiteral("10 Sec"));
        QCOMPARE(values(), QStringList({"600", "-200", "600", "-200", "10000", "-5", "5000", "150", "30", "5", "9000",
                                        "1000", "2500", "500"}));
        QCOMPARE(text("labAddressPID"), QStringLiteral("5"));
        QCOMPARE(text("labSafetimePID"), QStringLiteral("100"));
        QCOMPARE(baud()->currentText(), QStringLiteral("1200"));
        QCOMPARE(flags(), QStringLiteral("0x8518+"));
        QVERIFY(!ctl(QStringLiteral("OutputPID"))->isEnabled());
        QVERIFY(!m_page->ReadingDevice());
        QVERIFY(writes().isEmpty());

        // Values 15, 16, 17 go to ValuePID(12), (10), (11).
        expected[14] = QStringLiteral("15");
        expected[15] = QStringLiteral("16");
        expected[16] = QStringLiteral("17");
        expected[9] = QStringLiteral("8"); // parity only: auto off, options on
        // Three different numbers in neighbouring places show a swap that the example's own values
        // could hide in part. The word 8 also clears auto mode, so the output label must be usable
        // again.
        QVERIFY(loadFile(settingsFile(QStringLiteral("Meralt"), expected)));
        QCOMPARE(values().mid(10, 3), QStringList({"16", "17", "15"}));
        QCOMPARE(flags(), QStringLiteral("0x0008+"));
        QVERIFY(ctl(QStringLiteral("OutputPID"))->isEnabled());
    }

    // A bad file is named and changes nothing.
    void badFiles_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("bad");
        // Value 1 packs the type into the high byte and the filter into the low one: 4 is type 0
        // with filter 4, 3588 is 0x0E04, type 14, and 1031 is 0x0407, filter 7. None of these has
        // an entry in its list.
        QTest::newRow("type 0") << 1 << "4";
        QTest::newRow("type 14") << 1 << "3588";
        QTest::newRow("filter 7") << 1 << "1031";
        // 1281 is 0x0501, address 1 with rate code 5. Neither the five-rate nor the seven-rate
        // list has that code.
        QTest::newRow("baud code 5") << 8 << "1281";
        QTest::newRow("flag word 10 not a number") << 10 << "x12";
        QTest::newRow("flag word 65536") << 10 << "65536";
        // Bit 0 has neither box nor option. The page could not show it and would lose it on the
        // next save.
        QTest::newRow("flag bit 0") << 10 << "1";
        QTest::newRow("decimal output init") << 18 << "1.5";
        QTest::newRow("span -32769") << 6 << "-32769";
    }
    // A file may hold what the page shows after reading a module with odd
    // settings (a value outside its limits) or a word in either form (the
    // flag word with bit 15 as 32768 or -32768). It loads as it stands, and
    // Write EEPROM sends the 18 words as the file holds them: the entry
    // limits bind what the user enters, not what a file or a module holds.
    // (`refusal` names the value the way a refusal would; none is shown.)
    void valuesTheModuleDoesNotTake_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal"); // empty: written
        QTest::newRow("full scale over PT100") << 2 << "601"
                                               << "measure full scale \"601\"";
        QTest::newRow("start under PT100") << 3 << "-201"
                                           << "measure start scale \"-201\"";
        QTest::newRow("span 8999") << 6 << "8999"
                                   << "span \"8999\"";
        // 60536 is the 16-bit pattern of -5000, since 65536 - 5000 = 60536. The file may use
        // either form for the same register value.
        QTest::newRow("span as its pattern") << 6 << "60536"
                                             << "span \"-5000\"";
        // 1536 is 0x0600: rate code 6, which release 3 offers, and address 0, which the entry
        // limits of 1 to 255 do not allow.
        QTest::newRow("address 0") << 8 << "1536"
                                   << "module address \"0\"";
        QTest::newRow("safe time 9") << 9 << "9"
                                     << "safe time \"9\"";
        QTest::newRow("set-point 10001") << 11 << "10001"
                                         << "set-point \"10001\"";
        QTest::newRow("gain 10000") << 12 << "10000"
                                    << "gain \"10000\"";
        QTest::newRow("integral 6001") << 13 << "6001"
                                       << "integral time \"6001\"";
        QTest::newRow("flag word 32768") << 10 << "32768" << QString();
        QTest::newRow("flag word -32768") << 10 << "-32768" << QString();
    }
    void valuesTheModuleDoesNotTake()
    {
        QFETCH(int, line);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        QVERIFY(open(3));
        m_page->CheckFWVersion(3);
        QStringList lines = exampleFile();
        // `line` counts from 1 as the messages do, the list from 0.
        lines[line - 1] = value;
        QVERIFY2(loadFile(settingsFile(QStringLiteral("Meralt"), lines)), qPrintable(ui.messageTexts().join('|')));
        ui.clear();
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        // Eighteen writes mean that the sequence was neither refused beforehand nor stopped at the
        // odd value.
        QCOMPARE(writes().size(), 18);
        // An empty `refusal` marks the two rows for the flag word. 32768 and -32768 are the same
        // 16 bits, so both must go out as 0x8000.
        if (refusal.isEmpty())
            QCOMPARE(requestsOn(40075), QStringList{QStringLiteral("06=0x8000")});
        for (const QString& m : ui.messageTexts())
            QVERIFY2(!m.startsWith(QStringLiteral("EEProm not updated")), qPrintable(m));
    }

    // refusalOf() tries the example file with one line replaced. The other lines are good and
    // differ from a fresh page, so captions, type, address and flags that stay as they were show
    // that nothing was applied before the bad line was found.
    void badFiles()
    {
        QFETCH(int, line);
        QFETCH(QString, bad);
        QVERIFY(open(3));
        m_page->CheckFWVersion(3);
        const QStringList before = values();
        const QString why = refusalOf(QStringLiteral("Meralt"), exampleFile(), line, bad);
        QVERIFY2(why.contains(QStringLiteral("Value %1").arg(line)), qPrintable(why));
        QCOMPARE(values(), before);
        QCOMPARE(types()->currentIndex(), 0);
        QCOMPARE(text("labAddressPID"), QStringLiteral("1"));
        QCOMPARE(flags(), QStringLiteral("0x0000-"));

        // 1200 is refused while the list holds five rates.
        m_page->CheckFWVersion(2);
        // 1541 is the example's own value, rate code 6 with address 5. It loads under release 3,
        // so the refusal here depends on the release and not on the file alone.
        QVERIFY(refusalOf(QStringLiteral("Meralt"), exampleFile(), 8, QStringLiteral("1541")).contains("Value 8"));
        // A file that ends early.
        QVERIFY(!refusalOf(QStringLiteral("Meralt"), exampleFile().mid(0, 17), 1, QStringLiteral("1028")).isEmpty());
        // Neither the refused rate nor the file of 17 values may have changed a caption.
        QCOMPARE(values(), before);
    }
};

// Q_OBJECT needs the code that moc generates. As the class is declared in this .cpp file, that
// code is included below, where the declaration is known.
QTEST_MAIN(TestMeraltPage)
#include "test_meraltpage.moc"
