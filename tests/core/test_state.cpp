#include "state.h"
#include "ui.h"

#include <QtTest>

using namespace kalvix;

class TestState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetSharedState(); }

    void nrFinestraEmptyComparesAsZero()
    {
        QVERIFY(!shared().NrFinestra.has_value());
        QCOMPARE(shared().nrFinestra(), 0);
        QVERIFY(shared().nrFinestra() != PageHome);
        shared().NrFinestra = PageHome;
        QCOMPARE(shared().nrFinestra(), -1);
    }

    void bufferHoldsNumbersOrTheirText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("number") << QVariant(771) << 771 << true;
        QTest::newRow("text") << QVariant(QStringLiteral("771")) << 771 << true;
        QTest::newRow("comma") << QVariant(QStringLiteral("2,5")) << 3 << true;
        QTest::newRow("garbage") << QVariant(QStringLiteral("x7")) << 0 << false;
        QTest::newRow("empty") << QVariant() << 0 << false;
    }
    void bufferHoldsNumbersOrTheirText()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        QFETCH(bool, ok);
        bool good = !ok;
        QCOMPARE(bufferInt(value, &good), expected);
        QCOMPARE(good, ok);
    }

    void nullInterfaceKeepsStatusFields()
    {
        setStatusText(1, QStringLiteral("unable to write 40005"));
        QCOMPARE(ui().status(1), QStringLiteral("unable to write 40005"));
        QCOMPARE(ui().status(2), QString());
    }
};

QTEST_GUILESS_MAIN(TestState)
#include "test_state.moc"
