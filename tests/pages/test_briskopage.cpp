// The Brisko page against a simulated Brisko module: the settings read at
// activation and inside Start, the polling, output values through the
// new-value dialog (idle and polling), Write EEPROM, Module Reset, the
// baud/address word and the settings file.
#include "personedit.h"
#include "dlgsetnewvalue.h"
#include "frmbrisko.h"
#include "modelpage.h"
#include "pagefactory.h"
#include "pagefixture.h"
#include "processpages.h"
#include "settingfields.h"
#include "settingsfile.h"
#include "testpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimRequest;

namespace {

const QString kEepromDone = QStringLiteral("EEProm updated! Now you have to restart the module ");
const QString kWrongModel = QStringLiteral("ERROR! Module is not Brisko or communication failed");
const QString kNotNumeric = QStringLiteral("Value is not numeric !");

// Flag word: delay, parity on, odd, default outputs, output 1 from 4 mA,
// output 1 full scale 20 mA.
constexpr quint16 kFlags = 0x0004 | 0x0008 | 0x0010 | 0x0080 | 0x0100 | 0x0800;

} // namespace

class TestBriskoPage : public QObject, test::PageFixture {
    Q_OBJECT

    std::unique_ptr<FrmBrisko> m_page;
    QTemporaryDir m_dir;
    // New-value dialog: each showing takes the next answer (nullopt: the
    // close box) and records its caption.
    QQueue<std::optional<QString>> m_answers;
    QStringList m_captions;

    QStringList writeLog() const { return describe(writes()); }
    QStringList messages() const { return ui.messageTexts(); }

    // The module with its settings in the EEPROM copies, and the page made
    // as the navigation makes it (not yet activated).
    bool open()
    {
        clearPageModels();
        registerProcessPages();
        if (!setUpPage(PageBrisko, 3, 9600))
            return false;
        sim->setReg(40008, 0);
        sim->setReg(40068, kFlags);
        sim->setReg(40067, 120);
        sim->setReg(40066, 0x0105); // 9600 baud, address 5
        sim->setReg(40069, 100);
        sim->setReg(40070, 200);
        sim->setReg(40071, 300);
        sim->setReg(40004, 0x0008); // working flags: parity on
        sim->setReg(40005, 11);
        sim->setReg(40006, 22);
        sim->setReg(40007, 33);
        PageWidget made = createPage(PageBrisko);
        m_page.reset(qobject_cast<FrmBrisko*>(made.widget));
        pageUnderTest = m_page.get();
        if (!m_page)
            return false;
        m_page->resize(900, 600);
        m_page->show();
        m_page->activateWindow(); // focus moves between its boxes
        return QTest::qWaitForWindowActive(m_page.get());
    }
    bool activate()
    {
        m_page->windowActivated();
        return shared().PageActivated && !m_page->link().modCom().PortOpen();
    }
    bool start()
    {
        m_page->startButton()->click();
        return m_page->isPolling() && pollRounds();
    }
    // A click on the live box of output `i`, the dialog answering `answer`.
    void setOutput(int i, const std::optional<QString>& answer)
    {
        m_answers.enqueue(answer);
        click(ctl(controlArrayName(QStringLiteral("txtValRam"), i)));
    }

    // The six lines of a good Brisko file, line i (from 0) replaced by v.
    static QStringList goodLines(int i = -1, const char* v = nullptr)
    {
        QStringList l{"2460", "100", "200", "300", "268", "120"};
        if (i >= 0)
            l[i] = QLatin1String(v);
        return l;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DlgSetNewValue::setRunner([this](DlgSetNewValue& d) {
            m_captions << d.windowTitle();
            const std::optional<QString> answer = m_answers.isEmpty() ? std::nullopt : m_answers.dequeue();
            if (answer) {
                d.entry()->setText(*answer);
                d.OKButton_Click();
            }
            if (d.result() != QDialog::Accepted)
                d.close(); // the close box
        });
    }
    void cleanupTestCase() { DlgSetNewValue::setRunner({}); }
    void init() { QVERIFY(open()); }
    void cleanup()
    {
        if (m_page && m_page->isPolling())
            m_page->StopCommunication();
        m_page.reset();
        disarm();
        m_answers.clear();
        m_captions.clear();
    }

    // The first activation reads the settings from the EEPROM copies and
    // the outputs, in one pass on a port opened for it; later ones read
    // nothing.
    void activationReadsSettings()
    {
        sim->setReg(40008, 0x000C);
        QVERIFY(activate());
        QCOMPARE(singleReads(),
                 QList<int>({40001, 40010, 40008, 40068, 40067, 40066, 40069, 40070, 40071, 40005, 40006, 40007}));
        QVERIFY(writes().isEmpty());
        QCOMPARE(text("labFW"), QStringLiteral("FW vers. : 3"));
        QVERIFY(ctl("CheckError(0)")->isVisibleTo(m_page.get()));
        QVERIFY(ctl("CheckError(1)")->isVisibleTo(m_page.get()));
        QCOMPARE(m_page->ReadFlagsFromForm(), int(kFlags));
        QVERIFY(ctl<QRadioButton>("OptionOdd")->isChecked());
        QVERIFY(ctl("OptionOdd")->isEnabled());
        QCOMPARE(ctl<QComboBox>("cbStartScale(0)")->currentIndex(), 1);
        QCOMPARE(ctl<QComboBox>("cbFullScale(0)")->currentIndex(), 1);
        QCOMPARE(text("labTimeout"), QStringLiteral("120"));
        QCOMPARE(ctl<QComboBox>("cbBaud")->currentText(), QStringLiteral("9600"));
        QCOMPARE(text("labAddress"), QStringLiteral("5"));
        QCOMPARE(QStringList({text("txtVal(0)"), text("txtVal(1)"), text("txtVal(2)")}),
                 QStringList({"100", "200", "300"}));
        QCOMPARE(QStringList({text("txtValRam(0)"), text("txtValRam(1)"), text("txtValRam(2)")}),
                 QStringList({"11", "22", "33"}));
        QVERIFY(m_page->startButton()->isEnabled());

        sim->clearRequests();
        QVERIFY(activate());
        QCOMPARE(sim->requestCount(), 0);
    }

    // Reads are tested: one that fails shows nothing of the read, and says
    // which register failed; another model, or none, is not a Brisko.
    void failedSettingsReadKeepsThePage_data()
    {
        QTest::addColumn<int>("refused"); // the register the module refuses; 0: another model answers
        QTest::addColumn<QString>("status1");
        QTest::addColumn<QString>("status2");
        QTest::newRow("40010 refused") << 40010 << "Communication failed reading 40010: settings not read"
                                       << "";
        QTest::newRow("another model") << 0 << ""
                                       << "This module is not a Brisko";
        QTest::newRow("40001 refused") << 40001 << "Communication failed reading 40001: settings not read"
                                       << "This module is not a Brisko";
    }
    void failedSettingsReadKeepsThePage()
    {
        QFETCH(int, refused);
        QFETCH(QString, status1);
        QFETCH(QString, status2);
        if (refused == 0)
            sim->injectFault(SimFault::WrongModel, 1, 13);
        else if (refused == 40001)
            sim->injectFault(SimFault::Exception, 1);
        else
            atRequest([](const SimRequest& r) { return r.reg == 40001; },
                      [this] { sim->injectFault(SimFault::Exception, 1); });
        m_page->windowActivated();
        QCOMPARE(text("labFW"), QStringLiteral("Firmware rel:"));
        QCOMPARE(text("labTimeout"), QStringLiteral("0"));
        QCOMPARE(text("txtVal(0)"), QStringLiteral("0"));
        QCOMPARE(ui.status(1), status1);
        QCOMPARE(ui.status(2), status2);
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->startButton()->isEnabled());
        QCOMPARE(ui.busyDepth, 0);
    }

    // Start: model and release, the settings read (no output reads), then
    // 40004..40007 polled with 6 and 6 retries; the settings are off while
    // polling, the parity type too although the working flags have parity
    // on; Stop switches them on again.
    void startReadsSettingsThenPolls()
    {
        QVERIFY(start());
        const QList<int> reads = singleReads();
        QCOMPARE(reads, QList<int>({40001, 40010, 40001, 40010, 40008, 40068, 40067, 40066, 40069, 40070, 40071}));
        for (const SimRequest& r : sim->requests())
            if (r.isRead() && r.countOrValue != 1)
                QCOMPARE(describe({r}), QStringList({"40004=4"}));
        QCOMPARE(text("labFW"), QStringLiteral("FW vers. : 3"));
        QCOMPARE(m_page->link().modCom().NumOfReadRetries, 6);
        QCOMPARE(m_page->link().modCom().NumOfWriteRetries, 6);
        QTRY_COMPARE(text("txtValRam(2)"), QStringLiteral("33"));
        QTRY_COMPARE(m_page->ReadFlagsFromForm(), 0x0008); // the working flags
        for (const char* name :
             {"CheckDelay12ms", "checkParity", "OptionEven", "OptionOdd", "cbBaud", "labAddress", "labTimeout",
              "txtVal(0)", "cbStartScale(2)", "buttReset", "buttWriteEEPROM", "buttStart"})
            QVERIFY2(!ctl(QLatin1String(name))->isEnabled(), name);
        QVERIFY(ctl("txtValRam(0)")->isEnabled());
        QVERIFY(ctl("buttStop")->isEnabled());
        QCOMPARE(text("Message"), QStringLiteral("OK"));
        sim->setReg(40004, 0x0004);
        QTRY_VERIFY(ctl<QCheckBox>("CheckDelay12ms")->isChecked());
        QVERIFY(writes().isEmpty()); // what the display shows is never written

        m_page->stopButton()->click();
        QVERIFY(!m_page->isPolling());
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(!ctl("OptionOdd")->isEnabled()); // the working flags shown last: parity off
        for (const char* name : {"checkParity", "labTimeout", "txtVal(0)", "buttReset", "buttWriteEEPROM", "buttStart"})
            QVERIFY2(ctl(QLatin1String(name))->isEnabled(), name);
    }

    // Until a block of its own comes in, the polling page shows nothing of
    // what another page left in ReadBuffer: the live boxes keep the values
    // the activation read, the settings controls what the settings read.
    void showsOnlyItsOwnBlocks_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("block refused") << int(SimFault::Exception);
        QTest::newRow("block garbled") << int(SimFault::BadCrc);
    }
    void showsOnlyItsOwnBlocks()
    {
        QFETCH(int, fault);
        QVERIFY(activate());
        sim->setReg(40005, 44);
        SharedState& s = shared();
        s.ReadBuffer[1] = 0x0004; // another page's leftovers
        s.ReadBuffer[2] = 999;
        // The blocks fail from the first one on.
        atRequest([](const SimRequest& r) { return r.reg == 40071; },
                  [this, fault] { sim->injectFault(SimFault(fault), -1); });
        QSignalSpy ticks(m_page->displayTimer(), &QTimer::timeout);
        m_page->startButton()->click();
        QVERIFY(m_page->isPolling());
        QTRY_VERIFY(ticks.count() >= 3);
        QCOMPARE(text("Message"), QStringLiteral("ERROR! Wrong Comm."));
        QCOMPARE(text("txtValRam(0)"), QStringLiteral("11"));
        QCOMPARE(m_page->ReadFlagsFromForm(), int(kFlags));
        sim->clearFaults();
        QTRY_COMPARE(text("txtValRam(0)"), QStringLiteral("44"));
        QCOMPARE(m_page->ReadFlagsFromForm(), 0x0008); // the module's working flags
    }

    // A new output value: the dialog's caption names the control index; an
    // accepted value is written as its nearest whole number (a half to the
    // even neighbour), limited to 0..10000; idle, on a port opened for it
    // after the model check, then the outputs are read back.
    void outputValueIdle_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("written"); // -1: nothing
        QTest::newRow("12.5") << 0 << "12.5" << 12;
        QTest::newRow("13.5") << 1 << "13.5" << 14;
        QTest::newRow("20000") << 2 << "20000" << 10000;
        QTest::newRow("-3") << 0 << "-3" << 0;
        QTest::newRow("abc") << 1 << "abc" << -1;
    }
    void outputValueIdle()
    {
        QFETCH(int, output);
        QFETCH(QString, entry);
        QFETCH(int, written);
        QVERIFY(activate());
        sim->clearRequests();
        setOutput(output, entry);
        QCOMPARE(m_captions, QStringList({QStringLiteral("Set new value of output %1").arg(output)}));
        if (written < 0) {
            QCOMPARE(messages(), QStringList({kNotNumeric}));
            QCOMPARE(sim->requestCount(), 0);
            return;
        }
        const int reg = 40005 + output;
        QCOMPARE(writeLog(), QStringList({QStringLiteral("%1=%2").arg(reg).arg(written)}));
        QCOMPARE(singleReads(), QList<int>({40001, 40005, 40006, 40007}));
        QCOMPARE(text(controlArrayName(QStringLiteral("txtValRam"), output)), QString::number(written));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(messages().isEmpty());
        QCOMPARE(ui.busyDepth, 0);
    }

    // Cancelled, or written while polling: between two block reads, and the
    // polling goes on.
    void outputValuePolling()
    {
        QVERIFY(start());
        sim->clearRequests();
        setOutput(1, std::nullopt);
        QVERIFY(writes().isEmpty());
        setOutput(1, QStringLiteral("4321"));
        QCOMPARE(writeLog(), QStringList({"40006=4321"}));
        QVERIFY(singleReads().isEmpty());
        QVERIFY(pollRounds());
        QVERIFY(m_page->isPolling());
        QTRY_COMPARE(text("txtValRam(1)"), QStringLiteral("4321"));
    }

    // An idle output write to another model writes nothing; a write the
    // module refuses is noted and nothing is read back.
    void outputWriteChecksTheModule()
    {
        QVERIFY(activate());
        sim->clearRequests();
        sim->injectFault(SimFault::WrongModel, 1, 13);
        setOutput(0, QStringLiteral("500"));
        QVERIFY(writes().isEmpty());
        QCOMPARE(messages(), QStringList({kWrongModel}));
        QVERIFY(!m_page->link().modCom().PortOpen());

        ui.clear();
        sim->clearRequests();
        atRequest([](const SimRequest& r) { return r.reg == 40001; },
                  [this] { sim->injectFault(SimFault::Exception, 1); });
        setOutput(0, QStringLiteral("500"));
        QCOMPARE(ui.status(1), QStringLiteral("unable to write 40005"));
        QCOMPARE(singleReads(), QList<int>({40001}));
        QCOMPARE(text("txtValRam(0)"), QStringLiteral("11"));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QCOMPARE(ui.busyDepth, 0);
    }

    // Default boxes are checked on Enter and when they lose focus; nothing
    // is written.
    void defaultBoxes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("notNumeric");
        QTest::newRow("decimal point") << "12.5"
                                       << "12,5" << false;
        QTest::newRow("above") << "123456789012"
                               << "10000" << false;
        QTest::newRow("below") << "-1"
                               << "0" << false;
        QTest::newRow("text") << "abc"
                              << "0" << true;
    }
    void defaultBoxes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, notNumeric);
        for (const char* how : {"Enter", "focus"}) {
            ui.clear();
            auto* box = ctl<QLineEdit>("txtVal(1)");
            box->setFocus();
            test::personTypes(box, typed);
            if (qstrcmp(how, "Enter") == 0)
                QTest::keyClick(box, Qt::Key_Return);
            else
                ctl<QLineEdit>("txtVal(2)")->setFocus();
            QTRY_COMPARE(box->text(), shown);
            // Leaving the box: the message once the focus change is over.
            QTRY_COMPARE(messages(), notNumeric ? QStringList{kNotNumeric} : QStringList{});
        }
        QCOMPARE(sim->requestCount(), 0);
    }

    // A default the module or a file gave outside the box's limits: passing
    // through the box (Tab) leaves it as given, and the box, Save and Write
    // EEPROM all say the same; what the person types is checked and limited.
    void defaultOutsideLimitsAgrees_data()
    {
        QTest::addColumn<bool>("fromFile"); // else read from the module
        QTest::addColumn<int>("given");
        QTest::addColumn<QString>("typed"); // "": nothing typed
        QTest::addColumn<QString>("shown"); // the box, the file's line and the word sent
        QTest::newRow("module 20000") << false << 20000 << ""
                                      << "20000";
        QTest::newRow("module 10001") << false << 10001 << ""
                                      << "10001";
        QTest::newRow("module 65535") << false << 65535 << ""
                                      << "65535";
        QTest::newRow("file 20000") << true << 20000 << ""
                                    << "20000";
        QTest::newRow("module 20000, 20000 typed") << false << 20000 << "20000"
                                                   << "10000";
        QTest::newRow("module 20000, 300 typed") << false << 20000 << "300"
                                                 << "300";
    }
    void defaultOutsideLimitsAgrees()
    {
        QFETCH(bool, fromFile);
        QFETCH(int, given);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        if (!fromFile)
            sim->setReg(40070, quint16(given));
        QVERIFY(activate());
        if (fromFile)
            QVERIFY(loadFile(settingsFile(QStringLiteral("Brisko"), goodLines(2, qPrintable(QString::number(given))))));
        auto* box = ctl<QLineEdit>("txtVal(1)");
        QCOMPARE(box->text(), QString::number(given));
        ui.clear();

        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        if (!typed.isEmpty()) {
            box->selectAll();
            QTest::keyClicks(box, typed);
        }
        QTest::keyClick(box, Qt::Key_Tab);
        QTRY_VERIFY(!box->hasFocus());
        QCOMPARE(box->text(), shown);
        QCOMPARE(messages(), QStringList());

        const std::optional<QByteArray> saved = savedFile();
        QVERIFY(saved);
        QCOMPARE(saved->split('\n').value(3).trimmed(), "\"" + shown.toLatin1() + "\"");

        sim->clearRequests();
        m_page->writeEepromButton()->click();
        QCOMPARE(messages(), QStringList({kEepromDone}));
        QVERIFY2(writeLog().contains(QStringLiteral("40070=") + shown), qPrintable(writeLog().join(' ')));
    }

    // Write EEPROM: the model checked, then the six copies in order, and the
    // restart message; a restart takes the new address.
    void writeEepromOrder()
    {
        QVERIFY(activate());
        entries.enqueue(QStringLiteral("12"));
        click(ctl("labAddress"));
        QCOMPARE(entryLimits, (QList<QPair<int, int>>{{1, 15}}));
        test::personTypes(ctl<QLineEdit>("txtVal(0)"), QStringLiteral("12,5"));
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        QCOMPARE(singleReads(), QList<int>({40001}));
        QCOMPARE(writeLog(), QStringList({QStringLiteral("40068=%1").arg(kFlags), "40066=268", "40067=120", "40069=12",
                                          "40070=200", "40071=300"}));
        QCOMPARE(messages(), QStringList({kEepromDone}));
        QCOMPARE(ui.messages.last().icon, MsgIcon::Exclamation);
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->writeEepromButton()->isEnabled());

        sim->restart();
        QCOMPARE(sim->address(), 12);
        QCOMPARE(sim->baud(), 9600);
        QCOMPARE(sim->reg(40069 - 64), quint16(12));
    }

    // Every value is built and checked first: one that cannot be sent is
    // named and nothing at all goes to the module; a failing write ends the
    // sequence without the success message.
    void writeEepromRefusals_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named");
        QTest::newRow("fresh safe time") << "labTimeout"
                                         << "0"
                                         << "safe time \"0\"";
        QTest::newRow("default above") << "txtVal(2)"
                                       << "10001"
                                       << "default value of output 3";
        QTest::newRow("default text") << "txtVal(0)"
                                      << "x1"
                                      << "default value of output 1";
        QTest::newRow("no baud rate") << "cbBaud"
                                      << ""
                                      << "no baud rate is selected";
    }
    void writeEepromRefusals()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, named);
        ctl<QLabel>("labTimeout")->setText(QStringLiteral("100"));
        if (auto* list = m_page->findChild<QComboBox*>(control))
            list->setCurrentIndex(-1);
        else if (auto* label = m_page->findChild<QLabel*>(control))
            label->setText(value);
        else
            ctl<QLineEdit>(control)->setText(value);
        if (control != QLatin1String("labTimeout"))
            ctl<QLabel>("labTimeout")->setText(QStringLiteral("100"));
        m_page->writeEepromButton()->click();
        QCOMPARE(sim->requestCount(), 0);
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages().first().contains(named), qPrintable(messages().first()));
        QVERIFY(!messages().contains(kEepromDone));
    }
    void writeEepromFailingWrite()
    {
        QVERIFY(activate());
        sim->clearRequests();
        atRequest([](const SimRequest& r) { return r.isWrite() && r.reg == 40068; },
                  [this] { sim->injectFault(SimFault::Exception, 1); });
        m_page->writeEepromButton()->click();
        QCOMPARE(writeLog(), QStringList({QStringLiteral("40068=%1").arg(kFlags), "40066=261"}));
        QCOMPARE(messages(),
                 QStringList({"EEProm not updated! unable to write 40066\nWritten: 40068\n"
                              "Not confirmed: 40066 (the module failed while doing it, exception 4: device failure)\n"
                              "Not written: "
                              "40067, 40069, 40070, 40071"}));
        QCOMPARE(ui.status(1), QStringLiteral("unable to write 40066"));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(m_page->writeEepromButton()->isEnabled());
        QCOMPARE(ui.busyDepth, 0);
    }

    // The module keeps its address in bits 0..3 and the baud code in bits
    // 8..10; the label shows `word And 15` (0 too), a code without a rate
    // shows no entry.
    void baudAddressWord_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("address");
        QTest::newRow("0x0185") << 0x0185 << "9600"
                                << "5";
        QTest::newRow("0x03F7 other bits") << 0x03F7 << "38400"
                                           << "7";
        QTest::newRow("0x0400 address 0") << 0x0400 << "57600"
                                          << "0";
        QTest::newRow("0x050C code 5") << 0x050C << ""
                                       << "12";
    }
    void baudAddressWord()
    {
        QFETCH(int, word);
        QFETCH(QString, baud);
        QFETCH(QString, address);
        ctl<QComboBox>("cbBaud")->setCurrentText(QStringLiteral("2400"));
        ctl<QLabel>("labAddress")->setText(QStringLiteral("9"));
        sim->setReg(40066, word);
        QVERIFY(activate());
        QCOMPARE(ctl<QComboBox>("cbBaud")->currentText(), baud);
        QCOMPARE(text("labAddress"), address);
    }

    // Module Reset while idle: model checked, 1 written to 40008; the module
    // restarts on its copies.
    void moduleReset()
    {
        QVERIFY(activate());
        sim->setReg(40005, 999);
        sim->clearRequests();
        m_page->resetButton()->click();
        QCOMPARE(singleReads(), QList<int>({40001}));
        QCOMPARE(writeLog(), QStringList({"40008=1"}));
        QCOMPARE(messages(), QStringList({"Module is Resetted!"}));
        QCOMPARE(sim->reg(40005), quint16(100));
        QVERIFY(!m_page->link().modCom().PortOpen());

        ui.clear();
        sim->clearRequests();
        sim->injectFault(SimFault::WrongModel, 1, 2);
        m_page->resetButton()->click();
        QVERIFY(writes().isEmpty());
        QCOMPARE(messages(), QStringList({kWrongModel}));
    }

    // Activation never takes StartComm from another page that polls (and
    // then reads nothing); a flag nobody holds is cleared.
    void activationWhileAnotherPagePolls()
    {
        struct PollingPage : test::TestPage {
            using TestPage::TestPage;
            bool isPolling() const override { return true; }
        } other(PageTamsel);
        other.load();
        shared().StartComm = true;
        m_page->windowActivated();
        QVERIFY(shared().StartComm);
        QVERIFY(!shared().PageActivated);
        QCOMPARE(sim->requestCount(), 0);

        other.unload();
        QVERIFY(activate());
        QVERIFY(!shared().StartComm);
        QVERIFY(sim->requestCount() > 0);
    }

    // Six lines that come back as they went; a file that is bad anywhere
    // changes nothing; a save that cannot build a value leaves the old file,
    // one the module would not take is saved as the page shows it.
    void settingsFileRoundTrip()
    {
        QVERIFY(activate());
        entries.enqueue(QStringLiteral("12"));
        click(ctl("labAddress"));
        ctl<QLineEdit>("txtVal(1)")->setText(QStringLiteral("12,5"));
        const QString path = m_dir.filePath(QStringLiteral("brisko.txt"));
        QVERIFY(SaveData(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray expected = QStringLiteral("\"DATAFORMAT 1.0 Brisko\"\r\n\"%1\"\r\n\"100\"\r\n\"12,5\"\r\n"
                                                   "\"300\"\r\n\"268\"\r\n\"120\"\r\n")
                                        .arg(kFlags)
                                        .toLatin1();
        QCOMPARE(f.readAll(), expected);
        f.close();

        // Another page state, then the file back.
        ctl<QCheckBox>("CheckDelay12ms")->click();
        ctl<QComboBox>("cbBaud")->setCurrentText(QStringLiteral("1200"));
        ctl<QLabel>("labAddress")->setText(QStringLiteral("3"));
        ctl<QLabel>("labTimeout")->setText(QStringLiteral("10"));
        ctl<QLineEdit>("txtVal(1)")->setText(QStringLiteral("7"));
        sim->clearRequests();
        QVERIFY(LoadData(path));
        QCOMPARE(sim->requestCount(), 0);
        QCOMPARE(m_page->ReadFlagsFromForm(), int(kFlags));
        QCOMPARE(ctl<QComboBox>("cbBaud")->currentText(), QStringLiteral("9600"));
        QCOMPARE(text("labAddress"), QStringLiteral("12"));
        QCOMPARE(text("labTimeout"), QStringLiteral("120"));
        QCOMPARE(text("txtVal(1)"), QStringLiteral("12,5"));

        // A label the program set is a display, not the person's: the file
        // keeps the safe time it gave, and is saved as it was.
        ctl<QLabel>("labTimeout")->setText(QStringLiteral("none"));
        QVERIFY(SaveData(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
        f.close();

        // A safe time 0 and a default of 20000, as a module may hold them:
        // saved and loaded as shown; Write EEPROM refuses them.
        m_page->settings()->show(brisko::RegSafeTime, 0);
        ctl<QLineEdit>("txtVal(2)")->setText(QStringLiteral("20000"));
        QVERIFY(SaveData(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().endsWith("\"20000\"\r\n\"268\"\r\n\"0\"\r\n"));
        f.close();
        ctl<QLabel>("labTimeout")->setText(QStringLiteral("120"));
        QVERIFY(LoadData(path));
        QCOMPARE(text("labTimeout"), QStringLiteral("0"));
        QCOMPARE(text("txtVal(2)"), QStringLiteral("20000"));
    }

    void badFileChangesNothing_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("why"); // part of the refusal ("": any)
        const QStringList good = goodLines();
        const auto with = goodLines;
        QTest::newRow("undefined flag bit") << with(0, "2461") << "";
        QTest::newRow("flag word text") << with(0, "abc") << "";
        QTest::newRow("default text") << with(1, "x") << "";
        QTest::newRow("default beyond a word")
            << with(2, "70000") << "Value 3 of the settings file (\"70000\"): 70000 is not a 16-bit word";
        QTest::newRow("bits beside the address") << with(4, "389")
                                                 << "Value 5 of the settings file (\"389\"): the module address 133 "
                                                    "does not fit the four-bit address field (1 to 15)";
        QTest::newRow("address 16") << with(4, "272")
                                    << "Value 5 of the settings file (\"272\"): the module address 16 does not fit the "
                                       "four-bit address field (1 to 15)";
        QTest::newRow("baud code 5") << with(4, "1292") << "";
        QTest::newRow("safe time 65536") << with(5, "65536") << "";
        QTest::newRow("safe time decimals") << with(5, "12,5") << "";
        QTest::newRow("five lines") << good.mid(0, 5) << "";
        QTest::newRow("21 lines") << (QStringList(good) + QStringList(15, "1")) << "";
    }
    void badFileChangesNothing()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, why);
        QVERIFY(activate());
        QByteArray bytes = "\"DATAFORMAT 1.0 Brisko\"\r\n";
        for (const QString& l : lines)
            bytes += "\"" + l.toLatin1() + "\"\r\n";
        const QString path = m_dir.filePath(QStringLiteral("bad.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        auto state = [this] {
            return QStringList{
                QString::number(m_page->ReadFlagsFromForm()), text("txtVal(0)"),  text("txtVal(1)"), text("txtVal(2)"),
                ctl<QComboBox>("cbBaud")->currentText(),      text("labAddress"), text("labTimeout")};
        };
        const QStringList before = state();
        QVERIFY(!LoadData(path));
        QCOMPARE(state(), before);
        QCOMPARE(messages().size(), 1);
        QVERIFY(!messages().first().startsWith(QStringLiteral("Data correctly loaded")));
        QVERIFY2(messages().first().contains(why), qPrintable(messages().first()));
    }

    // Files as stored in the field load: a default or safe time the module
    // does not take (Write EEPROM refuses it), an address 0 (as the page
    // shows and saves a module's), a safe time read as signed and written
    // negative, lines after the sixth.
    void fieldFilesLoad_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        const QStringList good = goodLines();
        const auto with = goodLines;
        QTest::newRow("default above") << with(2, "10001") << "txtVal(1)"
                                       << "10001";
        QTest::newRow("default -1") << with(3, "-1") << "txtVal(2)"
                                    << "-1";
        QTest::newRow("safe time 0") << with(5, "0") << "labTimeout"
                                     << "0";
        QTest::newRow("safe time 251") << with(5, "251") << "labTimeout"
                                       << "251";
        QTest::newRow("address 0") << with(4, "256") << "labAddress"
                                   << "0";
        QTest::newRow("safe time -25536") << with(5, "-25536") << "labTimeout"
                                          << "40000";
        QTest::newRow("seven lines") << (QStringList(good) << "1") << "labTimeout"
                                     << "120";
        QTest::newRow("20 lines") << (QStringList(good) + QStringList(14, "x")) << "labTimeout"
                                  << "120";
    }
    void fieldFilesLoad()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QVERIFY(activate());
        QVERIFY2(loadFile(settingsFile(QStringLiteral("Brisko"), lines)), qPrintable(ui.messageTexts().join('|')));
        QCOMPARE(text(control), shown);
        if (control != QLatin1String("labAddress"))
            QCOMPARE(text("labAddress"), QStringLiteral("12"));
    }
};

QTEST_MAIN(TestBriskoPage)
#include "test_briskopage.moc"
