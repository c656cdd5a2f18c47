/*
 * Types into the number entry dialog and checks what it shows and what it leaves in the shared
 * state. The limits go in through ChangeValueMin and ChangeValueMax before the dialog is built;
 * the outcome comes back in ChangeValueOK and ChangeValueResult. Most tests use a small wrapper
 * that shows the dialog without a modal loop, so they can press a key and look at the box straight
 * after. The last test goes through the modal call and has to queue its typing beforehand. As all
 * of this state is global, it is reset before each test and each data row.
 */
#include "changevalue.h"
#include "state.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kalvix;

namespace {

// A dialog shown without a modal loop, with the limits set as callers do.
struct Dialog {
    Dialog(double min, double max, bool whole = true)
    {
        // The limits are not constructor arguments, so they have to be in the shared state before
        // the dialog is created.
        shared().ChangeValueMin = min;
        shared().ChangeValueMax = max;
        dlg = new ChangeValue(nullptr, whole);
        dlg->show();
        entry = dlg->findChild<QLineEdit*>(QStringLiteral("Text1"));
    }
    // The dialog is created without a parent, so nothing else deletes it. Copying is disabled
    // because two copies would delete the same dialog.
    ~Dialog() { delete dlg; }
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    void type(const QString& keys) { QTest::keyClicks(entry, keys); }
    void enter() { QTest::keyClick(entry, Qt::Key_Return); }
    bool open() const { return dlg->isVisible(); }

    ChangeValue* dlg = nullptr;
    QLineEdit* entry = nullptr;
};

} // namespace

class TestChangeValue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init() before each test function and again before each of its rows, so one
    // row's result or limits cannot leak into the next.
    void init() { resetSharedState(); }

    void controlsAndLimitLines()
    {
        Dialog d(-5, 255);
        QCOMPARE(d.dlg->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Insert new Value"));
        // The number has a leading place for its sign: a minus for -5, a space for 255. That is
        // why the two lines differ after the colon.
        QCOMPARE(d.dlg->findChild<QLabel*>(QStringLiteral("MinValue"))->text(), QStringLiteral("Min Value :-5"));
        QCOMPARE(d.dlg->findChild<QLabel*>(QStringLiteral("MaxValue"))->text(), QStringLiteral("Max Value : 255"));
        QVERIFY(d.dlg->findChild<QPushButton*>(QStringLiteral("OKButton")));
        QVERIFY(d.dlg->findChild<QPushButton*>(QStringLiteral("CancelButton")));
        QVERIFY(d.dlg->windowTitle().isEmpty());
        QVERIFY(d.entry->text().isEmpty());
        // focusWidget() gives the child that would receive the keys even when the window itself is
        // not active, so the check does not depend on the desktop.
        QCOMPARE(d.dlg->focusWidget(), d.entry);
        // A seventh character cannot be typed.
        d.type(QStringLiteral("1234567"));
        QCOMPARE(d.entry->text(), QStringLiteral("123456"));
    }

    // One entry and Enter: what the box shows afterwards and whether it closed.
    void entries_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box"); // box after Enter (when still open)
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("result"); // ChangeValueResult when accepted

        // Enter has three outcomes in these rows: a good value closes the dialog, a number out of
        // range is replaced by the nearer limit, and text that is no number empties the box. In
        // the last two cases the dialog stays open and nothing is returned.
        QTest::newRow("above max") << 1.0 << 255.0 << true << "256"
                                   << "255" << false << "";
        QTest::newRow("below min") << 1.0 << 255.0 << true << "0"
                                   << "1" << false << "";
        QTest::newRow("far below") << 1.0 << 255.0 << true << "-99999"
                                   << "1" << false << "";
        QTest::newRow("max itself") << 1.0 << 255.0 << true << "255"
                                    << "" << true << "255";
        QTest::newRow("min itself") << 1.0 << 255.0 << true << "1"
                                    << "" << true << "1";
        QTest::newRow("letters") << 1.0 << 255.0 << true << "abc"
                                 << "" << false << "";
        QTest::newRow("empty") << 1.0 << 255.0 << true << ""
                               << "" << false << "";
        QTest::newRow("lone comma") << 1.0 << 255.0 << true << "."
                                    << "" << false << "";
        // Whole-number settings: a fraction is rounded into the box first.
        QTest::newRow("12.6 rounds") << 1.0 << 255.0 << true << "12.6"
                                     << "13" << false << "";
        // Halves go to the even neighbour, so 2,5 becomes 2 and 3,5 becomes 4. Comma and point are
        // both read as the decimal sign.
        QTest::newRow("2,5 to even") << 1.0 << 255.0 << true << "2,5"
                                     << "2" << false << "";
        QTest::newRow("3,5 to even") << 1.0 << 255.0 << true << "3,5"
                                     << "4" << false << "";
        // Rounding alone is enough to hold back the entry: 255,4 becomes 255, which is in range,
        // yet the user has to confirm it. In the next row 0,4 rounds to 0, falls below 1 and is
        // raised to 1.
        QTest::newRow("255,4 is 255") << 1.0 << 255.0 << true << "255,4"
                                      << "255" << false << "";
        QTest::newRow("0,4 below") << 1.0 << 255.0 << true << "0,4"
                                   << "1" << false << "";
        // A fraction of zero changes nothing, so this is accepted at once and returned as 12,
        // without the decimals.
        QTest::newRow("12,0 whole") << 1.0 << 255.0 << true << "12,0"
                                    << "" << true << "12";
        // Decimal settings keep the text as typed and check the exact value.
        QTest::newRow("dec 1.5") << 0.0 << 10.0 << false << "1.5"
                                 << "" << true << "1,5";
        // Rounding first would turn 10,2 into 10 and let it pass; compared exactly, it is above
        // the maximum.
        QTest::newRow("dec above") << 0.0 << 10.0 << false << "10,2"
                                   << "10" << false << "";
        QTest::newRow("dec negative") << -10.0 << 10.0 << false << "-2.25"
                                      << "" << true << "-2,25";
    }
    void entries()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(bool, whole);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(bool, accepted);
        QFETCH(QString, result);

        // A marker that no row can produce, so a rejected entry that still writes the result is
        // noticed.
        shared().ChangeValueResult = QStringLiteral("before");
        Dialog d(min, max, whole);
        d.type(typed);
        d.enter();
        QCOMPARE(shared().ChangeValueOK, accepted);
        if (accepted) {
            QVERIFY(!d.open());
            QCOMPARE(shared().ChangeValueResult.toString(), result);
        } else {
            QVERIFY(d.open());
            QCOMPARE(d.entry->text(), box);
            QCOMPARE(shared().ChangeValueResult.toString(), QStringLiteral("before"));
        }
    }

    void correctedEntryTakenOnSecondOk()
    {
        Dialog d(1, 255);
        d.type(QStringLiteral("300"));
        auto* ok = d.dlg->findChild<QPushButton*>(QStringLiteral("OKButton"));
        // The first OK only corrects 300 to the maximum; the second finds 255 in the box and
        // accepts it.
        ok->click();
        QCOMPARE(d.entry->text(), QStringLiteral("255"));
        QVERIFY(d.open());
        QVERIFY(!shared().ChangeValueOK);
        ok->click();
        QVERIFY(shared().ChangeValueOK);
        QCOMPARE(shared().ChangeValueResult.toString(), QStringLiteral("255"));
    }

    void cancelKeepsResult_data()
    {
        QTest::addColumn<int>("how"); // 0 Esc, 1 Cancel button, 2 close box
        QTest::newRow("esc") << 0;
        QTest::newRow("cancel") << 1;
        QTest::newRow("close") << 2;
    }
    void cancelKeepsResult()
    {
        QFETCH(int, how);
        shared().ChangeValueOK = true; // an earlier showing accepted
        shared().ChangeValueResult = QStringLiteral("17");
        Dialog d(1, 255);
        QVERIFY(!shared().ChangeValueOK); // false from the start
        // Set to true again while the dialog is open, so that the check after closing proves that
        // cancelling itself writes false and does not just leave the value from the start.
        shared().ChangeValueOK = true;
        d.type(QStringLiteral("42"));
        if (how == 0)
            QTest::keyClick(d.entry, Qt::Key_Escape);
        else if (how == 1)
            d.dlg->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
        else
            d.dlg->close();
        QVERIFY(!d.open());
        QVERIFY(!shared().ChangeValueOK);
        QCOMPARE(shared().ChangeValueResult.toString(), QStringLiteral("17"));
    }

    // The caller's protocol through the modal entry point; every showing
    // starts empty with fresh limit lines.
    void modalAsk()
    {
        QStringList seen;
        auto drive = [&](const QString& keys) {
            // The modal call below does not return until the dialog closes, so the typing is
            // queued first and runs inside the dialog's own event loop. The keys are captured by
            // value because the parameter is gone by the time the timer fires.
            QTimer::singleShot(0, this, [&seen, keys] {
                auto* dlg = qobject_cast<ChangeValue*>(QApplication::activeModalWidget());
                if (!dlg)
                    return;
                auto* entry = dlg->findChild<QLineEdit*>(QStringLiteral("Text1"));
                seen << entry->text() << dlg->findChild<QLabel*>(QStringLiteral("MaxValue"))->text();
                QTest::keyClicks(entry, keys);
                // This is the keypad Enter; the tests above press Return, and both have to accept.
                QTest::keyClick(entry, Qt::Key_Enter);
            });
        };
        QWidget parent;
        parent.show();
        drive(QStringLiteral("200"));
        QVERIFY(ChangeValue::ask(&parent, 1, 255));
        QCOMPARE(shared().ChangeValueResult.toString(), QStringLiteral("200"));
        drive(QStringLiteral("60"));
        QVERIFY(ChangeValue::ask(&parent, 1, 254));
        QCOMPARE(shared().ChangeValueResult.toString(), QStringLiteral("60"));
        // Two items per showing, read before typing: the box text and the maximum line. The second
        // box is empty although 200 was entered in the first, and its line shows the new 254.
        QCOMPARE(seen, (QStringList{QString(), QStringLiteral("Max Value : 255"), QString(),
                                    QStringLiteral("Max Value : 254")}));
        QCOMPARE(shared().ChangeValueMax.toDouble(), 254.0);
    }
};

QTEST_MAIN(TestChangeValue)
#include "test_changevalue.moc"
