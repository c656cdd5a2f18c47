// frmPlugAndPlay against the simulated module. The raw exchange blocks the
// thread while it waits for the reply, so the module runs on a thread of its own.
#include "plugandplaywindow.h"
#include "simmodule.h"
#include "state.h"

#include <QSerialPort>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace kalvix;
using kalvix::sim::SimModule;

class TestPlugAndPlayWindow : public QObject {
    Q_OBJECT

    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread
    SimModule* m_sim = nullptr;   // lives on m_thread

    template <typename F>
    void onSimThread(F f)
    {
        QMetaObject::invokeMethod(m_context, f, Qt::BlockingQueuedConnection);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QString error;
        QString link;
        onSimThread([&] {
            m_sim = new SimModule;
            m_sim->setModel(QStringLiteral("Tamsel"));
            m_sim->setFirmware(4);
            m_sim->setBaud(19200);
            m_sim->setAddress(1);
            if (!m_sim->start())
                error = m_sim->errorString();
            link = m_sim->linkPath();
            m_sim->setReg(40003, 0xBEEF);
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        sim::pointComAt(2, link);
    }
    void cleanupTestCase()
    {
        onSimThread([&] {
            delete m_sim;
            m_sim = nullptr;
        });
        m_context->deleteLater();
        m_thread.quit();
        m_thread.wait();
    }

    void init()
    {
        resetSharedState();
        setStartupValues();
    }

    void controlsAndLoad()
    {
        PlugAndPlayWindow w;
        QCOMPARE(w.objectName(), QStringLiteral("frmPlugAndPlay"));
        auto* port = w.findChild<QSerialPort*>(QStringLiteral("MSComm1"));
        QVERIFY(port);
        auto* timer = w.findChild<QTimer*>(QStringLiteral("TimerRefresh"));
        QVERIFY(timer);
        QVERIFY(!timer->isActive()); // no interval: it never runs by itself
        QCOMPARE(w.ParameterIndex, 0);
    }

    // Each tick reads the next parameter; the index runs 0..count and starts again.
    void ticksReadParameters()
    {
        shared().ComPort = 2;
        shared().CommSettings = QStringLiteral("19200,n,8,1");
        PlugAndPlayWindow w;
        QVERIFY2(w.openPort(), qPrintable(w.lastError()));
        w.ParameterCount = 2;
        w.ReplyWaitMs = 150;

        w.TimerRefresh_Timer();
        QCOMPARE(w.element(0), QString::number(1 * 256 + 4)); // 40001: model and release
        QCOMPARE(w.ParameterIndex, 1);
        w.TimerRefresh_Timer();
        QCOMPARE(w.ParameterIndex, 2);
        w.TimerRefresh_Timer();
        QCOMPARE(w.element(2), QString::number(0xBEEF)); // 40003, unsigned
        QCOMPARE(w.ParameterIndex, 0);

        // The timer drives the same routine once it is given an interval.
        w.ParameterCount = 0;
        auto* timer = w.findChild<QTimer*>(QStringLiteral("TimerRefresh"));
        w.exchange().ReplyText.clear();
        timer->setInterval(1);
        timer->start();
        QTRY_VERIFY(!w.exchange().ReplyText.isEmpty());
        timer->stop();
    }

    // No module at that baud: nothing shown, the index still moves on.
    void silenceShowsNothing()
    {
        PlugAndPlayWindow w;
        QVERIFY(w.openPort(2, QStringLiteral("9600,n,8,1")));
        w.ParameterCount = 5;
        w.ReplyWaitMs = 50;
        w.TimerRefresh_Timer();
        QCOMPARE(w.element(0), QString());
        QCOMPARE(w.ParameterIndex, 1);
    }

    void portThatCannotOpenSaysWhy()
    {
        sim::pointComAt(3, QStringLiteral("/nonexistent/kalvix-port"));
        PlugAndPlayWindow w;
        QVERIFY(!w.openPort(3, QStringLiteral("9600,n,8,1")));
        QVERIFY(w.lastError().contains(QStringLiteral("/nonexistent/kalvix-port")));
        w.TimerRefresh_Timer(); // harmless with the port closed
        QCOMPARE(w.ParameterIndex, 0);
    }
};

QTEST_MAIN(TestPlugAndPlayWindow)
#include "test_plugandplaywindow.moc"
