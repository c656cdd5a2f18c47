// The Dravon page against a simulated Dravon module: through the real page,
// its real ModCom and a pseudo-terminal, with the controls found by name.
#include "armetor.h"
#include "dravon.h"
#include "inputtypes.h"
#include "lamp.h"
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

namespace {
// Compared whole with the last message shown: present after a complete Write EEPROM, and required
// to be absent when a write in the middle of the sequence fails.
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");
// The degree sign is a Latin-1 byte, hence fromLatin1(). The literal is split because a hex escape
// takes every hex digit that follows it: "\xB0C" would be read as one oversized character, not a
// degree sign and a C. The captions further down are split for the same reason.
const QString kDeg = QString::fromLatin1("\xB0"
                                         "C");
} // namespace

// Qt Test runs the private slots as tests, and a slot X with a partner X_data once for each row
// added there. Each test opens its own page with open(), and the simulated module, the queued
// entries and the recorded messages come from the fixture. m_page is therefore valid only after
// open() has returned true.
class TestDravonPage : public QObject, test::PageFixture {
    Q_OBJECT

    Dravon* m_page = nullptr;

    // Indexes 0 to 5 are measure full scale, measure start scale, user full scale, user start
    // scale, span and zero. Full scale comes before start scale in both pairs, which is easy to
    // swap when adding expected lists.
    QLabel* value(int i) const { return ctl<QLabel>(controlArrayName(QStringLiteral("ValueDAQ"), i)); }
    QComboBox* types() const { return ctl<QComboBox>(QStringLiteral("InputTypeDAQ")); }
    QComboBox* filters() const { return ctl<QComboBox>(QStringLiteral("InputFilterDAQ")); }
    QComboBox* baud() const { return ctl<QComboBox>(QStringLiteral("BaudDAQ")); }
    // The order is that of registers 40067 to 40072 and of the second to seventh values of a
    // settings file, so the same list can be compared with all three.
    QStringList values() const
    {
        QStringList out;
        for (int i = 0; i < 6; ++i)
            out << value(i)->text();
        return out;
    }
    // "10100" for the boxes CheckDAQ1..5 ticked, then "E" or "O" and "+"
    // when the parity options are enabled.
    QString flags() const
    {
        // The bits behind the digits are 0x0100, 0x0200, 0x4000, 0x0008 and 0x0004 for CheckDAQ1
        // to CheckDAQ5, and 0x0010 for "O". Word 0x0118 thus reads "10010O+", and 0x4014 reads
        // "00101O-".
        QString s;
        for (int i = 1; i <= 5; ++i)
            s += button(QStringLiteral("CheckDAQ%1").arg(i))->isChecked() ? '1' : '0';
        // The letter comes from OptionDAQ2 alone, so "E" means only that Odd is not chosen. It is
        // given even when the options are disabled, since the parity type outlives switching
        // parity off.
        s += button(QStringLiteral("OptionDAQ2"))->isChecked() ? 'O' : 'E';
        s += button(QStringLiteral("OptionDAQ2"))->isEnabled() ? '+' : '-';
        return s;
    }
    // The user chooses entry `p` of a list.
    static void choose(QComboBox* list, int p)
    {
        list->setCurrentIndex(p);
        // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so it
        // is emitted by hand. It also fires when the index stays the same, which
        // sameTypeAgainRestoresDefaults() depends on.
        emit list->activated(p);
    }

    // Can be called more than once in a test to get a fresh page. The creators are cleared before
    // the process pages are registered, so a repeated call starts from the same registrations. The
    // page is opened but nothing is polled until start().
    bool open(int firmware = 3, int baudRate = 9600)
    {
        clearPageCreators();
        registerProcessPages();
        if (!setUpPage(PageDravon, firmware, baudRate))
            return false;
        m_page = openPage<Dravon>(PageDravon, QSize(900, 700));
        return m_page != nullptr;
    }
    bool start() { return startPolling(m_page); }
    // Let the display show the module's latest block.
    bool displayed()
    {
        // Call this after changing a register while polling. The rounds bring the new value in,
        // and the display routine is then called directly, so the checks do not depend on when the
        // page would refresh by itself.
        if (!pollRounds(2))
            return false;
        m_page->ManageContinueDAQ();
        return true;
    }
    // A page filled as the user would fill it: TC-K, "10 Sec", the scales,
    // span, zero, "Square Root Extr." and "Parity ON/OFF" ticked with "Odd",
    // baud code 1 and address 5.
    void fillExample()
    {
        // Type codes are the list position plus one and filter codes are the position itself: 6
        // and 4 give 7 * 256 + 4 = 1796, the word expected in 40066 and in the saved file.
        choose(types(), 6);
        choose(filters(), 4);
        // The answers are queued before the clicks and used in order, so the span gets 10000 and
        // the zero gets 0. The span must be filled here because a new page holds 0, which Write
        // EEPROM refuses.
        entries << QStringLiteral("10000") << QStringLiteral("0");
        click(value(4));
        click(value(5));
        click(button(QStringLiteral("CheckDAQ1")));
        click(button(QStringLiteral("CheckDAQ4")));
        // Must follow the tick on CheckDAQ4: until then the parity options are disabled and a
        // click on them has no effect. The three clicks build 0x0100 + 0x0008 + 0x0010 = 0x0118,
        // or 280.
        click(button(QStringLiteral("OptionDAQ2")));
        // Looked up by code, because the position of a rate depends on whether the list holds five
        // or seven entries. Code 1 with address 5 gives 0x0105, or 261.
        choose(baud(), baud()->findData(1));
        entries << QStringLiteral("5");
        click(ctl(QStringLiteral("AddressDAQ")));
    }
    // A Dravon settings file holding `values` (the test function
    // settingsFile() hides the fixture's name).
    static QByteArray file(const QStringList& values)
    {
        return PageFixture::settingsFile(QStringLiteral("Dravon"), values);
    }

    // The nine lines of a good Dravon file, line i (from 0) replaced by v.
    static QStringList goodLines(int i = -1, const char* v = nullptr)
    {
        QStringList l{"256", "10000", "0", "100", "0", "10000", "0", "0", "257"};
        if (i >= 0)
            l[i] = QString::fromLatin1(v);
        return l;
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when a check failed and
    // the function returned early, so no test has to close its page itself.
    void cleanup() { closePage(m_page); }

    void pageAtLoad()
    {
        QVERIFY(open());
        QCOMPARE(m_page->windowTitle(), QStringLiteral("Dravon WINDOW"));
        QCOMPARE(types()->currentIndex(), 0);
        QCOMPARE(filters()->currentText(), QStringLiteral("0 Sec"));
        // The span starts at 0, outside its own limits of 9000 to 11000. A test that wants Write
        // EEPROM to go through has to fill the span first.
        QCOMPARE(values(), QStringList({"10000", "0", "0", "0", "0", "0"}));
        QCOMPARE(text("UnitaMisuraDAQ1"), QStringLiteral("mV"));
        QCOMPARE(baud()->currentText(), QStringLiteral("9600"));
        QCOMPARE(text("AddressDAQ"), QStringLiteral("1"));
        // CheckDAQ4 is not ticked in a new page, so the parity options are disabled and the string
        // ends in "-".
        QCOMPARE(flags(), QStringLiteral("00000E-"));
        QCOMPARE(types()->toolTip(), QStringLiteral("40002(H) - Input Type"));
        QCOMPARE(value(4)->toolTip(), QStringLiteral("40007 - Module SPAN"));
        QCOMPARE(button(QStringLiteral("CheckDAQ3"))->text(), QStringLiteral("4 wire PT100"));
        QCOMPARE(ctl(QStringLiteral("StatusDAQ(5)"))->toolTip(), QStringLiteral("40013.13 - A/D Converter Failed"));
        QCOMPARE(filters()->count(), 7);
        QCOMPARE(filters()->itemText(6), QStringLiteral("60 Sec"));
    }

    // Every row of the input-type table, and no selection, as the user
    // chooses it after "PT100" left its defaults in the user scales.
    void inputTypeRows_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("scales");
        QTest::addColumn<bool>("editable");
        const QString t = kDeg;
        // A temperature type puts its range in both pairs of scales, full scale first: PT100 gives
        // "600", "-200", "600", "-200".
        auto temp = [](int lo, int hi) {
            return QStringList{QString::number(hi), QString::number(lo), QString::number(hi), QString::number(lo)};
        };
        // The electrical types replace only the measure scales, so the user scales still show
        // PT100's 600 and -200. The start scale becomes 0, not the lower limit: mV has a lower
        // limit of 50 but shows "10000" and "0".
        QTest::newRow("mV") << 0 << "mV (50 .. 10000)" << 50 << 10000 << "mV"
                            << QStringList{"10000", "0", "600", "-200"} << true;
        QTest::newRow("Ohm") << 1 << "Ohm (350 .. 15000)" << 350 << 15000 << "Ohm"
                             << QStringList{"15000", "0", "600", "-200"} << true;
        QTest::newRow("uA") << 2 << "uA (2000 .. 20000)" << 2000 << 20000 << "uA"
                            << QStringList{"20000", "0", "600", "-200"} << true;
        const struct {
            const char* c;
            int lo, hi;
        } temps[] = {{"PT100 (-200.0 .. 600.0 \xB0"
                      "C)",
                      -200, 600},
                     {"NI100 (-60 .. 180.0 \xB0"
                      "C)",
                      -60, 180},
                     {"TC-J (-200.0 .. 1000.0 \xB0"
                      "C)",
                      -200, 1000},
                     {"TC-K (-250.0 .. 1200.0 \xB0"
                      "C)",
                      -250, 1200},
                     {"TC-R (0 .. 1750.0 \xB0"
                      "C)",
                      0, 1750},
                     {"TC-S (0 .. 1750.0 \xB0"
                      "C)",
                      0, 1750},
                     {"TC-T (-200.0 .. 400.0 \xB0"
                      "C)",
                      -200, 400},
                     {"TC-B (0 .. 1800.0 \xB0"
                      "C)",
                      0, 1800},
                     {"TC-E (-200.0 .. 800.0 \xB0"
                      "C)",
                      -200, 800},
                     {"TC-N (-200.0 .. 1300.0 \xB0"
                      "C)",
                      -200, 1300}};
        // The temperature types follow the three electrical ones, so table entry 0 (PT100) is list
        // position 3 and entry 9 (TC-N) is position 12. Their measure and user scales are fixed by
        // the type and cannot be edited.
        for (int i = 0; i < 10; ++i)
            QTest::addRow("type %d", i + 3) << i + 3 << QString::fromLatin1(temps[i].c) << temps[i].lo << temps[i].hi
                                            << t << temp(temps[i].lo, temps[i].hi) << false;
        // No selection: editable, limits and texts of PT100 left as they were.
        QTest::newRow("none") << -1 << "" << -200 << 600 << t << temp(-200, 600) << true;
    }
    void inputTypeRows()
    {
        QFETCH(int, position);
        QFETCH(QString, caption);
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(QString, unit);
        QFETCH(QStringList, scales);
        QFETCH(bool, editable);
        QVERIFY(open());
        // Gives every row the same known scales to start from. Without it the user scales would
        // hold the 0 of a new page, and the rows could not show whether a type leaves them alone.
        choose(types(), 3); // PT100
        // A user cannot choose "no entry" from the list, so that case goes through the function
        // behind it instead of choose().
        if (position < 0)
            inputtypes::selectType(m_page->inputTypes(), -1);
        else
            choose(types(), position);
        QCOMPARE(types()->currentText(), caption);
        QCOMPARE(shared().InputMinDAQ.toInt(), lower);
        QCOMPARE(shared().InputMaxDAQ.toInt(), upper);
        QCOMPARE(text("UnitaMisuraDAQ1"), unit);
        QCOMPARE(text("UnitaMisuraDAQ2"), unit);
        // Only the four scales depend on the type. Span and zero are left out of the comparison,
        // and the span must stay editable whatever the type.
        QCOMPARE(values().mid(0, 4), scales);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(value(i)->isEnabled(), editable);
        QVERIFY(value(4)->isEnabled());
        QVERIFY(shared().ClickOnInputDAQ);
        // Choosing a type changes the page and the shared limits only. The module hears of it when
        // the EEPROM is written.
        QVERIFY(writes().isEmpty());
    }

    // Choosing the entry already selected writes its defaults again.
    void sameTypeAgainRestoresDefaults()
    {
        QVERIFY(open());
        // Changes the full scale away from the mV default, so that the 10000 seen afterwards can
        // only come from choosing the type again.
        entries << QStringLiteral("5000");
        click(value(0));
        QCOMPARE(value(0)->text(), QStringLiteral("5000"));
        choose(types(), 0);
        QCOMPARE(value(0)->text(), QStringLiteral("10000"));
    }

    // Entry limits: address, span, start scale by type.
    void valueEntryLimits_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::newRow("address") << "AddressDAQ" << 0 << 1 << 255;
        QTest::newRow("span") << "ValueDAQ(4)" << 0 << 9000 << 11000;
        QTest::newRow("zero") << "ValueDAQ(5)" << 0 << -1000 << 1000;
        // The start scale has limits of its own: for mV it may go as far below zero as above it,
        // while for uA it begins at 0. The full scale uses the type's range, so Ohm starts at 350.
        QTest::newRow("start mV") << "ValueDAQ(1)" << 0 << -10000 << 10000;
        QTest::newRow("start uA") << "ValueDAQ(1)" << 2 << 0 << 20000;
        QTest::newRow("full Ohm") << "ValueDAQ(0)" << 1 << 350 << 15000;
        QTest::newRow("user full") << "ValueDAQ(2)" << 0 << -32000 << 32000;
    }
    void valueEntryLimits()
    {
        QFETCH(QString, label);
        QFETCH(int, type);
        QFETCH(int, min);
        QFETCH(int, max);
        QVERIFY(open());
        choose(types(), type);
        // 77 lies outside several of these ranges, such as 9000 to 11000 for the span. The
        // fixture's entry records the limits it is given and hands back the queued text, so the
        // label takes 77 in every row.
        entries << QStringLiteral("77");
        click(ctl(label));
        // Comparing the whole list also proves that one click asks for one value only.
        QCOMPARE(PageFixture::entryLimits, (QList<QPair<int, int>>{{min, max}}));
        QCOMPARE(text(label), QStringLiteral("77"));
        entries << std::nullopt; // Cancel keeps the label
        click(ctl(label));
        QCOMPARE(text(label), QStringLiteral("77"));
        QVERIFY(writes().isEmpty());
    }

    // Start's full display of the block and of 40073.
    void fullDisplay_data()
    {
        QTest::addColumn<int>("typeFilter");
        QTest::addColumn<int>("comm");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("rate");
        // 0x0803 splits into type code 8, which is position 7, and filter code 3, "5 Sec". 0x0301
        // splits into baud code 3, 38400, and address 1.
        QTest::newRow("TC-R 5 Sec, 38400") << 0x0803 << 0x0301 << 7 << "5 Sec"
                                           << "1"
                                           << "38400";
        // Type code 13 is position 12. 0x0564 holds address 100 and a baud code without an entry,
        // so the rate is blank while the address is still shown.
        QTest::newRow("TC-N 0 Sec, code 5") << 0x0D00 << 0x0564 << 12 << "0 Sec"
                                            << "100"
                                            << "";
        // Type code 0 would be position -1, which is how a list shows no selection. The filter in
        // the same word is still decoded.
        QTest::newRow("no type 60 Sec") << 0x0006 << 0x0101 << -1 << "60 Sec"
                                        << "1"
                                        << "9600";
        // Codes the lists lack: no entry (the word goes back as it stands).
        QTest::newRow("type 14, filter 7") << 0x0E07 << 0x0101 << -1 << ""
                                           << "1"
                                           << "9600";
    }
    void fullDisplay()
    {
        QFETCH(int, typeFilter);
        QFETCH(int, comm);
        QFETCH(int, type);
        QFETCH(QString, filter);
        QFETCH(QString, address);
        QFETCH(QString, rate);
        QVERIFY(open());
        // The registers are set before Start because Start fills the whole page, while later
        // displays leave some controls, such as CheckDAQ5, as they were.
        sim->setReg(40002, quint16(typeFilter));
        sim->setReg(40003, 1200);
        // Stored as 65286 in the 16-bit register. The label must read it as signed and show -250.
        sim->setReg(40004, quint16(-250));
        sim->setReg(40073, quint16(comm));
        // Bits 8 and 13 are set. StatusDAQ(0) shows bit 8 and StatusDAQ(5) bit 13, which gives
        // "100001" below.
        sim->setReg(40013, 0x2100);
        sim->setReg(40010, 0x0118);
        QVERIFY(start());
        QCOMPARE(types()->currentIndex(), type);
        QCOMPARE(filters()->currentText(), filter);
        // The scales shown must be the module's own and not the defaults of the type just
        // selected: TC-R alone would have put 1750 and 0 here.
        QCOMPARE(values().mid(0, 2), QStringList({"1200", "-250"}));
        QCOMPARE(text("AddressDAQ"), address);
        QCOMPARE(baud()->currentText(), rate);
        QCOMPARE(flags(), QStringLiteral("10010O+"));
        QString lamps;
        for (int k = 0; k < 6; ++k)
            lamps += ctl<LabelLamp>(QStringLiteral("StatusDAQ(%1)").arg(k))->isOn() ? '1' : '0';
        QCOMPARE(lamps, QStringLiteral("100001"));
        QCOMPARE(text("MessageDAQ"), QStringLiteral("OK"));
        QCOMPARE(text("FirmwDAQ"), QStringLiteral("Firmware rel:  3"));
        QVERIFY(writes().isEmpty());
    }

    void meters_data()
    {
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("percent");
        // The bars show a hundredth of the value, held within 0 and 100, so -5 gives 0 and 10001
        // gives 100. The number beside them is not limited.
        QTest::newRow("-5") << -5 << 0;
        QTest::newRow("10001") << 10001 << 100;
        QTest::newRow("10000") << 10000 << 100;
        // The two halves show that a tie goes to the even number: 50.5 becomes 50 and 51.5 becomes
        // 52. Plain rounding up would give 51 in the first row.
        QTest::newRow("5050") << 5050 << 50;
        QTest::newRow("5150") << 5150 << 52;
    }
    void meters()
    {
        QFETCH(int, measured);
        QFETCH(int, percent);
        QVERIFY(open());
        QVERIFY(start());
        // Changed after Start, so the value must arrive through the polled display and not through
        // the full display that Start makes.
        sim->setReg(40012, quint16(measured));
        QVERIFY(displayed());
        QCOMPARE(text("InputScaledDAQ"), QString::number(measured));
        QCOMPARE(ctl<ARMetor>(QStringLiteral("BargDAQ1"))->percent(), percent);
        QCOMPARE(ctl<ARMetor>(QStringLiteral("BargDAQ2"))->percent(), percent);
    }

    // The firmware rules: boxes by release, five or seven rates, the rate
    // kept by code.
    void releases_data()
    {
        QTest::addColumn<QList<int>>("releases");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::newRow("1") << QList<int>{1} << false << 5 << "4800";
        QTest::newRow("2") << QList<int>{2} << true << 5 << "4800";
        QTest::newRow("3") << QList<int>{3} << true << 7 << "1200";
        // Going back to an older release must shorten the list again, not just leave the longer
        // one in place.
        QTest::newRow("3 then 2") << QList<int>{3, 2} << true << 5 << "4800";
    }
    void releases()
    {
        QFETCH(QList<int>, releases);
        QFETCH(bool, usable);
        QFETCH(int, count);
        QFETCH(QString, first);
        QVERIFY(open());
        // 19200 is in both lists, so it must stay selected each time the list is rebuilt, even
        // when 1200 becomes the first entry and positions move.
        choose(baud(), baud()->findData(2)); // 19200
        for (int r : releases)
            m_page->CheckFWVersion(r);
        QCOMPARE(baud()->count(), count);
        QCOMPARE(baud()->itemText(0), first);
        QCOMPARE(baud()->currentText(), QStringLiteral("19200"));
        // CheckFWVersion() sets the parity options by release alone: CheckDAQ4 is not ticked here,
        // yet releases 2 and 3 must enable them.
        for (const char* n : {"CheckDAQ4", "CheckDAQ5", "OptionDAQ1", "OptionDAQ2"})
            QCOMPARE(ctl(QLatin1String(n))->isEnabled(), usable);
    }

    // Start on a release-1 module disables the delay and parity controls;
    // Stop (also on an idle page) enables the two boxes again.
    void stopEnablesBoxes()
    {
        QVERIFY(open(1));
        QVERIFY(start());
        QVERIFY(!ctl(QStringLiteral("CheckDAQ4"))->isEnabled());
        m_page->stopButton()->click();
        QVERIFY(!m_page->isPolling());
        QVERIFY(ctl(QStringLiteral("CheckDAQ4"))->isEnabled());
        QVERIFY(ctl(QStringLiteral("CheckDAQ5"))->isEnabled());
        // Stop gives back the two boxes only. The parity options stay disabled.
        QVERIFY(!ctl(QStringLiteral("OptionDAQ1"))->isEnabled());
        // Disables the boxes again, so that the Stop on an idle page has something to undo.
        // Without this the last two checks would pass even if that Stop did nothing.
        m_page->CheckFWVersion(1);
        m_page->stopButton()->click(); // idle
        QVERIFY(ctl(QStringLiteral("CheckDAQ4"))->isEnabled());
        QVERIFY(ctl(QStringLiteral("CheckDAQ5"))->isEnabled());
    }

    // Idle: the page's working word only; polling: a read-modify-write.
    void flagEdits_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("expected");
        // CheckDAQ1 adds 0x0100 to 0x0018, giving 0x0118. The mouse and the space bar must lead to
        // the same result.
        QTest::newRow("idle CheckDAQ1") << false << 0x0018 << "CheckDAQ1"
                                        << "mouse" << 0x0118;
        QTest::newRow("idle CheckDAQ1 key") << false << 0x0018 << "CheckDAQ1"
                                            << "Space" << 0x0118;
        // Only bit 0x0008 goes. The odd bit 0x0010 stays in the word, so switching parity on again
        // finds the former choice.
        QTest::newRow("idle CheckDAQ4 off") << false << 0x0018 << "CheckDAQ4"
                                            << "mouse" << 0x0010;
        QTest::newRow("idle Odd") << false << 0x0008 << "OptionDAQ2"
                                  << "mouse" << 0x0018;
        QTest::newRow("idle right click") << false << 0x0018 << "CheckDAQ1"
                                          << "right" << 0x0018;
        // The new bit 0x0200 is added to what the module holds, 0x0118 + 0x0200 = 0x0318, and the
        // other bits must be kept.
        QTest::newRow("polling CheckDAQ2") << true << 0x0118 << "CheckDAQ2"
                                           << "mouse" << 0x0318;
        QTest::newRow("polling CheckDAQ2 key") << true << 0x0118 << "CheckDAQ2"
                                               << "Space" << 0x0318;
        QTest::newRow("polling right click") << true << 0x0118 << "CheckDAQ2"
                                             << "right" << 0x0118;
    }
    void flagEdits()
    {
        QFETCH(bool, polling);
        QFETCH(int, word);
        QFETCH(QString, control);
        QFETCH(QString, way);
        QFETCH(int, expected);
        QVERIFY(open());
        // Either way of filling the page, Start or the device read, begins from this word. The
        // boxes must match it before the edit, or the expected word would be off by more than the
        // one bit.
        sim->setReg(40010, quint16(word));
        if (polling)
            QVERIFY(start());
        else
            QVERIFY(m_page->ReadEEPromFlags());
        // Drops the traffic of loading the page, so that the checks see only what the edit itself
        // sends.
        sim->clearRequests();
        QAbstractButton* b = button(control);
        if (way == QLatin1String("Space"))
            QTest::keyClick(b, Qt::Key_Space);
        else
            click(b, way == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton);
        QCOMPARE(m_page->ReadEPRFLGFromForm(), expected);
        // A real change while polling must cause exactly one read (function 03) and then one write
        // (function 06) on 40010. In the other cases, including a right click while polling,
        // nothing may be written.
        if (polling && expected != word)
            QCOMPARE(requestsOn(40010), QStringList({"03", "06=" + hexWord(expected)}));
        else
            QVERIFY(writes().isEmpty());
        // An idle edit lives in the page only, so the module must still hold the word it started
        // with.
        QCOMPARE(sim->reg(40010), quint16(polling ? expected : word));
        // CheckDAQ4 also decides whether the parity type can be chosen.
        QCOMPARE(button(QStringLiteral("OptionDAQ1"))->isEnabled(), bool(expected & 8));
    }

    // The flag write only after a good read of 40010.
    void flagEditAfterFailedReadWritesNothing()
    {
        QVERIFY(open());
        sim->setReg(40010, 0x0118);
        QVERIFY(start());
        sim->clearRequests();
        // Every request goes unanswered, so repeating the read cannot succeed either.
        sim->injectFaultEvery(SimFault::Silence, 1);
        click(button(QStringLiteral("CheckDAQ2")));
        sim->clearFaults();
        QVERIFY(writes().isEmpty());
        // The click itself had ticked the box. As the change never reached the module, the page
        // has to take the tick back, or it would show a setting the module does not have.
        QVERIFY(!button(QStringLiteral("CheckDAQ2"))->isChecked());
        QCOMPARE(sim->reg(40010), quint16(0x0118));
    }

    void moduleReset_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("written");
        QTest::newRow("polling") << true << "Dravon"
                                 << "Module is Resetted! Comunication Stopped" << true;
        QTest::newRow("idle") << false << "Dravon"
                              << "Module is Resetted!" << true;
        // The model is checked before anything is sent: a module of another kind gets no write at
        // all, only the message.
        QTest::newRow("idle Meralt") << false << "Meralt"
                                     << "ERROR! Module is not Dravon or communication failed" << false;
    }
    void moduleReset()
    {
        QFETCH(bool, polling);
        QFETCH(QString, model);
        QFETCH(QString, message);
        QFETCH(bool, written);
        QVERIFY(open());
        if (polling)
            QVERIFY(start());
        // Set after the page is open, so a different model is met at the reset itself and not
        // while the page is being set up.
        QVERIFY(sim->setModel(model));
        sim->clearRequests();
        m_page->resetButton()->click();
        QCOMPARE(ui.messageTexts().last(), message);
        // A reset is a single write of 1 to 40013 with function 06.
        QCOMPARE(requestsOn(40013), written ? QStringList{"06=0x0001"} : QStringList{});
        // Whatever the outcome, the page must end idle with the port closed and Start available,
        // ready for a new connection.
        QVERIFY(!m_page->isPolling());
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->startButton()->isEnabled());
    }

    // A reset restarts the module with its EEPROM copies: the device read
    // then shows what Write EEPROM sent.
    void writeResetAndReadBack()
    {
        QVERIFY(open());
        fillExample();
        choose(types(), 3);                         // PT100: -200..600
        click(button(QStringLiteral("CheckDAQ4"))); // parity off again: the line stays at n
        m_page->writeEepromButton()->click();
        QCOMPARE(ui.messageTexts().last(), kEepromDone);
        m_page->resetButton()->click();
        QCOMPARE(ui.messageTexts().last(), QStringLiteral("Module is Resetted!"));
        // PT100 is type code 4 and "10 Sec" filter code 4, hence 0x0404. It was written to the
        // copy in 40066 and reaches the working register 40002 only through the reset.
        QCOMPARE(sim->reg(40002), quint16(0x0404));
        QCOMPARE(sim->address(), 5);

        // The page shows something else; the device read brings the module's back.
        choose(types(), 0);
        choose(filters(), 0);
        click(button(QStringLiteral("CheckDAQ1")));
        // The module answers at address 5 since its reset, while the shared address still belongs
        // to the old connection. Without this line the device read would call an address where
        // nobody answers.
        shared().ModuleAddress = 5;
        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(types()->currentIndex(), 3);
        QCOMPARE(filters()->currentText(), QStringLiteral("10 Sec"));
        QCOMPARE(values(), QStringList({"600", "-200", "600", "-200", "10000", "0"}));
        // The flag word is now 0x0110: the odd bit came back from the module although parity is
        // off, so "O" appears together with "-".
        QCOMPARE(flags(), QStringLiteral("10000O-"));
        QCOMPARE(text("AddressDAQ"), QStringLiteral("5"));
    }

    // Write EEPROM: the nine copies in order, also while polling.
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
        fillExample();
        // Must come after fillExample(): while polling, its clicks on the flag boxes write to
        // 40010 at once, and those writes would mix with the nine expected here.
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        // Negative scales go out as 16-bit patterns, -250 as 65536 - 250 = 65286. The flag word in
        // 40074 goes before the baud and address word in 40073, so the list is not in register
        // order.
        QCOMPARE(describe(writes()), QStringList({"40066=1796", "40067=1200", "40068=65286", "40069=1200",
                                                  "40070=65286", "40071=10000", "40072=0", "40074=280", "40073=261"}));
        QCOMPARE(ui.messageTexts().last(), kEepromDone);
        // Writing must leave the connection as it found it: still polling with the port open, or
        // idle with the port closed again.
        QCOMPARE(m_page->isPolling(), polling);
        QCOMPARE(m_page->link().modCom().PortOpen(), polling);
    }

    // A value that cannot be sent is named and nothing is written.
    void writeEepromRefusesBadValues_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reg");
        QTest::newRow("span never filled") << 4 << "0"
                                           << "40071";
        // One above the limit of 1000, so this row fails if the comparison is off by one. The
        // start scale row does the same below -10000.
        QTest::newRow("zero outside") << 5 << "1001"
                                      << "40072";
        // Scales are sent as whole numbers, so a decimal is refused rather than cut to 12.
        QTest::newRow("decimal scale") << 2 << "12,5"
                                       << "40069";
        QTest::newRow("no number") << 3 << "abc"
                                   << "40070";
        QTest::newRow("start under mV limit") << 1 << "-10001"
                                              << "40068";
    }
    void writeEepromRefusesBadValues()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, reg);
        QVERIFY(open());
        choose(types(), 0);
        // Makes the rest of the page valid, so the row's value is the only reason for a refusal.
        // It comes before the next line because the first row puts a bad span in the same label.
        value(4)->setText(QStringLiteral("10000"));
        // Sets the label directly, the only way to get such a text there without the entry step.
        value(index)->setText(text);
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        // A bad value late in the sequence, like the zero in 40072, must also stop the first
        // write. The check therefore has to cover all values before anything is sent.
        QVERIFY(writes().isEmpty());
        QVERIFY(ui.messageTexts().last().contains(reg));
        QVERIFY(ui.messageTexts().last().contains(text));
    }

    void writeEepromZeroAndFailure()
    {
        QVERIFY(open());
        fillExample();
        entries << QStringLiteral("-1000");
        click(value(5));
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        // The lowest zero allowed, sent as 65536 - 1000 = 64536.
        QVERIFY(describe(writes()).contains(QStringLiteral("40072=64536")));

        // A write that fails midway stops the sequence without the success message.
        sim->clearRequests();
        ui.clear();
        // The fault is armed while 40067 is being written and strikes the requests after it, so
        // 40067 still succeeds and 40068 is the one that fails. It is armed four times, so a few
        // repeats of the write fail as well.
        atRequest([](const sim::SimRequest& r) { return r.isWrite() && r.reg == 40067; },
                  [this] { sim->injectFault(SimFault::Exception, 4); });
        m_page->writeEepromButton()->click();
        const QString sent = describe(writes()).join(' ');
        // Only the beginning is compared, because 40068 may appear more than once when the page
        // tries again. What matters is that 40069 is never reached.
        QVERIFY2(sent.startsWith(QStringLiteral("40066=1796 40067=1200 40068=")), qPrintable(sent));
        QVERIFY(!sent.contains(QStringLiteral("40069")));
        QVERIFY(!ui.messageTexts().contains(kEepromDone));
        QVERIFY(ui.messageTexts().last().contains(QStringLiteral("40068")));
        // The port was opened for this write only, so it must be closed on the failure path too.
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // The device read: all or nothing.
    void deviceRead()
    {
        QVERIFY(open());
        // 0x0D04 is type code 13, TC-N, with filter 4. The 0x0764 in 40073 is baud code 7 with
        // address 100.
        sim->setReg(40002, 0x0D04);
        sim->setReg(40010, 0x4014);
        sim->setReg(40073, 0x0764);
        sim->setReg(40007, 10100);
        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(types()->currentText(), QString::fromLatin1("TC-N (-200.0 .. 1300.0 \xB0"
                                                             "C)"));
        QCOMPARE(filters()->currentText(), QStringLiteral("10 Sec"));
        QCOMPARE(value(4)->text(), QStringLiteral("10100"));
        QCOMPARE(flags(), QStringLiteral("00101O-"));
        // All the bits of 0x4014 have a control, so the word built from the boxes equals the one
        // read.
        QCOMPARE(m_page->ReadEPRFLGFromForm(), 0x4014);
        QCOMPARE(text("AddressDAQ"), QStringLiteral("100"));
        QCOMPARE(baud()->currentText(), QString()); // no 2400 in the five-rate list: no entry
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(writes().isEmpty());

        // Another model, or a read failing midway: nothing changes.
        const QStringList before = values();
        // These values would change the type and the span. 40002 is read before the failure at
        // 40005, so a page that filled its controls during the read would already show mV.
        sim->setReg(40002, 0x0100);
        sim->setReg(40007, 9500);
        atRequest([](const sim::SimRequest& r) { return r.reg == 40005; },
                  [this] { sim->injectFault(SimFault::Silence, 3); });
        QVERIFY(!m_page->ReadEEPromFlags());
        QCOMPARE(values(), before);
        QCOMPARE(types()->currentIndex(), 12);
        QVERIFY(!ui.status(1).isEmpty());
        QVERIFY(sim->setModel(QStringLiteral("Meralt")));
        sim->setFirmware(5);
        // The return value is true here although the page takes nothing over: it tells that the
        // communication worked, not that the controls were filled. Only the unchanged values show
        // that the other model was ignored.
        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(values(), before);
        QCOMPARE(types()->currentIndex(), 12);
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // The scan reads before it rebuilds the baud list.
    void scanKeepsRate()
    {
        QVERIFY(open(3));
        // 9600 is in the list the page opens with, so the read selects it at once, and the longer
        // list built next must keep it.
        sim->setReg(40073, 0x0105);
        QVERIFY(m_page->ReadEEPromFlags());
        m_page->CheckFWVersion(3);
        QCOMPARE(baud()->count(), 7);
        QCOMPARE(baud()->currentText(), QStringLiteral("9600"));
        QCOMPARE(text("AddressDAQ"), QStringLiteral("5"));
        sim->setReg(40073, 0x0705); // 2400: only the seven-rate list holds it
        // Returns to the five-rate list, so the read that follows finds no entry for code 7. The
        // page must still remember the code, because the next rebuild has to select 2400 from it.
        m_page->CheckFWVersion(1);
        QVERIFY(m_page->ReadEEPromFlags());
        m_page->CheckFWVersion(3);
        QCOMPARE(baud()->currentText(), QStringLiteral("2400"));
    }

    // Save and load.
    void settingsFile()
    {
        QVERIFY(open());
        fillExample();
        // Another page's block in ReadBuffer does not reach the file.
        shared().ReadBuffer[9] = 0x7FFF;
        // The file holds the scales signed, "-250", where the EEPROM write sends 65286. The words
        // are the same as in writeEeprom(): 1796, 280 and 261.
        QCOMPARE(savedFile().value_or(QByteArray()),
                 file({"1796", "1200", "-250", "1200", "-250", "10000", "0", "280", "261"}));

        // A fresh page, so that what is shown after loading cannot be left over from
        // fillExample().
        QVERIFY(open());
        // 3329 is 0x0D01, TC-N with filter code 1, and 513 is 0x0201, 19200 with address 1. The
        // zero of -5 shows that a negative value is read back signed.
        QVERIFY(loadFile(file({"3329", "1300", "-200", "1300", "-200", "9000", "-5", "280", "513"})));
        QCOMPARE(types()->currentText(), QString::fromLatin1("TC-N (-200.0 .. 1300.0 \xB0"
                                                             "C)"));
        QCOMPARE(filters()->currentText(), QStringLiteral("1 Sec"));
        QCOMPARE(values(), QStringList({"1300", "-200", "1300", "-200", "9000", "-5"}));
        QCOMPARE(flags(), QStringLiteral("10010O+"));
        QCOMPARE(text("AddressDAQ"), QStringLiteral("1"));
        QCOMPARE(baud()->currentText(), QStringLiteral("19200"));
        QVERIFY(ui.messageTexts().last().startsWith(QStringLiteral("Data correctly loaded!")));
    }

    // The file's flag word is the page's working word: the module's 40010
    // as polled (every bit it set), a file's word as it stands, with the
    // idle edits of the boxes and options; Write EEPROM sends the word the
    // boxes build.
    void workingFlagWord()
    {
        // Polled: "Delay 12ms" and bit 0 reach the file, though the displays
        // leave the Delay box as it was.
        QVERIFY(open());
        // 0x0004 belongs to CheckDAQ5 and bit 0 to no control, so a word rebuilt from the boxes
        // could not give 5.
        sim->setReg(40010, 0x0005);
        QVERIFY(start());
        QVERIFY(displayed());
        m_page->stopButton()->click();
        QCOMPARE(m_page->workingFlags(), 0x0005);
        // Element 8 is the flag word although it is value 8 counted from 1: a heading line stands
        // before the nine values.
        QCOMPARE(savedFile().value_or(QByteArray()).split('\n').value(8).trimmed(), QByteArray("\"5\""));

        // A file's word with bits no box shows (0x8118): loaded, shown on the
        // boxes, kept, and saved again as written.
        QVERIFY(open());
        // -32488 is 0x8118 as a signed 16-bit number: 33048 - 65536. The top bit has no box and
        // must survive loading and saving.
        const QStringList lines = goodLines(7, "-32488");
        QVERIFY2(loadFile(file(lines)), qPrintable(ui.messageTexts().join(QLatin1Char('|'))));
        QCOMPARE(flags(), QStringLiteral("10010O+"));
        QCOMPARE(m_page->workingFlags(), 0x8118);
        QCOMPARE(savedFile().value_or(QByteArray()), file(lines));

        // An idle edit changes its bit of the working word only.
        click(button(QStringLiteral("CheckDAQ2")));
        click(button(QStringLiteral("OptionDAQ1")));
        // From 0x8118, ticking CheckDAQ2 adds 0x0200 and choosing OptionDAQ1 clears 0x0010, giving
        // 0x8308. As a signed number that is -31992, the value expected in the file.
        QCOMPARE(m_page->workingFlags(), 0x8308);
        QCOMPARE(savedFile().value_or(QByteArray()), file(goodLines(7, "-31992")));

        // Write EEPROM sends the boxes' word.
        ui.clear();
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        QStringList flagWrites;
        for (const sim::SimRequest& r : writes())
            if (r.reg == 40074)
                flagWrites << QString::number(r.countOrValue);
        // The top bit is missing from 0x0308 because no box carries it. Comparing the list and not
        // just its last entry also shows that 40074 is written once.
        QCOMPARE(flagWrites, QStringList{QString::number(0x0308)});
        // Writing the EEPROM does not replace the working word, so a later save still contains the
        // top bit.
        QCOMPARE(m_page->workingFlags(), 0x8308);
    }

    void badFilesChangeNothing_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("why");
        const QStringList good = goodLines();
        // A function pointer does not carry default arguments, so with() needs both the line and
        // its text.
        const auto with = goodLines;
        QTest::newRow("abc scale") << with(3, "abc") << "Value 4";
        QTest::newRow("span 65536") << with(5, "65536") << "Value 6 of the settings file (\"65536\")";
        // 3584 is 0x0E00, type code 14. The next two rows are 0x0006, type code 0, and 0x0107,
        // filter code 7. A device read shows such codes as no entry, but a file holding them is
        // refused.
        QTest::newRow("type 14") << with(0, "3584") << "Value 1";
        QTest::newRow("type 0") << with(0, "6") << "Value 1";
        QTest::newRow("filter 7") << with(0, "263") << "Value 1";
        QTest::newRow("decimal") << with(2, "1.5") << "Value 3";
        // The flag word is the page's working word, bits no box shows
        // included (workingFlagWord): only a word beyond 16 bits is refused.
        QTest::newRow("flag word 65536") << with(7, "65536") << "Value 8";
        QTest::newRow("baud/address -1") << with(8, "-1") << "Value 9 of the settings file (\"-1\"): -1 sets bits";
        QTest::newRow("baud code 5") << with(8, "1281") << "Value 9";
        // 1537 is 0x0601, a rate that only the seven-rate list offers. The file is judged by the
        // list the page has at that moment, so the same line can be good on a newer release.
        QTest::newRow("1200 on five rates") << with(8, "1537") << "Value 9";
        QTest::newRow("short") << good.mid(0, 8) << "";
    }
    void badFilesChangeNothing()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, why);
        QVERIFY(open(1));
        const QStringList before = values();
        QVERIFY(!loadFile(file(lines)));
        QVERIFY2(ui.messageTexts().last().contains(why), qPrintable(ui.messageTexts().last()));
        // Several rows are bad only in a late value, when the earlier ones have already been read.
        // The page may therefore change only after the whole file has been accepted.
        QCOMPARE(values(), before);
        QCOMPARE(types()->currentIndex(), 0);
        QCOMPARE(text("AddressDAQ"), QStringLiteral("1"));
        QCOMPARE(m_page->ReadEPRFLGFromForm(), 0);
    }

    // A file may hold what a page shows after reading a module with odd
    // settings: a scale outside its type's limits, an address 0, a scale
    // written as its 16-bit pattern. It loads as it stands (a scale shown
    // signed, as a device read shows it); Write EEPROM refuses the value and
    // names it, and sends nothing.
    void valuesTheModuleDoesNotTake_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("shown"); // the six scales
        QTest::addColumn<QString>("refusal");
        const auto with = goodLines;
        // 50000 does not fit a signed 16-bit number, so it is shown as 50000 - 65536 = -15536. The
        // 65536 of badFilesChangeNothing() exceeds 16 bits and is refused.
        QTest::newRow("span 50000") << with(5, "50000") << QStringList{"10000", "0", "100", "0", "-15536", "0"}
                                    << "span \"-15536\"";
        QTest::newRow("span 8999") << with(5, "8999") << QStringList{"10000", "0", "100", "0", "8999", "0"}
                                   << "span \"8999\"";
        QTest::newRow("zero 1001") << with(6, "1001") << QStringList{"10000", "0", "100", "0", "10000", "1001"}
                                   << "zero \"1001\"";
        QTest::newRow("full scale over mV") << with(1, "10001") << QStringList{"10001", "0", "100", "0", "10000", "0"}
                                            << "measure full scale \"10001\"";
        // 1792 is 0x0700, TC-K with filter 0. The start scale is one below that type's limit of
        // -250, and loading keeps it instead of moving it to the limit or putting in the type's
        // defaults.
        QTest::newRow("TC-K start by file type")
            << QStringList{"1792", "1200", "-251", "0", "0", "10000", "0", "0", "257"}
            << QStringList{"1200", "-251", "0", "0", "10000", "0"} << "measure start scale \"-251\"";
        QTest::newRow("user scale") << with(3, "32001") << QStringList{"10000", "0", "32001", "0", "10000", "0"}
                                    << "user full scale \"32001\"";
        // 256 is 0x0100, baud code 1 with address 0. The scales are those of goodLines(), since
        // only the last word differs.
        QTest::newRow("address 0") << with(8, "256") << QStringList{"10000", "0", "100", "0", "10000", "0"}
                                   << "module address \"0\"";
    }
    void valuesTheModuleDoesNotTake()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, shown);
        QFETCH(QString, refusal);
        QVERIFY(open(1));
        QVERIFY2(loadFile(file(lines)), qPrintable(ui.messageTexts().join(QLatin1Char('|'))));
        QCOMPARE(values(), shown);
        // Loading shows a message of its own, so messages and requests are cleared to leave only
        // those of the write.
        ui.clear();
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        // The file's values go as they stand: the entry limits bind what the
        // user enters, not what a file holds (`refusal` names the value as a
        // refusal would; none is shown).
        QVERIFY2(!writes().isEmpty(), qPrintable(ui.messageTexts().join('|')));
        for (const QString& m : ui.messageTexts())
            QVERIFY2(!m.contains(refusal), qPrintable(m));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDravonPage)
#include "test_dravonpage.moc"
