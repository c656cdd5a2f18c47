// The main window without a module on the line: start-up, menus and
// navigation bar, page choice and the navigation lock, AUTOSCAN, PC-setup,
// home, about and help, shut-down.

#include "pcsetup.h"
#include "shellfixture.h"
#include "shellwindows.h"

#include "changevalue.h"
#include "devicescan.h"
#include "modcom.h"
#include "navlabel.h"
#include "state.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace kalvix;
using kalvix::test::pageLog;
using kalvix::test::TestPage;

namespace {

// Order matters here: the first eleven labels belong to the Velmar family and the last two,
// labWexlin and labLintor, to the other one. The odd mix of "lab" and "Lab" must stay as it is,
// because findChild compares object names with regard to case.
const QStringList kModelLabelNames = {"labTamsel", "labKorvik", "labDravon", "labMeralt",  "labGaveth",
                                      "labHobrel", "labUlvane", "labPemmet", "labPemmet2", "labPresko",
                                      "LabBrisko", "labWexlin", "labLintor"};
// Cuts off the last two names, so a new Velmar label has to go in before labWexlin and the count
// of 11 has to grow with it. Both lists live in this translation unit, so the full list is built
// before this one reads it.
const QStringList kVelmarLabelNames = kModelLabelNames.mid(0, 11);
// Object names of the menu entries that lead to the thirteen model pages. The lock tests walk this
// list, so a model added to the menus but not here would go unchecked there.
const QStringList kPageItemNames = {"MenuMeralt",  "MenuKorvik", "MenuTamsel", "MenuDravon", "menuHobrel",
                                    "MenuGaveth",  "mnuUlvane",  "mnuPresko",  "mnuBrisko",  "menuPemmet",
                                    "menuPemmet2", "MenuLintor", "menuWexlin"};

// Builds the version the way the main window's title shows it: a blank before each number, then
// points between them. A version of 1.2.3 gives " 1. 2. 3".
QString signedVersion()
{
    QStringList parts;
    // Going through toInt drops leading zeros, so a part "05" becomes " 5"; a part that is not a
    // number would become " 0".
    for (const QString& p : QStringLiteral(KALVIX_VERSION).split(QLatin1Char('.')))
        parts << (QLatin1Char(' ') + QString::number(p.toInt()));
    return parts.join(QLatin1Char('.'));
}

} // namespace

// Drives the main window through its own controls and handlers and checks the shared state, the
// page log and the recorded messages. QtTest calls init() and cleanup() around every test function
// and every data row, so each starts from a fresh window. init() only creates the window; a test
// calls load() itself, after it has set up the ports, the stored setting or the shared state that
// start-up is to read. QObject has to stay the first base class, as moc requires.
class TestMainWindow : public QObject, private test::ShellFixture {
    Q_OBJECT

private:
    // Looks a control up by its object name anywhere below the main window. The type must fit too:
    // a QAction is no QWidget, so action() names its own type instead of using the default.
    template <class T = QWidget>
    T* find(const QString& name) const
    {
        // A wrong name gives null. The warning puts the missing name in the log, which matters
        // because most callers use the pointer without a check of their own.
        T* found = w->findChild<T*>(name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }
    QAction* action(const QString& name) const { return find<QAction>(name); }
    NavLabel* navLabel(const QString& name) const { return find<NavLabel>(name); }

    // COMn opens: a simulated module's link; otherwise a path that does not exist.
    void availablePorts(const QList<int>& ports)
    {
        // Starts from no ports at all, so that afterwards just the listed ones can be opened.
        noModules();
        for (int n : ports) {
            auto m = std::make_unique<sim::SimModule>();
            m->setModel(QStringLiteral("Tamsel"));
            m->setAddress(99); // answers nobody the program asks
            // The module is handed over with its ownership. A failing QVERIFY in a helper marks
            // the test as failed but returns only from the helper, so the calling test goes on.
            QVERIFY(moduleOn(n, std::move(m)));
        }
    }

    // Kept apart from init() so that a test can first prepare what start-up reads.
    void load() { startProgram(); }

    // Sends a real mouse click to the middle of the control, so the control's own event handling
    // is tested as well, unlike a direct call of a _Click handler.
    void click(QWidget* widget)
    {
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Null both when the page is not loaded and when it is not a TestPage, since dynamic_cast
    // passes a null pointer through. Page numbers run from 0 (Tamsel) to 12 (Pemmet2).
    TestPage* page(int nr) const { return dynamic_cast<TestPage*>(w->pageWidget(nr)); }

private Q_SLOTS:
    // Runs once before all tests. The directory is checked here because helpContents() creates its
    // own folder inside it.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        useShortReplyTimeouts(150);
    }

    // The viewer launcher and the help folder are static in MDIForm1 and outlive a window, so they
    // are put back here; otherwise a launcher set by helpContents() would be left pointing at that
    // test's dead local variables.
    void init()
    {
        resetProgram();
        MDIForm1::setViewerLauncher(nullptr);
        MDIForm1::setHelpFolder(QString());
        // With FALSE stored, load() runs no scan. Tests that want one overwrite this value before
        // they call load().
        setStoredAutoScan(QStringLiteral("FALSE"));
        createWindow();
    }

    void cleanup()
    {
        // The window refuses to close while StartComm is true, and a test that stops at a failed
        // check can leave it set. Clearing it has to come before the window is destroyed.
        shared().StartComm = false;
        destroyWindow();
    }

    // ------------------------------------------------------------ texts

    void captionMenusAndBar()
    {
        load();
        // The title ends up with two blanks after the name: one from the literal and one from
        // signedVersion().
        QCOMPARE(w->windowTitle(), QStringLiteral("Kalvix ") + signedVersion());
        QCOMPARE(signedVersion().left(1), QStringLiteral(" "));

        struct Menu {
            const char* name;
            const char* title;
            QStringList items; // objectName=text, in order
        };
        // Texts are compared exactly, with the ampersands of the shortcut keys and the double
        // blanks in "Velmar  Devices" and "&Enable  Check  Connection". A separator has no text,
        // hence "linea1=".
        const QList<Menu> menus = {
            {"FileMNU", "&File", {"OpenMNU=&Open", "SaveMNU=&Save", "linea1=", "ExitMNU=&Exit"}},
            {"MenuOptions",
             "&Options",
             {"MenuHome=&Home", "MenuPCSetup=PCSetup", "menuEnableCheckConnection=&Enable  Check  Connection",
              "mnuCheckconnection=&Check Connection"}},
            {"mnuVelmar",
             "Velmar  Devices",
             {"MenuMeralt=&Meralt", "MenuKorvik=&Korvik", "MenuTamsel=&Tamsel", "MenuDravon=&Dravon",
              "menuHobrel=&Hobrel", "MenuGaveth=&Gaveth", "mnuUlvane=&Ulvane", "mnuPresko=&Presko", "mnuBrisko=&Brisko",
              "menuPemmet=&Pemmet", "menuPemmet2=&Pemmet2"}},
            {"mnuOthers", "Other Devices", {"MenuLintor=&Lintor", "menuWexlin=&Wexlin"}},
            {"HelpMNU", "&Help", {"ContentsMNU=&Contents", "frmAbout=&About"}},
        };
        QStringList barOrder;
        for (QAction* a : w->menuBar()->actions())
            barOrder << a->menu()->objectName();
        // Compares the whole list, so a missing, additional or moved menu fails as well as a
        // renamed one.
        QCOMPARE(barOrder, QStringList({"FileMNU", "MenuOptions", "mnuVelmar", "mnuOthers", "HelpMNU"}));
        for (const Menu& m : menus) {
            auto* menu = find<QMenu>(QLatin1String(m.name));
            QVERIFY(menu);
            QCOMPARE(menu->title(), QLatin1String(m.title));
            QStringList items;
            for (QAction* a : menu->actions())
                items << a->objectName() + QLatin1Char('=') + a->text();
            QCOMPARE(items, m.items);
        }
        // In the list above the separator shows only as an entry with empty text, so its kind
        // needs a check of its own.
        QVERIFY(action("linea1")->isSeparator());

        const QList<QPair<QString, QString>> labels = {
            {"LabHome", "Home"},       {"LabPCSetup", "PC-Setup"}, {"labTamsel", "Tamsel"}, {"labWexlin", "Wexlin"},
            {"labKorvik", "Korvik"},   {"labLintor", "Lintor"},    {"labDravon", "Dravon"}, {"labMeralt", "Meralt"},
            {"labGaveth", "Gaveth"},   {"labHobrel", "Hobrel"},    {"labUlvane", "Ulvane"}, {"labPemmet", "Pemmet"},
            {"labPemmet2", "Pemmet2"}, {"labPresko", "Presko"},    {"LabBrisko", "Brisko"}};
        for (const auto& [name, caption] : labels) {
            NavLabel* l = navLabel(name);
            QVERIFY(l);
            QCOMPARE(l->text(), caption);
        }
        // Two rows; the other family's labels share the Tamsel and Korvik places.
        QCOMPARE(navLabel("labPemmet")->y(), navLabel("labPemmet2")->y());
        // A larger y lies further down, so Pemmet is in the lower row and Tamsel in the upper one.
        QVERIFY(navLabel("labPemmet")->y() > navLabel("labTamsel")->y());
        QCOMPARE(navLabel("labWexlin")->pos(), navLabel("labTamsel")->pos());
        QCOMPARE(navLabel("labLintor")->pos(), navLabel("labKorvik")->pos());
        // Every caption fits its label, and no label of one family runs into
        // another one shown with it.
        for (const auto& [name, caption] : labels) {
            NavLabel* l = navLabel(name);
            // Measures the caption with the label's own font, so a changed font or a longer
            // caption is caught before the text is cut off on the screen.
            QVERIFY2(l->fontMetrics().horizontalAdvance(caption) <= l->width(), qPrintable(name));
            for (const auto& [other, otherCaption] : labels) {
                // The two loops meet each pair twice, once from either side, so both orders of a
                // shared place are listed. Only Wexlin/Tamsel and Lintor/Korvik may overlap; these
                // are never shown together because they belong to different families.
                const bool sharePlace =
                    (name == "labWexlin" && other == "labTamsel") || (name == "labTamsel" && other == "labWexlin")
                    || (name == "labLintor" && other == "labKorvik") || (name == "labKorvik" && other == "labLintor");
                if (other != name && !sharePlace)
                    QVERIFY2(!l->geometry().intersects(navLabel(other)->geometry()), qPrintable(name + " / " + other));
            }
        }

        auto* combo = find<QComboBox>("cbSelectDevice");
        // The position is the meaning: entry 0 selects the Velmar family and entry 1 the other
        // devices. The handlers and the tests below work with these indexes.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("Velmar DEVICES"));
        QCOMPARE(combo->itemText(1), QStringLiteral("OTHER DEVICES!"));
        QCOMPARE(combo->toolTip(), QStringLiteral("Set devices family"));
        QCOMPARE(find<QToolButton>("buttCheckDevice")->toolTip(), QStringLiteral("Check if a device is on-line"));
        QCOMPARE(find<QCheckBox>("CheckEnableCheckConnection")->text(), QStringLiteral("Enable Check Connection"));
        QCOMPARE(find<QPushButton>("Command1")->text(), QStringLiteral("Command1"));
        QVERIFY(find<QStatusBar>("StatusBar1"));
        QVERIFY(w->statusField(1) && w->statusField(2));
        // Compares addresses: the child found by name must be the very object that the scan uses,
        // not a second one.
        QCOMPARE(w->findChild<ModCom*>(QStringLiteral("ModCom1")), &w->scanModCom());

        QCOMPARE(w->scanWindow()->objectName(), QStringLiteral("frmKeyb"));
        // The scan window shows the version as it is, after two blanks, while the main window's
        // title uses the signedVersion() form.
        QCOMPARE(w->scanWindow()->windowTitle(), QStringLiteral("Kalvix  ") + QStringLiteral(KALVIX_VERSION));
        auto* keybLabel = w->scanWindow()->findChild<QLabel*>(QStringLiteral("Label1"));
        QCOMPARE(keybLabel->text(), QStringLiteral("Check if a device is online... press ESC to exit"));

        Home* home = w->homePage();
        QCOMPARE(home->windowTitle(), QString());
        QCOMPARE(home->findChild<QLabel*>("Label1")->text(), QStringLiteral("Kalvix - Configuration Software"));
        QCOMPARE(home->findChild<QLabel*>("Label2")->text(), QStringLiteral("Release: " KALVIX_VERSION));
        const QString maker = home->findChild<QLabel*>("Label3")->text();
        // The maker's line carries the current year, so the expected text is worked out at run
        // time and not written down here.
        QVERIFY(maker.contains(QString::number(QDate::currentDate().year())));
        QVERIFY(maker.contains(QStringLiteral("Mervaso")));
        // The pictures count from 1 to 5.
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(home->gearPicture(i).size(), QSize(65, 57));
        // Comparing the pixels shows that two steps of the animation really differ; equal sizes
        // alone would not.
        QVERIFY(home->gearPicture(1).toImage() != home->gearPicture(2).toImage());
    }

    // The user closes the home window: the main window holds no stale page,
    // and the Home entry makes a new one, with the program's icon.
    void homeClosedAndShownAgain()
    {
        shared().EscPressed = 1;
        load();
        // QPointer turns null by itself when the window is deleted, which is how the test sees the
        // deletion without touching freed memory.
        QPointer<QMdiSubWindow> sub = w->homeSubWindow();
        QVERIFY(sub);
        sub->close();
        // Closing may delete the window only when the event loop runs again, so this check
        // processes events until it holds or times out.
        QTRY_VERIFY(!sub);
        QVERIFY(!w->homePage());
        w->LabHome_Click();
        QVERIFY(w->homePage());
        QVERIFY(w->homeSubWindow() && w->homeSubWindow()->isVisible());
        QVERIFY(!w->homeSubWindow()->windowIcon().isNull());
    }

    // Fills the shared state with values that start-up has to replace, so that the checks after
    // load() cannot pass just because a field had the right value before.
    void startUpWithoutScan()
    {
        for (int i = 1; i <= 20; ++i)
            shared().ReadBuffer[i] = i;
        shared().EscPressed = 1;
        shared().StartComm = true;
        load();
        const SharedState& s = shared();
        QCOMPARE(s.AutoScan, 0);
        QVERIFY(!s.StartComm);
        QCOMPARE(s.EscPressed, 0);
        QVERIFY(s.DeviceFamilyFlag);
        QVERIFY(!s.NrFinestra.has_value());
        QCOMPARE(s.CommSettings, QStringLiteral("9600,n,8,1"));
        QCOMPARE(s.ModuleAddress, 1);
        QCOMPARE(s.ComPort, 1);
        // Entries 1 to 20 were set to their own index above, so a zero in each proves that load()
        // cleared the buffer.
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(s.ReadBuffer[i], QVariant(0));
        QVERIFY(!action("OpenMNU")->isEnabled());
        QVERIFY(!action("SaveMNU")->isEnabled());
        // Home in front of the PC-setup page, which is loaded and shown.
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->homeSubWindow());
        QVERIFY(w->pcSetupSubWindow() && w->pcSetupSubWindow()->isVisible());
        // StackingOrder lists the windows from the bottom to the top, so the larger index is the
        // one in front.
        const auto order = w->mdiArea()->subWindowList(QMdiArea::StackingOrder);
        QVERIFY(order.indexOf(w->homeSubWindow()) > order.indexOf(w->pcSetupSubWindow()));
        // No scan.
        QVERIFY(!ui->statusHistory.contains(QStringLiteral("1:Check if a device is on line...")));
        QVERIFY(!w->scanWindow()->isVisible());
        QVERIFY(!action("menuEnableCheckConnection")->isChecked());
        QVERIFY(!find<QCheckBox>("CheckEnableCheckConnection")->isChecked());
        for (const QString& name : kVelmarLabelNames)
            QVERIFY2(navLabel(name)->isVisible() && navLabel(name)->isEnabled(), qPrintable(name));
        // The label of the other family must be hidden, since it lies on the same place as Tamsel.
        QVERIFY(!navLabel("labWexlin")->isVisible());
        QCOMPARE(find<QComboBox>("cbSelectDevice")->currentIndex(), 0);
    }

    // The rule the rows pin down: a missing or empty setting counts as on, TRUE counts in any mix
    // of case and with blanks behind it, and other text such as "yes" or "TRUE,1" counts as off.
    void autoScanSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("autoScan");
        QTest::newRow("missing") << QVariant() << 1;
        QTest::newRow("empty") << QVariant(QString()) << 1;
        QTest::newRow("TRUE") << QVariant(QStringLiteral("TRUE")) << 1;
        QTest::newRow("true with blanks") << QVariant(QStringLiteral("true  ")) << 1;
        QTest::newRow("TrUe") << QVariant(QStringLiteral("TrUe")) << 1;
        QTest::newRow("FALSE") << QVariant(QStringLiteral("FALSE")) << 0;
        QTest::newRow("yes") << QVariant(QStringLiteral("yes")) << 0;
        QTest::newRow("TRUE,1") << QVariant(QStringLiteral("TRUE,1")) << 0;
    }

    void autoScanSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, autoScan);
        setStoredAutoScan(stored);
        load();
        QCOMPARE(shared().AutoScan, autoScan);
        // History entries are the number of the status field, a colon and the text. The notice is
        // replaced later by the scan's result, so it has to be looked for in the history and not
        // in the current status.
        const bool scanned = ui->statusHistory.contains(QStringLiteral("1:Check if a device is on line..."));
        QCOMPARE(scanned, autoScan == 1);
        QCOMPARE(action("menuEnableCheckConnection")->isChecked(), autoScan == 1);
        QCOMPARE(find<QCheckBox>("CheckEnableCheckConnection")->isChecked(), autoScan == 1);
        if (scanned) {
            // No port opens here: three empty passes.
            QCOMPARE(ui->status(2), QStringLiteral("No devices on line"));
            // A start with a scan ends with the home page recorded, whereas a start without one
            // leaves NrFinestra empty, as startUpWithoutScan() checks.
            QCOMPARE(shared().NrFinestra, std::optional<int>(PageHome));
            QVERIFY(!shared().StartComm && !shared().ScanRunning);
            QVERIFY(!w->scanWindow()->isVisible());
            // A depth of zero means that every busy state begun during the scan was also ended.
            QCOMPARE(ui->busyDepth, 0);
        }
    }

    // The check box and the menu entry are two views of one setting, so each is used in turn and
    // both are checked after every step. AutoScan goes 0, 1, 0, 1; the odd number of changes
    // leaves it different from the stored FALSE, which makes the later write visible.
    void autoScanToggleStoredAtExit()
    {
        load();
        auto* box = find<QCheckBox>("CheckEnableCheckConnection");
        QAction* item = action("menuEnableCheckConnection");
        box->click();
        QCOMPARE(shared().AutoScan, 1);
        QVERIFY(item->isChecked() && box->isChecked());
        item->trigger();
        QCOMPARE(shared().AutoScan, 0);
        QVERIFY(!item->isChecked() && !box->isChecked());
        box->click();
        QCOMPARE(shared().AutoScan, 1);
        QVERIFY(item->isChecked() && box->isChecked());
        // Stored only at the end of the run.
        QCOMPARE(storedAutoScan().toString(), QStringLiteral("FALSE"));

        // A close refused while communicating stores nothing.
        shared().StartComm = true;
        // close() returns false when the window refuses. Nothing may be stored at this point,
        // because the run has not ended.
        QVERIFY(!w->close());
        QCOMPARE(storedAutoScan().toString(), QStringLiteral("FALSE"));
        shared().StartComm = false;

        action("ExitMNU")->trigger();
        QVERIFY(!w->isVisible());
        QCOMPARE(storedAutoScan().toString(), QStringLiteral("TRUE"));
    }

    // The lowest port that can be opened is selected, so COM2 and COM4 give 2. In the "selected"
    // column 0 stands for no port at all.
    void startUpPorts_data()
    {
        QTest::addColumn<QList<int>>("available");
        QTest::addColumn<int>("selected");
        QTest::newRow("none") << QList<int>{} << 0;
        QTest::newRow("only COM3") << QList<int>{3} << 3;
        QTest::newRow("COM2 and COM4") << QList<int>{2, 4} << 2;
        QTest::newRow("all") << QList<int>{1, 2, 3, 4} << 1;
    }

    void startUpPorts()
    {
        QFETCH(QList<int>, available);
        QFETCH(int, selected);
        // The ports must be in place before load(), because start-up is what tries them.
        availablePorts(available);
        load();
        PCsetup* pc = w->pcSetupPage();
        QVERIFY(pc);
        // Shown at start-up, the page marks the current port even when it
        // cannot be opened.
        const int marked = selected == 0 ? 1 : selected;
        for (int n = 1; n <= 4; ++n) {
            // Enabled says whether the port can be opened, checked says which one is current. The
            // two are independent: with no port available COM1 is disabled and still marked.
            QCOMPARE(pc->portOption(n)->isEnabled(), available.contains(n));
            QCOMPARE(pc->portOption(n)->isChecked(), n == marked);
        }
        QCOMPARE(shared().ComPort, selected == 0 ? 1 : selected);
    }

    // ------------------------------------------------------------ page choice

    void pageChoiceShowsThenRecords()
    {
        load();
        click(navLabel("labTamsel"));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageTamsel));
        QVERIFY(page(0));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(0));
        // The page's load and activation still saw the previous page number.
        QCOMPARE(pageLog(), QStringList({"0:Load", "0:Activate nr=empty"}));
        QVERIFY(action("OpenMNU")->isEnabled() && action("SaveMNU")->isEnabled());
        QVERIFY(navLabel("labTamsel")->isCurrent());

        pageLog().clear();
        action("MenuKorvik")->trigger();
        // The new page is loaded while the old one is still active; only then does the old one
        // lose its activation. Page 1 still sees number 0, the page being left.
        QCOMPARE(pageLog(), QStringList({"1:Load", "0:Deactivate", "1:Activate nr=0"}));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageKorvik));

        // Back to a loaded page: no second load.
        pageLog().clear();
        click(navLabel("labTamsel"));
        QCOMPARE(pageLog(), QStringList({"1:Deactivate", "0:Activate nr=1"}));

        click(navLabel("LabHome"));
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageHome));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->homeSubWindow());
        QVERIFY(!action("OpenMNU")->isEnabled() && !action("SaveMNU")->isEnabled());

        click(navLabel("labKorvik"));
        action("MenuPCSetup")->trigger();
        // PC-setup has no number of its own here: it is recorded as home, so Open and Save are
        // disabled as they are on the home page.
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageHome));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pcSetupSubWindow());
        QVERIFY(!action("OpenMNU")->isEnabled());
    }

    // Each of the thirteen models is reached in two ways, by label and by menu entry, which gives
    // 26 rows. Wexlin (7) and Lintor (8) are the only ones outside the Velmar family.
    void everyPageEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("velmar");
        const QList<std::tuple<const char*, const char*, int, bool>> rows = {
            {"labTamsel", "MenuTamsel", 0, true},   {"labKorvik", "MenuKorvik", 1, true},
            {"labDravon", "MenuDravon", 2, true},   {"labMeralt", "MenuMeralt", 3, true},
            {"labGaveth", "MenuGaveth", 4, true},   {"labHobrel", "menuHobrel", 5, true},
            {"labUlvane", "mnuUlvane", 6, true},    {"labWexlin", "menuWexlin", 7, false},
            {"labLintor", "MenuLintor", 8, false},  {"labPemmet", "menuPemmet", 9, true},
            {"labPresko", "mnuPresko", 10, true},   {"LabBrisko", "mnuBrisko", 11, true},
            {"labPemmet2", "menuPemmet2", 12, true}};
        for (const auto& [label, item, nr, velmar] : rows) {
            QTest::newRow(label) << QString::fromLatin1(label) << nr << velmar;
            QTest::newRow(item) << QString::fromLatin1(item) << nr << velmar;
        }
    }

    void everyPageEntry()
    {
        QFETCH(QString, entry);
        QFETCH(int, page);
        QFETCH(bool, velmar);
        load();
        // The entry's name decides the way in: if an action has this name it is a menu entry,
        // otherwise it is taken as a label. Menu entries work for both families, so they need no
        // family switch first.
        if (QAction* a = w->findChild<QAction*>(entry)) {
            a->trigger();
        } else {
            // A label of the other family is reached after the family switch.
            if (!navLabel(entry)->isVisible())
                find<QComboBox>("cbSelectDevice")->activated(velmar ? 0 : 1);
            click(navLabel(entry));
        }
        QCOMPARE(shared().NrFinestra, std::optional<int>(page));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(page));
        QCOMPARE(shared().DeviceFamilyFlag, velmar);
        // Emitting activated() by hand does not move the combo box, and a menu entry does not
        // touch it either. The index is right only if the program sets it along with the page.
        QCOMPARE(find<QComboBox>("cbSelectDevice")->currentIndex(), velmar ? 0 : 1);
        QCOMPARE(navLabel("labLintor")->isVisible(), !velmar);
        QCOMPARE(navLabel("labTamsel")->isVisible(), velmar);
    }

    void familyCombo()
    {
        load();
        click(navLabel("labTamsel"));
        auto* combo = find<QComboBox>("cbSelectDevice");
        // Only the signal is sent, as a user's choice would send it. The family changes and the
        // program leaves the Tamsel page for home.
        combo->activated(1);
        QVERIFY(!shared().DeviceFamilyFlag);
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageHome));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->homeSubWindow());
        QVERIFY(!action("OpenMNU")->isEnabled());
        // Labels of the hidden family must be disabled as well as invisible.
        for (const QString& name : kVelmarLabelNames)
            QVERIFY(!navLabel(name)->isVisible() && !navLabel(name)->isEnabled());
        QVERIFY(navLabel("labWexlin")->isVisible() && navLabel("labLintor")->isEnabled());
        // Models of the hidden family stay reachable from their menu.
        action("MenuTamsel")->trigger();
        // Choosing a Velmar page from the menu switches the family back, so the flag, the combo
        // box and the labels have to follow the page.
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageTamsel));
        QVERIFY(shared().DeviceFamilyFlag);
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(navLabel("labTamsel")->isVisible());
    }

    void pageNotBuiltYet()
    {
        // Leaves a creator for page 0 only, so that page 1 stands for a page the program cannot
        // build.
        clearPageCreators();
        test::registerTestPages({0});
        load();
        click(navLabel("labTamsel"));
        action("MenuKorvik")->trigger();
        // The refused choice changes nothing: Tamsel stays recorded and in front, and no empty
        // window is left behind for page 1.
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageTamsel));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(0));
        QVERIFY(!w->pageSubWindow(1));
        QVERIFY(!pages::loaded(1));
    }

    void windowHeightFollowsPage()
    {
        load();
        // A maximised window would take its height from the screen, so the window is put into its
        // normal state before heights are compared.
        w->showNormal();
        action("mnuUlvane")->trigger();
        QCOMPARE(w->height(), 720);
        action("mnuPresko")->trigger();
        QCOMPARE(w->height(), 747);
        action("MenuHome")->trigger();
        QCOMPARE(w->height(), 572);
    }

    // ------------------------------------------------------------ navigation lock

    void lockWhileCommunicating()
    {
        load();
        click(navLabel("labTamsel"));
        TestPage* tamsel = page(0);
        tamsel->start();
        QVERIFY(shared().StartComm);

        for (const QString& name : kModelLabelNames + QStringList{"LabHome", "LabPCSetup"})
            QVERIFY2(!navLabel(name)->isEnabled(), qPrintable(name));
        for (const QString& name : kPageItemNames + QStringList{"MenuHome", "MenuPCSetup", "mnuCheckconnection"})
            QVERIFY2(!action(name)->isEnabled(), qPrintable(name));
        QVERIFY(!find<QComboBox>("cbSelectDevice")->isEnabled());
        QVERIFY(!find<QToolButton>("buttCheckDevice")->isEnabled());
        // These stay enabled under the lock. Open, Save and Exit answer with a message instead,
        // which is checked further down.
        for (const char* name :
             {"OpenMNU", "SaveMNU", "ExitMNU", "ContentsMNU", "frmAbout", "menuEnableCheckConnection"})
            QVERIFY2(action(name)->isEnabled(), name);

        // Every page choice is refused, however it is asked for.
        using Handler = void (MDIForm1::*)();
        // The handlers are called directly because a disabled label or menu entry would not pass
        // the click on. That shows that the handlers refuse by themselves and do not rely on the
        // disabled controls. LabTamsel_Click is left for later, as its page is the current one.
        const Handler handlers[] = {
            &MDIForm1::LabKorvik_Click,  &MDIForm1::LabDravon_Click, &MDIForm1::LabMeralt_Click,
            &MDIForm1::labGaveth_Click,  &MDIForm1::labHobrel_Click, &MDIForm1::labUlvane_Click,
            &MDIForm1::LabWexlin_Click,  &MDIForm1::LabLintor_Click, &MDIForm1::LabPemmet_Click,
            &MDIForm1::labPresko_Click,  &MDIForm1::LabBrisko_Click, &MDIForm1::labPemmet2_Click,
            &MDIForm1::LabPCSetup_Click, &MDIForm1::Command1_Click};
        for (Handler h : handlers)
            (w.get()->*h)();
        w->cbSelectDevice_Click(1);
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageHome)); // the family choice goes home,
        w->LabTamsel_Click();                                        // as the scan does
        QCOMPARE(shared().NrFinestra, std::optional<int>(PageHome));
        // Page 0 was loaded before the lock. None of the others may have been loaded by the
        // refused calls, even without being shown.
        for (int nr = 1; nr <= 12; ++nr)
            QVERIFY2(!pages::loaded(nr), qPrintable(QString::number(nr)));

        // File commands, Exit and closing say why.
        ui->clear();
        w->OpenMNU_Click();
        w->SaveMNU_Click();
        w->ExitMNU_Click();
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        // One message for each of the four attempts, in order: Open, Save, Exit and the window's
        // own close.
        QCOMPARE(ui->messageTexts(), QStringList({"Communication must be stopped", "Communication must be stopped",
                                                  "Communication must be stopped before exit !",
                                                  "Communication must be stopped before exit !"}));
        QCOMPARE(ui->messages[0].icon, MsgIcon::None);
        QCOMPARE(ui->messages[2].icon, MsgIcon::Exclamation);
        for (const auto& m : ui->messages)
            QCOMPARE(m.title, QStringLiteral("Kalvix"));
        // The refused attempts must not disturb the running communication.
        QVERIFY(tamsel->timerRunning());

        // After Stop the navigation is open again and Exit closes.
        tamsel->stopComm();
        // The family choice made during the lock decides which labels are in use, and Korvik and
        // Wexlin stand for one family each, so either of them will do.
        QVERIFY(navLabel("labKorvik")->isEnabled() || navLabel("labWexlin")->isEnabled());
        QVERIFY(action("MenuKorvik")->isEnabled() && find<QComboBox>("cbSelectDevice")->isEnabled());
        w->ExitMNU_Click();
        QVERIFY(!w->isVisible());
    }

    void partialLock_data()
    {
        QTest::addColumn<bool>("velmar");
        QTest::newRow("Velmar") << true;
        QTest::newRow("other devices") << false;
    }

    // DisableNavigation() has two strengths, chosen by StartComm. With StartComm true everything
    // that changes the page is locked; with false, as here, only the labels of the current family
    // and the check button are, plus PC-Setup for the Velmar family.
    void partialLock()
    {
        QFETCH(bool, velmar);
        load();
        shared().DeviceFamilyFlag = velmar;
        // Called first so that the labels match the family flag just set; the lock then works from
        // a known state.
        EnableNavigation();
        DisableNavigation(); // StartComm false: a page reads its settings
        const QStringList family = velmar ? kVelmarLabelNames : QStringList{"labWexlin", "labLintor"};
        for (const QString& name : family)
            QVERIFY2(!navLabel(name)->isEnabled(), qPrintable(name));
        QCOMPARE(navLabel("LabPCSetup")->isEnabled(), !velmar);
        QVERIFY(!find<QToolButton>("buttCheckDevice")->isEnabled());
        QVERIFY(navLabel("LabHome")->isEnabled());
        QVERIFY(find<QComboBox>("cbSelectDevice")->isEnabled());
        // The menu entries stay open under the partial lock. This is the difference from
        // lockWhileCommunicating(), where the same list is disabled.
        for (const QString& name : kPageItemNames + QStringList{"MenuHome", "MenuPCSetup", "mnuCheckconnection"})
            QVERIFY2(action(name)->isEnabled(), qPrintable(name));
        EnableNavigation();
        for (const QString& name : family)
            QVERIFY(navLabel(name)->isEnabled());
        QVERIFY(find<QToolButton>("buttCheckDevice")->isEnabled());
    }

    // Six event numbers release the navigation, but only while nothing is communicating, so each
    // of them has a row for both cases. The remaining numbers must not release it even when idle.
    void probeErrorEvents_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<bool>("startComm");
        QTest::addColumn<bool>("unlocks");
        for (int e : {1001, 1004, 1006, 1009, 1010, 1011}) {
            QTest::addRow("%d idle", e) << e << false << true;
            QTest::addRow("%d communicating", e) << e << true << false;
        }
        for (int e : {1, 2, 3, 4, 5, 6, 7, 1008, 1002})
            QTest::addRow("%d idle", e) << e << false << false;
    }

    void probeErrorEvents()
    {
        QFETCH(int, event);
        QFETCH(bool, startComm);
        QFETCH(bool, unlocks);
        load();
        // StartComm has to be true for this call to get the full lock; the partial one would leave
        // MenuKorvik enabled, and the rows that expect no release would fail. The row's own value
        // is set afterwards, just before the event arrives.
        shared().StartComm = true;
        DisableNavigation();
        shared().StartComm = startComm;
        w->MSComm1_OnComm(event);
        QCOMPARE(navLabel("labKorvik")->isEnabled(), unlocks);
        QCOMPARE(action("MenuKorvik")->isEnabled(), unlocks);
        // The handler may read StartComm but must not change it.
        QCOMPARE(shared().StartComm, startComm);
    }

    // This button shows page 9 without recording it. NrFinestra stays empty, so Open and Save
    // remain disabled although a page is in front.
    void command1ShowsPemmet()
    {
        load();
        w->Command1_Click();
        QVERIFY(page(9));
        QCOMPARE(w->mdiArea()->activeSubWindow(), w->pageSubWindow(9));
        QVERIFY(!shared().NrFinestra.has_value());
        QVERIFY(!action("OpenMNU")->isEnabled());
    }

    // ------------------------------------------------------------ home, PC-setup, about, help

    void homeActivationAndEsc()
    {
        load();
        click(navLabel("labTamsel"));
        // Puts text into field 1 so that the empty status afterwards proves that activating the
        // home page clears it.
        setStatusText(1, QStringLiteral("a page's notice"));
        click(navLabel("LabHome"));
        QCOMPARE(ui->status(1), QString());
        QTest::keyClick(w->homePage(), Qt::Key_Escape);
        QCOMPARE(shared().EscPressed, 1);
        // Reset by hand, so that the next key shows whether keys other than Esc leave the flag
        // alone.
        shared().EscPressed = 0;
        QTest::keyClick(w->homePage(), Qt::Key_A);
        QCOMPARE(shared().EscPressed, 0);
        QTest::keyClick(w->scanWindow(), Qt::Key_Escape);
        QCOMPARE(shared().EscPressed, 1);
    }

    void pcSetupShowsConnection()
    {
        availablePorts({1, 2, 3});
        load();
        SharedState& s = shared();
        // Set after load() with values that differ from the start-up defaults, so the page can
        // have them only from the shared state.
        s.CommSettings = QStringLiteral("19200,e,8,1");
        s.ComPort = 4;
        s.ModuleAddress = 17;
        setStatusText(1, QStringLiteral("old notice"));
        click(navLabel("LabPCSetup"));
        PCsetup* pc = w->pcSetupPage();
        QCOMPARE(ui->status(1), QString());
        QCOMPARE(pc->findChild<QComboBox*>("PCBaudRate")->currentText(), QStringLiteral("19200"));
        QVERIFY(pc->findChild<QRadioButton*>("Option4")->isChecked());
        QCOMPARE(pc->findChild<QLabel*>("PCAddress")->text(), QStringLiteral("17"));
        // COM4 cannot be opened: disabled, but still the one selected.
        QVERIFY(!pc->portOption(4)->isEnabled());
        QVERIFY(pc->portOption(4)->isChecked());
        QVERIFY(pc->portOption(3)->isEnabled() && !pc->portOption(3)->isChecked());
        // Showing the page must only read the connection. If filling the controls ran their change
        // handlers, the values could be written back altered, for instance with a port that can be
        // opened in place of COM4.
        QCOMPARE(s.CommSettings, QStringLiteral("19200,e,8,1"));
        QCOMPARE(s.ComPort, 4);
        QCOMPARE(s.ModuleAddress, 17);

        auto* rates = pc->findChild<QComboBox*>("PCBaudRate");
        QStringList items;
        for (int i = 0; i < rates->count(); ++i)
            items << rates->itemText(i);
        QCOMPARE(items, QStringList({"1200", "2400", "4800", "9600", "19200", "38400", "57600"}));
        // Setting the index in code does not emit activated(), which Qt sends only for a user's
        // choice. The test therefore sends it on the next line.
        rates->setCurrentIndex(6);
        rates->activated(6);
        // Only the first field is replaced: "19200,e,8,1" becomes "57600,e,8,1" and the parity is
        // kept.
        QCOMPARE(s.CommSettings, QStringLiteral("57600,e,8,1"));
        // The reverse case: the parity changes from e to o and the rate of 57600 stays.
        pc->findChild<QRadioButton*>("Option5")->click();
        QCOMPARE(s.CommSettings, QStringLiteral("57600,o,8,1"));
        rates->setCurrentIndex(0);
        rates->activated(0);
        QCOMPARE(s.CommSettings, QStringLiteral("1200,o,8,1"));
        pc->findChild<QRadioButton*>("Option3")->click();
        QCOMPARE(s.CommSettings, QStringLiteral("1200,n,8,1"));
        pc->portOption(2)->click();
        QCOMPARE(s.ComPort, 2);

        // Captions as the page shows them.
        QCOMPARE(pc->findChild<QWidget*>("Frame7")->property("title").toString(),
                 QStringLiteral("Comm Port Selection"));
        // The title is read as a Qt property, so the test does not depend on the class of the
        // frame.
        QCOMPARE(pc->findChild<QWidget*>("Frame29")->property("title").toString(), QStringLiteral("Parity"));
        QCOMPARE(pc->portOption(1)->text(), QStringLiteral("Com&1"));
        QCOMPARE(pc->findChild<QLabel*>("Label4")->text(), QStringLiteral("Address of MODBUS slave"));
        QCOMPARE(pc->findChild<QLabel*>("Label5")->text(), QStringLiteral("Baud Rate"));
        QCOMPARE(pc->findChild<QRadioButton*>("Option5")->text(), QStringLiteral("O&dd"));

        // Empty settings: the defaults.
        s.CommSettings.clear();
        // The page takes its values over when it is activated, so the test has to leave it and
        // come back for the empty settings to be noticed.
        click(navLabel("LabHome"));
        click(navLabel("LabPCSetup"));
        QCOMPARE(s.CommSettings, QStringLiteral("9600,n,8,1"));
        // Empty settings reset the port and the address too: they were 2 and 17 before.
        QCOMPARE(s.ComPort, 1);
        QCOMPARE(s.ModuleAddress, 1);
    }

    // Both rows type 17. After Cancel the address has to be the 1 from start-up, so the typed text
    // must have been dropped.
    void pcSetupAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("address");
        QTest::newRow("17") << "17" << true << 17;
        QTest::newRow("cancel") << "17" << false << 1;
    }

    void pcSetupAddress()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(int, address);
        load();
        click(navLabel("LabPCSetup"));
        PCsetup* pc = w->pcSetupPage();
        // The dialog runs its own event loop and the click below returns only when it is closed.
        // The timer is therefore set up first and fires inside that loop to fill in and close the
        // dialog. The captured references stay valid because this function is still running then.
        QTimer::singleShot(0, this, [&] {
            ChangeValue* dialog = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<ChangeValue*>(top)) && dialog->isVisible())
                    break;
            QVERIFY(dialog);
            dialog->findChild<QLineEdit*>("Text1")->setText(typed);
            dialog->findChild<QPushButton*>(accept ? "OKButton" : "CancelButton")->click();
        });
        click(pc->findChild<QLabel*>("PCAddress"));
        // The page passes the allowed range to the dialog through the shared state, and the values
        // are still there after it has closed.
        QCOMPARE(shared().ChangeValueMin.toInt(), 1);
        QCOMPARE(shared().ChangeValueMax.toInt(), 255);
        QCOMPARE(shared().ModuleAddress, address);
        QCOMPARE(pc->findChild<QLabel*>("PCAddress")->text(), QString::number(address));
    }

    // Works like pcSetupAddress(): the timer fires while the box is open. The texts are copied to
    // local variables, because the box is gone by the time they are compared.
    void aboutBox()
    {
        load();
        QString title, version, heading, maker;
        bool isDefault = false;
        QTimer::singleShot(0, this, [&] {
            auto* about = w->findChild<About*>();
            QVERIFY(about);
            title = about->windowTitle();
            heading = about->findChild<QLabel*>("lblTitle")->text();
            version = about->findChild<QLabel*>("lblVersion")->text();
            maker = about->findChild<QLabel*>("lblCopyr")->text();
            isDefault = about->findChild<QPushButton*>("cmdOK")->isDefault();
            // Esc has to close the box; otherwise trigger() below would not return.
            QTest::keyClick(about, Qt::Key_Escape);
        });
        action("frmAbout")->trigger();
        QCOMPARE(title, QStringLiteral("About Kalvix"));
        QCOMPARE(heading, QStringLiteral("Series Velmar setup tool"));
        QCOMPARE(version, QStringLiteral("Version " KALVIX_VERSION));
        QVERIFY(maker.contains(QStringLiteral("Mervaso")));
        QVERIFY(isDefault);
        QTRY_VERIFY(!w->findChild<About*>());
    }

    // An empty message means that nothing may be reported. In the others %1 stands for the path of
    // the help file.
    void helpContents_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("viewerStarts");
        QTest::addColumn<QString>("message");
        QTest::newRow("shown") << true << true << QString();
        QTest::newRow("no file") << false << true << QStringLiteral("The help file %1 was not found.");
        QTest::newRow("no viewer") << true << false
                                   << QStringLiteral("No viewer could be started for the help file %1.");
    }

    void helpContents()
    {
        QFETCH(bool, fileThere);
        QFETCH(bool, viewerStarts);
        QFETCH(QString, message);
        // The blanks in the folder name check that the path reaches the viewer whole.
        // QTemporaryDir replaces the six X with characters of its own and removes the folder at
        // the end of the test.
        QTemporaryDir folder(dir.filePath(QStringLiteral("help folder XXXXXX")));
        const QString path = folder.filePath(QStringLiteral("helpkalvix.chm"));
        if (fileThere) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("help");
        }
        QStringList asked;
        MDIForm1::setHelpFolder(folder.path());
        // Takes the place of the real viewer: it notes the path and reports success or failure as
        // the row demands.
        MDIForm1::setViewerLauncher([&](const QString& p) {
            asked << p;
            return viewerStarts;
        });
        load();
        action("ContentsMNU")->trigger();
        // Without the file the viewer must not be asked at all; with it, it is asked exactly once,
        // even if it then fails to start.
        QCOMPARE(asked, fileThere ? QStringList{path} : QStringList{});
        if (message.isEmpty()) {
            QVERIFY(ui->messages.isEmpty());
        } else {
            // The message shows the path with the platform's own separators, whereas the viewer
            // gets the path with Qt's slashes.
            QCOMPARE(ui->messageTexts(), QStringList{message.arg(QDir::toNativeSeparators(path))});
            QCOMPARE(ui->messages[0].icon, MsgIcon::Critical);
            QCOMPARE(ui->messages[0].title, QStringLiteral("Kalvix"));
        }
    }

    // ------------------------------------------------------------ shut-down

    void exitUnloadsEveryWindow()
    {
        load();
        // The pages are opened as Korvik, Tamsel, Lintor, which differs from the unload order
        // expected below. A program that unloaded them in order of opening would fail.
        click(navLabel("labKorvik"));
        click(navLabel("labTamsel"));
        action("MenuLintor")->trigger();
        pageLog().clear();
        action("ExitMNU")->trigger();
        // The current page's timers stop first; the pages unload in the
        // fixed order (Tamsel, Korvik, ..., Lintor).
        QCOMPARE(pageLog().value(0), QStringLiteral("8:stopTimers"));
        QCOMPARE(pageLog().filter(QStringLiteral(":Unload")), QStringList({"0:Unload", "1:Unload", "8:Unload"}));
        for (int nr = 0; nr <= 12; ++nr)
            QVERIFY(!pages::loaded(nr));
        QVERIFY(!w->isVisible());
        QCOMPARE(storedAutoScan().toString(), QStringLiteral("FALSE"));
    }

    // Page 9 is shown but not recorded as current, so its timers are not stopped by number, yet it
    // still has to be unloaded.
    void exitBeforeAnyChoice()
    {
        load();
        w->Command1_Click(); // Pemmet loaded, NrFinestra still empty
        pageLog().clear();
        action("ExitMNU")->trigger();
        // Empty counts as page 0, which is not loaded: nothing to stop.
        QVERIFY(!pageLog().contains(QStringLiteral("9:stopTimers")));
        QVERIFY(pageLog().contains(QStringLiteral("9:Unload")));
        QVERIFY(!w->isVisible());
    }

    // The window's close button must do the same work as the Exit entry: unload the page and store
    // the setting.
    void closeBoxUnloadsToo()
    {
        load();
        click(navLabel("labTamsel"));
        pageLog().clear();
        QVERIFY(w->close());
        QVERIFY(pageLog().contains(QStringLiteral("0:Unload")));
        QVERIFY(!pages::loaded(0));
        QCOMPARE(storedAutoScan().toString(), QStringLiteral("FALSE"));
    }

    void pageWindowClosedAndChosenAgain()
    {
        load();
        click(navLabel("labTamsel"));
        QPointer<TestPage> first = page(0);
        QVERIFY(w->pageSubWindow(0)->close());
        // The page counts as unloaded as soon as its window is closed, even though the object
        // itself may be deleted later; the next check waits for that.
        QVERIFY(!pages::loaded(0));
        QTRY_VERIFY(!first);
        click(navLabel("labTamsel"));
        QVERIFY(page(0));
        // The table of loaded pages must hold the new page and not the deleted one. The cast gives
        // the address of the ModelPageApi part, which can differ from that of the whole object.
        QCOMPARE(pages::loaded(0), static_cast<ModelPageApi*>(page(0)));
    }
};

// Supplies main() with a QApplication, which the widgets need before the first window is made. The
// moc file is included after it because the class with Q_OBJECT is declared in a .cpp file and not
// in a header.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
