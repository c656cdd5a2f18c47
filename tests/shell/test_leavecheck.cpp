// The keyboard leaving a value box of a page opened by the scan, in the main
// window, with real modal message boxes answered OK as a person does once
// they are on screen: by a menu shortcut, by a menu item chosen with the
// mouse, by a click on another control, and by a button's shortcut whose
// action gives its own message. The box's check gives its message once,
// never from inside the handling of the event that moved the keyboard, and
// the window goes on working.

#include "shellfixture.h"

#include "devicescan.h"
#include "modcom.h"
#include "state.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace kalvix;

namespace {

// Records every message as the scripted interface does, then shows it as a
// real modal box (a nested event loop, the keyboard going to the box) and
// presses its OK once the box is the active window.
class RealBoxUi : public test::ScriptedUserInterface {
public:
    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title) override
    {
        const MsgAnswer answer = ScriptedUserInterface::message(text, icon, buttons, title);
        const QPointer<QWidget> before = QApplication::activeWindow();
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, before);
        QTimer press;
        int waited = 0;
        QObject::connect(&press, &QTimer::timeout, &box, [&] {
            if ((box.isActiveWindow() && QApplication::focusWidget()) || ++waited > 200)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key_Return);
        });
        press.start(10);
        box.exec();
        // The window that had the keyboard gets it back, as a desktop gives it.
        if (before)
            before->activateWindow();
        return answer;
    }
};

} // namespace

class TestLeaveCheck : public QObject, test::ShellFixture {
    Q_OBJECT

    QWidget* page = nullptr;

    // The model's module on COM1 at 38400, found by the scan: its page open
    // and in front, the main window active.
    bool openByScan(const QString& model, int code)
    {
        auto m = std::make_unique<sim::SimModule>();
        if (!m->setModel(model))
            return false;
        m->setFirmware(code & 0xFF);
        m->setBaud(38400);
        m->setAddress(1);
        m->setRestartTimeMs(0);
        m->setAnimate(false);
        if (!moduleOn(1, std::move(m)))
            return false;
        ModCom& com = w->scanModCom();
        com.CommPort = 1;
        com.Settings = QStringLiteral("38400,n,8,1");
        com.Address = 1;
        LoadForm(code);
        QMdiSubWindow* sub = w->mdiArea()->activeSubWindow();
        if (!sub || !sub->widget())
            return false;
        page = sub->widget();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }

    // Closes whatever menu the step left open, and the menu bar's keyboard
    // mode with it.
    static void closeMenus()
    {
        for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i)
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        if (auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget()))
            QTest::keyClick(bar, Qt::Key_Escape);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        useShortReplyTimeouts(150);
        setStoredAutoScan(QStringLiteral("FALSE"));
    }
    void init()
    {
        resetSharedState();
        clearPageCreators();
        test::registerAllPageModels();
        noModules();
        ui = std::make_unique<RealBoxUi>();
        w = std::make_unique<MDIForm1>();
        startProgram();
    }
    void cleanup()
    {
        closeMenus();
        shared().StartComm = false;
        page = nullptr;
        destroyWindow();
    }

    void leavingABox_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("other"); // the control a click goes to
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("after");

        const QStringList briskoNotNumeric{QStringLiteral("Value is not numeric !")};
        const QStringList thresholdNotNumeric{QStringLiteral("Val Treshold is not numeric !")};
        const QStringList delayNotNumeric{QStringLiteral("Delay is not numeric !")};
        struct Box {
            const char* row;
            const char* model;
            int code;
            const char* name;
            const char* typed;
            const char* other;
            QStringList shown;
            const char* after;
        };
        const QList<Box> boxes = {
            {"Brisko default 1 abc", "Brisko", 0x0F01, "txtVal(0)", "abc", "txtVal(1)", briskoNotNumeric, "0"},
            {"Brisko default 3 empty", "Brisko", 0x0F01, "txtVal(2)", "", "txtVal(0)", briskoNotNumeric, "0"},
            {"Presko threshold abc", "Presko", 0x0D04, "txtValTreshold", "abc", "txtDelay", thresholdNotNumeric, "abc"},
            {"Presko delay empty", "Presko", 0x0D04, "txtDelay", "", "txtValTreshold", delayNotNumeric, ""},
        };
        for (const Box& b : boxes)
            for (const char* way : {"Alt+F", "Alt+O", "menu", "click"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(b.row), QLatin1String(way))))
                    << b.model << b.code << b.name << b.typed << way << b.other << b.shown << b.after;
        // Write EEPROM's shortcut leaves the keyboard in the box: its refusal
        // is the one message, and the box keeps what was typed.
        QTest::newRow("Brisko default 1 abc, Alt+W") << "Brisko" << 0x0F01 << "txtVal(0)"
                                                     << "abc"
                                                     << "Alt+W"
                                                     << ""
                                                     << QStringList{"EEProm not updated! The value for 40069 is not "
                                                                    "valid: the default value of output 1 \"abc\" "
                                                                    "is not a number from 0 to 10000"}
                                                     << "abc";
        QTest::newRow("Presko threshold abc, Alt+W")
            << "Presko" << 0x0D04 << "txtValTreshold"
            << "abc"
            << "Alt+W"
            << "" << QStringList{"Val Treshold or Delay fields are  not numeric !"} << "abc";
    }
    void leavingABox()
    {
        QFETCH(QString, model);
        QFETCH(int, code);
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(QString, way);
        QFETCH(QString, other);
        QFETCH(QStringList, shown);
        QFETCH(QString, after);

        QVERIFY(openByScan(model, code));
        auto* box = page->findChild<QLineEdit*>(boxName);
        QVERIFY(box);
        box->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(box->hasFocus());
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed);
        ui->clear();

        if (way == QLatin1String("Alt+W")) {
            QTest::keyClick(box, Qt::Key_W, Qt::AltModifier);
        } else if (way == QLatin1String("Alt+F") || way == QLatin1String("Alt+O")) {
            QTest::keyClick(box, way.back().toLatin1(), Qt::AltModifier);
            QVERIFY(QApplication::activePopupWidget()); // the menu is open
        } else if (way == QLatin1String("menu")) {
            // Options, then Home, with the mouse.
            QMenuBar* bar = w->menuBar();
            auto* options = w->findChild<QMenu*>(QStringLiteral("MenuOptions"));
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(options->menuAction()).center());
            QTRY_VERIFY(options->isVisible());
            auto* home = w->findChild<QAction*>(QStringLiteral("MenuHome"));
            QTest::mouseClick(options, Qt::LeftButton, {}, options->actionGeometry(home).center());
        } else {
            auto* to = page->findChild<QWidget*>(other);
            QVERIFY(to);
            QTest::mouseClick(to, Qt::LeftButton, {}, to->rect().center());
        }
        // Nothing was shown while the event that moved the keyboard was
        // handled: a modal box there runs under the menu bar's or the
        // button's own handling.
        QCOMPARE(ui->messageTexts(), QStringList());
        QCOMPARE(box->text(), after);
        closeMenus();
        QTRY_COMPARE(ui->messageTexts(), shown);
        QTest::qWait(50);
        QCOMPARE(ui->messageTexts(), shown);
        QCOMPARE(box->text(), after);

        // The window goes on: the File menu opens and closes again.
        QVERIFY(w->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_F,
                        Qt::AltModifier);
        QTRY_VERIFY(w->findChild<QMenu*>(QStringLiteral("FileMNU"))->isVisible());
        closeMenus();
    }
};

QTEST_MAIN(TestLeaveCheck)
#include "test_leavecheck.moc"
