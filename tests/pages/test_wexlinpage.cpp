// The Wexlin page against a simulated Wexlin module: Start and the display
// (values, lamps, bars against the type each input shows), Stop, the
// options while polling, the INPUT boxes, Write EEPROM and Module Reset,
// the CAL entry, the device read after a scan and the settings file.
#include "armetor.h"
#include "dlgcalform.h"
#include "hobrel.h"
#include "lamp.h"
#include "modcom.h"
#include "pagefactory.h"
#include "settingsfile.h"
#include "temperaturepages.h"
#include "thermocouplefixture.h"
#include "wexlin.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;

namespace {
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");
const QString kWrongModel = QStringLiteral("ERROR! Module is not Wexlin or communication failed");
// After a value refused on a page that has read nothing from its module.
const QString kShowsDefaults =
    QStringLiteral("\nThe page has not read its module, so it shows its defaults. Read the module's settings "
                   "first: run Check Connection from the Options menu, press Start, which reads them, or load a "
                   "settings file.");
const QColor kRed(255, 0, 0);
const QColor kBlue(128, 128, 255);
} // namespace

class TestWexlinPage : public QObject, test::ThermocoupleFixture<Wexlin> {
    Q_OBJECT

    LabelLamp* lamp(int k) const { return ctl<LabelLamp>(QStringLiteral("OverflowHobrel(%1)").arg(k)); }
    // The boxes CheckWexlin(0..5) and CheckWexlinBitOrder that are ticked.
    QStringList tickedBoxes() const
    {
        QStringList out;
        for (int k = 0; k <= 5; ++k)
            if (checked(QStringLiteral("CheckWexlin(%1)").arg(k)))
                out << QStringLiteral("CheckWexlin(%1)").arg(k);
        if (checked(QStringLiteral("CheckWexlinBitOrder")))
            out << QStringLiteral("CheckWexlinBitOrder");
        return out;
    }
    // The registers requested, a retry of the same register counted once.
    QStringList regsRequested() const
    {
        QStringList regs;
        for (const sim::SimRequest& r : sim->requests())
            if (regs.isEmpty() || regs.last() != QString::number(r.reg))
                regs << QString::number(r.reg);
        return regs;
    }

    bool open(int firmware = 3)
    {
        registerTemperaturePages();
        if (!setUpPage(PageWexlin, firmware, 38400))
            return false;
        m_page = shownPage<Wexlin>(PageWexlin);
        return m_page != nullptr;
    }
    void setInput1(int value) { sim->setReg(40017, quint16(qint16(value))); } // raw reading; m 10000, q 0
    // What an earlier polling leaves showing: a message, a value, a lamp, a
    // bar, and its release.
    void leaveDisplay()
    {
        m_page->firmwareLabel()->setText(QStringLiteral("Firmware rel: 3"));
        m_page->setMessageLabel(QStringLiteral("OK"));
        ctl<QLabel>(QStringLiteral("ValueHobrel(1)"))->setText(QStringLiteral("1234"));
        lamp(5)->setOn(true);
        meter(2)->setPercent(40);
    }
    // The message label empty, every value "0", every bar empty, every
    // lamp dark.
    bool displayCleared() const
    {
        for (int i = 0; i < 4; ++i)
            if (text(QStringLiteral("ValueHobrel(%1)").arg(i)) != QLatin1String("0") || meter(i)->percent() != 0)
                return false;
        for (int k = 0; k < 8; ++k)
            if (lamp(k)->isOn())
                return false;
        return text(QStringLiteral("MessageHobrel")).isEmpty();
    }

private Q_SLOTS:
    void cleanup() { closeThermocouplePage(); }

    // The page as it loads: caption, "INPUT #1" and "Scaled ", the first
    // entries, the notice in status field 1.
    void load()
    {
        QVERIFY(open());
        QCOMPARE(m_page->windowTitle(), QStringLiteral("Wexlin WINDOW"));
        QCOMPARE(ui.status(1), QStringLiteral("Load Wexlin window"));
        QCOMPARE(tickedBoxes(), QStringList{"CheckWexlin(1)"});
        QVERIFY(checked(QStringLiteral("OptionWexlin1")));
        QCOMPARE(ctl(QStringLiteral("OptionWexlin1"))->property("text").toString(), QStringLiteral("Scaled "));
        QCOMPARE(list(QStringLiteral("InputTypeHobrel(3)"))->currentText(), QStringLiteral("mV (-80 .. +80)"));
        QCOMPARE(list(QStringLiteral("InputTypeHobrel(3)"))->count(), 9);
        QCOMPARE(list(QStringLiteral("FilterHobrel(2)"))->count(), 7);
        QCOMPARE(ctl(QStringLiteral("CheckWexlin(4)"))->toolTip(), QStringLiteral("40003.11- Channel #4"));
        QCOMPARE(ctl(QStringLiteral("OptionWexlin1"))->toolTip(), QStringLiteral("40003.13-Scaled Input"));
        QCOMPARE(ctl(QStringLiteral("OptionWexlin2"))->toolTip(), QStringLiteral("40003.13-Real Input"));
        QCOMPARE(ctl(QStringLiteral("buttCal(1)"))->toolTip(), QStringLiteral("Open Cal window"));
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(m_page->fullScales().at(i), 16000);
    }

    // Start: 40001, the block 40002 x 10 shown without a write (the options
    // show bit 13), then 40012 x 5 polled; settings locked but the options.
    // Another model or no answer: the message, the page idle, port closed.
    void startAndRefusals_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("Wexlin release 3") << "wexlin";
        QTest::newRow("Hobrel answering") << "hobrel";
        QTest::newRow("no answer") << "silent";
    }
    void startAndRefusals()
    {
        QFETCH(QString, module);
        QVERIFY(open());
        sim->setReg(40003, 0x2000 | 0x1000 | 0x0400 | 0x0002); // raw, STATUS, INPUT #3, speed-up
        sim->setReg(40005, 7);
        sim->setReg(40011, 5);
        if (module == QLatin1String("hobrel"))
            sim->injectFault(SimFault::WrongModel, 1, 6);
        if (module == QLatin1String("silent"))
            sim->injectFault(SimFault::Silence, -1);
        leaveDisplay();
        m_page->startButton()->click();
        if (module != QLatin1String("wexlin")) {
            QCOMPARE(ui.messageTexts(), QStringList{kWrongModel});
            QVERIFY(displayCleared());
            QVERIFY(!m_page->isPolling());
            QVERIFY(!shared().StartComm);
            QVERIFY(!m_page->link().modCom().PortOpen());
            QVERIFY(m_page->startButton()->isEnabled());
            QVERIFY(ctl(QStringLiteral("InputTypeHobrel(0)"))->isEnabled());
            QCOMPARE(tickedBoxes(), QStringList{"CheckWexlin(1)"});
            return;
        }
        QVERIFY(m_page->isPolling() && pollRounds());
        const QStringList log = describe(sim->requests());
        QCOMPARE(log.mid(0, 3), QStringList({"40001=1", "40002=10", "40012=5"}));
        QVERIFY(writes().isEmpty());
        QCOMPARE(text(QStringLiteral("FirmwHobrel")), QStringLiteral("Firmware rel: 3"));
        QCOMPARE(tickedBoxes(), QStringList({"CheckWexlin(0)", "CheckWexlin(3)", "CheckWexlin(5)"}));
        QVERIFY(checked(QStringLiteral("OptionWexlin2")));
        QCOMPARE(list(QStringLiteral("InputTypeHobrel(1)"))->currentIndex(), 7);
        QCOMPARE(list(QStringLiteral("FilterHobrel(3)"))->currentIndex(), 5);
        QCOMPARE(shared().CommDeviceKind, 6);
        for (const char* name : {"InputTypeHobrel(0)", "FilterHobrel(3)", "buttCal(2)", "CheckWexlin(0)",
                                 "CheckWexlin(5)", "CheckWexlinBitOrder", "WEEPHobrel", "ResetHobrel", "StartHobrel"})
            QVERIFY2(!ctl(QLatin1String(name))->isEnabled(), name);
        QVERIFY(ctl(QStringLiteral("OptionWexlin1"))->isEnabled());
        QVERIFY(ctl(QStringLiteral("OptionWexlin2"))->isEnabled());
    }

    // Values and bars: the bar takes the full scale of the type the page
    // shows (from Start), the colour follows the sign also when the level
    // stays.
    void bars_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("before"); // shown first (0: nothing before)
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("red");
        QTest::newRow("-1 on TC-J") << 1 << 0 << -1 << 0 << true;
        QTest::newRow("TC-J full scale reached") << 1 << 0 << 10000 << 100 << false;
        QTest::newRow("TC-J beyond full scale") << 1 << 0 << -12000 << 100 << true;
        QTest::newRow("-200 after 200 on TC-J") << 1 << 200 << -200 << 2 << true;
        QTest::newRow("200 after -200 on TC-J") << 1 << -200 << 200 << 2 << false;
        QTest::newRow("TC-T 4000") << 5 << 0 << 4000 << 100 << false;
        QTest::newRow("mV 8000") << 0 << 0 << 8000 << 50 << false;
    }
    void bars()
    {
        QFETCH(int, type);
        QFETCH(int, before);
        QFETCH(int, value);
        QFETCH(int, percent);
        QFETCH(bool, red);
        QVERIFY(open());
        sim->setReg(40004, quint16(type));
        if (before != 0)
            setInput1(before);
        else
            setInput1(value);
        QVERIFY(start());
        if (before != 0) {
            QVERIFY(showsValue(before));
            setInput1(value);
        }
        QVERIFY(showsValue(value));
        QCOMPARE(meter(0)->percent(), percent);
        QCOMPARE(meter(0)->fillColor(), red ? kRed : kBlue);
    }

    // 40012 = F000 hex lights the four burn-out lamps only; Stop clears the
    // display and the message and keeps the firmware text.
    void lampsAndStop()
    {
        QVERIFY(open());
        setInput1(-3000);
        sim->setReg(40012, 0xF000);
        QVERIFY(start());
        QVERIFY(showsValue(-3000));
        for (int k = 0; k < 8; ++k)
            QCOMPARE(lamp(k)->isOn(), k >= 4);
        QVERIFY(meter(0)->percent() > 0);
        stop();
        QVERIFY(!m_page->isPolling());
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(displayCleared());
        QCOMPARE(text(QStringLiteral("FirmwHobrel")), QStringLiteral("Firmware rel: 3"));
        QVERIFY(m_page->startButton()->isEnabled());
        QVERIFY(ctl(QStringLiteral("InputTypeHobrel(0)"))->isEnabled());
        QVERIFY(ctl(QStringLiteral("CheckWexlin(2)"))->isEnabled());
        QVERIFY(m_page->writeEepromButton()->isEnabled());
        QVERIFY(writes().isEmpty());
    }

    // Each page keeps its own full scales: a type chosen on the Hobrel page
    // leaves this page's bars alone, and the other way round.
    void fullScalesArePerPage()
    {
        QVERIFY(open());
        std::unique_ptr<Hobrel> hobrel(qobject_cast<Hobrel*>(createPage(PageHobrel).widget));
        QVERIFY(hobrel);
        QComboBox* hobrelType = control<QComboBox>(hobrel.get(), QStringLiteral("cbInputTypeHobrel(0)"));
        hobrelType->setCurrentIndex(5);
        emit hobrelType->activated(5); // TC-T on the Hobrel page
        QCOMPARE(hobrel->fullScales().at(1), 4000);
        QCOMPARE(m_page->fullScales().at(1), 16000);
        QComboBox* type = list(QStringLiteral("InputTypeHobrel(0)"));
        type->setCurrentIndex(1);
        emit type->activated(1); // TC-J here
        QCOMPARE(m_page->fullScales().at(1), 10000);
        QCOMPARE(hobrel->fullScales().at(1), 4000);
    }

    // The options while polling change bit 13 of 40003 on the module by a
    // read-modify-write that keeps the other bits.
    void optionsWhilePolling_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("Raw") << 0x4102 << "OptionWexlin2" << QStringList{"03", "06=0x6102"};
        QTest::newRow("Scaled ") << 0x2300 << "OptionWexlin1" << QStringList{"03", "06=0x0300"};
    }
    void optionsWhilePolling()
    {
        QFETCH(int, word);
        QFETCH(QString, option);
        QFETCH(QStringList, log);
        QVERIFY(open());
        sim->setReg(40003, quint16(word));
        QVERIFY(start());
        sim->clearRequests();
        click(ctl(option));
        QTRY_COMPARE(requestsOn(40003), log);
        QCOMPARE(sim->reg(40003), quint16(log.last().mid(5).toInt(nullptr, 16)));
        QVERIFY(checked(option));
        QVERIFY(pollRounds()); // the polling goes on
        QVERIFY(m_page->isPolling());
    }

    // The INPUT boxes: the last ticked one stays ticked, by mouse or key;
    // idle, nothing is written.
    void atLeastOneInput_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("only #2, clicked") << 0x0200 << "CheckWexlin(2)" << false << QStringList{"CheckWexlin(2)"};
        QTest::newRow("only #2, space") << 0x0200 << "CheckWexlin(2)" << true << QStringList{"CheckWexlin(2)"};
        QTest::newRow("#1 and #3, #1 clicked") << 0x0500 << "CheckWexlin(1)" << false << QStringList{"CheckWexlin(3)"};
        QTest::newRow("only #4, STATUS clicked off")
            << 0x1800 << "CheckWexlin(5)" << false << QStringList{"CheckWexlin(4)"};
    }
    void atLeastOneInput()
    {
        QFETCH(int, word);
        QFETCH(QString, box);
        QFETCH(bool, byKey);
        QFETCH(QStringList, ticked);
        QVERIFY(open());
        m_page->settings()->show(40003, quint16(word));
        QWidget* w = ctl(box);
        if (byKey) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Space);
        } else {
            click(w);
        }
        QCOMPARE(tickedBoxes(), ticked);
        QVERIFY(sim->requests().isEmpty());
    }

    // Write EEPROM on the idle page: the flag word (with bit 13 when "Raw"
    // is selected), then the eight list positions in order; the module
    // takes them at Module Reset, and Start is usable afterwards.
    void writeEepromAndReset_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<int>("flags");
        QTest::newRow("INPUT #1, STATUS") << false << 4352;
        QTest::newRow("INPUT #1, STATUS, Raw") << true << 4352 + 8192;
    }
    void writeEepromAndReset()
    {
        QFETCH(bool, raw);
        QFETCH(int, flags);
        QVERIFY(open());
        click(ctl(QStringLiteral("CheckWexlin(5)")));
        if (raw)
            click(ctl(QStringLiteral("OptionWexlin2")));
        list(QStringLiteral("InputTypeHobrel(1)"))->setCurrentIndex(8);
        list(QStringLiteral("InputTypeHobrel(3)"))->setCurrentIndex(2);
        list(QStringLiteral("FilterHobrel(0)"))->setCurrentIndex(6);
        list(QStringLiteral("FilterHobrel(2)"))->setCurrentIndex(3);
        QVERIFY(sim->requests().isEmpty()); // idle choices stay on the page
        m_page->writeEepromButton()->click();
        QCOMPARE(ui.messageTexts(), QStringList{kEepromDone});
        QCOMPARE(describe(sim->requests()),
                 QStringList({"40001=1", QStringLiteral("40067=%1").arg(flags), "40068=0", "40069=8", "40070=0",
                              "40071=2", "40072=6", "40073=0", "40074=3", "40075=0"}));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->writeEepromButton()->isEnabled());

        sim->clearRequests();
        ui.clear();
        m_page->resetButton()->click();
        QCOMPARE(describe(writes()), QStringList{"40012=1"});
        QCOMPARE(ui.messageTexts(), QStringList{"Module is Resetted!"});
        QCOMPARE(sim->reg(40003), quint16(flags));
        QCOMPARE(sim->reg(40005), quint16(8));
        QCOMPARE(sim->reg(40010), quint16(3));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->startButton()->isEnabled());
        QVERIFY(m_page->resetButton()->isEnabled());
    }

    // Every value is built before anything is sent; a failed write stops
    // the sequence and no success message follows; another model or no
    // answer writes nothing and clears the message label and the display
    // (the firmware text stays); Module Reset likewise, clearing nothing.
    void writeEepromRefusals_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("message");
        QTest::newRow("no type selected")
            << "type" << QStringList()
            << "EEProm not updated! The value for 40070 is not valid: no input type 3 is selected" + kShowsDefaults;
        QTest::newRow("Hobrel answering") << "model" << QStringList{"40001"} << kWrongModel;
        QTest::newRow("no answer") << "silent" << QStringList{"40001"} << kWrongModel;
        QTest::newRow("refused write")
            << "refused" << QStringList{"40001", "40067", "40068", "40069"}
            << "EEProm not updated! unable to write 40069\nWritten: 40067, 40068\n"
               "Not confirmed: 40069 (the module failed while doing it, exception 4: device failure)\n"
               "Not written: 40070, 40071, "
               "40072, 40073, 40074, 40075";
    }
    void writeEepromRefusals()
    {
        QFETCH(QString, why);
        QFETCH(QStringList, sent);
        QFETCH(QString, message);
        QVERIFY(open());
        if (why == QLatin1String("type"))
            list(QStringLiteral("InputTypeHobrel(2)"))->setCurrentIndex(-1);
        if (why == QLatin1String("model"))
            sim->injectFault(SimFault::WrongModel, -1, 6);
        if (why == QLatin1String("silent"))
            sim->injectFault(SimFault::Silence, -1);
        if (why == QLatin1String("refused"))
            atRequest([](const sim::SimRequest& r) { return r.reg == 40068; },
                      [this] { sim->injectFault(SimFault::Exception, 1, 4); });
        leaveDisplay();
        m_page->writeEepromButton()->click();
        QCOMPARE(regsRequested().mid(0, sent.size()), sent);
        QCOMPARE(regsRequested().size(), sent.size());
        QCOMPARE(ui.messageTexts(), QStringList{message});
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->writeEepromButton()->isEnabled());
        QVERIFY(m_page->resetButton()->isEnabled());
        const bool otherModule = why == QLatin1String("model") || why == QLatin1String("silent");
        QCOMPARE(displayCleared(), otherModule);
        QCOMPARE(text(QStringLiteral("FirmwHobrel")), QStringLiteral("Firmware rel: 3"));
        if (otherModule) {
            leaveDisplay();
            sim->clearRequests();
            ui.clear();
            m_page->resetButton()->click();
            QCOMPARE(regsRequested(), QStringList{"40001"});
            QCOMPARE(ui.messageTexts(), QStringList{kWrongModel});
            QVERIFY(!m_page->link().modCom().PortOpen());
            QVERIFY(!displayCleared());
        }
    }

    // The CAL entry: the firmware check, its three refusals, the dialog
    // for a usable module; the port is left closed and nothing is written.
    void calibrationEntry_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        QTest::newRow("release 1, CAL 3") << "release 1" << 2 << QString();
        QTest::newRow("release 3, CAL 1") << "release 3" << 0 << QString();
        QTest::newRow("release 0") << "release 0" << 2 << "Calibration impossible, firmware version is too old ";
        QTest::newRow("Hobrel answering") << "hobrel" << 2 << "Calibration impossible,  module is not Wexlin";
        QTest::newRow("no module") << "silent" << 2 << "Calibration impossible, unable to read";
        QTest::newRow("no port") << "no port" << 2 << "Calibration impossible, unable to read";
    }
    void calibrationEntry()
    {
        QFETCH(QString, module);
        QFETCH(int, index);
        QFETCH(QString, message);
        QVERIFY(open(module == QLatin1String("release 0") ? 0 : module == QLatin1String("release 1") ? 1 : 3));
        if (module == QLatin1String("hobrel"))
            sim->injectFault(SimFault::WrongModel, 1, 6);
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
        ctl<QPushButton>(QStringLiteral("buttCal(%1)").arg(index))->click();
        sim::pointComAt(1, sim->linkPath());
        QCOMPARE(ui.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(opened, message.isEmpty() ? index : -1);
        if (message.isEmpty())
            QCOMPARE(caption, QStringLiteral("Calibration Window, Input  %1").arg(index + 1));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(writes().isEmpty());
    }

    // The device read after a scan: types (their full scales follow),
    // filters, then the flags; a type no list holds keeps its entry and
    // full scale; each failed read keeps its control and is named.
    void readInputType_data()
    {
        QTest::addColumn<int>("failing");
        QTest::newRow("all read") << 0;
        QTest::newRow("40005 fails") << 40005;
        QTest::newRow("40003 fails") << 40003;
    }
    void readInputType()
    {
        QFETCH(int, failing);
        QVERIFY(open());
        sim->setReg(40003, 0x4600); // INPUT #2, #3, Rev. Bit Order
        sim->setReg(40004, 9);      // no such type
        sim->setReg(40005, 2);      // TC-K
        sim->setReg(40006, 5);      // TC-T
        sim->setReg(40007, 3);
        for (int i = 0; i < 4; ++i)
            sim->setReg(40008 + i, quint16(6 - i));
        if (failing)
            atRequest(
                [failing](const sim::SimRequest& r) {
                    return r.reg == failing - 1 || (failing == 40003 && r.reg == 40011);
                },
                [this] { sim->injectFault(SimFault::Exception, 1, 4); });
        m_page->ReadInputType();
        QCOMPARE(regsRequested(),
                 QStringList({"40004", "40005", "40006", "40007", "40008", "40009", "40010", "40011", "40003"}));
        QVERIFY(writes().isEmpty());
        QVERIFY(!m_page->link().modCom().PortOpen());
        QCOMPARE(list(QStringLiteral("InputTypeHobrel(0)"))->currentIndex(), -1); // a code the list lacks
        QCOMPARE(m_page->fullScales().at(1), 16000);
        QCOMPARE(list(QStringLiteral("InputTypeHobrel(1)"))->currentIndex(), failing == 40005 ? 0 : 2);
        QCOMPARE(m_page->fullScales().at(2), failing == 40005 ? 16000 : 12000);
        QCOMPARE(m_page->fullScales().at(3), 4000);
        QCOMPARE(list(QStringLiteral("FilterHobrel(3)"))->currentIndex(), 3);
        QCOMPARE(tickedBoxes(), failing == 40003
                                    ? QStringList{"CheckWexlin(1)"}
                                    : QStringList({"CheckWexlin(2)", "CheckWexlin(3)", "CheckWexlinBitOrder"}));
        if (failing)
            QCOMPARE(ui.status(1), QStringLiteral("unable to read %1").arg(failing));
    }

    // The settings file: nine values, the flag word first (bit 13 carried);
    // loaded back whole or not at all; a save that cannot build a value
    // leaves an existing file alone.
    void settingsFileRoundTrip()
    {
        QVERIFY(open());
        click(ctl(QStringLiteral("CheckWexlinBitOrder")));
        list(QStringLiteral("InputTypeHobrel(2)"))->setCurrentIndex(3);
        list(QStringLiteral("FilterHobrel(1)"))->setCurrentIndex(4);
        const QByteArray saved =
            settingsFile(QStringLiteral("Wexlin"), {"16640", "0", "0", "3", "0", "0", "4", "0", "0"});
        QCOMPARE(savedFile().value_or(QByteArray()), saved);

        // Back on a changed page: the file's values return.
        click(ctl(QStringLiteral("CheckWexlin(3)")));
        click(ctl(QStringLiteral("CheckWexlinBitOrder")));
        click(ctl(QStringLiteral("OptionWexlin2")));
        list(QStringLiteral("InputTypeHobrel(2)"))->setCurrentIndex(0);
        ui.clear();
        QVERIFY(loadFile(saved));
        QCOMPARE(ui.messageTexts(), QStringList{"Data correctly loaded! Press 'WRITE EEPROM' to update Wexlin"});
        QCOMPARE(tickedBoxes(), QStringList({"CheckWexlin(1)", "CheckWexlinBitOrder"}));
        QVERIFY(checked(QStringLiteral("OptionWexlin1")));
        QCOMPARE(list(QStringLiteral("InputTypeHobrel(2)"))->currentIndex(), 3);
        QCOMPARE(m_page->fullScales().at(3), 17500);
        QCOMPARE(list(QStringLiteral("FilterHobrel(1)"))->currentIndex(), 4);
        // "Raw" travels in value 1.
        QVERIFY(loadFile(settingsFile(QStringLiteral("Wexlin"), {"8448", "1", "1", "1", "1", "0", "0", "0", "0"})));
        QVERIFY(checked(QStringLiteral("OptionWexlin2")));
        QCOMPARE(savedFile().value_or(QByteArray()).split('\n').value(1), QByteArray("\"8448\"\r"));

        // Bad files change nothing and say why.
        const QStringList good = {"256", "5", "5", "5", "5", "1", "1", "1", "1"};
        const QList<QPair<int, QString>> bad = {{3, "x"}, {3, "9"}, {6, "7"}, {1, "4"}, {1, "-1"}};
        for (const auto& [line, value] : bad) {
            const QString why = refusalOf(QStringLiteral("Wexlin"), good, line, value);
            QVERIFY2(!why.isEmpty(), qPrintable(QStringLiteral("value %1 = %2 taken").arg(line).arg(value)));
            QVERIFY(checked(QStringLiteral("OptionWexlin2")));
            QCOMPARE(list(QStringLiteral("InputTypeHobrel(0)"))->currentIndex(), 1);
            QCOMPARE(list(QStringLiteral("FilterHobrel(0)"))->currentIndex(), 0);
        }

        // A filter list the program left without a selection is a display:
        // the file holds the word as it was shown.
        const QString name = files.filePath(QStringLiteral("kept.txt"));
        QVERIFY(writeSettingsFile(name, {"DATAFORMAT 1.0 Wexlin", "256", "0", "0", "0", "0", "0", "0", "0", "0"}));
        QFile before(name);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray kept = before.readAll();
        before.close();
        list(QStringLiteral("FilterHobrel(3)"))->setCurrentIndex(-1);
        ui.clear();
        QVERIFY(SaveData(name));
        QFile after(name);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() != kept);
        QVERIFY(sim->requests().isEmpty());
    }
};

QTEST_MAIN(TestWexlinPage)
#include "test_wexlinpage.moc"
