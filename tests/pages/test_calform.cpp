// The calibration dialog against a simulated Hobrel module whose inputs show
// round(raw × m / 10000 + q): the steps of a two-point calibration, the
// reset question, Set and Reset, and what Calculate refuses.
#include "dlgcalform.h"
#include "modcom.h"
#include "pagefixture.h"
#include "temperaturepages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace kalvix;
using kalvix::sim::SimFault;

class TestCalForm : public QObject, test::PageFixture {
    Q_OBJECT

    std::unique_ptr<DlgCalForm> m_dlg;

    QLineEdit* box(const QString& name) const { return control<QLineEdit>(m_dlg.get(), name); }
    QPushButton* button(const QString& name) const { return control<QPushButton>(m_dlg.get(), name); }
    QString boxText(const QString& name) const { return box(name)->text(); }

    // The dialog for channel `ch` with the module's q and m read, as the
    // first tick of its timer leaves it.
    bool open(int ch)
    {
        registerTemperaturePages();
        if (!setUpPage(PageHobrel, 3, 38400))
            return false;
        m_dlg = std::make_unique<DlgCalForm>();
        m_dlg->CalChannel = ch;
        if (!m_dlg->timerStartComm()->isActive() || m_dlg->timerStartComm()->interval() != 1000)
            return false;
        m_dlg->timerStartComm()->stop(); // its tick, now
        m_dlg->timerStartComm_Timer();
        sim->clearRequests();
        return boxText("tbZero") == QLatin1String("0") && boxText("tbSpan") == QLatin1String("10000");
    }
    void setRaw(int ch, int raw) { sim->setReg(40017 + ch, quint16(qint16(raw))); }
    // The four writes of m and q for channel ch, as the module receives them.
    static QStringList mqWrites(int ch, int m, int q)
    {
        const int qw = q < 0 ? q + 65536 : q;
        return {QStringLiteral("%1=%2").arg(40021 + ch).arg(qw), QStringLiteral("%1=%2").arg(40025 + ch).arg(m),
                QStringLiteral("%1=%2").arg(40085 + ch).arg(qw), QStringLiteral("%1=%2").arg(40089 + ch).arg(m)};
    }
    void read(int index, int ch, int raw)
    {
        setRaw(ch, raw);
        button(QStringLiteral("buttRead(%1)").arg(index))->click();
    }

private Q_SLOTS:
    void cleanup()
    {
        if (m_dlg)
            QVERIFY(!m_dlg->link().modCom().PortOpen()); // every routine closed what it opened
        m_dlg.reset();
        disarm();
        if (sim)
            sim->clearFaults();
        sim::pointComAt(1, sim ? sim->linkPath() : QString());
        clearPageModels();
    }

    // The steps, enabled one after the other, to m and q written with their copies.
    void calculate_data()
    {
        QTest::addColumn<int>("ch");
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("q");
        QTest::addColumn<bool>("limited");
        QTest::newRow("240/990") << 1 << "240"
                                 << "990" << 10000 << -10 << false;
        QTest::newRow("0/2000: m bounded, q from the exact slope") << 3 << "0"
                                                                   << "2000" << 12000 << -667 << true;
        QTest::newRow("comma decimals") << 0 << "240,0"
                                        << "990.0" << 10000 << -10 << false;
    }
    void calculate()
    {
        QFETCH(int, ch);
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(int, m);
        QFETCH(int, q);
        QFETCH(bool, limited);
        QVERIFY(open(ch));
        QVERIFY(button("buttRead(0)")->isEnabled());
        QVERIFY(box("tbValueToSet(0)")->isEnabled());
        QVERIFY(!button("buttRead(1)")->isEnabled());
        QVERIFY(!button("buttCalibra")->isEnabled());

        read(0, ch, 250);
        QCOMPARE(boxText("tbActualValue(0)"), QStringLiteral("250"));
        QVERIFY(button("buttRead(1)")->isEnabled());
        QVERIFY(!button("buttCalibra")->isEnabled());
        box("tbValueToSet(0)")->setText(low);
        read(1, ch, 1000);
        QCOMPARE(boxText("tbActualValue(1)"), QStringLiteral("1000"));
        QVERIFY(button("buttCalibra")->isEnabled());
        box("tbValueToSet(1)")->setText(high);
        QVERIFY(!box("tbActualValue(0)")->isEnabled());
        QVERIFY(!box("tbActualValue(1)")->isEnabled());
        QVERIFY(ui.messages.isEmpty()); // no reset question with m 10000, q 0

        sim->clearRequests();
        button("buttCalibra")->click();
        QCOMPARE(describe(writes()), mqWrites(ch, m, q));
        QCOMPARE(ui.messageTexts(), limited ? QStringList{"Warning: m or q limited to maximum value."} : QStringList());
        QCOMPARE(boxText("tbZero"), QString::number(q));
        QCOMPARE(boxText("tbSpan"), QString::number(m));
        QCOMPARE(m_dlg->statusText(), QStringLiteral("Calculated values : Zero = %1 , Span =%2").arg(q).arg(m));
        // With the new line the module shows the low input as set.
        if (!limited) {
            setRaw(ch, 250);
            QCOMPARE(m_dlg->ReadActualValue(0), QStringLiteral("240"));
        }
    }

    // Calculate from the boxes as they stand: X = (A - q0) / m0, so a module
    // calibrated with q0 = 5 gives the same line; a failing write is reported.
    void calculateFromShownLine_data()
    {
        QTest::addColumn<QString>("zero");
        QTest::addColumn<QString>("span");
        QTest::addColumn<QString>("readings");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        const QString done = QStringLiteral("Calculated values : Zero = -10 , Span =10000");
        const QString kread = QStringLiteral("Read Span and Zero "); // as the first read left it
        QTest::newRow("q0 5") << "5"
                              << "10000"
                              << "255 1005"
                              << "" << mqWrites(2, 10000, -10) << done << "";
        QTest::newRow("m0 8000, q0 -20") << "-20"
                                         << "8000"
                                         << "180 780"
                                         << "" << mqWrites(2, 10000, -10) << done << "";
        QTest::newRow("first write fails")
            << "5"
            << "10000"
            << "255 1005"
            << "first" << mqWrites(2, 10000, -10).mid(0, 1) << "Unable To write 40023"
            << "m and q not set! unable to write 40023\nWritten: none\n"
               "Not confirmed: 40023 (the module failed while doing it, exception 4: device failure)\n"
               "Not written: 40027, 40087, 40091";
        QTest::newRow("last write fails")
            << "5"
            << "10000"
            << "255 1005"
            << "last" << mqWrites(2, 10000, -10) << "Unable To write 40091"
            << "m and q not set! unable to write 40091\nWritten: 40023, 40027, 40087\n"
               "Not confirmed: 40091 (the module failed while doing it, exception 4: device failure)";
        QTest::newRow("equal readings") << "0"
                                        << "10000"
                                        << "500 500"
                                        << "" << QStringList() << kread << "Invalid fields: X2 <=  X1 ";
        QTest::newRow("m0 0") << "0"
                              << "0"
                              << "250 1000"
                              << "" << QStringList() << kread << "Invalid Fields";
        QTest::newRow("m0 below 0") << "0"
                                    << "-10000"
                                    << "250 1000"
                                    << "" << QStringList() << kread << "Invalid Fields";
        QTest::newRow("q beyond 32 bits") << "99999999999"
                                          << "10000"
                                          << "250 1000"
                                          << "" << QStringList() << kread << "Invalid Fields";
        QTest::newRow("no reading") << "0"
                                    << "10000"
                                    << " 1000"
                                    << "" << QStringList() << kread << "Invalid Fields";
    }
    void calculateFromShownLine()
    {
        QFETCH(QString, zero);
        QFETCH(QString, span);
        QFETCH(QString, readings);
        QFETCH(QString, fault);
        QFETCH(QStringList, sent);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QVERIFY(open(2));
        box("tbZero")->setText(zero);
        box("tbSpan")->setText(span);
        box("tbActualValue(0)")->setText(readings.section(QLatin1Char(' '), 0, 0));
        box("tbActualValue(1)")->setText(readings.section(QLatin1Char(' '), 1, 1));
        box("tbValueToSet(0)")->setText(QStringLiteral("240"));
        box("tbValueToSet(1)")->setText(QStringLiteral("990"));
        if (fault == QLatin1String("first"))
            sim->injectFault(SimFault::Exception, 1, 4);
        if (fault == QLatin1String("last"))
            atRequest([](const sim::SimRequest& r) { return r.reg == 40087; },
                      [this] { sim->injectFault(SimFault::Exception, 1, 4); });
        m_dlg->buttCalibra_Click();
        QCOMPARE(describe(sim->requests()), sent);
        QCOMPARE(m_dlg->statusText(), status);
        QCOMPARE(ui.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Only a calibration written whole changes the boxes.
        if (!status.startsWith(QLatin1String("Calculated"))) {
            QCOMPARE(boxText("tbZero"), zero);
            QCOMPARE(boxText("tbSpan"), span);
        }
    }

    // The question before a read, when the module may still apply a
    // calibration: No changes nothing, Yes resets m and q first.
    void resetQuestion_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("zero");
        QTest::addColumn<QString>("span");
        QTest::addColumn<QString>("shownLow");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("yes");
        QTest::newRow("high, q 5, No") << 1 << "5"
                                       << "10000"
                                       << "" << true << false;
        QTest::newRow("low, m 9500, no reading, Yes") << 0 << "0"
                                                      << "9500"
                                                      << "" << true << true;
        QTest::newRow("low, m 9500, reading shown") << 0 << "0"
                                                    << "9500"
                                                    << "300" << false << false;
        QTest::newRow("high, m 9500") << 1 << "0"
                                      << "9500"
                                      << "" << false << false;
    }
    void resetQuestion()
    {
        QFETCH(int, index);
        QFETCH(QString, zero);
        QFETCH(QString, span);
        QFETCH(QString, shownLow);
        QFETCH(bool, asked);
        QFETCH(bool, yes);
        QVERIFY(open(0));
        box("tbZero")->setText(zero);
        box("tbSpan")->setText(span);
        box("tbActualValue(0)")->setText(shownLow);
        setRaw(0, 400);
        ui.answers.enqueue(yes ? MsgAnswer::Yes : MsgAnswer::No);
        m_dlg->buttRead_Click(index);
        QCOMPARE(ui.messages.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(
                ui.messages[0].text,
                QStringLiteral("Warning: you have to reset the module before read, do you want reset  the module?"));
            QCOMPARE(ui.messages[0].buttons, MsgButtons::YesNo);
            QCOMPARE(ui.messages[0].icon, MsgIcon::Exclamation);
            QCOMPARE(ui.messages[0].title, QStringLiteral("Kalvix"));
        }
        QStringList sent = describe(sim->requests());
        if (asked && !yes) {
            QVERIFY(sent.isEmpty());
            QCOMPARE(boxText(QStringLiteral("tbActualValue(%1)").arg(index)), index == 0 ? shownLow : QString());
            return;
        }
        QStringList expected = yes ? mqWrites(0, 10000, 0) : QStringList();
        expected << QStringLiteral("40013=1");
        QCOMPARE(sent, expected);
        QCOMPARE(boxText(QStringLiteral("tbActualValue(%1)").arg(index)), QStringLiteral("400"));
        QCOMPARE(m_dlg->timerStartComm()->isActive(), yes); // m and q read back a second later
    }

    // Set writes the boxes as they are; Reset writes m 10000, q 0 and starts
    // afresh only when all four writes were confirmed. The status text says
    // how the write ended, not that it is being tried.
    void setAndReset_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("span");
        QTest::addColumn<QString>("zero");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status"); // after the command; empty: as the low read left it
        const QString written = QStringLiteral("m and q written");
        QTest::newRow("Set 10000/-20") << "set"
                                       << "10000"
                                       << "-20" << mqWrites(1, 10000, -20) << "" << written;
        QTest::newRow("Set unbounded 15000/2000") << "set"
                                                  << "15000"
                                                  << "2000" << mqWrites(1, 15000, 2000) << "" << written;
        QTest::newRow("Set not a number") << "set"
                                          << "abc"
                                          << "0" << QStringList() << "Invalid values m,q"
                                          << "";
        QTest::newRow("Set beyond a word")
            << "set"
            << "40000"
            << "0" << QStringList() << "m and q must lie between -32768 and 32767: nothing written"
            << "";
        QTest::newRow("Reset") << "reset"
                               << "9000"
                               << "7" << mqWrites(1, 10000, 0) << "" << written;
        QTest::newRow("Reset, last write fails")
            << "reset failing"
            << "9000"
            << "7" << mqWrites(1, 10000, 0)
            << "m and q not set! unable to write 40090\n"
               "Written: 40022, 40026, 40086\n"
               "Not confirmed: 40090 (the module failed while doing it, exception 4: device failure)"
            << "Unable To write 40090";
    }
    void setAndReset()
    {
        QFETCH(QString, command);
        QFETCH(QString, span);
        QFETCH(QString, zero);
        QFETCH(QStringList, sent);
        QFETCH(QString, message);
        QFETCH(QString, status);
        QVERIFY(open(1));
        read(0, 1, 100); // the low read done: the high read is enabled
        QVERIFY(button("buttRead(1)")->isEnabled());
        const QString afterRead = m_dlg->statusText();
        sim->clearRequests();
        box("tbSpan")->setText(span);
        box("tbZero")->setText(zero);
        const bool failing = command == QLatin1String("reset failing");
        if (failing)
            atRequest([](const sim::SimRequest& r) { return r.reg == 40086; },
                      [this] { sim->injectFault(SimFault::Exception, 1, 4); });
        button(command == QLatin1String("set") ? "buttSet" : "buttReset")->click();
        QCOMPARE(describe(sim->requests()), sent);
        QCOMPARE(ui.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        const bool resetDone = command == QLatin1String("reset");
        QCOMPARE(m_dlg->timerStartComm()->isActive(), resetDone);
        QCOMPARE(button("buttRead(0)")->isEnabled(), !resetDone);
        QCOMPARE(button("buttRead(1)")->isEnabled(), !resetDone);
        QCOMPARE(box("tbValueToSet(0)")->isEnabled(), !resetDone);
        QCOMPARE(m_dlg->statusText(), status.isEmpty() ? afterRead : status);
        if (resetDone) {
            // A second later m and q are read back.
            m_dlg->timerStartComm()->stop();
            m_dlg->timerStartComm_Timer();
            QCOMPARE(boxText("tbSpan"), QStringLiteral("10000"));
            QCOMPARE(boxText("tbZero"), QStringLiteral("0"));
            QVERIFY(button("buttRead(0)")->isEnabled());
        }
    }

    // Set with input 1's q at 500 when the module does not take one of the
    // writes: the message says what went in (the working q may now pair with
    // the old m), what may have, and what was never sent.
    void setStopsPartWay_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("param");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("message");
        const int refused = int(SimFault::Exception);
        QTest::newRow("m refused") << 40025 << refused << 2 << QStringList{"40021=500", "40025=10000"}
                                   << "m and q not set! unable to write 40025\n"
                                      "Written: 40021\n"
                                      "Not written: 40025 (refused by the module, exception 2: illegal data address), "
                                      "40085, 40089";
        QTest::newRow("q busy") << 40021 << refused << 6 << QStringList{"40021=500"}
                                << "m and q not set! unable to write 40021\n"
                                   "Written: none\n"
                                   "Not written: 40021 (the module is busy, try again later, exception 6: device "
                                   "busy), 40025, 40085, 40089";
        QTest::newRow("copy of q acknowledged")
            << 40085 << refused << 5 << QStringList{"40021=500", "40025=10000", "40085=500"}
            << "m and q not set! unable to write 40085\n"
               "Written: 40021, 40025\n"
               "Not confirmed: 40085 (the module took it and is still at work on it, exception 5: acknowledge)\n"
               "Not written: 40089";
        QTest::newRow("copy of m unanswered")
            << 40089 << int(SimFault::Silence) << 0
            << QStringList{"40021=500", "40025=10000", "40085=500", "40089=10000", "40089=10000"}
            << "m and q not set! unable to write 40089\n"
               "Written: 40021, 40025, 40085\n"
               "Not confirmed: 40089 (no reply)";
    }
    void setStopsPartWay()
    {
        QFETCH(int, failing);
        QFETCH(int, fault);
        QFETCH(int, param);
        QFETCH(QStringList, sent);
        QFETCH(QString, message);
        QVERIFY(open(0));
        box("tbSpan")->setText(QStringLiteral("10000"));
        box("tbZero")->setText(QStringLiteral("500"));
        sim->injectFaultAt(failing, SimFault(fault), -1, param);
        button("buttSet")->click();
        QCOMPARE(describe(sim->requests()), sent);
        QCOMPARE(m_dlg->statusText(), QStringLiteral("Unable To write %1").arg(failing));
        QCOMPARE(ui.messageTexts(), QStringList{message});
        QCOMPARE(ui.messages.first().icon, MsgIcon::Critical);
    }

    // Another device talking without a pause: nothing is read, and the
    // status says why.
    void talkingLineSaysWhy()
    {
        QVERIFY(open(1));
        sim->babble(20000);
        const bool read = m_dlg->ReadSpanAndZero();
        sim->babble(0);
        QVERIFY(!read);
        QVERIFY2(m_dlg->statusText().startsWith(QStringLiteral("Unable To Read: The line is never quiet")),
                 qPrintable(m_dlg->statusText()));
    }

    // q and m read on a line that slips (q's reply sent twice, or later than
    // its tries and the window after them): the boxes get the module's q
    // and m, or keep what they showed and the status says the read failed;
    // never the one's word in the other's box.
    void readKeepsStep_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("param");
        QTest::newRow("q's reply twice, 5 ms apart") << int(SimFault::Twice) << 5;
        QTest::newRow("q's reply twice, 30 ms apart") << int(SimFault::Twice) << 30;
        QTest::newRow("q's reply twice, 100 ms apart") << int(SimFault::Twice) << 100;
        QTest::newRow("q's replies later than the window") << int(SimFault::Late) << 400;
    }
    void readKeepsStep()
    {
        QFETCH(int, fault);
        QFETCH(int, param);
        QVERIFY(open(1));
        sim->setReg(40022, 250);  // q of channel 2
        sim->setReg(40026, 9000); // m
        sim->setReplyDelayMs(20);
        box("tbZero")->setText(QStringLiteral("-1"));
        box("tbSpan")->setText(QStringLiteral("-1"));
        QVERIFY(sim->injectFaultAt(40022, SimFault(fault), SimFault(fault) == SimFault::Late ? 2 : 1, param));
        sim->clearRequests();
        const bool read = m_dlg->ReadSpanAndZero();
        sim->setReplyDelayMs(0);
        const QString shown = boxText("tbZero") + QLatin1Char('/') + boxText("tbSpan");
        if (read)
            QCOMPARE(shown, QStringLiteral("250/9000"));
        else
            QVERIFY2(shown == QLatin1String("-1/-1") && m_dlg->statusText().startsWith(QLatin1String("Unable To Read")),
                     qPrintable(shown + QStringLiteral(" | ") + m_dlg->statusText()));
        // The second reply was heard: the read was made once more, whole.
        int qReads = 0;
        for (const sim::SimRequest& r : sim->requests())
            qReads += r.isRead() && r.reg == 40022 ? 1 : 0;
        QVERIFY(SimFault(fault) == SimFault::Late || qReads >= 2);
        QTest::qWait(900); // the replies still on their way, before the next test's reads
    }

    // Without a port or an answer: said, nothing changes, the port closed.
    void noModule()
    {
        QVERIFY(open(0));
        box("tbSpan")->setText(QStringLiteral("9000"));
        sim->injectFault(SimFault::Silence, -1);
        m_dlg->timerStartComm_Timer();
        QCOMPARE(m_dlg->statusText(), QStringLiteral("Unable To Read"));
        // The dialog's own set-up: 2 read and 2 write retries.
        QCOMPARE(m_dlg->link().modCom().NumOfReadRetries, 2);
        QCOMPARE(m_dlg->link().modCom().NumOfWriteRetries, 2);
        QCOMPARE(boxText("tbSpan"), QStringLiteral("9000"));
        QCOMPARE(m_dlg->ReadActualValue(0), QString());
        QCOMPARE(m_dlg->statusText(), QStringLiteral("Unable to Read value"));
        QVERIFY(!m_dlg->link().modCom().PortOpen());
        sim->clearFaults();
        sim::pointComAt(1, QStringLiteral("/nonexistent/com1"));
        ui.clear();
        m_dlg->buttSet_Click();
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0].icon, MsgIcon::Critical);
        // The port by its COM number, as every other message names it.
        QCOMPARE(ui.messages[0].text, QStringLiteral("COM1: not found"));
        QCOMPARE(m_dlg->WriteSpanAndZero(10000, 0), DlgCalForm::WriteOutcome::NoPort);
    }
};

QTEST_MAIN(TestCalForm)
#include "test_calform.moc"
