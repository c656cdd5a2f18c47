// The Gaveth page against a simulated Gaveth module, through the real page
// and its ModCom, controls found by name.
#include "analoginpages.h"
#include "armetor.h"
#include "gaveth.h"
#include "lamp.h"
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
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;

namespace {
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");
const QColor kRed(255, 0, 0), kDarkRed(64, 0, 0), kLightBlue(128, 128, 255);

QString el(const char* array, int i) { return controlArrayName(QLatin1String(array), i); }
} // namespace

class TestGavethPage : public QObject, test::PageFixture {
    Q_OBJECT

    std::unique_ptr<Gaveth> m_page;

    QComboBox* baud() const { return ctl<QComboBox>(QStringLiteral("BaudGaveth")); }

    bool open()
    {
        clearPageCreators();
        registerAnalogInPages();
        if (!setUpPage(PageGaveth, 2, 9600))
            return false;
        m_page = shownPage<Gaveth>(PageGaveth);
        return m_page != nullptr;
    }
    bool start() { return startPolling(m_page.get()); }
    QStringList writeLog() const { return describe(writes()); }
    QStringList lampsOn() const
    {
        QStringList on;
        for (int l = 0; l < 8; ++l) {
            const QColor c = labelLampColour(ctl<QLabel>(el("OverflowGaveth", l)));
            if (c == kRed)
                on << QString::number(l);
            else if (c != kDarkRed)
                on << QStringLiteral("?");
        }
        return on;
    }

private Q_SLOTS:
    void init() { QVERIFY(open()); }
    void cleanup()
    {
        if (m_page && m_page->isPolling())
            m_page->StopCommunication();
        m_page.reset();
        disarm();
        if (sim)
            sim->clearFaults();
    }

    // The meters follow the raw values: |v| against 10000, halves to even,
    // red below 0, light blue otherwise.
    void meters_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("-5000") << -5000 << 50 << kRed;
        QTest::newRow("5000") << 5000 << 50 << kLightBlue;
        QTest::newRow("-12000") << -12000 << 100 << kRed;
        QTest::newRow("50") << 50 << 0 << kLightBlue;
        QTest::newRow("150") << 150 << 2 << kLightBlue;
    }
    void meters()
    {
        QFETCH(int, raw);
        QFETCH(int, percent);
        QFETCH(QColor, colour);
        QVERIFY(start());
        for (int i = 0; i < 4; ++i)
            sim->setReg(40021 + i, quint16(raw * (i == 2 ? 1 : 0)));
        auto* meter = ctl<ARMetor>(el("BargGaveth", 2));
        QTRY_COMPARE(text(el("ValueGaveth", 8)), QString::number(raw)); // raw value of input 3
        QTRY_COMPARE(meter->percent(), percent);
        QCOMPARE(meter->fillColor(), colour);
        QCOMPARE(ctl<ARMetor>(el("BargGaveth", 0))->percent(), 0);
    }

    // The colour follows the sign when the level stays (mended).
    void meterColourFollowsSign()
    {
        QVERIFY(start());
        auto* meter = ctl<ARMetor>(el("BargGaveth", 0));
        sim->setReg(40021, 5000);
        QTRY_COMPARE(meter->percent(), 50);
        QCOMPARE(meter->fillColor(), kLightBlue);
        sim->setReg(40021, quint16(-5000));
        QTRY_COMPARE(meter->fillColor(), kRed);
        QCOMPARE(meter->percent(), 50);
    }

    // Status 0300: the overflow and underflow lamps of input 1, by the
    // tooltips' mapping from Start on (mended), then while polling.
    void lampsFollowTheirTooltips()
    {
        sim->setReg(40016, 0x0300);
        sim->setReg(40017, 1234);
        sim->setReg(40024, quint16(-1));
        m_page->startButton()->click();
        QVERIFY(m_page->isPolling());
        QCOMPARE(lampsOn(), QStringList({"0", "1"}));
        QCOMPARE(text(el("ValueGaveth", 2)), QStringLiteral("1234"));
        QCOMPARE(text(el("ValueGaveth", 12)), QStringLiteral("-1"));
        QCOMPARE(ctl<QLabel>(el("OverflowGaveth", 1))->toolTip(), QStringLiteral("40016.8 - Overflow input 1"));
        QCOMPARE(ctl<QLabel>(el("OverflowGaveth", 0))->toolTip(), QStringLiteral("40016.9 - Underflow input 1"));
        QVERIFY(pollRounds(6));
        QCOMPARE(lampsOn(), QStringList({"0", "1"}));
        sim->setReg(40016, 0xC000); // input 4: lamps 7 and 6
        QTRY_COMPARE(lampsOn(), QStringList({"6", "7"}));
    }

    // Start shows the settings block, address and baud rate from 40066, and
    // the firmware release; the baud list by release.
    void startShowsSettingsByRelease_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<QStringList>("rates");
        QTest::newRow("release 1") << 1 << QStringList{"4800", "9600", "19200", "38400", "57600"};
        QTest::newRow("release 2") << 2 << QStringList{"1200", "2400", "4800", "9600", "19200", "38400", "57600"};
    }
    void startShowsSettingsByRelease()
    {
        QFETCH(int, release);
        QFETCH(QStringList, rates);
        sim->setFirmware(release);
        sim->setReg(40003, 0x0010);
        sim->setReg(40005, 4);
        sim->setReg(40009, quint16(-2500));
        sim->setReg(40012, 300);
        sim->setReg(40015, quint16(-10000));
        sim->setReg(40066, 0x0311);
        QVERIFY(start());
        QStringList shown;
        for (int i = 0; i < baud()->count(); ++i)
            shown << baud()->itemText(i);
        QCOMPARE(shown, rates);
        QCOMPARE(baud()->currentText(), QStringLiteral("38400"));
        QCOMPARE(text("AddressGaveth"), QStringLiteral("17"));
        QCOMPARE(text("FirmwGaveth"), QStringLiteral("Firmware rel:  %1").arg(release));
        QCOMPARE(ctl<QComboBox>(el("FilterGaveth", 1))->currentIndex(), 4);
        QCOMPARE(text(el("ValueGaveth", 7)), QStringLiteral("-2500"));
        QCOMPARE(text(el("ValueGaveth", 0)), QStringLiteral("300"));
        QCOMPARE(text(el("ValueGaveth", 14)), QStringLiteral("-10000"));
        QVERIFY(!button(el("CheckGaveth", 2))->isChecked());
        QVERIFY(button("OptionGaveth2")->isChecked());
        QVERIFY(!button("OptionGaveth2")->isEnabled()); // parity off: the type is not usable
        QCOMPARE(shared().CommDeviceKind, 5);
        QVERIFY(writes().isEmpty());
    }

    // Write EEPROM: address 17, "9600", parity on and odd, speed-up, a full
    // scale of -10000: the copies in order, then 40066.
    void writeEepromOrderAndValues()
    {
        entries << QStringLiteral("17") << QStringLiteral("-10000");
        click(ctl("AddressGaveth"));
        click(ctl(el("ValueGaveth", 1)));
        const QList<QPair<int, int>> limits{{1, 255}, {-10000, 10000}};
        QCOMPARE(entryLimits, limits);
        baud()->setCurrentIndex(baud()->findText(QStringLiteral("9600")));
        click(button(el("CheckGaveth", 0)));
        click(button(el("CheckGaveth", 2)));
        QVERIFY(button("OptionGaveth2")->isEnabled());
        click(button("OptionGaveth2"));
        click(ctl(el("ValueGaveth", 2))); // a scaled value: no entry
        QCOMPARE(entryLimits.size(), 2);
        QCOMPARE(sim->requestCount(), 0); // idle edits stay on the page

        m_page->writeEepromButton()->click();
        QCOMPARE(writeLog(),
                 QStringList({"40067=26", "40068=0", "40069=0", "40070=0", "40071=0", "40072=55536", "40073=0",
                              "40074=0", "40075=0", "40076=0", "40077=0", "40078=0", "40079=0", "40066=273"}));
        QCOMPARE(ui.messageTexts(), QStringList({kEepromDone}));
        QCOMPARE(sim->reg(40003), quint16(0)); // the working word waits for a reset
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // Write EEPROM sends nothing while a value cannot be written.
    void writeEepromRefusesBadValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("scale with decimals") << el("ValueGaveth", 7) << "12.5";
        QTest::newRow("scale above 10000") << el("ValueGaveth", 0) << "10001";
        QTest::newRow("scale not a number") << el("ValueGaveth", 15) << "abc";
        QTest::newRow("address 0") << "AddressGaveth"
                                   << "0";
        QTest::newRow("address 256") << "AddressGaveth"
                                     << "256";
        QTest::newRow("filter without selection") << el("FilterGaveth", 3) << "";
    }
    void writeEepromRefusesBadValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        if (auto* list = qobject_cast<QComboBox*>(ctl(name)))
            list->setCurrentIndex(-1);
        else
            ctl<QLabel>(name)->setText(value);
        m_page->writeEepromButton()->click();
        QCOMPARE(sim->requestCount(), 0);
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY2(ui.messages[0].text.startsWith(QStringLiteral("EEProm not updated!")),
                 qPrintable(ui.messages[0].text));
        QVERIFY(m_page->writeEepromButton()->isEnabled());
    }

    // A write the module refuses stops the sequence and is reported; the
    // success text is not shown.
    void failedWriteReported()
    {
        atRequest([](const SimRequest& r) { return r.isWrite() && r.reg == 40069; },
                  [this] { sim->injectFault(SimFault::Exception, 1); });
        m_page->writeEepromButton()->click();
        QCOMPARE(writeLog(), QStringList({"40067=0", "40068=0", "40069=0", "40070=0"}));
        QCOMPARE(ui.messageTexts(),
                 QStringList({"EEProm not updated! unable to write 40070\nWritten: 40067, 40068, 40069\n"
                              "Not confirmed: 40070 (the module failed while doing it, exception 4: device failure)\n"
                              "Not written: 40071, 40072, 40073, 40074, "
                              "40075, 40076, 40077, 40078, 40079, 40066"}));
        QCOMPARE(ui.status(1), QStringLiteral("unable to write 40070"));
    }

    // While polling, the flag boxes and parity options write the live word
    // at once (a read, then the word with that bit changed); "Parity ON/OFF"
    // also switches the options.
    void liveFlagEdits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("written");
        QTest::newRow("speed-up on") << el("CheckGaveth", 0) << 0x000A;
        QTest::newRow("delay on") << el("CheckGaveth", 1) << 0x000C;
        QTest::newRow("parity off") << el("CheckGaveth", 2) << 0x0000;
        QTest::newRow("odd") << "OptionGaveth2" << 0x0018;
    }
    void liveFlagEdits()
    {
        QFETCH(QString, name);
        QFETCH(int, written);
        sim->setReg(40003, 0x0008);
        QVERIFY(start());
        QVERIFY(button("OptionGaveth2")->isEnabled());
        sim->clearRequests();
        click(button(name));
        QCOMPARE(requestsOn(40003), QStringList({"03", "06=" + hexWord(written)}));
        QCOMPARE(sim->reg(40003), quint16(written));
        QCOMPARE(button("OptionGaveth2")->isEnabled(), bool(written & 0x08));
        QVERIFY(m_page->isPolling());
    }

    // A live edit whose read of 40003 fails writes nothing; the box shows
    // the module's word again.
    void liveEditFailedReadWritesNothing()
    {
        sim->setReg(40003, 0x0008);
        QVERIFY(start());
        sim->clearRequests();
        sim->injectFault(SimFault::Silence, -1);
        click(button(el("CheckGaveth", 0)));
        QVERIFY(writes().isEmpty());
        QVERIFY(!button(el("CheckGaveth", 0))->isChecked());
        QCOMPARE(sim->reg(40003), quint16(0x0008));
        sim->clearFaults();
        QTRY_COMPARE(m_page->messageLabel(), QStringLiteral("OK"));
    }

    // Every read the page shows has been read: a failed one leaves what the
    // page showed (mended).
    void failedReadLeavesControls_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("settings block at Start") << "block";
        QTest::newRow("40066 at Start") << "40066";
        QTest::newRow("device read") << "device";
    }
    void failedReadLeavesControls()
    {
        QFETCH(QString, what);
        sim->setReg(40003, 0x0002);
        sim->setReg(40004, 3);
        sim->setReg(40008, 5000);
        sim->setReg(40066, 0x0311);
        for (int e = 1; e <= 20; ++e)
            shared().ReadBuffer[static_cast<size_t>(e)] = 777; // another page's values
        // The fault goes to the request after the one matched.
        const int after = what == QLatin1String("block") ? 40001 : what == QLatin1String("40066") ? 40012 : 40009;
        atRequest([after](const SimRequest& r) { return r.isRead() && r.reg + r.countOrValue - 1 == after; },
                  [this] { sim->injectFault(SimFault::Exception, 1); });
        if (what == QLatin1String("device"))
            QVERIFY(!m_page->ReadEEPromFlags());
        else
            QVERIFY(start());
        if (what != QLatin1String("block")) {
            QCOMPARE(text(el("ValueGaveth", 1)), what == QLatin1String("device") ? "0" : "5000");
        } else {
            QCOMPARE(text(el("ValueGaveth", 1)), QStringLiteral("0"));
            QCOMPARE(ctl<QComboBox>(el("FilterGaveth", 0))->currentIndex(), 0);
            QVERIFY(!button(el("CheckGaveth", 0))->isChecked());
        }
        QCOMPARE(text("AddressGaveth"), QStringLiteral("1"));
        QCOMPARE(baud()->currentText(), QStringLiteral("9600"));
    }

    // A baud code no entry carries (5) and a filter beyond the list show no
    // entry (the words go back as they stand); the address is shown.
    void unknownCodesShowNoEntry()
    {
        ctl<QComboBox>(el("FilterGaveth", 0))->setCurrentIndex(2);
        sim->setReg(40066, 0x0511);
        sim->setReg(40004, 9);
        sim->setReg(40005, 6);
        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(text("AddressGaveth"), QStringLiteral("17"));
        QCOMPARE(baud()->currentText(), QString());
        QVERIFY(baud()->toolTip().contains(QStringLiteral("code 5 (module)")));
        QCOMPARE(ctl<QComboBox>(el("FilterGaveth", 0))->currentIndex(), -1);
        QCOMPARE(ctl<QComboBox>(el("FilterGaveth", 1))->currentIndex(), 6);
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // Module Reset: idle (model checked, 40016 := 1) and while polling (the
    // polling ends).
    void moduleReset_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::newRow("idle") << false;
        QTest::newRow("polling") << true;
    }
    void moduleReset()
    {
        QFETCH(bool, polling);
        if (polling)
            QVERIFY(start());
        sim->clearRequests();
        m_page->resetButton()->click();
        QCOMPARE(requestsOn(40016), QStringList({"06=0x0001"}));
        QCOMPARE(ui.messageTexts(),
                 QStringList({polling ? "Module is Resetted! Comunication Stopped" : "Module is Resetted!"}));
        QVERIFY(!m_page->isPolling());
        QVERIFY(!shared().StartComm);
        QVERIFY(m_page->startButton()->isEnabled());
        QVERIFY(m_page->resetButton()->isEnabled());
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // The settings file: saved as the page shows it, loaded back the same.
    void settingsFileRoundTrip()
    {
        sim->setReg(40066, 0x0711);
        sim->setReg(40003, 0x001A);
        sim->setReg(40006, 5);
        sim->setReg(40010, quint16(-10000));
        sim->setReg(40014, 2500);
        m_page->CheckFWVersion(2);
        QVERIFY(m_page->ReadEEPromFlags());
        const auto saved = savedFile();
        QVERIFY(saved);
        QCOMPARE(*saved, settingsFile("Gaveth", {"1809", "26", "0", "0", "5", "0", "10000", "10000", "-10000", "10000",
                                                 "0", "0", "2500", "0"}));

        // Another page, then the file again.
        m_page.reset();
        QVERIFY(open());
        m_page->CheckFWVersion(2);
        QVERIFY(loadFile(*saved));
        QCOMPARE(baud()->currentText(), QStringLiteral("2400"));
        QCOMPARE(text(el("ValueGaveth", 11)), QStringLiteral("-10000"));
        QVERIFY(button("OptionGaveth2")->isChecked());
        QCOMPARE(savedFile().value_or(QByteArray()), *saved);
    }

    // A line outside its limits is refused and changes nothing.
    void badFileLinesRefused_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::newRow("flag bit 5") << 2 << "32";
        QTest::newRow("flag bit 0") << 2 << "1";
        QTest::newRow("baud code 5") << 1 << "1281";
        QTest::newRow("2400 on a five-rate page") << 1 << "1793";
        QTest::newRow("filter 7") << 3 << "7";
        QTest::newRow("filter -1") << 3 << "-1";
        QTest::newRow("full scale 65536") << 7 << "65536";
        QTest::newRow("scale with decimals") << 8 << "12.5";
    }
    // What the page shows after reading a module with odd settings loads as
    // it stands (a scale in either form of its word, shown signed); Write
    // EEPROM sends it as it stands: the entry limits bind what the user
    // enters, not what a file holds.
    void valuesTheModuleDoesNotTake_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        QTest::newRow("address 0") << 1 << "256"
                                   << "AddressGaveth"
                                   << "0";
        QTest::newRow("full scale 10001") << 7 << "10001" << el("ValueGaveth", 1) << "10001";
        QTest::newRow("start scale -10001") << 14 << "-10001" << el("ValueGaveth", 14) << "-10001";
        QTest::newRow("start scale as its pattern") << 14 << "55535" << el("ValueGaveth", 14) << "-10001";
    }
    void valuesTheModuleDoesNotTake()
    {
        QFETCH(int, line);
        QFETCH(QString, value);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QStringList values{"273", "0", "0", "0", "0", "0", "10000", "10000", "10000", "10000", "0", "0", "0", "0"};
        values[line - 1] = value;
        QVERIFY2(loadFile(settingsFile("Gaveth", values)), qPrintable(ui.messageTexts().join('|')));
        QCOMPARE(text(control), shown);
        ui.clear();
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        QVERIFY2(!writes().isEmpty(), qPrintable(ui.messageTexts().join('|')));
        for (const QString& m : ui.messageTexts())
            QVERIFY2(!m.startsWith(QStringLiteral("EEProm not updated")), qPrintable(m));
    }

    void badFileLinesRefused()
    {
        QFETCH(int, line);
        QFETCH(QString, value);
        const QStringList values{"273",   "0",     "0",     "0", "0", "0", "10000",
                                 "10000", "10000", "10000", "0", "0", "0", "0"};
        QVERIFY(loadFile(settingsFile("Gaveth", values)));
        const QString why = refusalOf("Gaveth", values, line, value);
        QVERIFY2(why.startsWith(QStringLiteral("Value %1").arg(line)), qPrintable(why));
        QCOMPARE(text(el("ValueGaveth", 1)), QStringLiteral("10000"));
        QCOMPARE(text("AddressGaveth"), QStringLiteral("17"));
    }
};

QTEST_MAIN(TestGavethPage)
#include "test_gavethpage.moc"
