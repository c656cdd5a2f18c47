// The new-value dialog of the Brisko page: what it accepts into
// SetNewValueText, how it limits and when it beeps, Enter, Esc and the
// close box.
#include "dlgsetnewvalue.h"
#include "scriptedui.h"
#include "state.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace kalvix;

class TestDlgSetNewValue : public QObject {
    Q_OBJECT

    test::ScriptedUserInterface m_ui;

    // A fresh dialog shown as the page shows it (SetNewValueText emptied).
    static std::unique_ptr<DlgSetNewValue> showDialog()
    {
        shared().SetNewValueText.clear();
        auto d = std::make_unique<DlgSetNewValue>();
        d->show();
        if (!QTest::qWaitForWindowExposed(d.get()))
            qFatal("dialog not shown");
        return d;
    }

private Q_SLOTS:
    void init() { m_ui.clear(); }

    void designed()
    {
        auto d = showDialog();
        QCOMPARE(d->windowTitle(), QStringLiteral("Set New Value"));
        QCOMPARE(d->entry()->objectName(), QStringLiteral("txtValRam"));
        QCOMPARE(d->entry()->text(), QStringLiteral("0"));
        QCOMPARE(d->findChild<QToolButton*>(QStringLiteral("OKButton"))->toolTip(), QStringLiteral("OK"));
        QCOMPARE(d->findChild<QToolButton*>(QStringLiteral("CancelButton"))->toolTip(), QStringLiteral("CANCEL"));
    }

    // What the check makes of an entry: the text kept, the whole number the
    // page writes, the nearest whole number before the limits and whether
    // the program beeps.
    void check_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("whole");
        QTest::addColumn<qint64>("nearest");
        QTest::addColumn<bool>("beep");
        QTest::newRow("0") << "0" << true << "0" << 0 << qint64(0) << false;
        QTest::newRow("-3") << "-3" << true << "0" << 0 << qint64(-3) << true;
        QTest::newRow("-0.4 rounds to 0") << "-0.4" << true << "-0,4" << 0 << qint64(0) << false;
        QTest::newRow("10000") << "10000" << true << "10000" << 10000 << qint64(10000) << false;
        QTest::newRow("10000,4") << "10000,4" << true << "10000,4" << 10000 << qint64(10000) << false;
        QTest::newRow("10001") << "10001" << true << "10000" << 10000 << qint64(10001) << true;
        QTest::newRow("65535,5") << "65535,5" << true << "10000" << 10000 << qint64(65536) << true;
        QTest::newRow("however large") << "99999999999999999999999" << true << "10000" << 10000 << qint64(10000000000LL)
                                       << true;
        QTest::newRow("12.5") << "12.5" << true << "12,5" << 12 << qint64(12) << false;
        QTest::newRow("13,5") << "13,5" << true << "13,5" << 14 << qint64(14) << false;
        QTest::newRow(" 7 ") << " 7 " << true << "7" << 7 << qint64(7) << false;
        QTest::newRow("abc") << "abc" << false << "" << 0 << qint64(0) << false;
        QTest::newRow("empty") << "" << false << "" << 0 << qint64(0) << false;
        QTest::newRow("1.2.3") << "1.2.3" << false << "" << 0 << qint64(0) << false;
        QTest::newRow("1e3") << "1e3" << false << "" << 0 << qint64(0) << false;
    }
    void check()
    {
        QFETCH(QString, entry);
        QFETCH(bool, numeric);
        QFETCH(QString, text);
        QFETCH(int, whole);
        QFETCH(qint64, nearest);
        QFETCH(bool, beep);
        const OutputText v = checkOutputText(entry);
        QCOMPARE(v.numeric, numeric);
        if (!numeric)
            return;
        QCOMPARE(v.text, text);
        QCOMPARE(v.whole, whole);
        QCOMPARE(v.nearest, nearest);
        QCOMPARE(v.limited, beep);
    }

    // OK (button or Enter) closes with the checked text; the untouched box
    // gives "0".
    void accepted_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("result");
        QTest::newRow("untouched") << QString() << "OK"
                                   << "0";
        QTest::newRow("-3") << "-3"
                            << "OK"
                            << "0";
        QTest::newRow("10000") << "10000"
                               << "Enter"
                               << "10000";
        QTest::newRow("10001") << "10001"
                               << "Enter"
                               << "10000";
        QTest::newRow("12.5") << "12.5"
                              << "OK"
                              << "12,5";
    }
    void accepted()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, result);
        auto d = showDialog();
        if (!typed.isNull()) {
            d->entry()->clear();
            QTest::keyClicks(d->entry(), typed);
        }
        if (how == QLatin1String("Enter"))
            QTest::keyClick(d->entry(), Qt::Key_Return);
        else
            QTest::mouseClick(d->findChild<QToolButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(shared().SetNewValueText, result);
        QVERIFY(m_ui.messages.isEmpty());
    }

    // A text that is not a number is reported; the box shows "0" and the
    // dialog stays open until a number is accepted.
    void notNumericStaysOpen()
    {
        auto d = showDialog();
        d->entry()->setText(QStringLiteral("abc"));
        QTest::keyClick(d->entry(), Qt::Key_Return);
        QVERIFY(d->isVisible());
        QCOMPARE(d->entry()->text(), QStringLiteral("0"));
        QCOMPARE(m_ui.messageTexts(), QStringList({"Value is not numeric !"}));
        QCOMPARE(m_ui.messages.first().icon, MsgIcon::Exclamation);
        QCOMPARE(shared().SetNewValueText, QString());
        d->OKButton_Click();
        QVERIFY(!d->isVisible());
        QCOMPARE(shared().SetNewValueText, QStringLiteral("0"));
    }

    // Esc does nothing; the close box and CANCEL leave SetNewValueText empty.
    void cancelled()
    {
        auto d = showDialog();
        d->entry()->setText(QStringLiteral("55"));
        QTest::keyClick(d->entry(), Qt::Key_Escape);
        QVERIFY(d->isVisible());
        d->close();
        QVERIFY(!d->isVisible());
        QCOMPARE(shared().SetNewValueText, QString());

        d = showDialog();
        d->entry()->setText(QStringLiteral("55"));
        QTest::mouseClick(d->findChild<QToolButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(shared().SetNewValueText, QString());
    }
};

QTEST_MAIN(TestDlgSetNewValue)
#include "test_dlgsetnewvalue.moc"
