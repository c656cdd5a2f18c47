// The Tamsel page against a simulated Tamsel module: through the real page,
// its real ModCom and a pseudo-terminal, with the controls found by name.
#include "personedit.h"
#include "armetor.h"
#include "digitalinputpages.h"
#include "lamp.h"
#include "modcom.h"
#include "navigation.h"
#include "pagefixture.h"
#include "pagefactory.h"
#include "scriptedui.h"
#include "settingsfile.h"
#include "simmodule.h"
#include "state.h"
#include "tamsel.h"
#include "valueentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QQueue>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

using namespace kalvix;
using kalvix::sim::SimFault;
using kalvix::sim::SimModule;
using kalvix::sim::SimRequest;

namespace {
constexpr int kBaud = 38400;
const QString kEepromDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");

QString bits(const std::function<bool(int)>& on)
{
    QString s;
    for (int i = 0; i < 5; ++i)
        s += on(i) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}
} // namespace

class TestTamsel : public QObject, test::PageFixture {
    Q_OBJECT

    SimModule* m_sim = nullptr; // the fixture's module
    test::ScriptedUserInterface* m_ui = &ui;
    std::unique_ptr<Tamsel> m_page;

    QCheckBox* box(int n) const { return ctl<QCheckBox>(QStringLiteral("CheckDIN%1").arg(n)); }
    QRadioButton* option(int n) const { return ctl<QRadioButton>(QStringLiteral("OptionDIN%1").arg(n)); }
    QLabel* label(const QString& name) const { return ctl<QLabel>(name); }
    QComboBox* baud() const { return ctl<QComboBox>(QStringLiteral("BaudDIN")); }
    QLabel* el(const char* array, int i) const { return ctl<QLabel>(controlArrayName(QString::fromLatin1(array), i)); }
    ARMetor* meter(int input) const { return ctl<ARMetor>(QStringLiteral("BargDIN%1").arg(input)); }

    using PageFixture::click;
    void click(const QString& name) { click(ctl<QWidget>(name)); }

    QString inputLamps() const
    {
        return bits([this](int i) { return ctl<Lamp>(QStringLiteral("StatoIN(%1)").arg(i))->isOn(); });
    }
    QString overflowLamps() const
    {
        return bits([this](int i) {
            const QColor c = labelLampColour(el("OverFlowIN", i));
            if (c == QColor(255, 0, 0))
                return true;
            if (c != QColor(64, 0, 0))
                qWarning() << "overflow lamp" << i << "has colour" << c;
            return false;
        });
    }

    void start()
    {
        click(QStringLiteral("StartDIN"));
        if (!m_page->isPolling())
            qWarning() << "Start failed:" << m_ui->messageTexts();
    }

    // Lets a few block reads and display ticks run.
    void pollAWhile()
    {
        const int before = m_sim->requestCount();
        QTRY_VERIFY(m_sim->requestCount() >= before + 3);
        QTest::qWait(250);
    }

    // The request for register `reg` and every one after it get `fault`.
    void faultFrom(int reg, SimFault fault)
    {
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(m_sim, &SimModule::requestReceived, this, [this, reg, fault, conn](const SimRequest& r) {
            if (r.reg == reg - 1) {
                m_sim->injectFault(fault, -1);
                disconnect(*conn);
            }
        });
    }

    void setModule(int firmware, quint16 status, quint16 flags, quint16 baudAddr)
    {
        m_sim->setFirmware(firmware);
        m_sim->setReg(40002, status);
        m_sim->setReg(40009, flags);
        m_sim->setReg(40010, baudAddr);
        m_sim->setReg(40074, baudAddr);
    }

private Q_SLOTS:
    void initTestCase() { registerDigitalInputPages(); }

    void init()
    {
        QVERIFY(setUpPage(PageTamsel, 3, kBaud));
        m_sim = sim.get();

        m_page = std::make_unique<Tamsel>();
        pageUnderTest = m_page.get();
        m_page->resize(700, 500);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        m_sim->clearRequests();
    }
    void cleanup()
    {
        if (m_page && m_page->isPolling())
            m_page->StopCommunication();
        m_page.reset();
        m_sim->clearFaults();
    }

    // The page as the page factory and the framework see it.
    void pageIdentity()
    {
        QCOMPARE(m_page->objectName(), QStringLiteral("Tamsel"));
        QCOMPARE(m_page->windowTitle(), QStringLiteral("Tamsel  WINDOW"));
        QCOMPARE(m_page->pageNumber(), 0);
        QCOMPARE(pages::loaded(PageTamsel), static_cast<ModelPageApi*>(m_page.get()));
        QCOMPARE(label(QStringLiteral("FirmwDIN"))->text(), QStringLiteral("Firmware rel:"));
        QCOMPARE(baud()->currentText(), QStringLiteral("9600"));
        QCOMPARE(baud()->count(), 5);
        QVERIFY(!label(QStringLiteral("LabelFASTDIN"))->isVisible());
        QVERIFY(!box(3)->isVisible());
        QVERIFY(!option(1)->isEnabled() && !option(2)->isEnabled());
        QCOMPARE(el("StatoIN", 2)->toolTip(), QStringLiteral("40002.2 - Input 3"));
        QCOMPARE(el("OverFlowIN", 4)->toolTip(), QStringLiteral("40002.12 - Overflow Input 5"));
        QCOMPARE(el("TotIN", 1)->toolTip(), QStringLiteral("40004 - Counter Input 2"));
        QCOMPARE(el("LabelIN", 4)->text(), QStringLiteral("Input 5"));
        QCOMPARE(box(5)->text(), QStringLiteral("Delay 12ms "));
        QCOMPARE(box(5)->toolTip(), QStringLiteral("40009.2 - Latency Time"));
        QCOMPARE(label(QStringLiteral("AddressDIN"))->toolTip(), QStringLiteral("40010(L) - Module Address"));
        QCOMPARE(baud()->toolTip(), QStringLiteral("40010(H) - Module Baud Rate"));

        clearPageCreators();
        registerDigitalInputPages();
        PageWidget made = createPage(PageTamsel);
        QVERIFY(qobject_cast<Tamsel*>(made.widget));
        delete made.widget;
        clearPageCreators();
    }

    // A counter field shows its widest count whole, inside its frame, with
    // the system's font at any size.
    void counterFieldsHoldFiveDigits()
    {
        m_page.reset();
        const QFont before = QApplication::font();
        QFont big = before;
        big.setPixelSize(20);
        QApplication::setFont(big);
        m_page = std::make_unique<Tamsel>();
        pageUnderTest = m_page.get();
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QApplication::setFont(before);
        for (int i = 0; i < 5; ++i) {
            QLabel* tot = el("TotIN", i);
            QVERIFY2(QFontMetrics(tot->font()).horizontalAdvance(QStringLiteral("65535")) < tot->contentsRect().width(),
                     qPrintable(QStringLiteral("TotIN(%1) is too narrow").arg(i)));
        }
    }

    // Start reads the block once and shows all of it (ManageDIN), with the
    // firmware rules of the module's release.
    void startShowsTheModule_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("baudAddr");
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("overflows");
        QTest::addColumn<bool>("parity");
        QTest::addColumn<bool>("odd");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("rate");
        QTest::newRow("0x011F, even parity, 0x0305, release 3") << 3 << 0x011F << 0x0008 << 0x0305 << "11111"
                                                                << "10000" << true << false << "5"
                                                                << "38400";
        QTest::newRow("0x1F01, odd without parity, release 2") << 2 << 0x1F01 << 0x0010 << 0x0305 << "10000"
                                                               << "11111" << false << true << "5"
                                                               << "38400";
        // A code the list lacks: no entry (the word goes back as it stands).
        QTest::newRow("code 6 on the five-rate list shows no rate") << 2 << 0x0000 << 0x0018 << 0x0611 << "00000"
                                                                    << "00000" << true << true << "17"
                                                                    << "";
        QTest::newRow("release 1: parity options still follow bit 3") << 1 << 0x0A14 << 0x0008 << 0x0002 << "00101"
                                                                      << "01010" << true << false << "2"
                                                                      << "4800";
    }
    void startShowsTheModule()
    {
        QFETCH(int, firmware);
        QFETCH(int, status);
        QFETCH(int, flags);
        QFETCH(int, baudAddr);
        setModule(firmware, quint16(status), quint16(flags), quint16(baudAddr));
        for (int i = 0; i < 5; ++i)
            m_sim->setReg(40003 + i, quint16(1000 * (i + 1)));
        m_sim->setReg(40008, 25);

        start();
        QVERIFY(m_page->isPolling());
        QVERIFY(shared().StartComm);
        QCOMPARE(shared().CommDeviceKind, 1);
        QVERIFY(navigationLocked());
        QVERIFY(!ctl<QPushButton>(QStringLiteral("StartDIN"))->isEnabled());
        QCOMPARE(label(QStringLiteral("MessageDIN"))->text(), QString());
        // The Tamsel writes its release as plain digits: one blank only.
        QCOMPARE(label(QStringLiteral("FirmwDIN"))->text(), QStringLiteral("Firmware rel: %1").arg(firmware));

        QTEST(inputLamps(), "inputs");
        QTEST(overflowLamps(), "overflows");
        for (int i = 0; i < 5; ++i)
            QCOMPARE(el("TotIN", i)->text(), QString::number(1000 * (i + 1)));
        QCOMPARE(label(QStringLiteral("FilterDIN"))->text(), QStringLiteral("25"));
        QTEST(box(6)->isChecked(), "parity");
        QTEST(option(1)->isEnabled(), "parity");
        QTEST(option(2)->isEnabled(), "parity");
        QTEST(option(2)->isChecked(), "odd");
        QCOMPARE(option(1)->isChecked(), !option(2)->isChecked());
        QTEST(label(QStringLiteral("AddressDIN"))->text(), "address");
        QTEST(baud()->currentText(), "rate");
        QCOMPARE(m_page->flagWord(), quint16(flags));

        // Firmware rules: seven rates from release 3, the settings boxes from release 2.
        QCOMPARE(baud()->count(), firmware >= 3 ? 7 : 5);
        QCOMPARE(baud()->itemText(0), firmware >= 3 ? QStringLiteral("1200") : QStringLiteral("4800"));
        QCOMPARE(baud()->itemData(0).toInt(), firmware >= 3 ? 6 : 0);
        for (int n : {3, 4, 5, 6})
            QCOMPARE(box(n)->isEnabled(), firmware >= 2);
        QVERIFY(box(1)->isEnabled() && box(2)->isEnabled());
    }

    // CheckFWVersion as the device scan calls it, and only once per activation at Start.
    void firmwareCheck()
    {
        m_page->CheckFWVersion(3);
        QCOMPARE(label(QStringLiteral("FirmwDIN"))->text(), QStringLiteral("FW. Release: 3"));
        QStringList rates;
        QList<int> codes;
        for (int i = 0; i < baud()->count(); ++i)
            rates << baud()->itemText(i), codes << baud()->itemData(i).toInt();
        QCOMPARE(rates, QStringList({"1200", "2400", "4800", "9600", "19200", "38400", "57600"}));
        QCOMPARE(codes, QList<int>({6, 7, 0, 1, 2, 3, 4}));
        QVERIFY(m_page->actions().firmwareChecked());

        m_page->CheckFWVersion(2);
        rates.clear(), codes.clear();
        for (int i = 0; i < baud()->count(); ++i)
            rates << baud()->itemText(i), codes << baud()->itemData(i).toInt();
        QCOMPARE(rates, QStringList({"4800", "9600", "19200", "38400", "57600"}));
        QCOMPARE(codes, QList<int>({0, 1, 2, 3, 4}));

        // The rules ran already: a Start on a release-3 module keeps five rates
        // until the page is deactivated.
        start();
        QCOMPARE(baud()->count(), 5);
        m_page->StopCommunication();
        m_page->windowDeactivated();
        start();
        QCOMPARE(baud()->count(), 7);
    }

    // The periodic display while polling: lamps, counters, meters and flags
    // follow the module; filter, address and baud are left alone.
    void periodicDisplay()
    {
        setModule(3, 0x011F, 0x0000, 0x0305);
        m_sim->setReg(40008, 25);
        start();
        QVERIFY(m_page->isPolling());

        m_sim->setReg(40002, 0x1F01);
        m_sim->setReg(40003, 32768);
        m_sim->setReg(40004, 65535);
        m_sim->setReg(40005, 13107);
        m_sim->setReg(40009, 0x0080);
        m_sim->setReg(40008, 99);
        m_sim->setReg(40010, 0x0207);
        QTRY_COMPARE(el("TotIN", 0)->text(), QStringLiteral("32768"));
        QTRY_COMPARE(meter(1)->percent(), 50);
        QCOMPARE(meter(2)->percent(), 100);
        QTRY_COMPARE(meter(3)->percent(), 20);
        QCOMPARE(meter(4)->percent(), 0);
        QCOMPARE(inputLamps(), QStringLiteral("10000"));
        QCOMPARE(overflowLamps(), QStringLiteral("11111"));
        QTRY_VERIFY(box(1)->isChecked());
        QVERIFY(label(QStringLiteral("LabelFASTDIN"))->isVisible());
        QCOMPARE(m_page->flagWord(), quint16(0x0080));
        QCOMPARE(label(QStringLiteral("MessageDIN"))->text(), QStringLiteral("OK"));

        m_sim->setReg(40009, 0x0000);
        QTRY_VERIFY(!label(QStringLiteral("LabelFASTDIN"))->isVisible());
        QVERIFY(!box(1)->isChecked());
        pollAWhile();
        QCOMPARE(label(QStringLiteral("FilterDIN"))->text(), QStringLiteral("25"));
        QCOMPARE(label(QStringLiteral("AddressDIN"))->text(), QStringLiteral("5"));
        QCOMPARE(baud()->currentText(), QStringLiteral("38400"));

        // A line that fails: the label says so and polling goes on.
        m_sim->injectFault(SimFault::Silence, -1);
        QTRY_COMPARE(label(QStringLiteral("MessageDIN"))->text(), QStringLiteral("ERROR! Wrong Comm."));
        QVERIFY(m_page->isPolling());
        QCOMPARE(m_page->flagWord(), quint16(0x0000));
        m_sim->clearFaults();
        QTRY_COMPARE(label(QStringLiteral("MessageDIN"))->text(), QStringLiteral("OK"));
    }

    // The device read shows the module's registers one by one, the address
    // and baud rate from the EEPROM copy 40074; the meters are left alone.
    void deviceRead()
    {
        m_page->CheckFWVersion(3);
        setModule(3, 0x011F, 0x0019, 0x0301);
        m_sim->setReg(40074, 0x0305);
        m_sim->setReg(40003, 32768);
        m_sim->setReg(40007, 65535);
        m_sim->setReg(40008, 12);

        QVERIFY(m_page->ReadEEPromFlags());
        QVERIFY(!m_page->link().modCom().PortOpen());
        QCOMPARE(inputLamps(), QStringLiteral("11111"));
        QCOMPARE(overflowLamps(), QStringLiteral("10000"));
        QCOMPARE(el("TotIN", 0)->text(), QStringLiteral("32768"));
        QCOMPARE(el("TotIN", 4)->text(), QStringLiteral("65535"));
        QCOMPARE(meter(1)->percent(), 100); // untouched since load
        QCOMPARE(label(QStringLiteral("FilterDIN"))->text(), QStringLiteral("12"));
        QCOMPARE(label(QStringLiteral("AddressDIN"))->text(), QStringLiteral("5"));
        QCOMPARE(baud()->currentText(), QStringLiteral("38400"));
        QVERIFY(box(2)->isChecked() && box(6)->isChecked() && !box(4)->isChecked());
        QVERIFY(option(2)->isChecked());
        // The working flag word is the one the boxes show.
        QCOMPARE(m_page->flagWord(), quint16(0x0019));
        QVERIFY(m_ui->messages.isEmpty());
    }

    // A device read that cannot complete changes nothing on the page.
    void deviceReadFails_data()
    {
        QTest::addColumn<int>("failAt"); // 40001: another model; else that register's read fails
        QTest::addColumn<QString>("status1");
        QTest::newRow("another model") << 40001 << QString();
        QTest::newRow("40002 fails") << 40002
                                     << QStringLiteral("Communication failed reading 40002: settings not read");
        QTest::newRow("40009 fails") << 40009
                                     << QStringLiteral("Communication failed reading 40009: settings not read");
    }
    void deviceReadFails()
    {
        QFETCH(int, failAt);
        setModule(3, 0x1F1F, 0x00BF, 0x0305);
        m_sim->setReg(40003, 500);
        m_sim->setReg(40008, 33);
        if (failAt == 40001)
            m_sim->injectFault(SimFault::WrongModel, -1, 2);
        else
            faultFrom(failAt, SimFault::Exception);

        m_page->ReadEEPromFlags();
        QVERIFY(!m_page->link().modCom().PortOpen());
        QCOMPARE(inputLamps(), QStringLiteral("00000"));
        QCOMPARE(overflowLamps(), QStringLiteral("00000"));
        QCOMPARE(el("TotIN", 0)->text(), QStringLiteral("0"));
        QCOMPARE(label(QStringLiteral("FilterDIN"))->text(), QStringLiteral("1"));
        QCOMPARE(label(QStringLiteral("AddressDIN"))->text(), QStringLiteral("1"));
        QCOMPARE(baud()->currentText(), QStringLiteral("9600"));
        QVERIFY(!box(1)->isChecked() && !box(2)->isChecked() && !box(6)->isChecked());
        QCOMPARE(m_page->flagWord(), quint16(0));
        QVERIFY(m_ui->messages.isEmpty());
        QTEST(m_ui->status(1), "status1");
    }

    // Live flag edits: read 40009, change one bit, write it back at once;
    // by mouse or keyboard alike.
    void liveFlagEdits()
    {
        setModule(3, 0, 0x0001, 0x0301);
        start();
        QVERIFY(box(2)->isChecked());

        auto edit = [&](QWidget* w, bool keyboard, quint16 expected) {
            m_sim->clearRequests();
            if (keyboard)
                QTest::keyClick(w, Qt::Key_Space);
            else
                click(w);
            const QVector<SimRequest> rs = m_sim->requests();
            int read = -1;
            for (int i = 0; i < rs.size(); ++i)
                if (rs[i].isRead() && rs[i].reg == 40009 && rs[i].countOrValue == 1)
                    read = i;
            QVERIFY2(read >= 0, "40009 was not read");
            QVERIFY2(read + 1 < rs.size(), "nothing followed the read");
            QCOMPARE(rs[read + 1].function, 6);
            QCOMPARE(rs[read + 1].reg, 40009);
            QCOMPARE(quint16(rs[read + 1].countOrValue), expected);
            QCOMPARE(m_sim->reg(40009), expected);
            QCOMPARE(m_page->flagWord(), expected);
        };
        edit(box(2), false, 0x0000); // "Negate Inputs" checked: cleared
        QVERIFY(!box(2)->isChecked());
        edit(box(4), false, 0x0002); // "Down Counters" unchecked: set
        QVERIFY(box(4)->isChecked());
        edit(box(5), true, 0x0006); // "Delay 12ms " by keyboard
        QVERIFY(box(5)->isChecked());
        edit(box(6), true, 0x000E); // parity on: both options usable
        QVERIFY(box(6)->isChecked() && option(1)->isEnabled() && option(2)->isEnabled());
        edit(option(2), false, 0x001E);
        QVERIFY(option(2)->isChecked());
        edit(option(1), false, 0x000E);
        QVERIFY(option(1)->isChecked());
        edit(box(6), false, 0x0006); // parity off: options disabled
        QVERIFY(!option(1)->isEnabled() && !option(2)->isEnabled());

        // Polling goes on after each edit, and the display agrees.
        pollAWhile();
        QVERIFY(m_page->isPolling());
        QVERIFY(!box(2)->isChecked() && box(4)->isChecked() && box(5)->isChecked() && !box(6)->isChecked());
    }

    // "10KHz Counter" goes by FastCounting: the first press after an
    // activation sets bit 7 whatever the module holds.
    void fastCounting()
    {
        setModule(3, 0, 0x0080, 0x0301);
        start();
        QTRY_VERIFY(label(QStringLiteral("LabelFASTDIN"))->isVisible());
        m_page->windowActivated();
        QCOMPARE(m_page->fastCounting(), 0);

        m_sim->clearRequests();
        click(box(1));
        QCOMPARE(describe(writes()), QStringList({"40009=128"}));
        QVERIFY(label(QStringLiteral("LabelFASTDIN"))->isVisible());
        QVERIFY(box(1)->isChecked());
        QCOMPARE(m_page->fastCounting(), 1);

        m_sim->clearRequests();
        QTest::keyClick(box(1), Qt::Key_Space);
        QCOMPARE(describe(writes()), QStringList({"40009=0"}));
        QVERIFY(!label(QStringLiteral("LabelFASTDIN"))->isVisible());
        QVERIFY(!box(1)->isChecked());
        QCOMPARE(m_page->fastCounting(), 0);
    }

    // A live edit whose read fails writes nothing and says so.
    void liveEditReadFails_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("reg");
        QTest::newRow("flag box") << "CheckDIN2" << 40009;
        QTest::newRow("overflow lamp") << "OverFlowIN(0)" << 40002;
    }
    void liveEditReadFails()
    {
        QFETCH(QString, control);
        QFETCH(int, reg);
        setModule(3, 0x0101, 0x0001, 0x0301);
        start();
        pollAWhile();
        QCOMPARE(overflowLamps(), QStringLiteral("10000"));

        m_sim->clearRequests();
        m_sim->injectFault(SimFault::Silence, -1);
        click(control);
        QVERIFY(writes().isEmpty());
        QCOMPARE(m_sim->reg(40009), quint16(0x0001));
        QCOMPARE(m_sim->reg(40002), quint16(0x0101));
        QCOMPARE(label(QStringLiteral("MessageDIN"))->text(),
                 QStringLiteral("ERROR! Wrong Comm. %1 not changed").arg(reg));
        QCOMPARE(m_ui->status(1), QStringLiteral("unable to read %1: nothing written").arg(reg));
        QVERIFY(box(2)->isChecked());
        QCOMPARE(m_page->flagWord(), quint16(0x0001));
        QCOMPARE(overflowLamps(), QStringLiteral("10000"));
        QVERIFY(m_page->isPolling());

        m_sim->clearFaults();
        QTRY_COMPARE(label(QStringLiteral("MessageDIN"))->text(), QStringLiteral("OK"));
    }

    // Clearing an overflow writes 40002 back as read, less that one bit.
    void overflowClear()
    {
        setModule(3, 0x1F1F, 0, 0x0301);
        start();
        m_sim->clearRequests();
        click(QStringLiteral("OverFlowIN(2)"));
        QCOMPARE(describe(writes()), QStringList({"40002=6943"})); // 0x1B1F
        QCOMPARE(m_sim->reg(40002), quint16(0x1B1F));
        QCOMPARE(overflowLamps(), QStringLiteral("11011"));
        pollAWhile();
        QCOMPARE(overflowLamps(), QStringLiteral("11011"));
        QCOMPARE(inputLamps(), QStringLiteral("11111"));
    }

    // The counter preset asks for 0..65535 and writes the counter's register.
    void counterPreset()
    {
        setModule(3, 0, 0, 0x0301);
        m_sim->setReg(40004, 77);
        start();
        m_sim->clearRequests();
        entries << QStringLiteral("1234");
        click(QStringLiteral("TotIN(1)"));
        QCOMPARE(entryLimits, (QList<QPair<int, int>>{{0, 65535}}));
        QCOMPARE(describe(writes()), QStringList({"40004=1234"}));
        QCOMPARE(m_sim->reg(40004), quint16(1234));
        QCOMPARE(el("TotIN", 1)->text(), QStringLiteral("1234"));

        m_sim->clearRequests();
        entries << std::nullopt; // Cancel
        click(QStringLiteral("TotIN(1)"));
        QVERIFY(writes().isEmpty());
        pollAWhile();
        QCOMPARE(el("TotIN", 1)->text(), QStringLiteral("1234"));
        QVERIFY(m_page->isPolling());
    }

    // Idle: flag edits change the page's own flag word and nothing is sent;
    // counters and overflow lamps do nothing.
    void idleEdits()
    {
        setModule(3, 0x1F1F, 0x0008, 0x0301);
        QVERIFY(m_page->ReadEEPromFlags());
        QVERIFY(box(6)->isChecked() && option(1)->isEnabled());
        m_sim->clearRequests();

        click(box(6)); // "Parity ON/OFF" checked: off, options disabled
        QCOMPARE(m_page->flagWord(), quint16(0x0000));
        QVERIFY(!box(6)->isChecked());
        QVERIFY(!option(1)->isEnabled() && !option(2)->isEnabled());

        click(box(1)); // "10KHz Counter"
        QCOMPARE(m_page->flagWord(), quint16(0x0080));
        QVERIFY(label(QStringLiteral("LabelFASTDIN"))->isVisible());
        QTest::keyClick(box(2), Qt::Key_Space); // keyboard acts like a click
        QCOMPARE(m_page->flagWord(), quint16(0x0081));
        QVERIFY(box(2)->isChecked());
        QTest::keyClick(box(6), Qt::Key_Space);
        click(option(2));
        QCOMPARE(m_page->flagWord(), quint16(0x0099));

        click(QStringLiteral("OverFlowIN(0)"));
        click(QStringLiteral("TotIN(0)"));
        QVERIFY(entryLimits.isEmpty()); // no dialog
        QTest::qWait(50);
        QCOMPARE(m_sim->requestCount(), 0);
        QCOMPARE(overflowLamps(), QStringLiteral("11111"));
    }

    // A word of two fields: changing one on a freshly loaded page keeps the
    // other as the page shows it (address 1 at load, 9600 selected).
    void idleEditKeepsTheOtherFieldOfItsWord()
    {
        entries << QStringLiteral("7");
        click(QStringLiteral("AddressDIN"));
        QCOMPARE(baud()->currentData().toInt(), 1); // still 9600
        QComboBox* list = baud();
        test::personPicks(list, list->findData(3)); // the user picks 38400
        emit list->activated(list->currentIndex());
        QCOMPARE(label(QStringLiteral("AddressDIN"))->text(), QStringLiteral("7"));
        QCOMPARE(m_page->settings()->wordFor(40010, ValueUse::Write).value_or(m_page->settings()->shown(40010)),
                 quint16(0x0307));
    }

    // Filter and address go through the value entry into the captions only.
    void filterAndAddress()
    {
        entries << QStringLiteral("30") << std::nullopt << QStringLiteral("7");
        click(QStringLiteral("FilterDIN"));
        click(QStringLiteral("FilterDIN"));
        click(QStringLiteral("AddressDIN"));
        QCOMPARE(entryLimits, (QList<QPair<int, int>>{{1, 254}, {1, 254}, {1, 255}}));
        QCOMPARE(label(QStringLiteral("FilterDIN"))->text(), QStringLiteral("30"));
        QCOMPARE(label(QStringLiteral("AddressDIN"))->text(), QStringLiteral("7"));
        QCOMPARE(m_sim->requestCount(), 0);

        // While polling the same, and the periodic display keeps them.
        setModule(3, 0, 0, 0x0301);
        start();
        m_sim->clearRequests();
        entries << QStringLiteral("200");
        click(QStringLiteral("FilterDIN"));
        QVERIFY(writes().isEmpty());
        pollAWhile();
        QCOMPARE(label(QStringLiteral("FilterDIN"))->text(), QStringLiteral("200"));
    }

    // Write EEPROM writes 40072, 40073, 40074 in this order: the filter
    // caption, the page's own flag word and the baud/address word. Bits of
    // the flag word that no control shows (bit 6, the high byte) go back as
    // the module gave them.
    void writeEeprom_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::addColumn<int>("flags");
        QTest::newRow("idle") << false << 0x0019;
        QTest::newRow("polling") << true << 0x0019;
        QTest::newRow("idle, bits without a control") << false << 0xA359;
        QTest::newRow("polling, bits without a control") << true << 0xA359;
    }
    void writeEeprom()
    {
        QFETCH(bool, polling);
        QFETCH(int, flags);
        m_page->CheckFWVersion(3);
        setModule(3, 0, quint16(flags), 0x0301);
        if (polling)
            start();
        else
            QVERIFY(m_page->ReadEEPromFlags());
        entries << QStringLiteral("30") << QStringLiteral("9");
        click(QStringLiteral("FilterDIN"));
        click(QStringLiteral("AddressDIN"));
        test::personPicks(baud(), baud()->findText(QStringLiteral("2400")));
        // Another page's word in the shared buffer is not this page's.
        if (!polling)
            shared().ReadBuffer[8] = 0x7777;

        m_sim->clearRequests();
        click(QStringLiteral("WEEPDIN"));
        QCOMPARE(describe(writes()),
                 QStringList({"40072=30", QStringLiteral("40073=%1").arg(flags), "40074=1801"})); // 0x0709
        QCOMPARE(m_ui->messageTexts(), QStringList({kEepromDone}));
        QCOMPARE(m_ui->messages.first().icon, MsgIcon::None);
        // No block read between the writes.
        const QVector<SimRequest> rs = m_sim->requests();
        int first = -1, last = -1;
        for (int i = 0; i < rs.size(); ++i)
            if (rs[i].isWrite()) {
                if (first < 0)
                    first = i;
                last = i;
            }
        QCOMPARE(last - first, 2);
        if (polling) {
            pollAWhile();
            QVERIFY(m_page->isPolling());
        } else {
            QCOMPARE(rs.first().reg, 40001); // the model check
            QVERIFY(!m_page->link().modCom().PortOpen());
        }
        QCOMPARE(m_sim->reg(40008), quint16(1)); // working registers wait for the reset
    }

    // Values outside the entry limits stop Write EEPROM before anything is
    // sent while the page has never read its module; the same values read
    // from a module that holds them go back as they stand.
    void writeEepromRefusesBadValues()
    {
        m_page->settings()->show(40008, 0);      // input filter 0
        m_page->settings()->show(40010, 0x0300); // address 0
        m_sim->clearRequests();
        click(QStringLiteral("WEEPDIN"));
        QCOMPARE(m_sim->requestCount(), 0);
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages.first().text.contains(QStringLiteral("40072")));
        QVERIFY(m_ui->messages.first().text.contains(QStringLiteral("input filter")));

        setModule(3, 0, 0, 0x0300); // address 0
        m_sim->setReg(40008, 0);
        m_sim->setReg(40074, 0x0300);
        QVERIFY(m_page->ReadEEPromFlags());
        m_sim->clearRequests();
        m_ui->messages.clear();
        click(QStringLiteral("WEEPDIN"));
        QCOMPARE(m_sim->requestCount(), 4); // the model check and the three words
        QCOMPARE(m_sim->reg(40072), quint16(0));
        QCOMPARE(m_sim->reg(40074), quint16(0x0300));
    }

    // The technician's round: read, edit, write EEPROM, reset, see the new
    // settings; then poll and reset again while polling.
    void editWriteResetAndReadBack()
    {
        m_page->CheckFWVersion(3);
        setModule(3, 0x0003, 0x0000, 0x0301);
        m_sim->setReg(40003, 400);
        QVERIFY(m_page->ReadEEPromFlags());

        entries << QStringLiteral("40") << QStringLiteral("7");
        click(QStringLiteral("FilterDIN"));
        click(QStringLiteral("AddressDIN"));
        click(box(6));    // parity on
        click(option(2)); // odd
        click(box(4));    // down counters
        QCOMPARE(m_page->flagWord(), quint16(0x001A));
        click(QStringLiteral("WEEPDIN"));
        QCOMPARE(m_ui->messageTexts(), QStringList({kEepromDone}));

        m_sim->clearRequests();
        m_ui->clear();
        click(QStringLiteral("ResetDIN"));
        QCOMPARE(describe(writes()), QStringList({"40011=1"}));
        QCOMPARE(m_ui->messageTexts(), QStringList({QStringLiteral("Module is Resetted!")}));
        QCOMPARE(m_sim->address(), 7);
        QCOMPARE(m_sim->reg(40008), quint16(40));
        QCOMPARE(m_sim->reg(40003), quint16(0));

        // The module answers at its new address now.
        shared().ModuleAddress = 7;
        m_page->CheckFWVersion(3);
        QVERIFY(m_page->ReadEEPromFlags());
        QCOMPARE(label(QStringLiteral("FilterDIN"))->text(), QStringLiteral("40"));
        QCOMPARE(label(QStringLiteral("AddressDIN"))->text(), QStringLiteral("7"));
        QCOMPARE(el("TotIN", 0)->text(), QStringLiteral("0"));
        QVERIFY(box(6)->isChecked() && option(2)->isChecked() && box(4)->isChecked());

        start();
        QVERIFY(m_page->isPolling());
        m_sim->clearRequests();
        m_ui->clear();
        click(QStringLiteral("ResetDIN"));
        QCOMPARE(describe(writes()), QStringList({"40011=1"}));
        QCOMPARE(m_ui->messageTexts(), QStringList({QStringLiteral("Module is Resetted! Comunication Stopped")}));
        QVERIFY(!m_page->isPolling());
        QVERIFY(!shared().StartComm);
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(ctl<QPushButton>(QStringLiteral("StartDIN"))->isEnabled());
        QVERIFY(!navigationLocked());
    }

    // The settings file keeps the filter caption, the page's own flag word
    // and the baud/address word, and a load shows them all again.
    void settingsFileRoundTrip()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("tamsel.txt"));

        m_page->CheckFWVersion(3);
        entries << QStringLiteral("30") << QStringLiteral("9");
        click(QStringLiteral("FilterDIN"));
        click(QStringLiteral("AddressDIN"));
        test::personPicks(baud(), baud()->findText(QStringLiteral("2400")));
        click(box(6));
        click(option(2));
        click(box(1));
        QCOMPARE(m_page->flagWord(), quint16(0x0098));
        shared().ReadBuffer[8] = 0x7777; // left there by another page
        QVERIFY(SaveData(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\"DATAFORMAT 1.0 Tamsel\"\r\n\"30\"\r\n\"152\"\r\n\"1801\"\r\n"));
        f.close();

        // A fresh page shows the file: counters and lamps at zero, the
        // settings as saved.
        m_page.reset();
        m_page = std::make_unique<Tamsel>();
        pageUnderTest = m_page.get();
        m_page->show();
        m_page->CheckFWVersion(3);
        for (int i = 1; i <= 6; ++i)
            shared().ReadBuffer[i] = 0x1F1F;
        m_ui->clear();
        QVERIFY(LoadData(file));
        QCOMPARE(m_ui->messageTexts(),
                 QStringList({QStringLiteral("Data correctly loaded! Press 'WRITE EEPROM' to update Tamsel")}));
        QCOMPARE(label(QStringLiteral("FilterDIN"))->text(), QStringLiteral("30"));
        QCOMPARE(label(QStringLiteral("AddressDIN"))->text(), QStringLiteral("9"));
        QCOMPARE(baud()->currentText(), QStringLiteral("2400"));
        QCOMPARE(m_page->flagWord(), quint16(0x0098));
        QVERIFY(box(1)->isChecked() && box(6)->isChecked() && option(2)->isChecked() && !box(2)->isChecked());
        QCOMPARE(inputLamps(), QStringLiteral("00000"));
        QCOMPARE(overflowLamps(), QStringLiteral("00000"));
        QCOMPARE(el("TotIN", 3)->text(), QStringLiteral("0"));
        QCOMPARE(m_sim->requestCount(), 0);

        // What was loaded is what Write EEPROM sends.
        click(QStringLiteral("WEEPDIN"));
        QCOMPARE(describe(writes()), QStringList({"40072=30", "40073=152", "40074=1801"}));
    }

    // Start against another model: the message names the Tamsel.
    void startWrongModel()
    {
        m_sim->injectFault(SimFault::WrongModel, -1, 10);
        click(QStringLiteral("StartDIN"));
        QVERIFY(!m_page->isPolling());
        QCOMPARE(m_ui->messageTexts(),
                 QStringList({QStringLiteral("ERROR! Module is not Tamsel or communication failed")}));
        QVERIFY(!m_page->link().modCom().PortOpen());
        QVERIFY(ctl<QPushButton>(QStringLiteral("StartDIN"))->isEnabled());
    }
};

QTEST_MAIN(TestTamsel)
#include "test_tamsel.moc"
