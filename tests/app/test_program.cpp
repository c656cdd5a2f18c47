// The kalvix program as built (app/main.cpp): started headless with COM1 on
// the simulator's pseudo-terminal, as the README's run command starts it, it
// scans, hands the module to its page, which reads the module's settings,
// shows the connection, and ends through File > Exit with exit code 0 and
// nothing on standard error. With COM1 missing it finds nothing and names the
// port. The probe plugin (programprobe.cpp) reads the window and chooses
// File > Exit; the simulator's log shows what went on the wire.

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kProgram = QStringLiteral(KALVIX_PATH);
const QString kSim = QStringLiteral(KALVIX_SIM_PATH);

// What the offscreen platform says of window calls it has no use for; a
// desktop's platform takes them.
bool offscreenNote(const QString& line)
{
    static const QRegularExpression note(QStringLiteral("^This plugin does not support \\w+\\(\\)$"));
    return note.match(line).hasMatch();
}

// The registers of the log's answered requests, in order.
QList<int> answeredRegisters(const QString& logPath)
{
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression answered(QStringLiteral(" reg=(\\d+) count=1 -> answered"));
    QList<int> regs;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = answered.match(line);
        if (m.hasMatch())
            regs << m.captured(1).toInt();
    }
    return regs;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsScansAndExits_data()
    {
        QTest::addColumn<bool>("module");
        QTest::addColumn<QStringList>("shows");
        QTest::newRow("Tamsel on COM1")
            << true
            << QStringList{QStringLiteral("Panel2: Connected to Tamsel, COM1,9600,n,8,1  Module Address:1"),
                           QStringLiteral("SetCOM1: enabled")};
        QTest::newRow("COM1 missing") << false
                                      << QStringList{QStringLiteral("Panel2: No devices on line"),
                                                     QStringLiteral("SetCOM1: disabled COM1: not found")};
    }
    void startsScansAndExits()
    {
        QFETCH(bool, module);
        QFETCH(QStringList, shows);

        QTemporaryDir dir; // 0700: also the program's runtime folder
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("com1"));
        const QString log = dir.filePath(QStringLiteral("requests.log"));

        QProcess sim;
        if (module) {
            sim.start(kSim, {"--model", "Tamsel", "--link", link, "--baud", "9600", "--log", log});
            // Its banner comes once the link is in place.
            QVERIFY(QTest::qWaitFor(
                [&sim] {
                    return sim.canReadLine() || (!sim.waitForReadyRead(50) && sim.state() == QProcess::NotRunning);
                },
                5000));
            QVERIFY2(sim.readLine().startsWith("kalvix-sim:"), qPrintable(sim.readAllStandardError()));
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KALVIX_PROBE_DIR));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kalvixprobe"));
        // COM1 is the simulator's link (or nothing); the other ports lead
        // nowhere, so the scan never touches this machine's serial ports.
        env.insert(QStringLiteral("KALVIX_COM1"), link);
        for (int n = 2; n <= 4; ++n)
            env.insert(QStringLiteral("KALVIX_COM%1").arg(n), dir.filePath(QStringLiteral("none%1").arg(n)));

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(kProgram, {});
        const bool ended = program.waitForFinished(30000);
        if (!ended)
            program.kill();
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        QStringList warnings = QString::fromLocal8Bit(program.readAllStandardError()).split(QLatin1Char('\n'));
        warnings.removeIf([](const QString& l) { return l.trimmed().isEmpty() || offscreenNote(l.trimmed()); });
        if (module) {
            sim.write("quit\n");
            QVERIFY(sim.waitForFinished(5000));
        }

        QVERIFY2(ended, qPrintable(out));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            QVERIFY2(!line.startsWith(QLatin1String("message:")), qPrintable(out));
        for (const QString& want : std::as_const(shows))
            QVERIFY2(lines.contains(want), qPrintable(want + QStringLiteral("\nnot in:\n") + out));

        // Closed as the window closes: the start-up setting was written to
        // the program's own settings folder.
        QSettings conf(dir.filePath(QStringLiteral("config/Kalvix/Kalvix.conf")), QSettings::IniFormat);
        QCOMPARE(conf.value(QStringLiteral("AUTOSCAN")).toString(), QStringLiteral("TRUE"));

        if (module) {
            // The scan's 40001, the page's model check, then the Tamsel's
            // settings: nothing after them, nothing unanswered but the
            // requests at the wrong baud rate.
            const QList<int> want{40001, 40001, 40002, 40003, 40004, 40005, 40006, 40007, 40008, 40009, 40074};
            QCOMPARE(answeredRegisters(log), want);
        }
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
