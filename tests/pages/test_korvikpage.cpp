// The Korvik page against a simulated Korvik module: through the real page,
// its real ModCom and a pseudo-terminal, with the controls found by name.
#include "personedit.h"
#include "digitaloutpages.h"
#include "korvik.h"
#include "modcom.h"
#include "navigation.h"
#include "pagefactory.h"
#include "pagefixture.h"
#include "replymargin.h"
#include "settingsfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;

namespace {
// The rate of the link to the simulated module, which startByModel expects in the status line. It
// is separate from the rate shown in the page's list, which stands on 9600 at load.
constexpr int kBaud = 38400;
const QString kWrongModel = QStringLiteral("ERROR! Module is not Korvik or communication failed");
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");
// Compared whole with status panel 1, so the run of three spaces before "are" has to match too.
const QString kOldFirmware = QStringLiteral("FW version :1, Delay 12ms and Parity checkboxes   are disabled");

// Joins caption and item data, so one comparison covers order, captions and codes: 19200 with data
// 2 gives "19200=2". The data is the code that goes into the high byte of 40070.
QStringList listTexts(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << QStringLiteral("%1=%2").arg(c->itemText(i)).arg(c->itemData(i).toInt());
    return out;
}
} // namespace

// Runs a real Korvik page against the simulated module. Tests put words into the module's
// registers, work the page as a person would, then compare the requests sent, the registers and
// the controls. init builds a fresh page for each test function and each data row, so no row
// inherits the edits of the one before.
class TestKorvikPage : public QObject, test::PageFixture {
    Q_OBJECT

    std::unique_ptr<Korvik> m_page;

    // The boxes do not stand in bit order. By their tooltips, boxes 1 to 5 are bits 7, 0, 6, 2 and
    // 3 of 40005, so the word 0x00C5 (bits 0, 2, 6, 7) ticks boxes 1 to 4.
    QCheckBox* box(int n) const { return ctl<QCheckBox>(QStringLiteral("CheckDOUT%1").arg(n)); }
    // Option 1 is Even and option 2 is Odd, which is bit 4 of 40005. The page enables the pair by
    // the parity bit, bit 3.
    QRadioButton* option(int n) const { return ctl<QRadioButton>(QStringLiteral("OptionDOUT%1").arg(n)); }
    QComboBox* baud() const { return ctl<QComboBox>(QStringLiteral("BaudDOUT")); }
    void press(const QString& name) { click(ctl(name)); }

    // "10101": the pictures of OutKorvik1..5 or SafeKorvik1..5 (1 = image 2).
    QString pictures(const char* prefix) const
    {
        QString s;
        for (int n = 1; n <= 5; ++n) {
            // Button n shows bit n-1, so the string reads the word from its lowest bit: 0x0003
            // gives "11000", not "00011".
            const int picture = ctl<BitButton>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n))->picture();
            s += picture == 2 ? QLatin1Char('1') : QLatin1Char('0');
        }
        return s;
    }
    // "10011": CheckDOUT1..5 ticked.
    QString boxes() const
    {
        QString s;
        for (int n = 1; n <= 5; ++n)
            s += box(n)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // Not simply the opposite of optionsDisabled: with one option enabled and the other not, both
    // functions return false. A test that needs a clean state therefore asks for the one it means.
    bool optionsEnabled() const { return option(1)->isEnabled() && option(2)->isEnabled(); }
    bool optionsDisabled() const { return !option(1)->isEnabled() && !option(2)->isEnabled(); }

    // Changes the module's registers directly, without a request, so it can also be called during
    // polling to play a module that changed by itself. In the last word the high byte is the rate
    // code and the low byte the address: 0x0305 is code 3 (38400) at address 5.
    void setModule(quint16 outputs, quint16 safe, quint16 time, quint16 flags, quint16 baudAddrCopy)
    {
        sim->setReg(40002, outputs);
        sim->setReg(40003, safe);
        sim->setReg(40004, time);
        sim->setReg(40005, flags);
        sim->setReg(40070, baudAddrCopy);
    }
    // If the page refuses to start, this returns false without waiting for poll rounds that would
    // not come.
    bool start()
    {
        press(QStringLiteral("StartDOUT"));
        return m_page->isPolling() && pollRounds();
    }
    // The request right after the one `match` takes gets `fault`.
    void faultAfter(std::function<bool(const SimRequest&)> match, SimFault fault, int param = 0)
    {
        // The fault is injected when the matching request arrives, with a count of 1, so it falls
        // on the next request alone. The lambda runs after this function has returned, which is
        // why fault and param are captured by value.
        atRequest(std::move(match), [this, fault, param] { sim->injectFault(fault, 1, param); });
    }
    static std::function<bool(const SimRequest&)> readOf(int reg)
    {
        // The count of 1 keeps the five-register block read from 40002 from matching, so a match
        // on 40002 means a single read and not the block.
        return [reg](const SimRequest& r) { return r.isRead() && r.reg == reg && r.countOrValue == 1; };
    }
    QStringList writesDone() const { return describe(writes()); }

private Q_SLOTS:
    void initTestCase() { registerDigitalOutPages(); }

    void init()
    {
        // The module has to be there before the page is made. QVERIFY returns from init when this
        // fails, leaving m_page null, which is why cleanup tests it.
        QVERIFY(setUpPage(PageKorvik, 3, kBaud));
        m_page = std::make_unique<Korvik>();
        // A plain pointer beside the owning m_page. A test that replaces the page must set it
        // again, as settingsFile does, or the lookups by name would go to a deleted page.
        pageUnderTest = m_page.get();
        m_page->resize(700, 600);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        // Comes last, so that a request count in a test starts from zero whatever the set-up sent.
        sim->clearRequests();
    }
    void cleanup()
    {
        // Polling is stopped while the page still exists; only then is the page destroyed.
        if (m_page && m_page->isPolling())
            m_page->StopCommunication();
        m_page.reset();
        disarm();
        // A fault injected with a count of -1 is not used up by requests, so it has to be cleared
        // by hand.
        sim->clearFaults();
    }

    // The page as it loads: names, captions, tooltips, the five-rate list
    // on "9600", the output and safe-state buttons off and disabled.
    void pageAtLoad()
    {
        QCOMPARE(m_page->objectName(), QStringLiteral("Korvik"));
        QCOMPARE(m_page->windowTitle(), QStringLiteral("Korvik  WINDOW"));
        // One pair for each box, caption then tooltip, read below with index n-1 because the boxes
        // count from 1. The trailing space in "Delay 12ms " is part of the expected caption.
        const QList<QStringList> boxTexts = {
            {"Safe State Set", "40005.7 - Safe state Off/On"},      {"Negate Outputs", "40005.0 - Negate Outputs"},
            {"Reset on Tx", "40005.6 - Reset Comm Timer on Rx/Tx"}, {"Delay 12ms ", "40005.2 - Latency Time"},
            {"Parity ON/OFF", "40005.3 - Parity ON/OFF"},
        };
        for (int n = 1; n <= 5; ++n) {
            QCOMPARE(box(n)->text(), boxTexts[n - 1][0]);
            QCOMPARE(box(n)->toolTip(), boxTexts[n - 1][1]);
        }
        QCOMPARE(option(1)->text(), QStringLiteral("Even"));
        QCOMPARE(option(2)->text(), QStringLiteral("Odd"));
        QCOMPARE(option(2)->toolTip(), QStringLiteral("40005.4 - Parity Type"));
        // Register bits count from 0 and the buttons from 1, so output 3 is bit 2 of 40002 and
        // safe state 5 is bit 4 of 40003.
        QCOMPARE(ctl(QStringLiteral("OutKorvik3"))->toolTip(), QStringLiteral("40002.2 - Output 3"));
        QCOMPARE(ctl(QStringLiteral("SafeKorvik5"))->toolTip(), QStringLiteral("40003.4 - Safe State Output 5"));
        // The captions are numbered from 0 in their names, unlike the buttons: LabelOUT(0) belongs
        // to output 1.
        QCOMPARE(text(QStringLiteral("LabelOUT(0)")), QStringLiteral("Out-1"));
        QCOMPARE(text(QStringLiteral("LabelOUTsafe(4)")), QStringLiteral("Safe-5"));
        QCOMPARE(text(QStringLiteral("Label35")), QStringLiteral("Module Baud Rate"));
        QCOMPARE(text(QStringLiteral("Label36")), QStringLiteral("Module Address"));
        QCOMPARE(text(QStringLiteral("Label37")), QStringLiteral("Safe time "));
        QCOMPARE(text(QStringLiteral("SafetimeDOUT")), QStringLiteral("1"));
        QCOMPARE(ctl(QStringLiteral("SafetimeDOUT"))->toolTip(), QStringLiteral("40004 - Safe Time"));
        QCOMPARE(text(QStringLiteral("AddressDOUT")), QStringLiteral("1"));
        QCOMPARE(ctl(QStringLiteral("AddressDOUT"))->toolTip(), QStringLiteral("40006(L) - Module Address"));
        QCOMPARE(baud()->toolTip(), QStringLiteral("40006(H) - Module Baud Rate"));
        // In this short list each code happens to equal its index. The seven-rate list breaks
        // that, so code working with the list has to go by the item data.
        QCOMPARE(listTexts(baud()), QStringList({"4800=0", "9600=1", "19200=2", "38400=3", "57600=4"}));
        QCOMPARE(baud()->currentText(), QStringLiteral("9600"));
        QCOMPARE(pictures("OutKorvik"), QStringLiteral("00000"));
        for (int n = 1; n <= 5; ++n) {
            QVERIFY(!ctl(QStringLiteral("OutKorvik%1").arg(n))->isEnabled());
            QVERIFY(!ctl(QStringLiteral("SafeKorvik%1").arg(n))->isEnabled());
        }
        QCOMPARE(text(QStringLiteral("FirmwDOUT")), QStringLiteral("Firmware rel:"));

        // The page factory must build the same class for this page number. The widget has no other
        // owner here, so the test deletes it.
        PageWidget made = createPage(PageKorvik);
        QVERIFY(qobject_cast<Korvik*>(made.widget));
        delete made.widget;
    }

    // Start by what 40001 answers: the release's rules, or the refusal.
    void startByModel_data()
    {
        QTest::addColumn<int>("fault"); // 0: none; else the model code shown, -1: no answer
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("polling");
        QTest::addColumn<QStringList>("rates");
        QTest::addColumn<bool>("newer");
        // The two slow rates stand at the top but carry the codes 6 and 7, so 4800 is at index 2
        // with code 0.
        const QStringList seven = {"1200=6", "2400=7", "4800=0", "9600=1", "19200=2", "38400=3", "57600=4"};
        const QStringList five = {"4800=0", "9600=1", "19200=2", "38400=3", "57600=4"};
        QTest::newRow("0203") << 0 << 3 << true << seven << true;
        QTest::newRow("0202") << 0 << 2 << true << five << false;
        // The refused rows expect the page as it was at load: five rates although the release is
        // 3, and both boxes enabled. So a refusal must come before the release's rules are applied
        // to the list.
        QTest::newRow("0103: a Tamsel") << 1 << 3 << false << five << true;
        QTest::newRow("no answer") << -1 << 3 << false << five << true;
    }
    void startByModel()
    {
        QFETCH(int, fault);
        QFETCH(int, firmware);
        QFETCH(bool, polling);
        QFETCH(QStringList, rates);
        QFETCH(bool, newer);
        sim->setFirmware(firmware);
        // Flag word 0x0008 has just the parity bit set, so a display that follows the module must
        // tick box 5 and enable the options.
        setModule(0, 0, 20, 0x0008, 0x0101);
        // A count of -1 keeps the fault in force instead of using it up on one request, so a
        // repeated read of 40001 would meet it as well.
        if (fault > 0)
            sim->injectFault(SimFault::WrongModel, -1, fault);
        else if (fault < 0)
            sim->injectFault(SimFault::Silence, -1);

        press(QStringLiteral("StartDOUT"));
        QCOMPARE(m_page->isPolling(), polling);
        QCOMPARE(shared().StartComm, polling);
        QCOMPARE(ctl(QStringLiteral("StartDOUT"))->isEnabled(), !polling);
        QCOMPARE(ctl(QStringLiteral("OutKorvik1"))->isEnabled(), polling);
        QCOMPARE(ctl(QStringLiteral("SafeKorvik5"))->isEnabled(), polling);
        QCOMPARE(listTexts(baud()), rates);
        QCOMPARE(box(4)->isEnabled(), newer);
        QCOMPARE(box(5)->isEnabled(), newer);
        // A refused Start must undo everything it began: one critical message, the port closed,
        // and navigation free again. The checks after this block apply to a polling page.
        if (!polling) {
            QCOMPARE(ui.messageTexts(), QStringList({kWrongModel}));
            QCOMPARE(ui.messages.first().icon, MsgIcon::Critical);
            QVERIFY(!m_page->link().modCom().PortOpen());
            QVERIFY(!navigationLocked());
            return;
        }
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(text(QStringLiteral("FirmwDOUT")), QStringLiteral("Firmware rel:  %1").arg(firmware));
        QCOMPARE(shared().CommDeviceKind, 2);
        QVERIFY(navigationLocked());
        // The line names the rate of the link, 38400, although the module's EEPROM copy 0x0101
        // stands for 9600 and address 1.
        QCOMPARE(ui.status(2), QStringLiteral("Connected to Korvik , COM1,38400,n,8,1  Module Address:1"));
        QCOMPARE(ui.status(1), newer ? QString() : kOldFirmware);
        // Parity is on in the module: the display enables both options, old
        // firmware or not.
        QVERIFY(pollRounds(6));
        QVERIFY(box(5)->isChecked());
        QVERIFY(optionsEnabled());
        // Showing the module's words changes ticks and options from code. None of these changes
        // may be taken for a person's edit and sent back.
        QVERIFY(writes().isEmpty());
    }

    // The firmware rules as the scan and Start call them one after the other.
    void firmwareRules()
    {
        // The second call must not insert 1200 and 2400 again; the seven entries below would show
        // them twice.
        m_page->CheckFWVersion(3);
        m_page->CheckFWVersion(3);
        QCOMPARE(listTexts(baud()),
                 QStringList({"1200=6", "2400=7", "4800=0", "9600=1", "19200=2", "38400=3", "57600=4"}));
        // 9600 moves from index 1 to index 3 when the two slow rates are put in front. Keeping the
        // index instead of the code would now show 2400.
        QCOMPARE(baud()->currentText(), QStringLiteral("9600")); // kept by its code
        QVERIFY(box(4)->isEnabled() && box(5)->isEnabled() && optionsEnabled());
        QVERIFY(ui.status(1).isEmpty());

        m_page->CheckFWVersion(2);
        QCOMPARE(listTexts(baud()), QStringList({"4800=0", "9600=1", "19200=2", "38400=3", "57600=4"}));
        QCOMPARE(baud()->currentText(), QStringLiteral("9600"));
        // Release 2 takes away the delay and parity boxes and both parity options; the next line
        // checks that the status says why.
        QVERIFY(!box(4)->isEnabled() && !box(5)->isEnabled() && optionsDisabled());
        QCOMPARE(ui.status(1), kOldFirmware);

        // A rate the five-rate list lacks leaves no rate selected.
        m_page->CheckFWVersion(3);
        // 2400 has code 7, which the five-rate list does not hold. Falling back to some other
        // entry would let Write EEPROM send a rate nobody chose, so the selection has to become
        // empty.
        test::personPicks(baud(), baud()->findText(QStringLiteral("2400")));
        m_page->CheckFWVersion(2);
        QCOMPARE(baud()->currentIndex(), -1);
        // Returning to the longer list does not bring 2400 back: the lost choice is not remembered
        // and a person has to pick again.
        m_page->CheckFWVersion(3);
        QCOMPARE(baud()->currentIndex(), -1);
    }

    // The device read (the scan's, after CheckFWVersion): 40001, 40002 to
    // 40005 and 40070, nothing else; address and baud from the EEPROM copy.
    void deviceRead_data()
    {
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("safe");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("outPictures");
        QTest::addColumn<QString>("safePictures");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<bool>("options");
        QTest::addColumn<bool>("odd");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("rate");
        // 0x0015 has bits 0, 2 and 4 for outputs 1, 3 and 5. 0x0018 is parity on (bit 3) plus odd
        // (bit 4). 0x0301 is code 3, 38400, with address 1.
        QTest::newRow("outputs 0015, flags 0018, 40070 0301") << 0x0015 << 0x0003 << 0x0018 << 0x0301 << "10101"
                                                              << "11000"
                                                              << "00001" << true << true << "1"
                                                              << "38400";
        // Bit 4 without bit 3: Odd is selected while both options stay disabled, so the type is
        // shown even with parity off. The copy 0x05FF gives address 255 and code 5, which no entry
        // has, so no rate is selected.
        QTest::newRow("flags 0010, 40070 05FF: no rate of code 5") << 0x0000 << 0x001F << 0x0010 << 0x05FF << "00000"
                                                                   << "11111"
                                                                   << "00000" << false << true << "255"
                                                                   << "";
        // Bit 8 of the safe-state word has no button, so the five pictures stay off although the
        // word is not zero. Code 7 in 0x0702 is 2400, which needs the seven-rate list.
        QTest::newRow("flags 00C5, 40070 0702") << 0x001F << 0x0100 << 0x00C5 << 0x0702 << "11111"
                                                << "00000"
                                                << "11110" << false << false << "2"
                                                << "2400";
    }
    void deviceRead()
    {
        QFETCH(int, outputs);
        QFETCH(int, safe);
        QFETCH(int, flags);
        QFETCH(int, copy);
        setModule(quint16(outputs), quint16(safe), 77, quint16(flags), quint16(copy));
        // Must come before the read: 40070 selects its rate among the entries present, and with
        // the five-rate list code 7 of the third row would find none.
        m_page->CheckFWVersion(3);

        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(singleReads(), QList<int>({40001, 40002, 40003, 40004, 40005, 40070}));
        // Together with the six single reads above, this total leaves no room for a write, a block
        // read or a repeated request.
        QCOMPARE(sim->requestCount(), 6);
        QVERIFY(!m_page->link().modCom().PortOpen());
        QTEST(pictures("OutKorvik"), "outPictures");
        QTEST(pictures("SafeKorvik"), "safePictures");
        QCOMPARE(text(QStringLiteral("SafetimeDOUT")), QStringLiteral("77"));
        QTEST(boxes(), "boxes");
        QTEST(optionsEnabled(), "options");
        // Catches a half-enabled pair, for which both functions would return false.
        QCOMPARE(optionsDisabled(), !optionsEnabled());
        QTEST(option(2)->isChecked(), "odd");
        QTEST(text(QStringLiteral("AddressDOUT")), "address");
        QTEST(baud()->currentText(), "rate");
        // The working copies follow what was read.
        QCOMPARE(m_page->safeStates(), quint16(safe));
        // The whole word is compared: in the third row the safe states hold bit 8, which no
        // control shows and which the working copy must still keep.
        QCOMPARE(m_page->flagWord(), quint16(flags));
        QVERIFY(ui.messages.isEmpty());
    }

    // A read that fails leaves its controls as shown; the others are read.
    void deviceReadKeepsWhatFailed_data()
    {
        QTest::addColumn<int>("before"); // the register read before the failing one
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("status1");
        // With another model the function returns true and yet shows nothing, without a message. A
        // true result therefore does not prove that settings were read.
        QTest::newRow("40001 another model") << 0 << true << QString();
        // Each failing row names the register read just before the one that fails, since
        // faultAfter strikes the request that follows: 40003 here makes 40004 fail.
        QTest::newRow("40004 fails") << 40003 << false << "Communication failed reading 40004: not shown";
        QTest::newRow("40005 fails") << 40004 << false << "Communication failed reading 40005: not shown";
        QTest::newRow("40070 fails") << 40005 << false << "Communication failed reading 40070: not shown";
    }
    void deviceReadKeepsWhatFailed()
    {
        QFETCH(int, before);
        // Every word differs from what the page shows at load (99 against 1, 0x0305 against
        // address 1 and 9600), so a control that kept its old value can be told from one that was
        // read.
        setModule(0x001F, 0x0003, 99, 0x00C8, 0x0305);
        // The fault count of 1 is used up by the first request, the read of 40001.
        if (before == 0)
            sim->injectFault(SimFault::WrongModel, 1, 7);
        else
            faultAfter(readOf(before), SimFault::Exception);

        QTEST(m_page->ReadEEPromFlags(), "result");
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(ui.messages.isEmpty());
        QTEST(ui.status(1), "status1");
        // False just for the row with another model, where none of the controls may change. In the
        // other rows a single register fails and the rest must still arrive.
        const bool read = before != 0;
        QCOMPARE(pictures("OutKorvik"), read ? QStringLiteral("11111") : QStringLiteral("00000"));
        // The || binds more tightly than the ?:, so "1" is expected when 40004 failed or nothing
        // was read, and "99" otherwise.
        QCOMPARE(text(QStringLiteral("SafetimeDOUT")), before == 40003 || !read ? "1" : "99");
        QCOMPARE(box(1)->isChecked(), before != 40004 && read);
        // A failed read of 40005 must leave the working copy at 0 along with the ticks; otherwise
        // Write EEPROM would send flags that the page does not show.
        QCOMPARE(m_page->flagWord(), before != 40004 && read ? quint16(0x00C8) : quint16(0));
        QCOMPARE(text(QStringLiteral("AddressDOUT")), before == 40005 || !read ? "1" : "5");
        QCOMPARE(baud()->currentText(), before == 40005 || !read ? "9600" : "38400");
    }

    // The full display at Start: the block, then 40070, which is shown only
    // when it was read; the periodic display follows the module but leaves
    // safe time, address and baud rate alone, and never writes.
    void displays_data()
    {
        QTest::addColumn<bool>("copyFails");
        QTest::newRow("40070 read") << false;
        QTest::newRow("40070 fails") << true;
    }
    void displays()
    {
        QFETCH(bool, copyFails);
        setModule(0x0015, 0x0003, 50, 0x0018, 0x0305);
        if (copyFails)
            faultAfter([](const SimRequest& r) { return r.isRead() && r.reg == 40002 && r.countOrValue == 5; },
                       SimFault::Exception);
        QVERIFY(start());
        QCOMPARE(pictures("OutKorvik"), QStringLiteral("10101"));
        QCOMPARE(pictures("SafeKorvik"), QStringLiteral("11000"));
        QCOMPARE(text(QStringLiteral("SafetimeDOUT")), QStringLiteral("50"));
        QCOMPARE(boxes(), QStringLiteral("00001"));
        QVERIFY(optionsEnabled() && option(2)->isChecked());
        // Without an answer for 40070 the address and rate stay as they were at load, while the
        // controls fed by the block have already changed.
        QCOMPARE(text(QStringLiteral("AddressDOUT")), copyFails ? QStringLiteral("1") : QStringLiteral("5"));
        QCOMPARE(baud()->currentText(), copyFails ? QStringLiteral("9600") : QStringLiteral("38400"));

        // All five words change, including safe time, address and rate, so the three that must
        // stay as shown are really put to the test. The new outputs 0x000A are bits 1 and 3, hence
        // "01010".
        setModule(0x000A, 0x0010, 120, 0x0080, 0x0102);
        QTRY_COMPARE(pictures("OutKorvik"), QStringLiteral("01010"));
        QTRY_COMPARE(pictures("SafeKorvik"), QStringLiteral("00001"));
        QTRY_COMPARE(boxes(), QStringLiteral("10000"));
        // The new flag word 0x0080 has lost both the parity and the odd bit, so the pair is
        // disabled and the selection goes back to Even.
        QVERIFY(optionsDisabled());
        QVERIFY(option(1)->isChecked());
        // 120 here would mean that the periodic display overwrites a safe time a person may have
        // entered but not yet written.
        QCOMPARE(text(QStringLiteral("SafetimeDOUT")), QStringLiteral("50"));
        QCOMPARE(text(QStringLiteral("AddressDOUT")), copyFails ? QStringLiteral("1") : QStringLiteral("5"));
        QCOMPARE(text(QStringLiteral("MessageDOUT")), QStringLiteral("OK"));
        QVERIFY(writes().isEmpty());
    }

    // Live edits while polling: a read, then at once the write of the word
    // with only that bit changed; an output or safe state switched off also
    // clears bits 8..15 of its word, a flag never touches the other bits.
    void liveEdits_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("OutKorvik3 on") << "OutKorvik3" << 40002 << 0x0003 << 0x0007 << false;
        // Bit 2 off turns 0x0107 into 0x0103, and the cleared high byte leaves 0x0003.
        QTest::newRow("OutKorvik3 off clears bit 8") << "OutKorvik3" << 40002 << 0x0107 << 0x0003 << false;
        // Switching on keeps the high byte: 0x8000 gains bit 4 and becomes 0x8010.
        QTest::newRow("OutKorvik5 by keyboard") << "OutKorvik5" << 40002 << 0x8000 << 0x8010 << true;
        QTest::newRow("CheckDOUT2 on 0108") << "CheckDOUT2" << 40005 << 0x0108 << 0x0109 << false;
        // For a flag, switching off takes just its own bit: 0x0108 without bit 3 is 0x0100, and
        // bit 8 survives.
        QTest::newRow("CheckDOUT5 off 0108") << "CheckDOUT5" << 40005 << 0x0108 << 0x0100 << false;
        QTest::newRow("CheckDOUT3 by keyboard") << "CheckDOUT3" << 40005 << 0x0108 << 0x0148 << true;
        // The word starts with bit 3 set because the Odd option can be clicked only while parity
        // is on. Adding bit 4 gives 0x0118.
        QTest::newRow("Odd on 0108") << "OptionDOUT2" << 40005 << 0x0108 << 0x0118 << false;
    }
    void liveEdits()
    {
        QFETCH(QString, control);
        QFETCH(int, reg);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, keyboard);
        setModule(0, 0, 20, 0x0108, 0x0101);
        // Set after setModule so that the row's word replaces the general one for the register
        // under test.
        sim->setReg(reg, quint16(before));
        QVERIFY(start());
        sim->clearRequests();

        if (keyboard)
            QTest::keyClick(ctl(control), Qt::Key_Space);
        else
            press(control);
        // Function code 03 reads the register and 06 writes it. The check follows the click
        // without a wait, so the whole exchange must be finished before the click returns.
        QCOMPARE(requestsOn(reg), QStringList({"03", "06=" + hexWord(after)}));
        QCOMPARE(writes().size(), 1);
        QCOMPARE(sim->reg(reg), quint16(after));
        // Turning parity off has to disable Even and Odd at once, without waiting for the next
        // display.
        if (control == QLatin1String("CheckDOUT5"))
            QVERIFY(optionsDisabled());
        QVERIFY(pollRounds());
        QVERIFY(m_page->isPolling());
        // Still one write after more poll rounds: showing the changed bit must not set off the
        // edit again.
        QCOMPARE(writes().size(), 1);
    }

    // A safe-state switch while polling writes 40003, then "Safe State Set"
    // follows the safe states into 40005 bit 7; the flag word's other bits
    // are kept, a safe state switched off clears the high byte of 40003.
    void safeStatesWhilePolling()
    {
        // Bit 8 of the flag word has no control. It is there to show that the page changes bit 7
        // in the word it reads and does not rebuild the word from the ticks.
        setModule(0, 0x0000, 20, 0x0100, 0x0101);
        QVERIFY(start());
        // Makes one switch and checks its exchanges. A failed QCOMPARE in here returns from the
        // lambda alone, so the calls that follow still run.
        auto switchSafe = [this](int n, quint16 safe, bool flag, quint16 flags) {
            sim->clearRequests();
            press(QStringLiteral("SafeKorvik%1").arg(n));
            // The order matters: the safe states first, then the flag that depends on them. Values
            // are decimal in this form, so 0x0180 appears as 384.
            QCOMPARE(describe(writes()),
                     QStringList({QStringLiteral("40003=%1").arg(safe), QStringLiteral("40005=%1").arg(flags)}));
            // Both words are read afresh before they are written, so bits changed in the module
            // since the last display are not overwritten from an old copy.
            QCOMPARE(requestsOn(40003).first(), QStringLiteral("03"));
            QCOMPARE(requestsOn(40005).first(), QStringLiteral("03"));
            QCOMPARE(box(1)->isChecked(), flag);
            QCOMPARE(sim->reg(40003), safe);
            QCOMPARE(sim->reg(40005), flags);
        };
        // Safe state 2 is bit 1, hence 0x0002. With a safe state on, bit 7 joins the flags: 0x0100
        // becomes 0x0180.
        switchSafe(2, 0x0002, true, 0x0180);
        switchSafe(2, 0x0000, false, 0x0100); // bit 8 kept
        // Changed in the module, not through the page. Switching off bit 0 gives 0x1002, and
        // clearing the high byte leaves 0x0002. State 2 is still on, so the flag is set again.
        sim->setReg(40003, 0x1003);
        switchSafe(1, 0x0002, true, 0x0180); // switched off: bit 12 cleared with it
        QTRY_COMPARE(pictures("SafeKorvik"), QStringLiteral("01000"));
        QVERIFY(m_page->isPolling());
    }

    // A live edit whose read fails writes nothing and says so; a safe-state
    // write the module refuses leaves the flag word alone.
    void failedLiveEdits_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("reg");
        QTest::addColumn<bool>("writeRefused"); // the read succeeds, the write is refused
        QTest::newRow("output, read fails") << "OutKorvik1" << 40002 << false;
        QTest::newRow("safe state, read fails") << "SafeKorvik1" << 40003 << false;
        QTest::newRow("flag, read fails") << "CheckDOUT2" << 40005 << false;
        QTest::newRow("safe state, write refused") << "SafeKorvik1" << 40003 << true;
    }
    void failedLiveEdits()
    {
        QFETCH(QString, control);
        QFETCH(int, reg);
        QFETCH(bool, writeRefused);
        // Output 1 is on and flag bit 0 is set, so box 2 starts ticked and an edit that went
        // through by mistake would change a register or a tick.
        setModule(0x0001, 0x0000, 20, 0x0001, 0x0101);
        QVERIFY(start());
        sim->clearRequests();
        ui.clear();

        // The fault follows the single read of the edit, so it hits the write. The other rows
        // silence the module completely and the read itself fails.
        if (writeRefused)
            faultAfter(readOf(reg), SimFault::Exception);
        else
            sim->injectFault(SimFault::Silence, -1);
        press(control);
        if (writeRefused) {
            QCOMPARE(requestsOn(reg), QStringList({"03", "06=0x0001"}));
            QCOMPARE(ui.status(1), QStringLiteral("unable to write %1").arg(reg));
        } else {
            QVERIFY(writes().isEmpty());
            QCOMPARE(text(QStringLiteral("MessageDOUT")), QStringLiteral("ERROR! Wrong Comm. %1 not changed").arg(reg));
            QCOMPARE(ui.status(1), QStringLiteral("unable to read %1: nothing written").arg(reg));
        }
        // A safe-state edit that failed must not go on to the flag word, or "Safe State Set" would
        // disagree with 40003. For the flag row the check is that 40003 is left alone.
        QVERIFY(requestsOn(reg == 40005 ? 40003 : 40005).isEmpty());
        QCOMPARE(sim->reg(40002), quint16(0x0001));
        QCOMPARE(sim->reg(40003), quint16(0x0000));
        QCOMPARE(sim->reg(40005), quint16(0x0001));
        // A click toggles a check box by itself, so in the flag row the page has to put the tick
        // back after the failed read.
        QVERIFY(box(2)->isChecked());
        QVERIFY(!box(1)->isChecked());
        QVERIFY(m_page->isPolling());

        sim->clearFaults();
        // A failed edit does not end the polling: once the module answers again the display
        // recovers and the pictures return to the module's state.
        QTRY_COMPARE(text(QStringLiteral("MessageDOUT")), QStringLiteral("OK"));
        QCOMPARE(pictures("SafeKorvik"), QStringLiteral("00000"));
    }

    // Module Reset while polling ends the polling but leaves the output and
    // safe-state buttons usable: then a safe state changes the page's working
    // copies, an output nothing, and the flags are the page's too.
    void idleEditsAfterResetWhilePolling()
    {
        setModule(0, 0, 20, 0, 0x0101);
        QVERIFY(start());
        sim->clearRequests();
        press(QStringLiteral("ResetDOUT"));
        QCOMPARE(writesDone(), QStringList({"40007=1"}));
        QCOMPARE(ui.messageTexts(), QStringList({QStringLiteral("Module is Resetted! Comunication Stopped")}));
        QCOMPARE(ui.messages.first().icon, MsgIcon::Information);
        QVERIFY(!m_page->isPolling());
        QVERIFY(!shared().StartComm);
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(ctl(QStringLiteral("StartDOUT"))->isEnabled());
        QVERIFY(!navigationLocked());
        // The buttons stay enabled after this stop, which lets the clicks below reach the page's
        // idle handling.
        QVERIFY(ctl(QStringLiteral("OutKorvik1"))->isEnabled());
        QVERIFY(ctl(QStringLiteral("SafeKorvik1"))->isEnabled());
        sim->clearRequests();

        press(QStringLiteral("SafeKorvik1"));
        QCOMPARE(m_page->safeStates(), quint16(1));
        // The first safe state switched on also sets bit 7, value 128, as it does while polling,
        // but here in the page's working copy alone.
        QCOMPARE(m_page->flagWord(), quint16(128));
        QCOMPARE(pictures("SafeKorvik"), QStringLiteral("10000"));
        QVERIFY(box(1)->isChecked());
        press(QStringLiteral("OutKorvik1"));
        // An idle click on an output must not light it: the page keeps no working copy of the
        // outputs, and no module is there to switch.
        QCOMPARE(pictures("OutKorvik"), QStringLiteral("00000"));
        press(QStringLiteral("SafeKorvik1"));
        QCOMPARE(m_page->safeStates(), quint16(0));
        // With the last safe state off, bit 7 goes too and the word is 0 again.
        QCOMPARE(m_page->flagWord(), quint16(0));
        QVERIFY(!box(1)->isChecked());

        press(QStringLiteral("CheckDOUT5"));
        QCOMPARE(m_page->flagWord(), quint16(8));
        QVERIFY(optionsEnabled());
        press(QStringLiteral("OptionDOUT2"));
        // Parity on is 8 and odd adds 16, making 24. The option could be clicked because the
        // parity box enabled it just before.
        QCOMPARE(m_page->flagWord(), quint16(24));
        // Gives a delayed request time to show up; counting straight after the click could miss
        // it.
        QTest::qWait(50);
        QCOMPARE(sim->requestCount(), 0);
    }

    // Safe time and address through the value entry, into the captions only.
    void safeTimeAndAddress()
    {
        // One answer for each of the three presses below; the second ends without a value. The
        // page must then leave the address alone and accept a new entry on the next press.
        entries << QStringLiteral("20") << std::nullopt << QStringLiteral("7");
        press(QStringLiteral("SafetimeDOUT"));
        press(QStringLiteral("AddressDOUT"));
        press(QStringLiteral("AddressDOUT"));
        // The limits the page hands to the entry: 5 to 250 for the safe time, 1 to 255 for the
        // address. The cancelled entry is asked with limits as well.
        QCOMPARE(entryLimits, (QList<QPair<int, int>>{{5, 250}, {1, 255}, {1, 255}}));
        QCOMPARE(text(QStringLiteral("SafetimeDOUT")), QStringLiteral("20"));
        QCOMPARE(text(QStringLiteral("AddressDOUT")), QStringLiteral("7"));
        QCOMPARE(sim->requestCount(), 0);
    }

    // Write EEPROM while polling: the module's live safe states and flags,
    // the page's safe time, address and rate, in order 40067..40070.
    void writeEepromWhilePolling()
    {
        // 136 is bits 7 and 3. The safe time 10 and the copy 0x0101 differ from what is entered
        // below, so the writes show which side each value came from.
        setModule(0, 5, 10, 136, 0x0101);
        QVERIFY(start());
        entries << QStringLiteral("20") << QStringLiteral("7");
        press(QStringLiteral("SafetimeDOUT"));
        press(QStringLiteral("AddressDOUT"));
        test::personPicks(baud(), baud()->findText(QStringLiteral("19200")));
        shared().ReadBuffer[2] = 0x7777; // not what Write EEPROM takes
        sim->clearRequests();

        press(QStringLiteral("WEEPDOUT"));
        // 5 and 136 come from the module, 20 from the page. 519 is rate code 2 times 256 plus
        // address 7.
        QCOMPARE(writesDone(), QStringList({"40067=5", "40068=20", "40069=136", "40070=519"}));
        QCOMPARE(ui.messageTexts(), QStringList({kEepromDone}));
        QCOMPARE(ui.messages.first().icon, MsgIcon::None);
        QVERIFY(pollRounds());
        QVERIFY(m_page->isPolling());
        QCOMPARE(sim->reg(40004), quint16(10)); // the working registers wait for the reset
    }

    // Values that cannot be written stop Write EEPROM before anything is sent.
    void writeEepromRefusals_data()
    {
        QTest::addColumn<QString>("safeTime");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("noRate");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no rate selected") << "20"
                                          << "7" << true << "40070";
        // 4 and 251 lie just outside the limits 5 to 250, as 0 and 256 further down lie just
        // outside 1 to 255.
        QTest::newRow("safe time 4") << "4"
                                     << "7" << false << "40068";
        QTest::newRow("safe time 251") << "251"
                                       << "7" << false << "40068";
        QTest::newRow("safe time not a number") << "2x"
                                                << "7" << false << "40068";
        QTest::newRow("address 0") << "20"
                                   << "0" << false << "40070";
        QTest::newRow("address 256") << "20"
                                     << "256" << false << "40070";
    }
    void writeEepromRefusals()
    {
        QFETCH(QString, safeTime);
        QFETCH(QString, address);
        QFETCH(bool, noRate);
        QFETCH(QString, reason);
        // Puts the text straight into the caption, past the limits of the value entry, so that
        // Write EEPROM's own check has to catch it.
        test::personEnters(ctl<QLabel>(QStringLiteral("SafetimeDOUT")), safeTime);
        test::personEnters(ctl<QLabel>(QStringLiteral("AddressDOUT")), address);
        // Reaches the state with no rate the way the page can: pick 1200 from the long list, then
        // apply the rules of release 2, whose list lacks it.
        if (noRate) {
            m_page->CheckFWVersion(3);
            test::personPicks(baud(), baud()->findText(QStringLiteral("1200")));
            m_page->CheckFWVersion(2);
        }
        press(QStringLiteral("WEEPDOUT"));
        // Not even the model check on 40001 goes out, so the values are tested before the port is
        // used.
        QCOMPARE(sim->requestCount(), 0);
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY2(ui.messages.first().text.startsWith(QStringLiteral("EEProm not updated!"))
                     && ui.messages.first().text.contains(reason),
                 qPrintable(ui.messages.first().text));
        // After a refusal the button has to work again, so that the value can be corrected and the
        // write repeated.
        QVERIFY(ctl(QStringLiteral("WEEPDOUT"))->isEnabled());
    }

    // Idle Write EEPROM and Module Reset against another model: the error
    // and nothing written; a failed write is reported, never the success;
    // the reset write is answered before the port closes.
    void idleWriteAndReset()
    {
        m_page->CheckFWVersion(3);
        setModule(0, 3, 50, 136, 0x0202);
        QVERIFY(m_page->ReadEEPromFlags());

        sim->clearRequests();
        // The count of 2 covers one check of 40001 for each of the two buttons. The later steps
        // then meet the right model again.
        sim->injectFault(SimFault::WrongModel, 2, 1);
        press(QStringLiteral("WEEPDOUT"));
        press(QStringLiteral("ResetDOUT"));
        QCOMPARE(ui.messageTexts(), QStringList({kWrongModel, kWrongModel}));
        QVERIFY(writes().isEmpty());
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(ctl(QStringLiteral("WEEPDOUT"))->isEnabled() && ctl(QStringLiteral("ResetDOUT"))->isEnabled());

        ui.clear();
        sim->clearRequests();
        faultAfter([](const SimRequest& r) { return r.isWrite() && r.reg == 40068; }, SimFault::Exception);
        press(QStringLiteral("WEEPDOUT"));
        // The write to 40069 is sent and refused, and 40070 is not tried after it. The order of
        // the writes decides which words the module already holds.
        QCOMPARE(writesDone(), QStringList({"40067=3", "40068=50", "40069=136"}));
        // The message keeps three cases apart: words confirmed, the word sent but answered with an
        // exception, and the word not sent. From it a person can tell which copies may have
        // changed.
        QCOMPARE(ui.messageTexts(),
                 QStringList({QStringLiteral(
                     "EEProm not updated! unable to write 40069\n"
                     "Written: 40067, 40068\n"
                     "Not confirmed: 40069 (the module failed while doing it, exception 4: device failure)\n"
                     "Not written: 40070")}));
        QVERIFY(!m_page->link().modCom().PortOpen());

        ui.clear();
        sim->clearRequests();
        // Created before the click so that it counts the replies to both requests of the reset.
        QSignalSpy replies(sim.get(), &sim::SimModule::replySent);
        // Has a name so that it lives to the end of the test; a temporary would be gone before the
        // reset is pressed.
        const test::ReplyMargin margin(500); // the reset's reply is late, never missing
        faultAfter(readOf(40001), SimFault::Late, 80);
        press(QStringLiteral("ResetDOUT"));
        QCOMPARE(describe(sim->requests()), QStringList({"40001=1", "40007=1"}));
        QCOMPARE(replies.size(), 2); // the reset's reply came before the port closed
        QCOMPARE(ui.messageTexts(), QStringList({QStringLiteral("Module is Resetted!")}));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(ctl(QStringLiteral("StartDOUT"))->isEnabled());
    }

    // A settings file: the page's working copies, safe time, address and
    // rate; loaded back it shows them with the outputs off, and an idle Write
    // EEPROM sends what was loaded.
    void settingsFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("korvik.txt"));
        QVERIFY(writeSettingsFile(file, {"DATAFORMAT 1.0 Korvik", "3", "50", "136", "514"}));

        // Stands for outputs left in the shared buffer by an earlier read. If loading displayed
        // them, the five output pictures would be on.
        shared().ReadBuffer[1] = 0x1F;
        QVERIFY(LoadData(file));
        QCOMPARE(ui.messageTexts(),
                 QStringList({QStringLiteral("Data correctly loaded! Press 'WRITE EEPROM' to update Korvik")}));
        QCOMPARE(pictures("OutKorvik"), QStringLiteral("00000"));
        QCOMPARE(pictures("SafeKorvik"), QStringLiteral("11000"));
        QCOMPARE(text(QStringLiteral("SafetimeDOUT")), QStringLiteral("50"));
        // 136 is bits 7 and 3, so boxes 1 and 5 are ticked. Bit 4 is clear, which selects Even.
        // 514 is 0x0202: rate code 2, 19200, and address 2.
        QCOMPARE(boxes(), QStringLiteral("10001"));
        QVERIFY(optionsEnabled() && option(1)->isChecked());
        QCOMPARE(text(QStringLiteral("AddressDOUT")), QStringLiteral("2"));
        QCOMPARE(baud()->currentText(), QStringLiteral("19200"));
        QCOMPARE(sim->requestCount(), 0);

        ui.clear();
        shared().ReadBuffer[2] = 0x7777; // another page's word: not the page's
        shared().ReadBuffer[4] = 0x7777;
        press(QStringLiteral("WEEPDOUT"));
        // Idle, the page first asks 40001 for the model and then writes. No register is read back,
        // so the words sent are those of the file.
        QCOMPARE(describe(sim->requests()), QStringList({"40001=1", "40067=3", "40068=50", "40069=136", "40070=514"}));
        QCOMPARE(ui.messageTexts(), QStringList({kEepromDone}));
        QVERIFY(!m_page->link().modCom().PortOpen());

        // Round trip, with an idle edit of each working copy.
        m_page->CheckFWVersion(3);
        // No Start has enabled the safe-state buttons on this page, and a click on a disabled
        // button would do nothing.
        m_page->EnableOutputButtons(true);
        press(QStringLiteral("SafeKorvik5")); // 0x13, "Safe State Set" stays
        press(QStringLiteral("CheckDOUT2"));  // 137
        test::personPicks(baud(), baud()->findText(QStringLiteral("1200")));
        const QString saved = dir.filePath(QStringLiteral("saved.txt"));
        QVERIFY(SaveData(saved));
        QFile s(saved);
        QVERIFY(s.open(QIODevice::ReadOnly));
        // 19 is 3 plus 16 for safe state 5, 137 is 136 plus bit 0, and 1538 is 6 times 256 plus
        // address 2. The bytes are compared as a whole, quotes and CRLF line ends included.
        QCOMPARE(s.readAll(), QByteArray("\"DATAFORMAT 1.0 Korvik\"\r\n\"19\"\r\n\"50\"\r\n\"137\"\r\n\"1538\"\r\n"));

        // A new page starts from its load state, so the values below can have come only from the
        // file.
        m_page = std::make_unique<Korvik>();
        pageUnderTest = m_page.get();
        // Needed before loading: the file names 1200, which the five-rate list does not have.
        m_page->CheckFWVersion(3);
        QVERIFY(LoadData(saved));
        QCOMPARE(m_page->safeStates(), quint16(19));
        QCOMPARE(m_page->flagWord(), quint16(137));
        QCOMPARE(baud()->currentText(), QStringLiteral("1200"));
        QCOMPARE(text(QStringLiteral("AddressDOUT")), QStringLiteral("2"));
    }

    // The safe-state and flag words are whole: the bits the page has no
    // control for are kept from a device read into Write EEPROM and into a
    // file, and a loaded word replaces every bit, so Write EEPROM then sends
    // exactly the file's words.
    void wholeWordsInFiles()
    {
        // Both words carry bit 8, which no control shows. In decimal they are 257 and 392, as the
        // file and the writes below have them.
        setModule(0, 0x0101, 77, 0x0188, 0x0202);
        m_page->CheckFWVersion(3);
        QVERIFY(m_page->ReadEEPromFlags());
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("saved.txt"));
        QVERIFY(SaveData(saved));
        QFile s(saved);
        QVERIFY(s.open(QIODevice::ReadOnly));
        QCOMPARE(s.readAll(), QByteArray("\"DATAFORMAT 1.0 Korvik\"\r\n\"257\"\r\n\"77\"\r\n\"392\"\r\n\"514\"\r\n"));

        // Another file: its words whole, none of the module's bits kept.
        const QString other = dir.filePath(QStringLiteral("other.txt"));
        QVERIFY(writeSettingsFile(other, {"DATAFORMAT 1.0 Korvik", "2", "50", "9", "514"}));
        QVERIFY(LoadData(other));
        sim->clearRequests();
        press(QStringLiteral("WEEPDOUT"));
        // Neither bit 8 from the module is left. Bit 7 is not added either, although safe state 2
        // is on: the link between the two follows a person's edit, not a loaded file.
        QCOMPARE(writesDone(), QStringList({"40067=2", "40068=50", "40069=9", "40070=514"}));
        QVERIFY(LoadData(saved));
        QCOMPARE(m_page->safeStates(), quint16(0x0101));
        QCOMPARE(m_page->flagWord(), quint16(0x0188));
        sim->clearRequests();
        press(QStringLiteral("WEEPDOUT"));
        QCOMPARE(writesDone(), QStringList({"40067=257", "40068=77", "40069=392", "40070=514"}));
    }

    // Files as stored in the field: whole words with bits no control shows,
    // a word read as signed written negative, values the module does not
    // take, lines after the fourth. Each loads; Write EEPROM then sends
    // exactly the file's words, or refuses the value the module cannot take
    // and names it.
    void fieldFiles_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("written"); // empty: Write EEPROM refuses
        QTest::addColumn<QString>("refusal");
        // The four EEPROM copies as Write EEPROM sends them.
        auto sent = [](int safeStates, int safeTime, int flags, int baudAddress) {
            return QStringList{QStringLiteral("40067=%1").arg(safeStates), QStringLiteral("40068=%1").arg(safeTime),
                               QStringLiteral("40069=%1").arg(flags), QStringLiteral("40070=%1").arg(baudAddress)};
        };
        // A negative value stands for the same 16 bits read without sign: -1 goes out as 65535.
        QTest::newRow("safe states -1") << QStringList({"-1", "50", "136", "514"}) << sent(65535, 50, 136, 514)
                                        << QString();
        // 35 is 0x23: safe states 1 and 2 plus bit 5, one above the last button.
        QTest::newRow("safe state 6") << QStringList({"35", "50", "136", "514"}) << sent(35, 50, 136, 514) << QString();
        QTest::newRow("safe states 65535")
            << QStringList({"65535", "50", "136", "514"}) << sent(65535, 50, 136, 514) << QString();
        QTest::newRow("flag word 65535") << QStringList({"3", "50", "65535", "514"}) << sent(3, 50, 65535, 514)
                                         << QString();
        // 4099 is 0x1003 and 408 is 0x0198, so both words carry bits above the low byte, and both
        // must go out unchanged.
        QTest::newRow("flag word 0x0198")
            << QStringList({"4099", "50", "408", "514"}) << sent(4099, 50, 408, 514) << QString();
        QTest::newRow("flag bit 1") << QStringList({"3", "50", "138", "514"}) << sent(3, 50, 138, 514) << QString();
        QTest::newRow("flag bit 5") << QStringList({"3", "50", "168", "514"}) << sent(3, 50, 168, 514) << QString();
        // -32632 plus 65536 is 32904, or 0x8088: bit 15 together with the usual bits 7 and 3.
        QTest::newRow("flag bit 15, negative")
            << QStringList({"3", "50", "-32632", "514"}) << sent(3, 50, 32904, 514) << QString();
        QTest::newRow("lines after the fourth")
            << QStringList({"3", "50", "136", "514", "9", "x"}) << sent(3, 50, 136, 514) << QString();
        // A file's values outside the entry limits go as they stand.
        QTest::newRow("safe time 4") << QStringList({"3", "4", "136", "514"}) << sent(3, 4, 136, 514) << QString();
        // The same 251 typed into the caption is refused in writeEepromRefusals. From a file it
        // passes, so the page must know where its safe time came from.
        QTest::newRow("safe time 251") << QStringList({"3", "251", "136", "514"}) << sent(3, 251, 136, 514)
                                       << QString();
        QTest::newRow("safe time -1") << QStringList({"3", "-1", "136", "514"}) << sent(3, 65535, 136, 514)
                                      << QString();
        // 512 is 0x0200: rate code 2 with address 0, which a person could not enter.
        QTest::newRow("address 0") << QStringList({"3", "50", "136", "512"}) << sent(3, 50, 136, 512) << QString();
    }
    void fieldFiles()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, written);
        QFETCH(QString, refusal);
        m_page->CheckFWVersion(3);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("field.txt"));
        QVERIFY(writeSettingsFile(file, QStringList({"DATAFORMAT 1.0 Korvik"}) + values));
        QVERIFY2(LoadData(file), qPrintable(ui.messageTexts().join(QLatin1Char('|'))));
        // Drops the message of the successful load, so what remains belongs to Write EEPROM.
        ui.clear();
        sim->clearRequests();
        press(QStringLiteral("WEEPDOUT"));
        QCOMPARE(writesDone(), written);
        if (written.isEmpty()) {
            QCOMPARE(sim->requestCount(), 0);
            QCOMPARE(ui.messages.size(), 1);
            QVERIFY2(ui.messages[0].text.contains(refusal), qPrintable(ui.messages[0].text));
        }
    }

    // A bad settings file changes nothing and says why.
    void badSettingsFiles_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("why");
        QTest::newRow("safe states 65536") << QStringList({"65536", "50", "136", "514"}) << "Value 1";
        // A word may be written signed or unsigned, so -32768 to 65535 is accepted. This row and
        // the one before lie one step outside either end.
        QTest::newRow("safe states -32769")
            << QStringList({"-32769", "50", "136", "514"}) << "Value 1 of the settings file (\"-32769\"): not between";
        QTest::newRow("flag word text") << QStringList({"3", "50", "a1", "514"}) << "Value 3";
        QTest::newRow("flag word 70000") << QStringList({"3", "50", "70000", "514"}) << "Value 3";
        // 1282 is 0x0502. Code 5 fits the field but has no rate in either list.
        QTest::newRow("code 5") << QStringList({"3", "50", "136", "1282"}) << "Value 4";
        // 1794 is 0x0702, code 7 for 2400. The value itself is valid, but this page still has the
        // five-rate list because the rules of release 3 were not applied.
        QTest::newRow("2400 on old firmware") << QStringList({"3", "50", "136", "1794"}) << "2400";
        // 2050 is 0x0802, which sets bit 11. The low byte is the address and the three bits above
        // it the code, so the bits in 0xf800 belong to neither.
        QTest::newRow("bits above the code") << QStringList({"3", "50", "136", "2050"}) << "Value 4";
        // Named as the file writes it.
        QTest::newRow("baud/address -1") << QStringList(
            {"3", "50", "136",
             "-1"}) << "Value 4 of the settings file (\"-1\"): -1 sets bits the module does not define (0xf800)";
        QTest::newRow("three values") << QStringList({"3", "50", "136"}) << "4 values";
    }
    void badSettingsFiles()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bad.txt"));
        QVERIFY(writeSettingsFile(file, QStringList({"DATAFORMAT 1.0 Korvik"}) + values));
        // A marker in the shared buffer: a load that stored its values before checking them would
        // overwrite it.
        shared().ReadBuffer[3] = 33;

        QVERIFY(!LoadData(file));
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY2(ui.messages.first().text.contains(why), qPrintable(ui.messages.first().text));
        QCOMPARE(shared().ReadBuffer[3].toInt(), 33);
        // Nothing may be applied in part. In the rows where value 4 is wrong the first three are
        // good, and they must still not reach the page.
        QCOMPARE(text(QStringLiteral("SafetimeDOUT")), QStringLiteral("1"));
        QCOMPARE(text(QStringLiteral("AddressDOUT")), QStringLiteral("1"));
        QCOMPARE(baud()->currentText(), QStringLiteral("9600"));
        QCOMPARE(m_page->safeStates(), quint16(0));
        QCOMPARE(m_page->flagWord(), quint16(0));
    }
};

// Makes the application object the widgets need and runs the private slots as tests. The moc file
// is included after it because the class with Q_OBJECT is declared in this source file and not in
// a header.
QTEST_MAIN(TestKorvikPage)
#include "test_korvikpage.moc"
