// The kalvix-sim program: options, request log, commands on standard input,
// the link's life.

#include "simline.h"
#include "simmodule.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace simtest;

namespace {

// KALVIX_SIM_PATH must expand to a string literal, since QStringLiteral accepts nothing else.
const QString kSim = QStringLiteral(KALVIX_SIM_PATH);

// Reads standard output line by line until one begins with start, and drops the lines before it. A
// line once passed is gone for later calls, so calls must follow the order in which the program
// prints. Gives false after about ms milliseconds, or as soon as the process has ended with no
// match among its buffered lines.
bool waitForLine(QProcess& p, const QString& start, QString* line = nullptr, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Buffered lines are drained before the state is checked, so an answer already received
        // still counts when the process has just ended.
        while (p.canReadLine()) {
            const QString l = QString::fromLocal8Bit(p.readLine()).trimmed();
            if (l.startsWith(start)) {
                if (line)
                    *line = l;
                return true;
            }
        }
        if (p.state() == QProcess::NotRunning)
            return false;
        // No event loop runs here, so this wait is what moves output from the pipe into the
        // buffer. Its short limit lets the loop look at the clock and the process state again.
        p.waitForReadyRead(50);
    }
    return false;
}

} // namespace

// Each test starts its own simulator process in a fresh temporary folder, so no state passes
// between tests. Commands go in on standard input, answers and refusals come back on standard
// output and standard error, and Modbus requests travel through the link.
class TestSimProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servesAndObeysCommands()
    {
        // Declared before the process so that it is destroyed after it: when a check fails and the
        // function returns early, the simulator is killed before its folder is removed.
        QTemporaryDir dir;
        const QString link = dir.filePath("com1");
        const QString log = dir.filePath("requests.log");
        QProcess p;
        p.start(kSim, {"--model", "ulvane", "--firmware", "4", "--address", "2", "--baud", "19200", "--link", link,
                       "--log", log});
        QString banner;
        QVERIFY2(waitForLine(p, "kalvix-sim:", &banner), qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        QVERIFY2(banner.contains("Ulvane (code 10, firmware 4) at address 2, 19200 baud"), qPrintable(banner));
        QVERIFY(QFileInfo(link).isSymLink());

        {
            Line line;
            QVERIFY(line.open(link, 19200));
            // Register 40001 holds the model code in the high byte and the firmware in the low
            // byte: 10 * 256 + 4 = 0x0A04. A one-register reply is 7 bytes: address, function,
            // byte count, two data bytes and two of CRC.
            QCOMPARE(line.exchange(readReq(2, 40001, 1), 7), readReply(2, {0x0A04}));

            // Two commands in one write give two answers, so "ok" is awaited twice. The requests
            // below must not go out before the fault is armed.
            p.write("set 40003 55\nfault silence 1\n");
            QVERIFY(waitForLine(p, "ok"));
            QVERIFY(waitForLine(p, "ok"));
            QCOMPARE(line.collect(1, 50), QByteArray()); // nothing unasked
            // This read uses up the single silence; the same read sent again is answered with 55.
            line.port.write(readReq(2, 40003, 1));
            QVERIFY(!line.port.waitForReadyRead(200)); // the simulator runs apart: blocking waits are fine here
            line.port.write(readReq(2, 40003, 1));
            QVERIFY(line.port.waitForReadyRead(1000));
            QByteArray got = line.port.readAll();
            // The reply may arrive in pieces, so reading goes on until 7 bytes are there or the
            // line stays quiet for half a second.
            while (got.size() < 7 && line.port.waitForReadyRead(500))
                got += line.port.readAll();
            QCOMPARE(got, readReply(2, {55}));

            p.write("vanish\n");
            QVERIFY(waitForLine(p, "ok"));
            QVERIFY(!QFileInfo::exists(link));
        }
        p.write("return\n");
        // The answer carries a device path, while the test reopens the unchanged link name. The 55
        // set before the link vanished must still be there.
        QVERIFY(waitForLine(p, "ok /dev/"));
        {
            Line line;
            QVERIFY(line.open(link, 19200));
            line.port.write(readReq(2, 40003, 1));
            QByteArray got;
            while (got.size() < 7 && line.port.waitForReadyRead(1000))
                got += line.port.readAll();
            QCOMPARE(got, readReply(2, {55}));
        }

        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(5000));
        // A process that the signal itself had killed would report CrashExit, so this shows that
        // SIGTERM leads to an orderly end.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // isSymLink() looks at the link itself; exists() follows it and would also be false for a
        // dangling link left behind.
        QVERIFY(!QFileInfo(link).isSymLink());

        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        // The four requests are the identification read, the silenced read, its repeat and the
        // read after the link's return. A silenced request is logged too.
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[0].contains("baud=19200 slave=2 fn=03 reg=40001 count=1 -> answered"), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("reg=40003 count=1 -> silenced (fault silence)"), qPrintable(lines[1]));
    }

    // --help names every model and lists every standard-input command and every fault kind, each
    // with an example, and every example is a command the simulator takes.
    void helpListsEveryCommandWithAWorkingExample()
    {
        QProcess help;
        help.start(kSim, {"--help"});
        QVERIFY(help.waitForFinished(5000));
        QCOMPARE(help.exitCode(), 0);
        const QStringList lines = QString::fromLocal8Bit(help.readAllStandardOutput()).split(QLatin1Char('\n'));
        QStringList examples;
        for (const QString& l : lines)
            if (l.trimmed().startsWith(QLatin1String("e.g.: ")))
                examples << l.trimmed().mid(6);
        // True when a help line starts with the name and a space, and the very next line is an
        // example starting with exampleStart. The space keeps a short name such as "at" from
        // matching a longer word.
        auto documented = [&lines, &examples](const QString& first, const QString& exampleStart) {
            for (int i = 0; i + 1 < lines.size(); ++i)
                if (lines[i].trimmed().startsWith(first + QLatin1Char(' '))
                    && lines[i + 1].trimmed().startsWith(QLatin1String("e.g.: ") + exampleStart))
                    return examples.contains(lines[i + 1].trimmed().mid(6));
            return false;
        };
        for (const char* cmd :
             {"set", "get", "fault", "at", "every", "clear", "noise", "restart", "vanish", "return", "quit"})
            QVERIFY2(documented(QLatin1String(cmd), QLatin1String(cmd)), cmd);
        // The kinds come from the simulator's own table, so a kind added there without help text
        // fails here.
        for (const kalvix::sim::SimFaultKind& k : kalvix::sim::simFaultKinds())
            QVERIFY2(documented(k.name, QStringLiteral("fault ") + k.name), qPrintable(k.name));
        // Every model it takes is named, with its code.
        const QString all = lines.join(QLatin1Char('\n'));
        for (const kalvix::sim::SimModelInfo& m : kalvix::sim::simModels())
            QVERIFY2(all.contains(QStringLiteral(" %1 (%2)").arg(m.name).arg(m.code)), qPrintable(m.name));

        QTemporaryDir dir;
        QProcess p;
        p.start(kSim, {"--model", "Tamsel", "--link", dir.filePath("com1")});
        QVERIFY(waitForLine(p, "kalvix-sim:"));
        // quit would end the simulator before the remaining examples were taken, so it is held
        // back and sent last.
        examples.removeAll(QStringLiteral("quit"));
        for (const QString& e : std::as_const(examples))
            p.write(e.toLocal8Bit() + '\n');
        p.write("quit\n");
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()), QString());
        const QStringList answers =
            QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
        // With the banner already read, each example must give exactly one output line, and quit
        // none.
        QCOMPARE(answers.size(), examples.size());
    }

    // noise puts the adapter's turn-round byte around every reply until
    // noise off; a bad place or an MS where none belongs is refused.
    void noiseCommand()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("com1");
        QProcess p;
        p.start(kSim, {"--model", "Tamsel", "--link", link});
        QVERIFY(waitForLine(p, "kalvix-sim:"));
        Line line;
        QVERIFY(line.open(link, 9600));
        // Reads until 200 ms of quiet instead of counting to 7, because surplus bytes are what is
        // being tested: with noise on both sides the reply is 9 bytes long. Leftovers are
        // discarded first.
        auto answer = [&line] {
            line.port.readAll();
            line.port.write(readReq(1, 40001, 1));
            QByteArray got;
            while (line.port.waitForReadyRead(200))
                got += line.port.readAll();
            return got;
        };

        p.write("noise sideways\nnoise before 3\nnoise both\n");
        // One "ok" is awaited for three commands, as the two refused ones are reported on standard
        // error, checked at the end.
        QVERIFY(waitForLine(p, "ok"));
        const QByteArray reply = readReply(1, {0x0101});
        QCOMPARE(answer(), QByteArray(1, '\0') + reply + QByteArray(1, '\0'));
        p.write("noise off\n");
        QVERIFY(waitForLine(p, "ok"));
        QCOMPARE(answer(), reply);

        p.write("quit\n");
        QVERIFY(p.waitForFinished(5000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains("bad command: noise sideways") && err.contains("bad command: noise before 3"),
                 qPrintable(err));
    }

    void codeAndSigint()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("com4");
        // The target does not exist, so the link dangles. The simulator has to replace it for the
        // open below to succeed.
        QVERIFY(QFile::link("/dev/null-gone", link)); // stale link from a killed run
        QProcess p;
        p.start(kSim, {"--code", "22", "--firmware", "9", "--link", link, "--wire-time", "--animate"});
        QVERIFY(waitForLine(p, "kalvix-sim:"));
        Line line;
        QVERIFY(line.open(link, 9600));
        line.port.write(readReq(1, 40001, 1));
        QByteArray got;
        while (got.size() < 7 && line.port.waitForReadyRead(1000))
            got += line.port.readAll();
        // The model is chosen by number here, and the same packing applies: 22 * 256 + 9 = 5641.
        // The request goes to address 1 although no address was given.
        QCOMPARE(got, readReply(1, {22 * 256 + 9}));
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // Each row leaves out or spoils one option and names a piece of the expected error text.
    // Address 256 is the first value that no longer fits in one byte.
    void refusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown model") << QStringList{"--model", "Velmar", "--link", "x"} << "unknown model Velmar";
        QTest::newRow("no model") << QStringList{"--link", "x"} << "--model NAME or --code N";
        QTest::newRow("no link") << QStringList{"--model", "Tamsel"} << "--link PATH";
        QTest::newRow("address") << QStringList{"--model", "Tamsel", "--link", "x", "--address", "256"}
                                 << "bad address";
        QTest::newRow("baud") << QStringList{"--model", "Tamsel", "--link", "x", "--baud", "fast"} << "bad baud";
        QTest::newRow("fault") << QStringList{"--model", "Tamsel", "--link", "x", "--fault", "gremlins"} << "bad fault";
    }

    void refusesBadOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QProcess p;
        p.start(kSim, args);
        // A simulator that accepted the options would keep running, so the time-out here also
        // counts as a failed refusal.
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
    }
};

// The guiless main creates a QCoreApplication, which is enough for processes and serial ports and
// needs no display.
QTEST_GUILESS_MAIN(TestSimProgram)
#include "test_simprogram.moc"
