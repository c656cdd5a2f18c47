// The Lintor page against a simulated Lintor module, through the real page
// and its ModCom, controls found by name.
#include "analoginpages.h"
#include "armetor.h"
#include "lamp.h"
#include "lintor.h"
#include "pagefactory.h"
#include "pagefixture.h"
#include "settingsfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimRequest;

namespace {
// Compared with the whole message text in writeEeprom(), so any change of the page's wording fails
// the Lintor row there.
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");

// Name of element i of a control array, in the form controlArrayName() gives it. Controls are
// looked up by this text at run time, so a wrong index is not caught by the compiler.
QString el(const char* array, int i) { return controlArrayName(QLatin1String(array), i); }
QString box(int i) { return el("CheckLintor", i); }

// The flag controls in the order of their bits: speed-up, INPUT #1..#4,
// STATUS, Raw, Rev. Bit Order; "1" where ticked or selected.
const QStringList kFlagControls{box(0), box(1), box(2), box(3), box(4), box(5), "OptionLintor2", "CheckGavethBitOrder"};
} // namespace

// QTest runs the private slots one by one and takes a test's rows from the slot of the same name
// ending in _data. Around each row init() builds a fresh page and cleanup() takes it down, so no
// test may count on what another left. The helpers reduce the eight flag controls to a string,
// which is compared with the flag word in register 40003 or with what the page reads back from its
// controls.
class TestLintorPage : public QObject, test::PageFixture {
    Q_OBJECT

    std::unique_ptr<Lintor> m_page;

    // Builds the page for a module of firmware 2 at 9600 baud. It returns false when the set-up
    // fails or no page comes back, and init() turns that into a failure before a test body can use
    // m_page.
    bool open()
    {
        // init() runs again for every row, so the creators are cleared first and registration
        // starts from an empty set.
        clearPageCreators();
        registerAnalogInPages();
        if (!setUpPage(PageLintor, 2, 9600))
            return false;
        m_page = shownPage<Lintor>(PageLintor);
        return m_page != nullptr;
    }
    bool start() { return startPolling(m_page.get()); }
    // The string follows kFlagControls: word 0x1102 has bits 1, 8 and 12 set and gives "11000100".
    // "Scaled " has no place in it, being the opposite of Raw.
    QString flags() const
    {
        QString s;
        for (const QString& name : kFlagControls)
            s += button(name)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // The page's flag controls set as `ticks` says (kFlagControls order).
    void setFlags(const QString& ticks)
    {
        // `ticks` must hold a character for each of the eight controls. setChecked() does not emit
        // clicked(), so this can also set a state that clicks do not reach, such as no INPUT box
        // ticked.
        for (int i = 0; i < kFlagControls.size(); ++i)
            button(kFlagControls[i])->setChecked(ticks[i] == QLatin1Char('1'));
        // The selected button of an exclusive group ignores setChecked(false), so Raw can be left
        // only by selecting "Scaled ".
        if (ticks[6] == QLatin1Char('0'))
            button("OptionLintor1")->setChecked(true);
    }
    QStringList settingControls() const
    {
        QStringList names;
        for (int i : {0, 1, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15})
            names << el("ValueLintor", i);
        for (int i = 0; i < 4; ++i)
            names << el("FilterLintor", i);
        for (int i = 0; i <= 5; ++i)
            names << box(i);
        names << "OptionLintor1"
              << "OptionLintor2"
              << "CheckGavethBitOrder"
              << "WEEPLintor"
              << "ResetLintor";
        return names;
    }

private Q_SLOTS:
    void init() { QVERIFY(open()); }
    // Runs after a failed test too. Polling is stopped while the page still exists. StartComm is
    // cleared because idleWhileAnotherPageCommunicates() sets it by hand and no page takes it
    // back.
    void cleanup()
    {
        if (m_page && m_page->isPolling())
            m_page->StopCommunication();
        m_page.reset();
        shared().StartComm = false;
        disarm();
        if (sim)
            sim->clearFaults();
    }

    // The flag word shown at Start and by the device read; Start's display
    // never writes (not even "Rev. Bit Order").
    void flagWordShown_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("ticks");
        // 3F02 has bit 1 and bits 8 to 13 set: speed-up, the four inputs, STATUS and Raw. Bit 14
        // is clear, so the last character is 0.
        QTest::newRow("3F02 at Start") << 0x3F02 << true << "11111110";
        QTest::newRow("4100 at Start") << 0x4100 << true << "01000001";
        QTest::newRow("1102 device read") << 0x1102 << false << "11000100";
        QTest::newRow("4100 device read") << 0x4100 << false << "01000001";
    }
    // The word goes into the module, is shown by one of the two ways, and is then built again from
    // the controls. The result must be the same number, so a bit lost or moved on either path is
    // caught.
    void flagWordShown()
    {
        QFETCH(int, word);
        QFETCH(bool, atStart);
        QFETCH(QString, ticks);
        sim->setReg(40003, quint16(word));
        if (atStart) {
            QVERIFY(start());
            QCOMPARE(text("FirmwLintor"), QStringLiteral("Firmware rel:  2"));
            QCOMPARE(shared().CommDeviceKind, 6);
        } else {
            QVERIFY(m_page->ReadEEPromFlags());
        }
        QCOMPARE(flags(), ticks);
        QCOMPARE(button("OptionLintor1")->isChecked(), ticks[6] == QLatin1Char('0'));
        QCOMPARE(m_page->ReadFlagsFromForm(), word);
        QVERIFY2(writes().isEmpty(), qPrintable(describe(writes()).join(' ')));
    }

    void readFlagsFromForm_data()
    {
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<int>("word");
        // Characters 1, 2, 4, 6 and 7 stand for bits 1, 8, 10, 12 and 13: 0x0002 + 0x0100 + 0x0400
        // + 0x1000 + 0x2000 = 0x3502. The next row lacks bit 13 and gives 0x1502.
        QTest::newRow("speed-up, #1, #3, STATUS, Raw") << "11010110" << 0x3502;
        QTest::newRow("the same, Scaled") << "11010100" << 0x1502;
        QTest::newRow("nothing") << "00000000" << 0;
        QTest::newRow("everything") << "11111111" << 0x7F02;
    }
    void readFlagsFromForm()
    {
        QFETCH(QString, ticks);
        QFETCH(int, word);
        setFlags(ticks);
        QCOMPARE(m_page->ReadFlagsFromForm(), word);
    }

    // The last ticked INPUT box stays ticked, by mouse or keyboard (mended);
    // with all four clear a click ticks one.
    void inputRule()
    {
        QCOMPARE(flags(), QStringLiteral("00000000")); // a fresh page
        click(button(box(3)));
        QVERIFY(button(box(3))->isChecked());
        click(button(box(3)));
        QVERIFY(button(box(3))->isChecked()); // the only one: stays
        QTest::keyClick(button(box(3)), Qt::Key_Space);
        QVERIFY(button(box(3))->isChecked());

        m_page->settings()->show(40003, 0x0200); // only INPUT #2
        // 0x0200 is bit 9, box 2. Its click has no effect while it stands alone; once box 1 is
        // ticked as well, the same click clears it and box 1 becomes the last one.
        click(button(box(2)));
        QCOMPARE(flags(), QStringLiteral("00100000"));
        click(button(box(1)));
        QCOMPARE(flags(), QStringLiteral("01100000"));
        click(button(box(2)));
        QCOMPARE(flags(), QStringLiteral("01000000"));
        QTest::keyClick(button(box(1)), Qt::Key_Space);
        QCOMPARE(flags(), QStringLiteral("01000000"));
        // Neither show() nor a click on an idle page may reach the module.
        QCOMPARE(sim->requestCount(), 0);
    }

    // Exactly one of "Scaled " and "Raw" is selected.
    void dataOptionsExclusive()
    {
        QVERIFY(button("OptionLintor1")->isChecked());
        click(button("OptionLintor2"));
        QVERIFY(button("OptionLintor2")->isChecked());
        QVERIFY(!button("OptionLintor1")->isChecked());
        click(button("OptionLintor1"));
        QVERIFY(button("OptionLintor1")->isChecked());
        QVERIFY(!button("OptionLintor2")->isChecked());
        // Bits 13 and 8: here Raw is selected from a word, not by a click, and "Scaled " must give
        // way just the same.
        m_page->settings()->show(40003, 0x2100);
        QVERIFY(!button("OptionLintor1")->isChecked());
        QVERIFY(button("OptionLintor2")->isChecked());
        QCOMPARE(button("OptionLintor1")->toolTip(), QStringLiteral("Scaled Input"));
        QCOMPARE(button("OptionLintor2")->toolTip(), QStringLiteral("Real Input"));
    }

    // While the page polls every setting, Write EEPROM and Module Reset are
    // locked; Stop unlocks them.
    void lockedWhilePolling()
    {
        sim->setReg(40016, 0x0300);
        QVERIFY(start());
        for (const QString& name : settingControls())
            QVERIFY2(!ctl(name)->isEnabled(), qPrintable(name));
        QVERIFY(m_page->stopButton()->isEnabled());
        QVERIFY(!m_page->startButton()->isEnabled());
        // Status 0300: input 1's overflow and underflow lamps.
        QCOMPARE(labelLampColour(ctl<QLabel>(el("OverflowLintor", 0))), QColor(255, 0, 0));
        QCOMPARE(labelLampColour(ctl<QLabel>(el("OverflowLintor", 1))), QColor(255, 0, 0));
        QCOMPARE(labelLampColour(ctl<QLabel>(el("OverflowLintor", 3))), QColor(64, 0, 0));
        // 40022 feeds label 4 and meter 1. -2500 travels as 63036 and must be shown signed, while
        // the meter shows its size, 25 percent. The value arrives with a later poll, hence the
        // wait.
        sim->setReg(40022, quint16(-2500));
        QTRY_COMPARE(ctl<ARMetor>(el("BargLintor", 1))->percent(), 25);
        QCOMPARE(text(el("ValueLintor", 4)), QStringLiteral("-2500"));
        QCOMPARE(ctl<ARMetor>(el("BargLintor", 1))->fillColor(), QColor(255, 0, 0));

        m_page->stopButton()->click();
        QVERIFY(!m_page->isPolling());
        for (const QString& name : settingControls())
            QVERIFY2(ctl(name)->isEnabled(), qPrintable(name));
    }

    // While another page communicates this page sends nothing: Stop, Write
    // EEPROM, Module Reset and the flag boxes (mended).
    void idleWhileAnotherPageCommunicates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("Gaveth polls (5)") << 5;
        // This page uses kind 6 itself, so a test of the kind alone would take the other page's
        // communication for its own.
        QTest::newRow("a page of kind 6 polls") << 6;
    }
    void idleWhileAnotherPageCommunicates()
    {
        QFETCH(int, kind);
        // Nothing really polls; the shared fields alone tell the page that the line is in use.
        shared().StartComm = true;
        shared().CommDeviceKind = kind;
        m_page->stopButton()->click();
        QVERIFY(shared().StartComm);
        m_page->writeEepromButton()->click();
        m_page->resetButton()->click();
        click(button(box(0)));
        click(button("CheckGavethBitOrder"));
        QCOMPARE(sim->requestCount(), 0);
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(shared().StartComm);
        QCOMPARE(shared().CommDeviceKind, kind);
    }

    // Write EEPROM: on a Gaveth module refused, on a Lintor module thirteen
    // writes in ascending order (negative scales as their 16-bit pattern).
    void writeEeprom_data()
    {
        QTest::addColumn<int>("modelCode");
        QTest::newRow("Gaveth module") << 7;
        QTest::newRow("Lintor module") << 11;
    }
    void writeEeprom()
    {
        QFETCH(int, modelCode);
        sim->setModelCode(modelCode);
        sim->setFirmware(2);
        setFlags("11010110");
        ctl<QComboBox>(el("FilterLintor", 2))->setCurrentIndex(6);
        // Entries are used up in click order: -10000 for label 14, then 10000 for label 1. If
        // label 3 asked for a value too, entryLimits would hold a third pair.
        entries << QStringLiteral("-10000") << QStringLiteral("10000");
        click(ctl(el("ValueLintor", 14)));
        click(ctl(el("ValueLintor", 1)));
        click(ctl(el("ValueLintor", 3))); // a raw value: no entry
        const QList<QPair<int, int>> limits{{-10000, 10000}, {-10000, 10000}};
        QCOMPARE(entryLimits, limits);

        m_page->writeEepromButton()->click();
        if (modelCode == 7) {
            QVERIFY(writes().isEmpty());
            QCOMPARE(ui.messageTexts(), QStringList({"ERROR! Module is not Lintor or communication failed"}));
        } else {
            // 40067 is the flag word, 13570 = 0x3502. Then come four filters, four full scales
            // from 40072 and four start scales from 40076. 55536 is 65536 - 10000, the pattern of
            // -10000.
            QCOMPARE(describe(writes()),
                     QStringList({"40067=13570", "40068=0", "40069=0", "40070=6", "40071=0", "40072=10000", "40073=0",
                                  "40074=0", "40075=0", "40076=0", "40077=0", "40078=0", "40079=55536"}));
            QCOMPARE(ui.messageTexts(), QStringList({kEepromDone}));
        }
        // The page was idle before, so the port must be closed again after a refusal as well as
        // after success.
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->writeEepromButton()->isEnabled());
    }

    // 40016 is read as the status word in lockedWhilePolling(), but writing 1 to it resets the
    // module. The exact list shows that the command goes out once.
    void moduleReset()
    {
        m_page->resetButton()->click();
        QCOMPARE(describe(writes()), QStringList({"40016=1"}));
        QCOMPARE(ui.messageTexts(), QStringList({"Module is Resetted!"}));
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    void activationNamesTheFixedSettings()
    {
        shared().CommSettings = QStringLiteral("38400,n,8,1");
        m_page->windowActivated();
        QCOMPARE(ui.status(1), QStringLiteral("com port fixed, baud rate fixed : 38400,n,8,1"));
    }

    // The settings file: shown in its two steps, saved back the same.
    void settingsFileRoundTrip()
    {
        // Start and Stop leave the two lamps of status 0300 lit, so the later check of the eight
        // dark lamps shows that loading a file clears them.
        sim->setReg(40016, 0x0300);
        QVERIFY(start());
        m_page->stopButton()->click();
        // After the first place come the flag word, four filters, four full scales and four start
        // scales. 15874 is 0x3E02, bits 1 and 9 to 13, hence "10111110".
        const QByteArray content = settingsFile(
            "Lintor", {"0", "15874", "1", "2", "0", "6", "10000", "10000", "5000", "10000", "0", "-10000", "0", "0"});
        QVERIFY(loadFile(content));
        QCOMPARE(flags(), QStringLiteral("10111110"));
        QList<int> filters;
        for (int i = 0; i < 4; ++i)
            filters << ctl<QComboBox>(el("FilterLintor", i))->currentIndex();
        QCOMPARE(filters, QList<int>({1, 2, 0, 6}));
        QStringList scales;
        for (int i : {1, 7, 11, 15, 0, 6, 10, 14})
            scales << text(el("ValueLintor", i));
        QCOMPARE(scales, QStringList({"10000", "10000", "5000", "10000", "0", "-10000", "0", "0"}));
        QCOMPARE(text(el("ValueGaveth", 2)), QStringLiteral("0"));
        QCOMPARE(text(el("ValueLintor", 3)), QStringLiteral("0"));
        for (int l = 0; l < 8; ++l)
            QCOMPARE(labelLampColour(ctl<QLabel>(el("OverflowLintor", l))), QColor(64, 0, 0));
        QCOMPARE(savedFile().value_or(QByteArray()), content);
    }

    // A line outside its limits is refused and changes nothing.
    void badFileLinesRefused_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        // 33024 is 0x8100 and 260 is 0x0104. Both hold the valid bit 8, so what is refused is the
        // other bit, which has no control.
        QTest::newRow("flag bit 15") << 2 << "33024";
        QTest::newRow("flag bit 2") << 2 << "260";
        QTest::newRow("filter 7") << 4 << "7";
        QTest::newRow("start scale -32769") << 12 << "-32769";
        QTest::newRow("full scale with decimals") << 7 << "5000.5";
        // The place of 40002, which the page shows nothing of, is a word too.
        QTest::newRow("unused place 70000") << 1 << "70000";
        QTest::newRow("unused place -40000") << 1 << "-40000";
        QTest::newRow("unused place not a number") << 1 << "abc";
    }
    // A start scale the module does not take loads as it stands, and Write
    // EEPROM sends it so: the entry limits bind what the user enters.
    void scaleTheModuleDoesNotTake()
    {
        QStringList values{"0", "256", "0", "0", "0", "0", "10000", "10000", "10000", "10000", "0", "0", "0", "0"};
        values[11] = QStringLiteral("-10001");
        QVERIFY2(loadFile(settingsFile("Lintor", values)), qPrintable(ui.messageTexts().join('|')));
        QCOMPARE(text(el("ValueLintor", 6)), QStringLiteral("-10001"));
        ui.clear();
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        bool sent = false;
        // -10001 goes out as 65536 - 10001 = 55535.
        for (const sim::SimRequest& w : writes())
            sent = sent || w.countOrValue == quint16(-10001);
        QVERIFY2(sent, qPrintable(describe(writes()).join(' ')));
        for (const QString& m : ui.messageTexts())
            QVERIFY2(!m.startsWith(QStringLiteral("EEProm not updated")), qPrintable(m));
    }

    // A good file is loaded first to give a known state: 256 ticks INPUT #1 and the full scales
    // are 10000. The same values with one line replaced must then be refused by line number and
    // leave that state alone.
    void badFileLinesRefused()
    {
        QFETCH(int, line);
        QFETCH(QString, value);
        const QStringList values{"0",     "256",   "0",     "0", "0", "0", "10000",
                                 "10000", "10000", "10000", "0", "0", "0", "0"};
        QVERIFY(loadFile(settingsFile("Lintor", values)));
        const QString why = refusalOf("Lintor", values, line, value);
        QVERIFY2(why.startsWith(QStringLiteral("Value %1").arg(line)), qPrintable(why));
        QCOMPARE(flags(), QStringLiteral("01000000"));
        QCOMPARE(text(el("ValueLintor", 1)), QStringLiteral("10000"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so moc's output for it has to be included
// here, after the declaration.
QTEST_MAIN(TestLintorPage)
#include "test_lintorpage.moc"
