// A technician's round with the whole program: the device scan finds a
// simulated Tamsel (40001 = 0x0102), opens its page and reads its settings;
// then start, watch, edit, write EEPROM, reset, and see the new settings.
#include "digitalinputpages.h"
#include "mdiform1.h"
#include "modcom.h"
#include "pagefactory.h"
#include "scriptedui.h"
#include "simmodule.h"
#include "state.h"
#include "tamsel.h"
#include "valueentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimModule;
using kalvix::sim::SimRequest;

class TestTamselScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Kalvix"));
        QCoreApplication::setApplicationName(QStringLiteral("Kalvix"));
        QSettings s(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"));
        s.setValue(QStringLiteral("Modbus/ResponseMarginMs"), 30); // short time-outs on empty ports
        s.remove(QStringLiteral("AUTOSCAN"));                      // scan at start-up
    }

    void scanStartEditWriteReset()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        test::ScriptedUserInterface ui;
        QStringList entries{QStringLiteral("50")};
        setValueEntryRunner([&](QWidget*) {
            shared().ChangeValueOK = !entries.isEmpty();
            if (!entries.isEmpty())
                shared().ChangeValueResult = entries.takeFirst();
        });

        SimModule sim;
        QVERIFY(sim.setModel(QStringLiteral("Tamsel")));
        sim.setFirmware(2);
        sim.setBaud(9600);
        sim.setAddress(1);
        sim.setReg(40002, 0x0003);
        sim.setReg(40003, 120);
        sim.setReg(40008, 20);
        sim.setReg(40009, 0x0001);
        sim.setReg(40073, 0x0001);
        QVERIFY2(sim.start(dir.filePath(QStringLiteral("com1"))), qPrintable(sim.errorString()));
        sim::pointComAt(1, sim.linkPath());
        for (int n = 2; n <= 4; ++n)
            sim::pointComAt(n, dir.filePath(QStringLiteral("missing%1").arg(n)));

        resetSharedState();
        clearPageCreators();
        registerDigitalInputPages();
        auto w = std::make_unique<MDIForm1>();
        w->show();
        w->MDIForm_Load(); // scans: COM1 answers at 9600

        auto* page = qobject_cast<Tamsel*>(dynamic_cast<QWidget*>(pages::loaded(PageTamsel)));
        QVERIFY(page);
        auto ctl = [page](const char* name) {
            QWidget* c = page->findChild<QWidget*>(QString::fromLatin1(name));
            if (!c)
                qFatal("no control %s", name);
            return c;
        };
        auto text = [&](const char* name) { return qobject_cast<QLabel*>(ctl(name))->text(); };
        auto checked = [&](const char* name) { return qobject_cast<QCheckBox*>(ctl(name))->isChecked(); };
        auto press = [&](const char* name) {
            QWidget* c = ctl(name);
            const bool box = qobject_cast<QCheckBox*>(c);
            QTest::mouseClick(c, Qt::LeftButton, {}, box ? QPoint(8, c->height() / 2) : c->rect().center());
        };
        auto* baud = qobject_cast<QComboBox*>(ctl("BaudDIN"));

        // The scan opened the page and let it read the module.
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageTamsel));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(PageTamsel));
        QCOMPARE(ui.status(2), QStringLiteral("Connected to Tamsel, COM1,9600,n,8,1  Module Address:1"));
        QCOMPARE(text("FirmwDIN"), QStringLiteral("FW. Release: 2"));
        QCOMPARE(baud->count(), 5);
        QCOMPARE(baud->currentText(), QStringLiteral("9600"));
        QCOMPARE(text("FilterDIN"), QStringLiteral("20"));
        QCOMPARE(text("AddressDIN"), QStringLiteral("1"));
        QCOMPARE(text("TotIN(0)"), QStringLiteral("120"));
        QVERIFY(checked("CheckDIN2"));
        QCOMPARE(page->flagWord(), quint16(0x0001));
        QVERIFY(!page->modCom().PortOpen());
        QVERIFY(!shared().StartComm);

        // Start and watch the inputs and counters change.
        press("StartDIN");
        QVERIFY(page->isPolling());
        QCOMPARE(text("FirmwDIN"), QStringLiteral("Firmware rel: 2"));
        sim.setReg(40002, 0x0010);
        sim.setReg(40003, 32768);
        QTRY_COMPARE(text("TotIN(0)"), QStringLiteral("32768"));
        QTRY_COMPARE(ctl("BargDIN1")->property("percent").toInt(), 50);

        // Edit: a flag live, the filter for the EEPROM; write; reset.
        press("CheckDIN4");
        QCOMPARE(sim.reg(40009), quint16(0x0003));
        press("FilterDIN");
        QCOMPARE(text("FilterDIN"), QStringLiteral("50"));
        sim.clearRequests();
        press("WEEPDIN");
        QStringList written;
        for (const SimRequest& r : sim.requests())
            if (r.isWrite())
                written << QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue);
        QCOMPARE(written, QStringList({"40072=50", "40073=3", "40074=257"}));
        QVERIFY(page->isPolling());
        press("ResetDIN");
        QVERIFY(!page->isPolling());
        QVERIFY(ui.messageTexts().contains(QStringLiteral("Module is Resetted! Comunication Stopped")));

        // After the reset the module runs with the new settings.
        QCOMPARE(sim.reg(40008), quint16(50));
        page->ReadEEPromFlags();
        QCOMPARE(text("FilterDIN"), QStringLiteral("50"));
        QVERIFY(checked("CheckDIN4") && checked("CheckDIN2"));
        QCOMPARE(text("TotIN(0)"), QStringLiteral("0"));

        w.reset();
        setValueEntryRunner({});
        clearPageCreators();
    }
};

QTEST_MAIN(TestTamselScan)
#include "test_tamselscan.moc"
