// The Presko page against a simulated Presko module: the model check, the
// firmware label, the periodic display, the device read, Write, the output
// buttons, the lamp clicks, the threshold and delay boxes, the settings file
// and the activation read.
#include "personedit.h"
#include "digitaloutpages.h"
#include "frmpresko.h"
#include "pagefixture.h"
#include "settingsfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;

namespace {

const QString kWrongModule = QStringLiteral("ERROR! Module is not Presko or communication failed");
const QString kWriteDone = QStringLiteral("EEProm updated! Now you have to restart the module ");
const QString kNotNumeric = QStringLiteral("Val Treshold or Delay fields are  not numeric !");
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

// The device read's requests: the model, then the map in the page's order.
const QList<int> kDeviceRead = {40001, 40003, 40010, 40011, 40009, 40004, 40005, 40006,
                                40007, 40008, 40015, 40002, 40013, 40012, 40016};

} // namespace

class TestPreskoPage : public QObject, test::PageFixture {
    Q_OBJECT

    std::unique_ptr<FrmPresko> m_page;

    QWidget* ctl(const QString& name) const { return control(m_page.get(), name); }
    QLineEdit* box(const QString& name) const { return control<QLineEdit>(m_page.get(), name); }
    QComboBox* list(const QString& name) const { return control<QComboBox>(m_page.get(), name); }
    QAbstractButton* button(const QString& name) const { return control<QAbstractButton>(m_page.get(), name); }
    QString caption(const QString& name) const { return control<QLabel>(m_page.get(), name)->text(); }
    static QString el(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }

    // "RRGGG...": the colours of lamps 0..count-1 of an array.
    QString lamps(const char* name, int count = 10) const
    {
        QString out;
        for (int i = 0; i < count; ++i) {
            const QColor c = ctl(el(name, i))->palette().color(QPalette::Window);
            out += c == kRed ? QLatin1Char('R') : c == kGreen ? QLatin1Char('G') : QLatin1Char('?');
        }
        return out;
    }
    // "2111111112": the pictures of the ten output buttons.
    QString pictures() const
    {
        QString out;
        for (int k = 0; k < 10; ++k)
            out += QString::number(ctl(el("buttOUTKorvik", k))->property("picture").toInt());
        return out;
    }
    // The single-register reads in order.
    // "40010=c802" for each write.
    QStringList writeLog() const
    {
        QStringList out;
        for (const SimRequest& r : writes())
            out << QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue, 0, 16);
        return out;
    }
    // A list entry chosen as the user chooses it.
    void choose(const QString& name, const QString& text) const
    {
        QComboBox* c = list(name);
        c->setCurrentIndex(c->findText(text));
        emit c->activated(c->currentIndex());
    }
    bool start()
    {
        m_page->startButton()->click();
        return m_page->isPolling() && pollRounds();
    }
    // The settings a technician sets for Write and the file: address 200,
    // odd parity, 38400 baud, safety time-out 40000, threshold 24 V, delay 3.
    void setSettings()
    {
        entries.enqueue(QStringLiteral("200"));
        click(ctl("labAddressDOUT"));
        entries.enqueue(QStringLiteral("40000"));
        click(ctl("labSafetimeDOUT"));
        if (!button("checkParity")->isChecked())
            click(ctl("checkParity"));
        click(ctl("OptionOdd"));
        choose(QStringLiteral("cbBaudDOUT"), QStringLiteral("38400"));
        test::personTypes(box("txtValTreshold"), QStringLiteral("24"));
        test::personTypes(box("txtDelay"), QStringLiteral("3"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c()); // a point as the system's decimal sign
        registerDigitalOutPages();
    }

    void init()
    {
        QVERIFY2(setUpPage(PagePresko, 7, 9600), qPrintable(sim->errorString()));
        m_page = std::make_unique<FrmPresko>();
        m_page->resize(1000, 800);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    void cleanup()
    {
        disarm();
        sim->clearFaults();
        if (m_page && m_page->isPolling())
            m_page->StopCommunication();
        m_page.reset();
        pages::clear();
    }

    // The page as it loads: ten wide rows with their numbers, the seven
    // rates with 9600, the first LED mode, the texts of the page.
    void loadState()
    {
        QCOMPARE(m_page->objectName(), QStringLiteral("frmPresko"));
        QCOMPARE(m_page->windowTitle(), QStringLiteral("Presko"));
        QVERIFY(ctl("Scroller1"));
        for (const char* row : {"shDamage", "shDefault", "shOpen", "shShorted", "shHot", "shOpenedMask"})
            QCOMPARE(lamps(row), QStringLiteral("GGGGGGGGGG"));
        for (const char* row : {"labNum", "labNum2", "labNum3", "labNum4", "labNum5", "labNum6"}) {
            int left = -1;
            for (int k = 0; k < 10; ++k) {
                auto* number = control<QLabel>(m_page.get(), el(row, k));
                QCOMPARE(number->text(), QString::number(k + 1));
                QVERIFY(number->x() > left); // one line, left to right
                left = number->x();
            }
        }
        QStringList rates;
        for (int i = 0; i < list("cbBaudDOUT")->count(); ++i)
            rates << list("cbBaudDOUT")->itemText(i) + ":" + list("cbBaudDOUT")->itemData(i).toString();
        QCOMPARE(rates, QStringList({"1200:6", "2400:7", "4800:0", "9600:1", "19200:2", "38400:3", "57600:4"}));
        QCOMPARE(list("cbBaudDOUT")->currentText(), QStringLiteral("9600"));
        QCOMPARE(list("ComboFailLed")->currentText(), QStringLiteral("always on"));
        QCOMPARE(button("CheckFailLed")->text(), QStringLiteral("Fail led voltage drived  "));
        QCOMPARE(button("buttWEEPDOUT")->text(), QStringLiteral("&Write"));
        QVERIFY(button("checkParity")->isEnabled());
        QVERIFY(!button("OptionEven")->isEnabled());
        QCOMPARE(caption("labFW"), QStringLiteral("Firmware rel:"));
        // The threshold and delay boxes are empty: the fifth value is the word
        // they last showed, none yet.
        QCOMPARE(m_page->ReadAllDataFromForm(), 5);
        QCOMPARE(shared().FileData[5], QStringLiteral("0"));

        // A mask box only changes its colour.
        click(ctl(el("checkMask", 4)));
        QCOMPARE(lamps("checkMask"), QStringLiteral("GGGGRGGGGG"));
        QCOMPARE(sim->requestCount(), 0);
    }

    // Start checks the model code in the high byte of 40001 only.
    void modelCheck_data()
    {
        QTest::addColumn<int>("model"); // -1: no answer
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0D05") << 0x0D05 << true;
        QTest::newRow("0C00") << 0x0C00 << false;
        QTest::newRow("8D00") << 0x8D00 << false;
        QTest::newRow("no answer") << -1 << false;
    }
    void modelCheck()
    {
        QFETCH(int, model);
        QFETCH(bool, accepted);
        if (model < 0)
            sim->injectFault(SimFault::Silence, -1);
        else
            sim->setReg(40001, quint16(model));
        m_page->startButton()->click();
        QCOMPARE(m_page->isPolling(), accepted);
        QCOMPARE(shared().StartComm, accepted);
        QCOMPARE(ui.messageTexts().contains(kWrongModule), !accepted);
        QCOMPARE(m_page->link().modCom().PortOpen(), accepted);
        QCOMPARE(m_page->startButton()->isEnabled(), !accepted);
        if (accepted) {
            // Start read the settings (FlagsRead was clear) and opened the
            // port again for the polling; the firmware label shows 40023.
            QVERIFY(m_page->flagsRead());
            QCOMPARE(caption("labFW"), QStringLiteral("Firmware rel: 7"));
            QCOMPARE(ui.status(2), QStringLiteral("Connected to Presko , COM1,9600,n,8,1  Module Address:1"));
            QVERIFY(pollRounds());
            QTRY_COMPARE(m_page->messageLabel(), QStringLiteral("OK"));
        }
    }

    // The polled block on the page: outputs, five lamp rows, voltage, status;
    // the settings controls are off while polling, the outputs and lamps on.
    void periodicDisplay()
    {
        sim->setReg(40002, 0x0048);
        sim->setReg(40003, 0x0201);
        sim->setReg(40004, 0x0001);
        sim->setReg(40005, 0x0002);
        sim->setReg(40006, 0x0004);
        sim->setReg(40007, 0x0008);
        sim->setReg(40008, 0xFC10); // bits 10..15 show nowhere
        sim->setReg(40009, 245);
        sim->setReg(40010, 0x0101); // even parity: the options are usable when idle
        QVERIFY(start());
        QTRY_COMPARE(box("txtVoltage")->text(), QStringLiteral("24.5"));
        QCOMPARE(pictures(), QStringLiteral("2111111112"));
        QCOMPARE(lamps("shStatus", 5), QStringLiteral("GGGRR"));
        QCOMPARE(lamps("shDamage"), QStringLiteral("RGGGGGGGGG"));
        QCOMPARE(lamps("shDefault"), QStringLiteral("GRGGGGGGGG"));
        QCOMPARE(lamps("shOpen"), QStringLiteral("GGRGGGGGGG"));
        QCOMPARE(lamps("shShorted"), QStringLiteral("GGGRGGGGGG"));
        QCOMPARE(lamps("shHot"), QStringLiteral("GGGGRGGGGG"));
        for (const char* name : {"cbBaudDOUT", "labAddressDOUT", "labSafetimeDOUT", "buttWEEPDOUT", "checkParity",
                                 "CheckFailLed", "CheckResetTimeout", "ComboFailLed", "txtValTreshold", "txtDelay",
                                 "checkMask(9)", "OptionEven", "OptionOdd"})
            QVERIFY2(!ctl(QLatin1String(name))->isEnabled(), name);
        QVERIFY(ctl(el("buttOUTKorvik", 0))->isEnabled());
        QVERIFY(ctl(el("shDamage", 0))->isEnabled());

        sim->setReg(40009, 240);
        sim->setReg(40002, 0x0001);
        QTRY_COMPARE(box("txtVoltage")->text(), QStringLiteral("24"));
        QTRY_COMPARE(lamps("shStatus", 5), QStringLiteral("RGGGG"));
        sim->setReg(40009, 0);
        QTRY_COMPARE(box("txtVoltage")->text(), QStringLiteral("0"));

        m_page->StopCommunication();
        QVERIFY(ctl("txtDelay")->isEnabled());
        QVERIFY(ctl("OptionOdd")->isEnabled()); // the parity box is ticked
    }

    // ShowLampRow colours the row its register names, bits 0..9 only.
    void showLampRow_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("lamps");
        QTest::newRow("40015") << "40015" << 0xFC01 << "shOpenedMask"
                               << "RGGGGGGGGG";
        QTest::newRow("40004") << "40004" << 0x0201 << "shDamage"
                               << "RGGGGGGGGR";
        QTest::newRow("40009") << "40009" << 0x03FF << "shHot"
                               << "GGGGGGGGGG";
        QTest::newRow("40016") << "40016" << 0x03FF << "shOpenedMask"
                               << "GGGGGGGGGG";
    }
    void showLampRow()
    {
        QFETCH(QString, reg);
        QFETCH(int, value);
        QFETCH(QString, row);
        QFETCH(QString, lamps);
        m_page->ShowLampRow(reg, value);
        QCOMPARE(this->lamps(qPrintable(row)), lamps);
    }

    // The device read: its fifteen requests in order, the port closed after
    // them, and the controls showing each word.
    void deviceRead_data()
    {
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("word");
        QTest::addColumn<QStringList>("shown"); // control=state
        QTest::newRow("COM_CONF1 even") << 40010 << 0x0A01
                                        << QStringList{"labAddressDOUT=10", "checkParity=1", "OptionEven=1",
                                                       "OptionEven.on=1"};
        QTest::newRow("COM_CONF1 code 3")
            << 40010 << 0x0A03
            << QStringList{"labAddressDOUT=10", "checkParity=0", "OptionEven=1", "OptionEven.on=0", "OptionOdd.on=0"};
        QTest::newRow("COM_CONF1 odd, address 200")
            << 40010 << 0xC802 << QStringList{"labAddressDOUT=200", "checkParity=1", "OptionOdd=1"};
        QTest::newRow("COM_CONF2 030F") << 40011 << 0x030F << QStringList{"cbBaudDOUT=38400", "ComConf2Low=15"};
        QTest::newRow("COM_CONF2 0500") << 40011 << 0x0500 << QStringList{"cbBaudDOUT=", "ComConf2Low=0"};
        QTest::newRow("SYS_CONF2 1419") << 40016 << 0x1419 << QStringList{"txtDelay=20", "txtValTreshold=2.5"};
        QTest::newRow("SYS_CONF2 8000") << 40016 << 0x8000 << QStringList{"txtDelay=128", "txtValTreshold=0.0"};
        QTest::newRow("safety time-out 40000") << 40013 << 40000 << QStringList{"labSafetimeDOUT=40000"};
        QTest::newRow("SYS_CONF") << 40012 << 0x0302
                                  << QStringList{"CheckResetTimeout=0", "CheckFailLed=1", "ComboFailLed=double flash!"};
        QTest::newRow("outputs") << 40003 << 0x0201 << QStringList{"pictures=2111111112"};
        QTest::newRow("opened mask") << 40015 << 0x8003 << QStringList{"shOpenedMask=RRGGGGGGGG"};
        QTest::newRow("status") << 40002 << 0x0048 << QStringList{"shStatus=GGGRR"};
        QTest::newRow("voltage") << 40009 << 245 << QStringList{"txtVoltage=24.5"};
    }
    void deviceRead()
    {
        QFETCH(int, reg);
        QFETCH(int, word);
        QFETCH(QStringList, shown);
        sim->setReg(reg, quint16(word));
        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(singleReads(), kDeviceRead);
        QCOMPARE(sim->requestCount(), int(kDeviceRead.size()));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->flagsRead());
        QVERIFY(m_page->startButton()->isEnabled());
        for (const QString& s : shown) {
            const QString name = s.section('=', 0, 0);
            const QString want = s.section('=', 1);
            QString got;
            if (name == QLatin1String("ComConf2Low"))
                got = QString::number(m_page->comConf2Low());
            else if (name == QLatin1String("pictures"))
                got = pictures();
            else if (name.startsWith(QLatin1String("sh")))
                got = lamps(qPrintable(name), name == QLatin1String("shStatus") ? 5 : 10);
            else if (name.endsWith(QLatin1String(".on")))
                got = ctl(name.chopped(3))->isEnabled() ? "1" : "0";
            else if (auto* b = qobject_cast<QAbstractButton*>(ctl(name)))
                got = b->isChecked() ? "1" : "0";
            else if (auto* c = qobject_cast<QComboBox*>(ctl(name)))
                got = c->currentText();
            else if (auto* e = qobject_cast<QLineEdit*>(ctl(name)))
                got = e->text();
            else
                got = caption(name);
            QVERIFY2(got == want, qPrintable(name + ": " + got + " instead of " + want));
        }
        // COM_CONF2's low bits go back as read.
        if (reg == 40011 && word == 0x030F) {
            box("txtValTreshold")->setText("1");
            box("txtDelay")->setText("0");
            sim->clearRequests();
            click(ctl("buttWEEPDOUT"));
            QVERIFY(writeLog().contains(QStringLiteral("40011=30f")));
        }
    }

    // Another model: status field 2 says so, nothing else is read or shown;
    // a failed read in the middle leaves its controls and the rest is read.
    void deviceReadFailures()
    {
        sim->setReg(40001, 0x0C00);
        sim->setReg(40010, 0x0A01);
        QVERIFY(m_page->ReadEEPromFlags()); // another model is no failure of the line
        QCOMPARE(ui.status(2), QStringLiteral("This module is not a Presko"));
        QCOMPARE(sim->requestCount(), 1);
        QVERIFY(!m_page->flagsRead());
        QVERIFY(!m_page->link().modCom().PortOpen());
        QCOMPARE(caption("labAddressDOUT"), QStringLiteral("1"));

        sim->setFirmware(7);
        sim->setReg(40013, 500);
        sim->clearRequests();
        atRequest([](const SimRequest& r) { return r.isRead() && r.reg == 40003; },
                  [this] { sim->injectFault(SimFault::Exception, 1); }); // the next request: 40010
        QVERIFY(!m_page->ReadEEPromFlags());
        QCOMPARE(singleReads(), kDeviceRead);
        QCOMPARE(caption("labAddressDOUT"), QStringLiteral("1"));
        QCOMPARE(caption("labSafetimeDOUT"), QStringLiteral("500"));
        QVERIFY(m_page->flagsRead());
        QVERIFY2(ui.status(1).contains(QStringLiteral("40010")), qPrintable(ui.status(1)));
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // Write: every register in its order with its pauses, then the restart
    // request; after a power restart the module runs with the new settings.
    void write()
    {
        sim->setReg(40011, 0x0105); // low bits that go back as read
        QVERIFY(m_page->ReadEEPromFlags());
        setSettings();
        choose(QStringLiteral("ComboFailLed"), QStringLiteral("fast blink"));
        click(ctl("CheckResetTimeout"));
        sim->clearRequests();
        ui.clear();

        click(ctl("buttWEEPDOUT"));
        QCOMPARE(writeLog(), QStringList({"40011=305", "40013=9c40", "40012=201", "40016=3f0", "40010=c802"}));
        QCOMPARE(ui.messageTexts(), QStringList{kWriteDone});
        QCOMPARE(ui.messages.last().icon, MsgIcon::Exclamation);
        const QList<SimRequest> w = writes();
        const int pauses[] = {200, 200, 200, 400};
        for (int i = 1; i < w.size(); ++i)
            QVERIFY2(w[i].msSinceStart - w[i - 1].msSinceStart >= pauses[i - 1],
                     qPrintable(QStringLiteral("write %1 came %2 ms after the one before")
                                    .arg(i)
                                    .arg(w[i].msSinceStart - w[i - 1].msSinceStart)));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->writeEepromButton()->isEnabled());
        QCOMPARE(sim->address(), 1); // until the module restarts

        sim->restart();
        QCOMPARE(sim->address(), 200);
        QCOMPARE(sim->baud(), 38400);
        QCOMPARE(sim->parity(), 'o');
        QCOMPARE(sim->reg(40016), quint16(0x03F0));
    }

    // Every field is checked before anything is sent.
    void writeRefused_data()
    {
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("message"); // empty: written, with this SYS_CONF2
        QTest::addColumn<int>("sysConf2");
        QTest::newRow("2,5 and 20") << "2,5"
                                    << "20"
                                    << "" << 0x1419;
        QTest::newRow("25.5 and 255") << " 25.5 "
                                      << "255"
                                      << "" << 0xFFFF;
        QTest::newRow("threshold 30") << "30"
                                      << "0"
                                      << "output threshold is from 0 to 25.5 V" << 0;
        QTest::newRow("threshold 2.55") << "2.55"
                                        << "0"
                                        << "at most one decimal" << 0;
        QTest::newRow("threshold -1") << "-1"
                                      << "0"
                                      << "output threshold is from 0 to 25.5 V" << 0;
        QTest::newRow("delay 256") << "1"
                                   << "256"
                                   << "whole number from 0 to 255" << 0;
        QTest::newRow("delay 12.5") << "1"
                                    << "12.5"
                                    << "whole number from 0 to 255" << 0;
        QTest::newRow("threshold letters") << "abc"
                                           << "1" << kNotNumeric << 0;
        QTest::newRow("delay empty") << "1"
                                     << "" << kNotNumeric << 0;
    }
    void writeRefused()
    {
        QFETCH(QString, threshold);
        QFETCH(QString, delay);
        QFETCH(QString, message);
        QFETCH(int, sysConf2);
        box("txtValTreshold")->setText(threshold);
        box("txtDelay")->setText(delay);
        click(ctl("buttWEEPDOUT"));
        if (message.isEmpty()) {
            QCOMPARE(ui.messageTexts(), QStringList{kWriteDone});
            QCOMPARE(sim->reg(40016), quint16(sysConf2));
            return;
        }
        QCOMPARE(sim->requestCount(), 0);
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY2(ui.messages[0].text.contains(message), qPrintable(ui.messages[0].text));
        if (message == kNotNumeric)
            QCOMPARE(ui.messages[0].text.section(QLatin1Char('\n'), 0, 0), kNotNumeric);
        // The page has read nothing: the refusal says so, and how to read it.
        QVERIFY2(ui.messages[0].text.contains(QStringLiteral("shows its defaults. Read the module's settings first")),
                 qPrintable(ui.messages[0].text));
        QVERIFY(m_page->writeEepromButton()->isEnabled());
    }

    // A write the module refuses ends the Write with its register named; so
    // does another model, before anything is written.
    void writeFails()
    {
        box("txtValTreshold")->setText("1");
        box("txtDelay")->setText("1");
        atRequest([](const SimRequest& r) { return r.isWrite() && r.reg == 40011; },
                  [this] { sim->injectFault(SimFault::Exception, 1); }); // the next: 40013
        click(ctl("buttWEEPDOUT"));
        QCOMPARE(writeLog(), QStringList({"40011=100", "40013=0"}));
        QCOMPARE(ui.messageTexts(),
                 QStringList{"EEProm not updated! unable to write 40013\nWritten: 40011\n"
                             "Not confirmed: 40013 (the module failed while doing it, exception 4: device failure)\n"
                             "Not written: 40012, 40016, 40010"});
        QCOMPARE(ui.status(1), QStringLiteral("unable to write 40013"));
        QVERIFY(!m_page->link().modCom().PortOpen());

        sim->setReg(40001, 0x0200);
        sim->clearRequests();
        ui.clear();
        click(ctl("buttWEEPDOUT"));
        QCOMPARE(ui.messageTexts(), QStringList{kWrongModule});
        QVERIFY(writes().isEmpty());
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // An output button inverts its bit of 40003 on the module, polling or
    // not; a read that fails writes nothing. Idle, the page reads the
    // module afterwards; polling, the polling goes on.
    void outputToggle_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("readFails");
        for (bool polling : {false, true}) {
            const char* how = polling ? "polling" : "idle";
            QTest::addRow("%s, output 1", how) << polling << 0 << false;
            QTest::addRow("%s, output 10", how) << polling << 9 << false;
            QTest::addRow("%s, no answer", how) << polling << 3 << true;
        }
    }
    void outputToggle()
    {
        QFETCH(bool, polling);
        QFETCH(int, index);
        QFETCH(bool, readFails);
        sim->setReg(40003, 0x0010);
        if (polling)
            QVERIFY(start());
        QCOMPARE(m_page->isPolling(), polling);
        sim->clearRequests();
        if (readFails)
            sim->injectFault(SimFault::Silence, -1);

        click(ctl(el("buttOUTKorvik", index)));
        sim->clearFaults();
        const quint16 toggled = quint16(0x0010 ^ (1u << index));
        QCOMPARE(writeLog(), readFails ? QStringList() : QStringList{QStringLiteral("40003=%1").arg(toggled, 0, 16)});
        QCOMPARE(sim->reg(40003), readFails ? quint16(0x0010) : toggled);
        if (readFails)
            QVERIFY2(ui.statusHistory.contains(QStringLiteral("1:unable to read 40003: nothing written")),
                     qPrintable(ui.statusHistory.join('|')));
        QVERIFY(ctl(el("buttOUTKorvik", index))->isEnabled());
        QCOMPARE(m_page->isPolling(), polling);
        if (polling) {
            QVERIFY(m_page->readTimer()->isActive());
            QVERIFY(m_page->displayTimer()->isActive());
            QVERIFY(m_page->link().modCom().PortOpen());
            QTRY_COMPARE(ctl(el("buttOUTKorvik", index))->property("picture").toInt(), readFails ? 1 : 2);
        } else {
            QVERIFY(!m_page->link().modCom().PortOpen());
            if (readFails) {
                QCOMPARE(ui.status(2), QStringLiteral("This module is not a Presko"));
            } else {
                // Read back from the module: the device read after the write.
                QCOMPARE(singleReads().mid(1), kDeviceRead);
                QCOMPARE(ctl(el("buttOUTKorvik", index))->property("picture").toInt(), 2);
            }
        }
    }

    // The lamps of 40004, 40005 and 40015 change their bit on the module
    // while the page does not poll: after a good read, the word as read with
    // the one change and the clicked lamp repainted; a word with bit 15 set
    // goes back unchanged and no lamp changes. Every diagnostic click that
    // reached the module says "Diagnostic Led can only be set to 0".
    void lampClick_data()
    {
        QTest::addColumn<QString>("lamp");
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("row"); // the row as it shows 0x0204 before the click
        QTest::newRow("diagnostic set bit") << el("shDamage", 2) << 40004 << 0x0005 << 0x0001 << "GGGGGGGGGR";
        QTest::newRow("diagnostic clear bit") << el("shDamage", 1) << 40004 << 0x0005 << 0x0005 << "GGRGGGGGGR";
        QTest::newRow("diagnostic bit 15") << el("shDamage", 0) << 40004 << 0x8005 << 0x8005 << "GGRGGGGGGR";
        QTest::newRow("default set") << el("shDefault", 3) << 40005 << 0x0000 << 0x0008 << "GGRRGGGGGR";
        QTest::newRow("default clear") << el("shDefault", 9) << 40005 << 0x0200 << 0x0000 << "GGRGGGGGGG";
        QTest::newRow("default bit 15") << el("shDefault", 3) << 40005 << 0x8000 << 0x8000 << "GGRGGGGGGR";
        QTest::newRow("opened mask") << el("shOpenedMask", 1) << 40015 << 0x7C00 << 0x0002 << "GRRGGGGGGR";
        QTest::newRow("opened mask clear") << el("shOpenedMask", 0) << 40015 << 0x0401 << 0x0000 << "GGRGGGGGGR";
        QTest::newRow("opened mask bit 15") << el("shOpenedMask", 1) << 40015 << 0xFC00 << 0xFC00 << "GGRGGGGGGR";
    }
    void lampClick()
    {
        QFETCH(QString, lamp);
        QFETCH(int, reg);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, row);
        m_page->ShowLampRow(QString::number(reg), 0x0204);
        sim->setReg(reg, quint16(before));
        click(ctl(lamp));
        QCOMPARE(requestsOn(reg), QStringList({"03", "06=" + hexWord(after)}));
        QCOMPARE(sim->requestCount(), 2);
        QCOMPARE(lamps(qPrintable(lamp.section('(', 0, 0))), row);
        QVERIFY(!m_page->link().modCom().PortOpen());
        QCOMPARE(ui.status(1) == QLatin1String("Diagnostic Led can only be set to 0"), reg == 40004);
    }

    // While polling a lamp click sends nothing; a read that fails writes
    // nothing and says so.
    void lampClickRefused()
    {
        QVERIFY(start());
        sim->clearRequests();
        for (const char* lamp : {"shDamage(0)", "shDefault(0)", "shOpenedMask(0)"})
            click(ctl(QLatin1String(lamp)));
        QVERIFY(pollRounds());
        QVERIFY(writes().isEmpty());
        QCOMPARE(singleReads(), QList<int>());
        m_page->StopCommunication();

        sim->setReg(40005, 0x0001);
        sim->clearRequests();
        sim->injectFault(SimFault::Exception, 1);
        click(ctl(el("shDefault", 0)));
        QVERIFY(writes().isEmpty());
        QCOMPARE(ui.status(1), QStringLiteral("unable to read 40005: nothing written"));
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    // An idle output or lamp click whose port will not open says so in its
    // own box and sends nothing, the device read after an output included;
    // a click while the page reads its module is turned down and said so.
    void idleClickFailures_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("message");
        QTest::newRow("output") << el("buttOUTKorvik", 2) << "Output not switched: ";
        QTest::newRow("lamp") << el("shDefault", 2) << "Nothing changed: ";
    }
    void idleClickFailures()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, message);
        sim::pointComAt(1, QStringLiteral("/nonexistent/kalvix-port"));
        click(ctl(clicked));
        sim::pointComAt(1, sim->linkPath());
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY2(ui.messages[0].text.startsWith(message), qPrintable(ui.messages[0].text));
        // The port's own reason, as the result of the click brought it,
        // the port named by its COM number.
        QCOMPARE(ui.status(1), QStringLiteral("COM1: not found"));
        QCOMPARE(ui.messages[0].text, message + ui.status(1));
        QVERIFY(sim->requests().isEmpty());
        QVERIFY(ctl(clicked)->isEnabled());

        // The line another page polls on is not the click's.
        ui.clear();
        shared().StartComm = true;
        click(ctl(clicked));
        shared().StartComm = false;
        QVERIFY(sim->requests().isEmpty());
        QVERIFY(ui.messages.isEmpty());
        QVERIFY2(ui.status(1).endsWith(QLatin1String(": the line is in use")), qPrintable(ui.status(1)));

        ui.clear();
        atRequest([](const SimRequest& r) { return r.isRead() && r.reg == 40003; }, [&] { click(ctl(clicked)); });
        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(ui.status(1), QStringLiteral("Wait: the page is still talking to the module"));
        QCOMPARE(singleReads(), kDeviceRead);
        QVERIFY(writes().isEmpty());
        QVERIFY(ui.messages.isEmpty());
    }

    // The threshold and delay boxes on Enter and on leaving: a text that is
    // not a number gets its message and stays; a number takes the system's
    // decimal sign.
    void textBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        QTest::newRow("delay 12,5") << "txtDelay"
                                    << "12,5"
                                    << "12.5"
                                    << "";
        QTest::newRow("delay letters") << "txtDelay"
                                       << "abc"
                                       << "abc"
                                       << "Delay is not numeric !";
        QTest::newRow("delay empty") << "txtDelay"
                                     << ""
                                     << ""
                                     << "Delay is not numeric !";
        QTest::newRow("threshold 2.5") << "txtValTreshold"
                                       << "2.5"
                                       << "2.5"
                                       << "";
        QTest::newRow("threshold 1.2.3") << "txtValTreshold"
                                         << "1.2.3"
                                         << "1.2.3"
                                         << "Val Treshold is not numeric !";
    }
    void textBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QString, message);
        QLineEdit* e = box(name);
        m_page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        e->setText(typed);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(e->text(), after);
        QCOMPARE(ui.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        ui.clear();
        ctl("txtVoltage")->setFocus(); // leaving the box checks again
        QTRY_VERIFY(!e->hasFocus());
        // The message once the focus change is over.
        QTRY_COMPARE(ui.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(e->text(), after);
    }

    // Save and load: the five register images round trip; a file that is
    // not five good values changes nothing.
    void settingsFile()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("presko.txt"));
        setSettings();
        // A box without a number (empty on a page never read): the fifth
        // line holds the word the boxes last showed, 0 before any.
        box("txtValTreshold")->setText(QStringLiteral("abc"));
        QVERIFY(SaveData(name));
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(
            QString::fromLatin1(f.readAll()),
            QStringLiteral("\"DATAFORMAT 1.0 Presko\"\r\n\"768\"\r\n\"51202\"\r\n\"40000\"\r\n\"0\"\r\n\"0\"\r\n"));
        f.close();

        box("txtValTreshold")->setText(QStringLiteral("2,5"));
        QVERIFY(SaveData(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(
            QString::fromLatin1(f.readAll()),
            QStringLiteral("\"DATAFORMAT 1.0 Presko\"\r\n\"768\"\r\n\"51202\"\r\n\"40000\"\r\n\"0\"\r\n\"793\"\r\n"));
        f.close();

        // Another page state, then the file back.
        entries.enqueue(QStringLiteral("5"));
        click(ctl("labAddressDOUT"));
        click(ctl("checkParity"));
        entries.enqueue(QStringLiteral("7"));
        click(ctl("labSafetimeDOUT"));
        choose(QStringLiteral("cbBaudDOUT"), QStringLiteral("1200"));
        box("txtDelay")->setText("9");
        QVERIFY(LoadData(name));
        QCOMPARE(caption("labAddressDOUT"), QStringLiteral("200"));
        QCOMPARE(caption("labSafetimeDOUT"), QStringLiteral("40000"));
        QVERIFY(button("checkParity")->isChecked());
        QVERIFY(button("OptionOdd")->isChecked());
        QVERIFY(button("OptionOdd")->isEnabled());
        QCOMPARE(list("cbBaudDOUT")->currentText(), QStringLiteral("38400"));
        QCOMPARE(box("txtValTreshold")->text(), QStringLiteral("2.5"));
        QCOMPARE(box("txtDelay")->text(), QStringLiteral("3"));
        QCOMPARE(sim->requestCount(), 0);
    }

    void settingsFileRefused_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("why");
        QTest::newRow("four values") << QStringList{"256", "51202", "40000", "0"}
                                     << "Presko settings files hold 5 values";
        QTest::newRow("21 values") << (QStringList{"256", "51202", "40000", "0", "0"} + QStringList(16, "0"))
                                   << "more than 20 values";
        QTest::newRow("baud code 5") << QStringList{"1280", "51202", "40000", "0", "0"} << "baud";
        QTest::newRow("COM_CONF2 bit 4") << QStringList{"272", "51202", "40000", "0", "0"} << "bits";
        QTest::newRow("parity code 3") << QStringList{"256", "51203", "40000", "0", "0"} << "parity";
        QTest::newRow("time-out 70000") << QStringList{"256", "51202", "70000", "0", "0"} << "65535";
        QTest::newRow("time-out -32769") << QStringList{"256", "51202", "-32769", "0", "0"}
                                         << "Value 3 of the settings file (\"-32769\")";
        QTest::newRow("SYS_CONF2 65536") << QStringList{"256", "51202", "40000", "0", "65536"} << "Value 5";
        QTest::newRow("SYS_CONF bit 15 written negative")
            << QStringList{"256", "51202", "40000", "-32764", "0"} << "-32764 sets bits";
        QTest::newRow("COM_CONF2 -1") << QStringList{"-1", "51202", "40000", "0", "0"} << "-1 sets bits";
        QTest::newRow("SYS_CONF bit 2") << QStringList{"256", "51202", "40000", "4", "0"} << "bits";
        QTest::newRow("decimals") << QStringList{"256", "51202", "40000", "0", "12.5"} << "whole number";
        QTest::newRow("letters") << QStringList{"256", "51202", "40000", "x", "0"} << "whole number";
    }
    // Files as stored in the field load: words read as signed and written
    // negative (a safety time-out of 40000 as -25536), an address the module
    // does not take, lines after the fifth.
    void fieldFilesLoad_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("timeOut");
        QTest::addColumn<QString>("delay");
        QTest::newRow("time-out -25536") << QStringList{"256", "51202", "-25536", "0", "0"} << "200"
                                         << "40000"
                                         << "0";
        QTest::newRow("time-out -1") << QStringList{"256", "51202", "-1", "0", "0"} << "200"
                                     << "65535"
                                     << "0";
        QTest::newRow("SYS_CONF2 -32768") << QStringList{"256", "51202", "40000", "0", "-32768"} << "200"
                                          << "40000"
                                          << "128";
        QTest::newRow("address 0") << QStringList{"256", "2", "40000", "0", "0"} << "0"
                                   << "40000"
                                   << "0";
        QTest::newRow("six values") << QStringList{"256", "51202", "40000", "0", "0", "7"} << "200"
                                    << "40000"
                                    << "0";
        QTest::newRow("20 values") << (QStringList{"256", "51202", "40000", "0", "0"} + QStringList(15, "x")) << "200"
                                   << "40000"
                                   << "0";
    }
    void fieldFilesLoad()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, address);
        QFETCH(QString, timeOut);
        QFETCH(QString, delay);
        QVERIFY2(loadFile(PageFixture::settingsFile(QStringLiteral("Presko"), values)),
                 qPrintable(ui.messageTexts().join('|')));
        QCOMPARE(caption("labAddressDOUT"), address);
        QCOMPARE(caption("labSafetimeDOUT"), timeOut);
        QCOMPARE(box("txtDelay")->text(), delay);
        QCOMPARE(list("cbBaudDOUT")->currentText(), QStringLiteral("9600"));
    }

    void settingsFileRefused()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("presko.txt"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\"DATAFORMAT 1.0 Presko\"\r\n");
        for (const QString& v : values)
            f.write("\"" + v.toLatin1() + "\"\r\n");
        f.close();
        box("txtDelay")->setText("9");
        QVERIFY(!LoadData(name));
        QVERIFY2(ui.messageTexts().last().contains(why), qPrintable(ui.messageTexts().last()));
        QCOMPARE(caption("labAddressDOUT"), QStringLiteral("1"));
        QCOMPARE(caption("labSafetimeDOUT"), QStringLiteral("0"));
        QCOMPARE(list("cbBaudDOUT")->currentText(), QStringLiteral("9600"));
        QCOMPARE(box("txtDelay")->text(), QStringLiteral("9"));
    }

    // The first activation reads the module; a second one reads nothing,
    // one after a deactivation reads again. Another party's StartComm is
    // never taken away.
    void activation()
    {
        m_page->windowActivated();
        QCOMPARE(singleReads(), kDeviceRead);
        QVERIFY(shared().PageActivated);
        QVERIFY(m_page->startButton()->isEnabled());
        QCOMPARE(caption("labFW"), QStringLiteral("Firmware rel:")); // the port was closed at its check

        sim->clearRequests();
        m_page->windowActivated();
        QCOMPARE(sim->requestCount(), 0);

        m_page->windowDeactivated();
        QVERIFY(!shared().PageActivated);
        QVERIFY(!m_page->flagsRead());
        m_page->windowActivated();
        QCOMPARE(singleReads(), kDeviceRead);

        m_page->windowDeactivated();
        sim->clearRequests();
        shared().ScanRunning = true;
        shared().StartComm = true;
        m_page->windowActivated();
        QVERIFY(shared().StartComm);
        QCOMPARE(sim->requestCount(), 0);
        shared().ScanRunning = false;
        shared().StartComm = false;
    }
};

QTEST_MAIN(TestPreskoPage)
#include "test_preskopage.moc"
