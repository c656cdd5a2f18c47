// The Pemmet page (also Yarvel) against a simulated module: the settings
// read at activation and its codings, Start and the display, Write EEPROM,
// the settings file, and the Yarvel's three channels.
#include "frmpemmet.h"
#include "rtdfixture.h"
#include "settingsfile.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;

class TestPemmetPage : public QObject, test::RtdFixture<FrmPemmet> {
    Q_OBJECT

    QTemporaryDir m_dir;

    bool open(int firmware, const QString& model = QString()) { return RtdFixture::open(PagePemmet, firmware, model); }
    QString saveFile()
    {
        const QString name = m_dir.filePath(QStringLiteral("pemmet.txt"));
        return SaveData(name) ? name : QString();
    }
    bool writeFile(const QString& name, const QStringList& values)
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("\"DATAFORMAT 1.0 Pemmet\"\r\n");
        for (const QString& v : values)
            f.write("\"" + v.toLatin1() + "\"\r\n");
        return true;
    }
    QStringList fileValues(const QString& name)
    {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines.removeFirst();
        for (QString& l : lines)
            l = l.mid(1, l.size() - 2);
        return lines;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { close(); }

    // Activation reads 40001, COM_CONF1, SYS_CONF, then CFG_RTD and the range
    // word of each channel, shows them, names the module and closes the port.
    void activationReadsEverySetting()
    {
        QVERIFY(open(18));
        sim->setReg(40035, 0x0D2F);
        sim->setReg(40040, 0x2A);
        sim->setReg(40063, 0x7000);
        activate();
        QCOMPARE(singleReads(),
                 (QList<int>{40001, 40035, 40040, 40062, 40063, 40078, 40079, 40094, 40095, 40110, 40111}));
        QCOMPARE(ui.status(2), QStringLiteral("Connected to  Pemmet COM1,9600,n,8,1  Module Address:1"));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(shared().RtdFlagsRead);
        QCOMPARE(m_page->windowTitle(), QStringLiteral("Pemmet WINDOW"));
        // COM_CONF1 0x0D2F: address 47, 38400 baud, even parity.
        QCOMPARE(label("labModuleAddress")->text(), QStringLiteral("47"));
        QCOMPARE(list("cbBaudRate")->currentText(), QStringLiteral("38400"));
        QVERIFY(box("checkParity")->isChecked() && option("OptionEven")->isChecked());
        QVERIFY(option("OptionEven")->isEnabled() && option("OptionOdd")->isEnabled());
        // SYS_CONF 0x2A: Farenheit, one decimal digit, DIN coefficients.
        QCOMPARE(list("cbUnits")->currentText(), QStringLiteral("Farenheit"));
        QCOMPARE(list("cbDecimalNumbers")->currentText(), QStringLiteral("1"));
        QCOMPARE(m_page->decimalDigits(), 1);
        QVERIFY(box("chkDINCoefficients")->isChecked());
        // Range word 0x7000: range 3 is shown as "-200.. 200 C", burn-out on.
        QCOMPARE(list(el("cbRangePT100", 0))->currentText(), QStringLiteral("-200.. 200 C"));
        QVERIFY(box(el("chkBurnedSensor", 0))->isChecked());
        for (int c = 0; c < 4; ++c)
            QCOMPARE(label(el("labTI_RTD", c))->text(), QStringLiteral("0"));

        // Written back: SYS_CONF, per channel CFG_RTD and range, COM_CONF1
        // last; range 3 as the module holds it (nobody chose another).
        writeEeprom();
        QCOMPARE(singleReads(), QList<int>{40001});
        QCOMPARE(writeLog(),
                 (QStringList{"40040=0x002a", "40062=0x0000", "40063=0x7000", "40078=0x0000", "40079=0x0000",
                              "40094=0x0000", "40095=0x0000", "40110=0x0000", "40111=0x0000", "40035=0x0d2f"}));
        QVERIFY(ui.messages.isEmpty()); // no success message
        QVERIFY(!m_page->link().modCom().PortOpen());
        QCOMPARE(sim->baud(), 38400); // the module took its new settings at once
        QCOMPARE(sim->address(), 47);
    }

    // A channel word as the release reads it, and as Write EEPROM writes it
    // back: as the module gave it, nothing having been changed.
    void channelWords_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("sensor");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("dump");
        QTest::addColumn<int>("written");
        QTest::newRow("18: PT100 as resistance") << 18 << 0x0503 << "PT100"
                                                 << "Resistance" << 3 << 0x0503;
        QTest::newRow("18: NI100 as temperature") << 18 << 0x0305 << "NI100"
                                                  << "Temperature" << 5 << 0x0305;
        QTest::newRow("12: code 6 shown as PT100") << 12 << 0x0602 << "0-PT100"
                                                   << "Temperature" << 2 << 0x0602;
        QTest::newRow("12: PT1000") << 12 << 0x0207 << "2-PT1000"
                                    << "Temperature" << 7 << 0x0207;
    }
    void channelWords()
    {
        QFETCH(int, firmware);
        QFETCH(int, word);
        QVERIFY(open(firmware));
        sim->setReg(40078, static_cast<quint16>(word));
        activate();
        QCOMPARE(list(el("cbSensorType", 1))->count(), firmware >= 18 ? 2 : 4);
        QCOMPARE(box(el("chkConv", 1))->isVisibleTo(m_page), firmware >= 18);
        QTEST(list(el("cbSensorType", 1))->currentText(), "sensor");
        QTEST(label(el("labelGaveth", 3))->text(), "kind");
        QTEST(list(el("cbDumpFactor", 1))->currentIndex(), "dump");
        writeEeprom();
        QFETCH(int, written);
        QVERIFY2(writeLog().contains(QStringLiteral("40078=") + hexWord(written)), qPrintable(writeLog().join(' ')));
    }

    // COM_CONF1 with a baud code without a rate and parity code 3: the list
    // shows no rate, the parity controls stay as they were.
    void comConf1WithoutRateOrParity()
    {
        QVERIFY(open(18));
        sim->setReg(40035, 0x1701);
        activate();
        QCOMPARE(label("labModuleAddress")->text(), QStringLiteral("1"));
        QCOMPARE(list("cbBaudRate")->currentText(), QString());
        QVERIFY(!box("checkParity")->isChecked());
        QVERIFY(!option("OptionEven")->isEnabled());
    }

    // Start reads the identity and COM_CONF1 only, then polls 40002 x 5; the
    // values carry the module's decimal digits.
    void startAndDisplay_data()
    {
        QTest::addColumn<int>("sysConf");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 0x01 << -12 << "-12";
        QTest::newRow("one decimal") << 0x09 << -12 << "-1.2";
        QTest::newRow("two decimals") << 0x11 << 1234 << "12.34";
    }
    void startAndDisplay()
    {
        QFETCH(int, sysConf);
        QFETCH(int, value);
        QVERIFY(open(18));
        sim->setReg(40040, static_cast<quint16>(sysConf));
        sim->setReg(40003, static_cast<quint16>(value));
        sim->setReg(40002, 0xFF21); // channel 0 unavailable, sensor 1 failed; high byte ignored
        QVERIFY(activateAndStartOverLeftover());
        QCOMPARE(m_page->firmwareLabel()->text(), QStringLiteral("Firmware rel:  18"));
        QVERIFY(!m_page->writeEepromButton()->isEnabled() && !m_page->startButton()->isEnabled());
        QVERIFY(!list("cbUnits")->isEnabled() && !list(el("cbSensorType", 0))->isEnabled());
        QVERIFY(pollRounds(2));
        QFETCH(QString, text);
        QTRY_COMPARE(label(el("labTI_RTD", 0))->text(), text);
        const QList<SimRequest> rs = sim->requests();
        QVERIFY(rs.size() >= 4);
        QCOMPARE((QStringList{describe({rs[0], rs[1], rs[2], rs[3]})}),
                 (QStringList{"40001=1", "40001=1", "40035=1", "40002=5"}));
        QCOMPARE(bufferInt(shared().ReadBuffer[2]), 999);
        QVERIFY(label(el("labChannelFail", 0))->isVisibleTo(m_page));
        QCOMPARE(label(el("labChannelFail", 0))->text(), QStringLiteral("Channel Unavailable"));
        QVERIFY(label(el("labSensorFail", 1))->isVisibleTo(m_page));
        QCOMPARE(label(el("labSensorFail", 1))->text(), QStringLiteral("Sensor unconnected or damaged"));
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(label(el("labChannelFail", c))->isVisibleTo(m_page), c == 0);
            QCOMPARE(label(el("labSensorFail", c))->isVisibleTo(m_page), c == 1);
        }
        m_page->stopButton()->click();
        QVERIFY(!m_page->isPolling());
        QVERIFY(m_page->startButton()->isEnabled() && m_page->writeEepromButton()->isEnabled());
        QVERIFY(list("cbUnits")->isEnabled() && list(el("cbSensorType", 0))->isEnabled());
    }

    // While polling, the value kind, burn-out and range controls are switched
    // with the settings only from release 18; below it they stay usable.
    // Module Reset (no action) stays off from Start until a Write EEPROM.
    void controlSwitchingByFirmware_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::newRow("17") << 17;
        QTest::newRow("18") << 18;
    }
    void controlSwitchingByFirmware()
    {
        QFETCH(int, firmware);
        QVERIFY(open(firmware));
        QVERIFY(activateAndStartOverLeftover());
        const bool switched = firmware >= 18;
        for (int c = 0; c < 4; ++c) {
            QVERIFY(!list(el("cbSensorType", c))->isEnabled() && !list(el("cbDumpFactor", c))->isEnabled());
            for (const char* name : {"chkConv", "chkBurnedSensor", "cbRangePT100"})
                QVERIFY2(control<QWidget>(m_page, el(name, c))->isEnabled() != switched, name);
        }
        QVERIFY(!m_page->resetButton()->isEnabled());
        m_page->stopButton()->click();
        QVERIFY(!m_page->isPolling());
        for (int c = 0; c < 4; ++c)
            for (const char* name : {"cbSensorType", "cbDumpFactor", "chkConv", "chkBurnedSensor", "cbRangePT100"})
                QVERIFY2(control<QWidget>(m_page, el(name, c))->isEnabled(), name);
        QVERIFY(!m_page->resetButton()->isEnabled());
        writeEeprom();
        QTRY_VERIFY(m_page->resetButton()->isEnabled());
    }

    // The sensor lists follow the firmware class even when they were filled
    // already: a module with newer firmware found at Start refills them.
    void listsFollowFirmwareClass()
    {
        QVERIFY(open(12));
        activate();
        QCOMPARE(list(el("cbSensorType", 0))->count(), 4);
        QVERIFY(m_page->listsFilled());
        sim->setFirmware(18);
        m_page->startButton()->click();
        QVERIFY(m_page->isPolling());
        QCOMPARE(list(el("cbSensorType", 0))->count(), 2);
        QCOMPARE(list(el("cbSensorType", 0))->itemText(1), QStringLiteral("NI100"));
        m_page->stopButton()->click();
    }

    void startSwitchesActionButtons_data() { startActionCases(); }
    void startSwitchesActionButtons()
    {
        QVERIFY(open(18));
        checkStartActions();
    }
    void writeEepromGivesActionButtonsBack_data() { eepromActionCases(); }
    void writeEepromGivesActionButtonsBack()
    {
        QVERIFY(open(18));
        checkEepromGivesActionsBack();
    }

    // A settings read that finds another model, or none, says so in status
    // field 2 in place of the last read's "Connected to"; the values show
    // "0" and the settings stay as they were. A read that never reached the
    // module (no port) says nothing of it there.
    void notThisModuleInStatus_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("notice"); // a notice in status field 1
        QTest::addColumn<QString>("status2");
        const QString notThis = QStringLiteral("This is not a Yarvel or Pemmet");
        QTest::newRow("another model") << "other" << false << notThis;
        QTest::newRow("no answer") << "silent" << true << notThis;
        QTest::newRow("port missing") << "port" << true << QString();
    }
    void notThisModuleInStatus()
    {
        QFETCH(QString, how);
        QVERIFY(open(18));
        sim->setReg(40035, 0x0D2F);
        activate();
        QCOMPARE(ui.status(2), QStringLiteral("Connected to  Pemmet COM1,9600,n,8,1  Module Address:1"));
        sim->setReg(40035, 0x0401);
        label(el("labTI_RTD", 0))->setText(QStringLiteral("7.7")); // as a display left it
        m_page->windowDeactivated();
        if (how == QLatin1String("other"))
            sim->injectFault(SimFault::WrongModel, 1, 0x07);
        if (how == QLatin1String("silent"))
            sim->injectFault(SimFault::Exception, 1);
        if (how == QLatin1String("port"))
            sim::pointComAt(1, QStringLiteral("/nonexistent/kalvix-port"));
        ui.statusText[1].clear();
        activate();
        sim::pointComAt(1, sim->linkPath());
        QFETCH(QString, status2);
        QCOMPARE(ui.status(2), status2);
        QFETCH(bool, notice);
        QCOMPARE(!ui.status(1).isEmpty(), notice);
        QCOMPARE(label("labModuleAddress")->text(), QStringLiteral("47"));
        QCOMPARE(label(el("labTI_RTD", 0))->text(), QStringLiteral("0"));
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // Write EEPROM against another model: the message, nothing written, the
    // port closed, so Start works again.
    void writeToWrongModel()
    {
        QVERIFY(open(18));
        activate();
        sim->injectFault(SimFault::WrongModel, 1, 0x07);
        writeEeprom();
        QCOMPARE(ui.messageTexts(), QStringList{"ERROR! Module is not Pemmet or communication failed"});
        QVERIFY(writes().isEmpty());
        QVERIFY(!m_page->link().modCom().PortOpen());
        m_page->startButton()->click();
        QVERIFY(m_page->isPolling());
        m_page->stopButton()->click();
    }

    // A write the module refuses stops the sequence and names its register.
    void failedWriteStops()
    {
        QVERIFY(open(18));
        activate();
        atRequest([](const SimRequest& r) { return r.isWrite() && r.reg == 40040; },
                  [this] { sim->injectFault(SimFault::Exception, 1); });
        writeEeprom();
        QCOMPARE(writeLog(), (QStringList{"40040=0x0009", "40062=0x0000"}));
        QCOMPARE(ui.status(1), QStringLiteral("unable to write 40062"));
        QCOMPARE(ui.messageTexts(),
                 QStringList{"EEProm not updated! unable to write 40062\nWritten: 40040\n"
                             "Not confirmed: 40062 (the module failed while doing it, exception 4: device failure)\n"
                             "Not written: 40063, 40078, "
                             "40079, 40094, 40095, 40110, 40111, 40035"});
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // A value outside the entry limits that the module holds (address 0) goes
    // back as it stands; the same value on a page that never read its module
    // is named and nothing is sent at all.
    void badValueWritesNothing()
    {
        QVERIFY(open(18));
        sim->setReg(40035, 0x0400);
        activate();
        QCOMPARE(label("labModuleAddress")->text(), QStringLiteral("0"));
        writeEeprom();
        QVERIFY(requestsOn(40035).contains(QStringLiteral("06=0x0400")));

        QVERIFY(open(18));
        QVERIFY(m_page->settings()->control(QStringLiteral("labModuleAddress")));
        m_page->settings()->show(40035, 0x0400);
        writeEeprom();
        QVERIFY(sim->requests().isEmpty());
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(ui.messages[0].text.startsWith(QStringLiteral("EEProm not updated! The value for 40035")));
        QVERIFY(ui.messages[0].text.contains(QStringLiteral("module address \"0\"")));
    }

    // The settings file: six lines saved and loaded back; a bad line is
    // named and nothing is applied.
    void settingsFile()
    {
        QVERIFY(open(18));
        sim->setReg(40035, 0x0D2F);
        sim->setReg(40040, 0x2A);
        sim->setReg(40062, 0x0503);
        sim->setReg(40078, 0x0305);
        activate();
        const QString name = saveFile();
        QVERIFY(!name.isEmpty());
        QCOMPARE(fileValues(name), (QStringList{"3375", "42", "1027", "773", "0", "0"}));

        // Everything changed on the page, then loaded back.
        sim->setReg(40035, 0x0401);
        sim->setReg(40040, 0x01);
        sim->setReg(40062, 0x0000);
        sim->setReg(40078, 0x0000);
        m_page->windowDeactivated();
        activate();
        QCOMPARE(list("cbUnits")->currentText(), QStringLiteral("Celsius"));
        ui.clear();
        QVERIFY(LoadData(name));
        QCOMPARE(label("labModuleAddress")->text(), QStringLiteral("47"));
        QCOMPARE(list("cbBaudRate")->currentText(), QStringLiteral("38400"));
        QCOMPARE(list("cbUnits")->currentText(), QStringLiteral("Farenheit"));
        QCOMPARE(m_page->decimalDigits(), 1);
        QVERIFY(!box(el("chkConv", 0))->isChecked());
        QCOMPARE(list(el("cbDumpFactor", 0))->currentText(), QStringLiteral("3"));
        QCOMPARE(list(el("cbSensorType", 1))->currentText(), QStringLiteral("NI100"));
        QCOMPARE(ui.messageTexts(), QStringList{"Data correctly loaded! Press 'WRITE EEPROM' to update Pemmet"});

        // A bad line anywhere: nothing changes.
        const struct {
            QStringList values;
            QString why;
        } bad[] = {
            {{"1025", "abc", "0", "0", "0", "0"}, "Value 2"},
            {{"1025", "1", "0", "0", "0"}, "Pemmet settings files hold 6 values"},
            {{"5121", "1", "0", "0", "0", "0"}, "Value 1"}, // baud code 5
            {{"-1", "1", "0", "0", "0", "0"}, "Value 1 of the settings file (\"-1\"): -1 sets bits"},
            {{"1025", "25", "0", "0", "0", "0"}, "Value 2"},  // three decimal digits
            {{"1025", "1", "256", "0", "0", "0"}, "Value 3"}, // PT500 on release 18
        };
        for (const auto& b : bad) {
            const QString file = m_dir.filePath(QStringLiteral("bad.txt"));
            QVERIFY(writeFile(file, b.values));
            ui.clear();
            QVERIFY(!LoadData(file));
            QCOMPARE(ui.messages.size(), 1);
            QVERIFY2(ui.messages[0].text.contains(b.why), qPrintable(ui.messages[0].text));
            QCOMPARE(label("labModuleAddress")->text(), QStringLiteral("47"));
            QCOMPARE(list("cbUnits")->currentText(), QStringLiteral("Farenheit"));
            QCOMPARE(list(el("cbSensorType", 1))->currentText(), QStringLiteral("NI100"));
        }

        // Lines after the sixth are read (up to 20) and left unused; an
        // address 0 loads as it stands, for Write EEPROM to refuse.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("long.txt")), {"1024", "42", "0", "0", "0", "0", "9", "x"}));
        ui.clear();
        QVERIFY2(LoadData(m_dir.filePath(QStringLiteral("long.txt"))), qPrintable(ui.messageTexts().join('|')));
        QCOMPARE(label("labModuleAddress")->text(), QStringLiteral("0"));
        QCOMPARE(list("cbUnits")->currentText(), QStringLiteral("Farenheit"));
    }

    // The Yarvel: three channels read, written and saved; channel 3's
    // controls disabled; its file loads on a four-channel page.
    void yarvel()
    {
        QVERIFY(open(18, QStringLiteral("Yarvel")));
        sim->setReg(40094, 0x0302);
        activate();
        QCOMPARE(m_page->channelCount(), 3);
        QCOMPARE(ui.status(2), QStringLiteral("Connected to  Yarvel COM1,9600,n,8,1  Module Address:1"));
        QVERIFY(!singleReads().contains(40110) && !singleReads().contains(40111));
        for (const char* name : {"cbDumpFactor", "cbSensorType", "chkConv", "chkBurnedSensor", "cbRangePT100"}) {
            QVERIFY(!m_page->findChild<QWidget*>(el(name, 3))->isEnabled());
            QVERIFY(m_page->findChild<QWidget*>(el(name, 2))->isEnabled());
        }
        writeEeprom();
        QCOMPARE(writeLog(), (QStringList{"40040=0x0009", "40062=0x0000", "40063=0x0000", "40078=0x0000",
                                          "40079=0x0000", "40094=0x0302", "40095=0x0000", "40035=0x0401"}));

        m_page->startButton()->click();
        QVERIFY(m_page->isPolling());
        QVERIFY(pollRounds(2));
        QVERIFY(!singleReads().contains(40110));
        QCOMPARE(label(el("labTI_RTD", 3))->text(), QStringLiteral("0"));
        m_page->stopButton()->click();
        QVERIFY(!list(el("cbSensorType", 3))->isEnabled());

        const QString name = saveFile();
        QCOMPARE(fileValues(name), (QStringList{"1025", "9", "0", "0", "770", "0"}));

        // A Pemmet's file on the Yarvel page: the fourth channel's line
        // (PT500, which release 18 does not offer) is neither checked nor shown.
        const QString pemmets = m_dir.filePath(QStringLiteral("pemmets.txt"));
        QVERIFY(writeFile(pemmets, {"1025", "9", "0", "0", "770", "256"}));
        QVERIFY(LoadData(pemmets));
        QCOMPARE(list(el("cbSensorType", 3))->currentIndex(), -1); // as the read left it
        QCOMPARE(list(el("cbSensorType", 2))->currentText(), QStringLiteral("NI100"));

        // Files of three-channel modules as they are found: the sixth line
        // holds whatever it last held (an empty text after start-up). Only
        // the channel lines of the module are read.
        for (const char* sixth : {"", "x", "70000", "-40000"}) {
            const QString yarvels = m_dir.filePath(QStringLiteral("yarvels.txt"));
            QVERIFY(writeFile(yarvels, {"1025", "9", "0", "770", "0", QLatin1String(sixth)}));
            ui.clear();
            QVERIFY2(LoadData(yarvels), qPrintable(QLatin1String(sixth) + ui.messageTexts().join('|')));
            QCOMPARE(list(el("cbSensorType", 1))->currentText(), QStringLiteral("NI100"));
            QCOMPARE(list(el("cbSensorType", 2))->currentText(), QStringLiteral("PT100"));
            QCOMPARE(list(el("cbSensorType", 3))->currentIndex(), -1);
        }
        // A channel line of the module is checked as ever.
        const QString badThird = m_dir.filePath(QStringLiteral("badthird.txt"));
        QVERIFY(writeFile(badThird, {"1025", "9", "0", "770", "", ""}));
        ui.clear();
        QVERIFY(!LoadData(badThird));
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY2(ui.messages[0].text.startsWith(QStringLiteral("Value 5 of the settings file")),
                 qPrintable(ui.messages[0].text));
        QCOMPARE(list(el("cbSensorType", 1))->currentText(), QStringLiteral("NI100"));

        // The same file on a Pemmet page: four channel lines, the fourth "0".
        QVERIFY(open(18));
        sim->setReg(40110, 0x0305);
        activate();
        QCOMPARE(list(el("cbSensorType", 3))->currentText(), QStringLiteral("NI100"));
        QVERIFY(LoadData(name));
        QCOMPARE(list(el("cbSensorType", 2))->currentText(), QStringLiteral("NI100"));
        QCOMPARE(list(el("cbDumpFactor", 2))->currentText(), QStringLiteral("2"));
        QCOMPARE(list(el("cbSensorType", 3))->currentText(), QStringLiteral("PT100"));
        QCOMPARE(list(el("cbDumpFactor", 3))->currentText(), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestPemmetPage)
#include "test_pemmetpage.moc"
