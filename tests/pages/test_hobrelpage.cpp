// The Hobrel page against a simulated Hobrel module: the displays and their
// type-scaled bars, the firmware check and the CAL entry, Write EEPROM and
// Module Reset, the device read after a scan and the settings file.
#include "armetor.h"
#include "baudcodes.h"
#include "dlgcalform.h"
#include "hobrel.h"
#include "lamp.h"
#include "modcom.h"
#include "pagefactory.h"
#include "settingsfile.h"
#include "temperaturepages.h"
#include "thermocouplefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;

namespace {
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");
const QString kWrongModel = QStringLiteral("ERROR! Module is not Hobrel or communication failed");
// After a value refused on a page that has read nothing from its module.
const QString kShowsDefaults =
    QStringLiteral("\nThe page has not read its module, so it shows its defaults. Read the module's settings "
                   "first: run Check Connection from the Options menu, press Start, which reads them, or load a "
                   "settings file.");
const QStringList kSevenRates = {"1200", "2400", "4800", "9600", "19200", "38400", "57600"};
const QStringList kFiveRates = {"4800", "9600", "19200", "38400", "57600"};
} // namespace

class TestHobrelPage : public QObject, test::ThermocoupleFixture<Hobrel> {
    Q_OBJECT

    QStringList entries(const QString& name) const
    {
        QStringList out;
        QComboBox* c = list(name);
        for (int i = 0; i < c->count(); ++i) {
            // Each entry's code stands for its own text.
            if (c->itemData(i).toInt() != baudCodeOfRate(c->itemText(i).toInt()))
                return {QStringLiteral("code %1 under %2").arg(c->itemData(i).toInt()).arg(c->itemText(i))};
            out << c->itemText(i);
        }
        return out;
    }

    // The page as the program loads it, its module at `firmware` and 38400.
    bool open(int firmware = 3, const QString& pcSetup = QStringLiteral("38400,n,8,1"))
    {
        registerTemperaturePages();
        if (!setUpPage(PageHobrel, firmware, 38400))
            return false;
        shared().CommSettings = pcSetup;
        m_page.reset(qobject_cast<Hobrel*>(createPage(PageHobrel).widget));
        pageUnderTest = m_page.get();
        shared().CommSettings = QStringLiteral("38400,n,8,1");
        if (!m_page)
            return false;
        m_page->resize(900, 700);
        m_page->show();
        return QTest::qWaitForWindowExposed(m_page.get());
    }
    // File Open's loader on a Hobrel file holding `values`: the messages it showed.
    QStringList loadFile(const QStringList& values)
    {
        ui.clear();
        PageFixture::loadFile(PageFixture::settingsFile(QStringLiteral("Hobrel"), values));
        return ui.messageTexts();
    }

private Q_SLOTS:
    void cleanup() { closeThermocouplePage(); }

    // The PC-setup rate is selected by its code; one the list lacks gives 9600.
    void loadSelectsPcSetupRate_data()
    {
        QTest::addColumn<QString>("pcSetup");
        QTest::addColumn<QString>("shown");
        QTest::newRow("9600") << "9600,n,8,1"
                              << "9600";
        QTest::newRow("57600") << "57600,e,8,1"
                               << "57600";
        QTest::newRow("2400") << "2400,n,8,1"
                              << "9600";
    }
    void loadSelectsPcSetupRate()
    {
        QFETCH(QString, pcSetup);
        QFETCH(QString, shown);
        QVERIFY(open(3, pcSetup));
        QCOMPARE(list("cbBaudHobrel")->currentText(), shown);
        QCOMPARE(entries("cbBaudHobrel"), kFiveRates);
        QCOMPARE(text("labAddressHobrel"), QStringLiteral("1"));
        QCOMPARE(list("cbInputTypeHobrel(3)")->currentText(), QStringLiteral("mV (-80 .. +80)"));
        QCOMPARE(list("cbInputTypeHobrel(1)")->count(), 9);
        QCOMPARE(list("cbFilterHobrel(2)")->count(), 7);
    }

    // The bars against the full scale of the type the page's list shows.
    void bars_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("red");
        QTest::newRow("TC-J -2000") << 1 << -2000 << 20 << true;
        QTest::newRow("TC-J 2000") << 1 << 2000 << 20 << false;
        QTest::newRow("TC-J -12000") << 1 << -12000 << 100 << true;
        QTest::newRow("TC-J 150, half to even") << 1 << 150 << 2 << false;
        QTest::newRow("TC-J 50, half to even") << 1 << 50 << 0 << false;
        QTest::newRow("mV 8000") << 0 << 8000 << 50 << false;
        QTest::newRow("TC-T 4000") << 5 << 4000 << 100 << false;
    }
    void bars()
    {
        QFETCH(int, type);
        QFETCH(int, value);
        QFETCH(int, percent);
        QFETCH(bool, red);
        QVERIFY(open());
        sim->setReg(40004, quint16(type));
        sim->setReg(40017, quint16(qint16(value))); // raw reading of input 1; m 10000, q 0
        QVERIFY(start());
        QVERIFY(showsValue(value));
        QCOMPARE(meter(0)->percent(), percent);
        QCOMPARE(meter(0)->fillColor(), red ? QColor(255, 0, 0) : QColor(128, 128, 255));
        // The colour follows the sign also when the level stays (the rule
        // the analog input pages share).
        if (qAbs(value) == 2000) {
            sim->setReg(40017, quint16(qint16(-value)));
            QVERIFY(showsValue(-value));
            QCOMPARE(meter(0)->percent(), percent);
            QCOMPARE(meter(0)->fillColor(), red ? QColor(128, 128, 255) : QColor(255, 0, 0));
        }
    }

    // A type chosen or shown sets its input's full scale; one the list does
    // not hold shows no entry and leaves the full scale.
    void fullScaleFollowsTheListedType()
    {
        QVERIFY(open());
        QCOMPARE(m_page->fullScales().at(2), 16000);
        QComboBox* type = list("cbInputTypeHobrel(1)");
        type->setCurrentIndex(5);
        emit type->activated(5); // the user's choice: TC-T
        QCOMPARE(m_page->fullScales().at(2), 4000);
        m_page->settings()->show(40005, 2);
        QCOMPARE(type->currentText(), QStringLiteral("TC-K (-250.0 .. 1200.0 \u00B0C)"));
        QCOMPARE(m_page->fullScales().at(2), 12000);
        for (quint16 shown : {quint16(9), quint16(0xFFFF)}) {
            m_page->settings()->show(40005, shown);
            QCOMPARE(type->currentText(), QString());
            QCOMPARE(m_page->fullScales().at(2), 12000);
        }
    }

    // Start shows the settings block and the EEPROM baud/address word without
    // writing anything, turns the settings off while polling, and Stop gives
    // them back with the parity options under "Parity ON/OFF".
    void startShowsWithoutWriting_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("eeprom");
        QTest::addColumn<QString>("baud");
        QTest::newRow("parity odd, 0305") << 0x18 << 0x0305 << "38400";
        QTest::newRow("speed-up even, code 5") << 0x02 << 0x0507 << ""; // no entry
    }
    void startShowsWithoutWriting()
    {
        QFETCH(int, flags);
        QFETCH(int, eeprom);
        QFETCH(QString, baud);
        QVERIFY(open(3, QStringLiteral("9600,n,8,1")));
        sim->setReg(40003, quint16(flags));
        sim->setReg(40066, quint16(eeprom));
        sim->setReg(40006, 7);
        sim->setReg(40010, 4);
        sim->setReg(40012, 0x1100);
        QVERIFY(start());
        QVERIFY(writes().isEmpty());
        QCOMPARE(text("labAddressHobrel"), QString::number(eeprom & 0xFF));
        QCOMPARE(list("cbBaudHobrel")->currentText(), baud);
        QCOMPARE(entries("cbBaudHobrel"), kSevenRates);
        QCOMPARE(text("FirmwHobrel"), QStringLiteral("Firmware rel:  3"));
        QCOMPARE(list("cbInputTypeHobrel(2)")->currentIndex(), 7);
        QCOMPARE(list("cbFilterHobrel(2)")->currentIndex(), 4);
        QCOMPARE(checked("CheckHobrel(0)"), bool(flags & 2));
        QCOMPARE(checked("CheckHobrel(2)"), bool(flags & 8));
        QCOMPARE(checked("OptionOdd"), bool(flags & 16));
        for (const char* name :
             {"cbInputTypeHobrel(0)", "cbFilterHobrel(3)", "CheckHobrel(1)", "OptionOdd", "labAddressHobrel",
              "cbBaudHobrel", "buttCal(2)", "buttWEEPHobrel", "buttResetHobrel", "StartHobrel"})
            QVERIFY2(!ctl(QLatin1String(name))->isEnabled(), name);
        // Status 1100 hex: overflow and burn-out of input 1.
        QTRY_VERIFY(ctl<LabelLamp>(QStringLiteral("OverflowHobrel(0)"))->isOn());
        for (int k = 0; k < 8; ++k)
            QCOMPARE(ctl<LabelLamp>(QStringLiteral("OverflowHobrel(%1)").arg(k))->isOn(), k == 0 || k == 4);
        stop();
        QVERIFY(writes().isEmpty());
        for (const char* name : {"cbInputTypeHobrel(0)", "CheckHobrel(1)", "buttCal(2)", "buttWEEPHobrel"})
            QVERIFY2(ctl(QLatin1String(name))->isEnabled(), name);
        QCOMPARE(ctl(QStringLiteral("OptionEven"))->isEnabled(), bool(flags & 8));
        QCOMPARE(ctl(QStringLiteral("OptionOdd"))->isEnabled(), bool(flags & 8));
    }

    // The firmware check at a CAL press: what it says, the baud list it
    // leaves (codes matching texts, the selected rate kept), the port closed.
    void calibrationEntry_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("rates");
        QTest::newRow("0603") << "release 3" << QString() << kSevenRates;
        QTest::newRow("0602") << "release 2"
                              << "Calibration impossible, firmware version is too old " << kFiveRates;
        QTest::newRow("code 7") << "code 7"
                                << "Calibration impossible,  module is not Hobrel" << kSevenRates;
        QTest::newRow("silent") << "silent"
                                << "Calibration impossible, unable to read" << kSevenRates;
        QTest::newRow("no port") << "no port"
                                 << "Calibration impossible, unable to read" << kSevenRates;
    }
    void calibrationEntry()
    {
        QFETCH(QString, module);
        QFETCH(QString, message);
        QFETCH(QStringList, rates);
        QVERIFY(open());
        QVERIFY(start()); // release 3: seven rates, 38400 shown
        stop();
        sim->setFirmware(module == QLatin1String("release 2") ? 2 : 3);
        if (module == QLatin1String("code 7"))
            sim->injectFault(SimFault::WrongModel, 1, 7);
        if (module == QLatin1String("silent"))
            sim->injectFault(SimFault::Silence, -1);
        if (module == QLatin1String("no port"))
            sim::pointComAt(1, QStringLiteral("/nonexistent/com1"));
        int opened = -1;
        QString caption;
        setCalFormRunner([&](DlgCalForm& dialog) {
            opened = dialog.CalChannel;
            caption = dialog.windowTitle();
        });
        ui.clear();
        ctl<QPushButton>(QStringLiteral("buttCal(2)"))->click();
        sim::pointComAt(1, sim->linkPath());
        QCOMPARE(ui.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(opened, message.isEmpty() ? 2 : -1);
        if (message.isEmpty())
            QCOMPARE(caption, QStringLiteral("Calibration Window, Input  3"));
        QCOMPARE(entries("cbBaudHobrel"), rates);
        QCOMPARE(list("cbBaudHobrel")->currentText(), QStringLiteral("38400"));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(writes().isEmpty());
    }

    // The calibration window's Set writes m and q as an action of the page
    // that opened it: while the writes are on the line the page is at work
    // (the program's other commands are refused, naming it), and the window
    // says how the write ended.
    void calibrationWriteIsThePagesAction()
    {
        QVERIFY(open());
        sim->clearRequests();
        QList<bool> pageAtWork;
        connect(sim.get(), &sim::SimModule::requestReceived, this, [&](const sim::SimRequest& r) {
            if (r.isWrite())
                pageAtWork << (pages::actingPage() == m_page.get());
        });
        QString status;
        setCalFormRunner([&](DlgCalForm& dialog) {
            dialog.timerStartComm()->stop();
            dialog.findChild<QLineEdit*>(QStringLiteral("tbSpan"))->setText(QStringLiteral("10100"));
            dialog.findChild<QLineEdit*>(QStringLiteral("tbZero"))->setText(QStringLiteral("-3"));
            dialog.buttSet_Click();
            status = dialog.statusText();
        });
        ctl<QPushButton>(QStringLiteral("buttCal(1)"))->click();
        disconnect(sim.get(), &sim::SimModule::requestReceived, this, nullptr);
        QCOMPARE(describe(writes()), (QStringList{"40022=65533", "40026=10100", "40086=65533", "40090=10100"}));
        QCOMPARE(pageAtWork, (QList<bool>{true, true, true, true}));
        QVERIFY(!m_page->isActing());
        QCOMPARE(status, QStringLiteral("m and q written"));
    }

    // Write EEPROM on the idle page: flag word, types, filters, then the
    // baud/address word; on the polling page the button is off.
    void writeEeprom_data()
    {
        QTest::addColumn<QStringList>("press");
        QTest::addColumn<int>("flags");
        QTest::newRow("speed-up, parity, odd") << QStringList{"CheckHobrel(0)", "CheckHobrel(2)", "OptionOdd"} << 26;
        QTest::newRow("speed-up, even") << QStringList{"CheckHobrel(0)"} << 2;
        QTest::newRow("delay, parity, even") << QStringList{"CheckHobrel(1)", "CheckHobrel(2)", "OptionEven"} << 12;
    }
    void writeEeprom()
    {
        QFETCH(QStringList, press);
        QFETCH(int, flags);
        QVERIFY(open(3, QStringLiteral("9600,n,8,1")));
        for (const QString& name : press)
            click(ctl(name));
        list("cbInputTypeHobrel(1)")->setCurrentIndex(8);
        list("cbFilterHobrel(3)")->setCurrentIndex(6);
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        QCOMPARE(ui.messageTexts(), QStringList{kEepromDone});
        QCOMPARE(describe(writes()),
                 QStringList({QStringLiteral("40067=%1").arg(flags), "40068=0", "40069=8", "40070=0", "40071=0",
                              "40072=0", "40073=0", "40074=0", "40075=6", "40066=257"}));
        QVERIFY(!m_page->link().modCom().PortOpen());
        // The module takes the copies at its reset.
        sim->clearRequests();
        m_page->resetButton()->click();
        QCOMPARE(describe(writes()), QStringList{"40012=1"});
        QCOMPARE(ui.messageTexts().last(), QStringLiteral("Module is Resetted!"));
        QCOMPARE(sim->reg(40003), quint16(flags));
        QCOMPARE(sim->reg(40005), quint16(8));
    }

    // Nothing is sent when a value cannot be built, when another party has
    // the line, or to another model; a failed write stops and says so.
    void writeEepromRefusals_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("message");
        QTest::newRow("address 0") << "address" << QStringList()
                                   << "EEProm not updated! The value for 40066 is not valid: the module address \"0\" "
                                      "is not a whole number from 1 to 255"
                                          + kShowsDefaults;
        QTest::newRow("no baud selected")
            << "baud" << QStringList()
            << "EEProm not updated! The value for 40066 is not valid: no module baud rate is selected" + kShowsDefaults;
        QTest::newRow("another page polls") << "other" << QStringList() << QString();
        QTest::newRow("other model") << "model" << QStringList{"40001"} << kWrongModel;
        QTest::newRow("refused write")
            << "refused" << QStringList{"40001", "40067", "40068", "40069"}
            << "EEProm not updated! unable to write 40069\nWritten: 40067, 40068\n"
               "Not confirmed: 40069 (the module failed while doing it, exception 4: device failure)\n"
               "Not written: 40070, 40071, "
               "40072, 40073, 40074, 40075, 40066";
    }
    void writeEepromRefusals()
    {
        QFETCH(QString, why);
        QFETCH(QStringList, sent);
        QFETCH(QString, message);
        QVERIFY(open());
        if (why == QLatin1String("address"))
            m_page->settings()->show(40002, 0x0300);
        if (why == QLatin1String("baud"))
            list("cbBaudHobrel")->setCurrentIndex(-1);
        if (why == QLatin1String("other"))
            shared().StartComm = true;
        if (why == QLatin1String("model"))
            sim->injectFault(SimFault::WrongModel, 1, 7);
        if (why == QLatin1String("refused"))
            atRequest([](const sim::SimRequest& r) { return r.reg == 40068; },
                      [this] { sim->injectFault(SimFault::Exception, 1, 4); });
        sim->clearRequests();
        ui.clear();
        m_page->writeEepromButton()->click();
        QStringList regs;
        for (const sim::SimRequest& r : sim->requests())
            regs << QString::number(r.reg);
        QCOMPARE(regs, sent);
        QCOMPARE(ui.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->writeEepromButton()->isEnabled());
        // Module Reset likewise sends nothing while another party has the line.
        if (why == QLatin1String("other")) {
            m_page->resetButton()->click();
            QVERIFY(sim->requests().isEmpty());
            shared().StartComm = false;
        }
    }

    // The device read after a scan: four types, then flags, the EEPROM
    // baud/address word, types and filters; every read tested; port closed.
    void deviceRead_data()
    {
        QTest::addColumn<int>("failing");
        QTest::newRow("all read") << 0;
        QTest::newRow("40004 fails") << 40004;
        QTest::newRow("40066 fails") << 40066;
    }
    void deviceRead()
    {
        QFETCH(int, failing);
        QVERIFY(open());
        m_page->CheckFWVersion(3);
        sim->setReg(40003, 0x0A);
        sim->setReg(40066, 0x0705);
        for (int i = 0; i < 4; ++i) {
            sim->setReg(40004 + i, quint16(i + 1));
            sim->setReg(40008 + i, quint16(6 - i));
        }
        sim->setReg(40007, 9); // no such type: input 4 keeps its entry
        sim->clearRequests();
        if (failing == 40004)
            sim->injectFault(SimFault::Exception, 1, 4); // the first request
        if (failing == 40066)
            atRequest([](const sim::SimRequest& r) { return r.reg == 40003; },
                      [this] { sim->injectFault(SimFault::Exception, 1, 4); });
        m_page->ReadInputType();
        QStringList regs;
        for (const sim::SimRequest& r : sim->requests())
            regs << QString::number(r.reg);
        QCOMPARE(regs, QStringList({"40004", "40005", "40006", "40007", "40003", "40066", "40004", "40005", "40006",
                                    "40007", "40008", "40009", "40010", "40011"}));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(writes().isEmpty());
        QCOMPARE(list("cbInputTypeHobrel(0)")->currentIndex(), 1); // the second read of 40004 still came
        QCOMPARE(list("cbInputTypeHobrel(1)")->currentIndex(), 2);
        QCOMPARE(m_page->fullScales().at(2), 12000);
        QCOMPARE(list("cbInputTypeHobrel(3)")->currentIndex(), -1);
        QCOMPARE(m_page->fullScales().at(4), 16000);
        QCOMPARE(m_page->inputTypeCodes()[1], failing == 40004 ? 0 : 1);
        QCOMPARE(list("cbFilterHobrel(0)")->currentIndex(), 6);
        QVERIFY(checked("CheckHobrel(2)"));
        QVERIFY(ctl(QStringLiteral("OptionOdd"))->isEnabled());
        QCOMPARE(text("labAddressHobrel"), failing == 40066 ? QStringLiteral("1") : QStringLiteral("5"));
        QCOMPARE(list("cbBaudHobrel")->currentText(),
                 failing == 40066 ? QStringLiteral("38400") : QStringLiteral("2400"));
        if (failing)
            QCOMPARE(ui.status(1), QStringLiteral("unable to read %1").arg(failing));
    }

    // A failed first read of 40004 keeps input 1's type, full scale and code.
    void deviceReadKeepsFailedChannel()
    {
        QVERIFY(open());
        sim->setReg(40004, 1);
        m_page->ReadInputType();
        QCOMPARE(m_page->fullScales().at(1), 10000);
        sim->setReg(40004, 5);
        sim->injectFault(SimFault::Exception, 1, 4); // the first request: 40004
        atRequest([](const sim::SimRequest& r) { return r.reg == 40066; },
                  [this] { sim->injectFault(SimFault::Exception, 1, 4); }); // and the second 40004
        m_page->ReadInputType();
        QCOMPARE(list("cbInputTypeHobrel(0)")->currentIndex(), 1);
        QCOMPARE(m_page->fullScales().at(1), 10000);
        QCOMPARE(m_page->inputTypeCodes()[1], 1);
    }

    // The settings file: saved as ten values, loaded back by code; a rate
    // the list does not offer or a value no list holds is refused whole.
    void settingsFile()
    {
        QVERIFY(open(3, QStringLiteral("9600,n,8,1")));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("s.txt"));
        click(ctl(QStringLiteral("CheckHobrel(0)")));
        list("cbInputTypeHobrel(2)")->setCurrentIndex(3);
        QVERIFY(SaveData(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(f.readAll()),
                 QStringLiteral("\"DATAFORMAT 1.0 Hobrel\"\r\n\"257\"\r\n\"2\"\r\n\"0\"\r\n\"0\"\r\n\"3\"\r\n"
                                "\"0\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n"));

        const QStringList load18 = {"1793", "18", "1", "2", "3", "4", "0", "1", "2", "6"};
        // Five rates: 2400 is not offered, so nothing changes.
        QStringList said = loadFile(load18);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QStringLiteral("2400")), qPrintable(said.first()));
        QCOMPARE(list("cbBaudHobrel")->currentText(), QStringLiteral("9600"));
        QCOMPARE(list("cbInputTypeHobrel(0)")->currentIndex(), 0);
        // Seven rates: 2400 and address 1; flag 18 ticks speed-up and selects odd.
        m_page->CheckFWVersion(3);
        click(ctl(QStringLiteral("CheckHobrel(2)"))); // parity on: the options usable
        QVERIFY(ctl(QStringLiteral("OptionOdd"))->isEnabled());
        said = loadFile(load18);
        QCOMPARE(said, QStringList{"Data correctly loaded! Press 'WRITE EEPROM' to update Hobrel"});
        QCOMPARE(list("cbBaudHobrel")->currentText(), QStringLiteral("2400"));
        QCOMPARE(text("labAddressHobrel"), QStringLiteral("1"));
        QVERIFY(checked("CheckHobrel(0)"));
        QVERIFY(!checked("CheckHobrel(1)"));
        QVERIFY(!checked("CheckHobrel(2)"));
        QVERIFY(checked("OptionOdd"));
        // The file's parity bit leaves the options usable or not as they were.
        QVERIFY(ctl(QStringLiteral("OptionOdd"))->isEnabled() && ctl(QStringLiteral("OptionEven"))->isEnabled());
        QStringList parityOn = load18;
        parityOn[1] = QStringLiteral("8");
        click(ctl(QStringLiteral("CheckHobrel(2)"))); // ticked and cleared by hand: options off
        click(ctl(QStringLiteral("CheckHobrel(2)")));
        QVERIFY(!ctl(QStringLiteral("OptionEven"))->isEnabled());
        QCOMPARE(loadFile(parityOn).size(), 1);
        QVERIFY(checked("CheckHobrel(2)") && checked("OptionEven"));
        QVERIFY(!ctl(QStringLiteral("OptionOdd"))->isEnabled() && !ctl(QStringLiteral("OptionEven"))->isEnabled());
        said = loadFile(load18);
        QCOMPARE(list("cbInputTypeHobrel(3)")->currentIndex(), 4);
        QCOMPARE(m_page->fullScales().at(4), 17500);
        QCOMPARE(list("cbFilterHobrel(3)")->currentIndex(), 6);
        // A type or filter no list holds.
        for (const QStringList& bad : {QStringList{"257", "0", "9", "0", "0", "0", "0", "0", "0", "0"},
                                       QStringList{"257", "0", "0", "0", "0", "0", "0", "0", "0", "7"}}) {
            said = loadFile(bad);
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.first().contains(QStringLiteral("is not an entry")), qPrintable(said.first()));
            QCOMPARE(list("cbInputTypeHobrel(0)")->currentIndex(), 1);
            QCOMPARE(list("cbFilterHobrel(3)")->currentIndex(), 6);
        }
    }
};

QTEST_MAIN(TestHobrelPage)
#include "test_hobrelpage.moc"
