// kalvix-sim: a simulated Velmar module on a pseudo-terminal.
//
//   kalvix-sim --model NAME|--code N --link PATH [--address N] [--baud B]
//              [--parity n|e|o] [--firmware N] [--log FILE] [--wire-time]
//              [--at-once] [--animate] [--keep-settings] [--restart-time MS]
//              [--fault KIND[:COUNT[:PARAM]]] [--fault-every KIND:PERIOD[:PARAM]]
//
// While it runs it reads commands on standard input, one a line (kCommands
// below; --help lists them and the fault kinds, each with an example).
// SIGINT, SIGTERM and SIGHUP end it; the link is removed on the way out.

#include "simmodule.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace kalvix::sim;

namespace {

// Carries a signal from the handler into the event loop: index 0 is read by a notifier in main(),
// index 1 is written by onSignal(). Both stay -1 until pipe2() succeeds, and the handlers are
// installed only after that.
int g_signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions. write() is one and
// QCoreApplication::quit() is not, so the handler just leaves a byte and the event loop does the
// quitting. If the pipe is full the byte is dropped, which does no harm, as earlier bytes are
// still waiting to be read.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// One stream, built on first use, serves all answers, so their order is kept. Callers finish with
// Qt::endl, which also flushes; without that, a program reading the answers through a pipe could
// wait for text still in the buffer.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// The standard-input commands: syntax, what it does, an example. The
// examples, run in this order, are all accepted.
struct Command {
    const char* syntax;
    const char* what;
    const char* example;
};
// Only helpText() reads this table. runCommand() compares the words itself, so a new command has
// to be added in both places. The texts are converted with fromLatin1() and must stay within
// Latin-1.
constexpr Command kCommands[] = {
    {"set REG VALUE", "set a register (4xxxx number)", "set 40003 100"},
    {"get REG", "print a register", "get 40003"},
    {"fault KIND [COUNT [PARAM]]", "the next COUNT requests (1; -1: every one from now on) show the fault",
     "fault silence 3"},
    {"at REG KIND [COUNT [PARAM]]",
     "the next COUNT requests on register REG (-1: every one from now on, the default) show the fault",
     "at 40074 exception -1 2"},
    {"every KIND PERIOD [PARAM]", "every PERIOD-th request shows the fault, until clear", "every silence 4"},
    {"clear", "drop every queued fault", "clear"},
    {"delay MS", "every reply comes MS ms later (0: in time)", "delay 50"},
    {"babble MS", "another talker: a byte every half millisecond for MS ms (0: stop)", "babble 0"},
    {"noise before|after|both|off [MS]",
     "a stray 0x00 before and/or after every reply, as an adapter turning round leaves (after: MS ms "
     "later; 0, the default: no gap)",
     "noise after 3"},
    {"restart", "restart as a write of 1 to the reset register would", "restart"},
    {"vanish", "the port goes away (the link is removed)", "vanish"},
    {"return", "the port comes back behind the same link", "return"},
    {"quit", "end the simulator (also: exit)", "quit"},
};

QString helpText()
{
    QString t = QStringLiteral("A simulated Velmar module (Modbus RTU slave) behind a pseudo-terminal.\n\n"
                               "Models (--model NAME, model code in brackets):\n ");
    for (const SimModelInfo& m : simModels())
        t += QStringLiteral(" %1 (%2)").arg(m.name).arg(m.code);
    t += QStringLiteral("\n\nCommands on standard input, one a line:\n");
    // Pads the left column to 28 characters but never cuts it: "set REG VALUE" has 13 and gets 15
    // blanks, while the noise syntax has 32 and pushes its description to the right. The second
    // line starts with as many blanks, so the example stands under the description.
    auto row = [&t](const QString& left, const QString& what, const QString& example) {
        t += QStringLiteral("  %1 %2\n  %3 e.g.: %4\n")
                 .arg(left.leftJustified(28), what, QString(28, QLatin1Char(' ')), example);
    };
    for (const Command& c : kCommands)
        row(QString::fromLatin1(c.syntax), QString::fromLatin1(c.what), QString::fromLatin1(c.example));
    t += QStringLiteral("\nFault kinds (KIND), for fault, every, --fault and --fault-every:\n");
    for (const SimFaultKind& k : simFaultKinds())
        row(k.name, k.what, k.example);
    return t;
}

// Base 0 lets the prefix choose the base: "100" is 100, "0x10" is 16 and "010" is 8. Empty text,
// trailing letters and numbers too large for an int fail, and *value then keeps what the caller
// put there.
bool parseInt(const QString& text, int* value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 0);
    if (ok)
        *value = v;
    return ok;
}

// Runs one input line; a blank line does nothing. The number of words is part of most branch
// conditions, so a command with too few words falls through to the last branch: "delay" alone is
// an unknown command, while "delay x" is a bad one. Only the command word and the place given to
// noise are lower-cased here; fault names go to faultFromName() as typed.
void runCommand(SimModule& sim, const QString& line)
{
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return;
    const QString cmd = w[0].toLower();
    if (cmd == QLatin1String("quit") || cmd == QLatin1String("exit")) {
        // This only asks the event loop to end. Lines that arrived in the same read are still run
        // before main() goes on to stop the module.
        QCoreApplication::quit();
    } else if (cmd == QLatin1String("fault") && w.size() >= 2) {
        SimFault f;
        // These are the values for words left out: "fault silence" means one request with
        // parameter 0, "fault silence 3" means three requests.
        int count = 1, param = 0;
        if (!faultFromName(w[1], &f) || (w.size() > 2 && !parseInt(w[2], &count))
            || (w.size() > 3 && !parseInt(w[3], &param))) {
            err() << "kalvix-sim: bad fault: " << line << Qt::endl;
            return;
        }
        sim.injectFault(f, count, param);
        out() << "ok" << Qt::endl;
    } else if (cmd == QLatin1String("at") && w.size() >= 3) {
        SimFault f;
        // Here a missing count means -1, every request from now on, unlike the 1 of the plain
        // fault command.
        int reg = 0, count = -1, param = 0;
        // The fault is injected by the last term of this condition, so it is reached only when
        // every word has been understood. "at 40074 exception -1 2" arrives as register 40074,
        // count -1, parameter 2. A refusal by injectFaultAt() gives the same message as a word
        // that cannot be read.
        if (!parseInt(w[1], &reg) || !faultFromName(w[2], &f) || (w.size() > 3 && !parseInt(w[3], &count))
            || (w.size() > 4 && !parseInt(w[4], &param)) || !sim.injectFaultAt(reg, f, count, param)) {
            err() << "kalvix-sim: bad fault: " << line << Qt::endl;
            return;
        }
        out() << "ok" << Qt::endl;
    } else if (cmd == QLatin1String("every") && w.size() >= 3) {
        SimFault f;
        // The period has no default, as the branch needs at least three words; zero and negative
        // periods are refused.
        int period = 0, param = 0;
        if (!faultFromName(w[1], &f) || !parseInt(w[2], &period) || period < 1
            || (w.size() > 3 && !parseInt(w[3], &param))) {
            err() << "kalvix-sim: bad fault: " << line << Qt::endl;
            return;
        }
        sim.injectFaultEvery(f, period, param);
        out() << "ok" << Qt::endl;
    } else if (cmd == QLatin1String("clear")) {
        sim.clearFaults();
        out() << "ok" << Qt::endl;
    } else if ((cmd == QLatin1String("delay") || cmd == QLatin1String("babble")) && w.size() == 2) {
        int ms = 0;
        // Zero is valid, since it is how a delay or the babble is switched off.
        if (!parseInt(w[1], &ms) || ms < 0) {
            err() << "kalvix-sim: bad command: " << line << Qt::endl;
            return;
        }
        if (cmd == QLatin1String("delay"))
            sim.setReplyDelayMs(ms);
        else
            sim.babble(ms);
        out() << "ok" << Qt::endl;
    } else if (cmd == QLatin1String("noise") && (w.size() == 2 || w.size() == 3)) {
        const QString where = w[1].toLower();
        // Worked out first because a gap is accepted only with after or both: "noise after 3"
        // passes with 3 ms, "noise before 3" is refused.
        const bool after = where == QLatin1String("after") || where == QLatin1String("both");
        int ms = 0;
        if ((!after && where != QLatin1String("before") && where != QLatin1String("off"))
            || (w.size() == 3 && (!after || !parseInt(w[2], &ms) || ms < 0))) {
            err() << "kalvix-sim: bad command: " << line << Qt::endl;
            return;
        }
        // The setting is built afresh for each command. "noise before" following "noise after"
        // therefore hands over after as false, and "off" hands over both as false.
        SimTurnaround noise;
        noise.before = where == QLatin1String("before") || where == QLatin1String("both");
        noise.after = after;
        noise.afterMs = ms;
        sim.setTurnaroundNoise(noise);
        out() << "ok" << Qt::endl;
    } else if (cmd == QLatin1String("vanish")) {
        sim.vanish();
        out() << "ok" << Qt::endl;
    } else if (cmd == QLatin1String("return")) {
        if (sim.comeBack())
            out() << "ok " << sim.devicePath() << Qt::endl;
        else
            err() << "kalvix-sim: " << sim.errorString() << Qt::endl;
    } else if (cmd == QLatin1String("set") && w.size() == 3) {
        int reg = 0, value = 0;
        if (parseInt(w[1], &reg) && parseInt(w[2], &value)) {
            // The cast keeps the low 16 bits, so a negative setting can be typed as it is: -1 is
            // stored as 65535.
            sim.setReg(reg, quint16(value));
            out() << "ok" << Qt::endl;
        } else {
            err() << "kalvix-sim: bad command: " << line << Qt::endl;
        }
    } else if (cmd == QLatin1String("get") && w.size() == 2) {
        int reg = 0;
        if (parseInt(w[1], &reg))
            out() << reg << ' ' << sim.reg(reg) << Qt::endl;
    } else if (cmd == QLatin1String("restart")) {
        sim.restart();
        out() << "ok" << Qt::endl;
    } else {
        err() << "kalvix-sim: unknown command: " << line << Qt::endl;
    }
}

} // namespace

// Works in a fixed order: read and check the options, configure the module, open the log, prepare
// the signals, and only then start the module and read commands. A bad option value or a missing
// one returns 2, and a failure of the log, the signal pipe or the start returns 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kalvix-sim"));

    QCommandLineParser p;
    p.setApplicationDescription(helpText());
    p.addHelpOption();
    const QCommandLineOption model(
        QStringLiteral("model"), QStringLiteral("Model name, one of the models listed above."), QStringLiteral("NAME"));
    const QCommandLineOption code(QStringLiteral("code"), QStringLiteral("Model code instead of a name."),
                                  QStringLiteral("N"));
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Path of the link to the device end."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Slave address (default 1)."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Baud rate (default 9600)."),
                                  QStringLiteral("B"), QStringLiteral("9600"));
    const QCommandLineOption parity(QStringLiteral("parity"),
                                    QStringLiteral("n, e or o, kept in the flag word (default n)."),
                                    QStringLiteral("P"), QStringLiteral("n"));
    const QCommandLineOption firmware(QStringLiteral("firmware"), QStringLiteral("Firmware release (default 1)."),
                                      QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption logFile(QStringLiteral("log"), QStringLiteral("Append every request to this file."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption wireTime(QStringLiteral("wire-time"),
                                      QStringLiteral("Delay replies by the wire time of request and reply."));
    const QCommandLineOption atOnce(
        QStringLiteral("at-once"),
        QStringLiteral("Answer the moment a whole request is in, as an adapter or bridge that passes whole frames."));
    const QCommandLineOption animate(QStringLiteral("animate"),
                                     QStringLiteral("Inputs and counters change over time."));
    const QCommandLineOption keep(QStringLiteral("keep-settings"),
                                  QStringLiteral("Keep address and baud rate after a reset."));
    const QCommandLineOption restartTime(QStringLiteral("restart-time"),
                                         QStringLiteral("Milliseconds the module hears nothing after a reset."),
                                         QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Fault from the start: KIND[:COUNT[:PARAM]] (repeatable)."),
                                   QStringLiteral("FAULT"));
    const QCommandLineOption faultEvery(QStringLiteral("fault-every"),
                                        QStringLiteral("Every PERIOD-th request shows the fault: KIND:PERIOD[:PARAM]."),
                                        QStringLiteral("FAULT"));
    p.addOptions({model, code, link, address, baud, parity, firmware, logFile, wireTime, atOnce, animate, keep,
                  restartTime, fault, faultEvery});
    // Ends the process itself for --help and for options it does not know, so the code below sees
    // only known options. Defaults arrive as text and pass the same checks as typed values.
    p.process(app);

    auto usage = [&](const QString& why) {
        err() << "kalvix-sim: " << why << Qt::endl;
        return 2;
    };

    SimModule sim;
    // When both are given, --code wins and --model is not looked at.
    if (p.isSet(code)) {
        int c = 0;
        if (!parseInt(p.value(code), &c) || c < 0 || c > 255)
            return usage(QStringLiteral("bad model code %1").arg(p.value(code)));
        sim.setModelCode(c);
    } else if (p.isSet(model)) {
        if (!sim.setModel(p.value(model))) {
            QStringList names;
            for (const auto& m : simModels())
                names << m.name;
            return usage(QStringLiteral("unknown model %1 (one of %2, or --code N)")
                             .arg(p.value(model), names.join(QStringLiteral(", "))));
        }
    } else {
        return usage(QStringLiteral("--model NAME or --code N is needed"));
    }
    if (!p.isSet(link))
        return usage(QStringLiteral("--link PATH is needed"));

    // parseInt() is used for all four, so hexadecimal works here too: --address 0x10 is address
    // 16.
    int a = 0, b = 0, fw = 0, rt = 0;
    if (!parseInt(p.value(address), &a) || a < 1 || a > 255)
        return usage(QStringLiteral("bad address %1 (1 to 255)").arg(p.value(address)));
    if (!parseInt(p.value(baud), &b) || b <= 0)
        return usage(QStringLiteral("bad baud rate %1").arg(p.value(baud)));
    if (!parseInt(p.value(firmware), &fw) || fw < 0 || fw > 255)
        return usage(QStringLiteral("bad firmware release %1 (0 to 255)").arg(p.value(firmware)));
    if (!parseInt(p.value(restartTime), &rt) || rt < 0)
        return usage(QStringLiteral("bad restart time %1").arg(p.value(restartTime)));
    const QString par = p.value(parity).toLower();
    if (par != QLatin1String("n") && par != QLatin1String("e") && par != QLatin1String("o"))
        return usage(QStringLiteral("bad parity %1 (n, e or o)").arg(p.value(parity)));

    sim.setFirmware(fw);
    sim.setAddress(a);
    sim.setBaud(b);
    // The check above leaves exactly one letter, so at(0) exists, and it is already lower case.
    sim.setParity(par.at(0).toLatin1());
    sim.setWireTime(p.isSet(wireTime));
    sim.setAnswerAtOnce(p.isSet(atOnce));
    // The option is the reverse of the setter: giving --keep-settings passes false.
    sim.setFollowSettingsWord(!p.isSet(keep));
    sim.setRestartTimeMs(rt);
    // The option may be repeated, and values() returns every occurrence. "silence:3" gives count 3
    // and parameter 0. In "silence::2" the count is empty, which parseInt() refuses, so a count
    // must be written whenever a parameter follows.
    for (const QString& faultText : p.values(fault)) {
        const QStringList parts = faultText.split(QLatin1Char(':'));
        SimFault f;
        int count = 1, param = 0;
        if (!faultFromName(parts.value(0), &f) || (parts.size() > 1 && !parseInt(parts[1], &count))
            || (parts.size() > 2 && !parseInt(parts[2], &param)))
            return usage(QStringLiteral("bad fault %1").arg(faultText));
        sim.injectFault(f, count, param);
    }
    for (const QString& faultText : p.values(faultEvery)) {
        const QStringList parts = faultText.split(QLatin1Char(':'));
        SimFault f;
        int period = 0, param = 0;
        // Unlike the count of --fault, the period is required: "silence:4" is accepted, "silence"
        // alone is not.
        if (!faultFromName(parts.value(0), &f) || parts.size() < 2 || !parseInt(parts[1], &period) || period < 1
            || (parts.size() > 2 && !parseInt(parts[2], &param)))
            return usage(QStringLiteral("bad fault %1").arg(faultText));
        sim.injectFaultEvery(f, period, param);
    }
    if (p.isSet(logFile) && !sim.setLogFile(p.value(logFile))) {
        err() << "kalvix-sim: " << sim.errorString() << Qt::endl;
        return 1;
    }

    // Non-blocking matters at both ends: the handler must never hang in write(), and the loop that
    // empties the pipe ends when read() finds nothing more. O_CLOEXEC keeps the pipe out of any
    // program started from here.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        err() << "kalvix-sim: cannot set up signal handling" << Qt::endl;
        return 1;
    }
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char c;
        // Empties the pipe, so several signals in quick succession lead to one quit.
        while (::read(g_signalPipe[0], &c, 1) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(s, &sa, nullptr);
    // Started in the background of a terminal: reading commands must not stop us.
    ::signal(SIGTTIN, SIG_IGN);

    // The signal handlers are already in place, so a signal that arrives right after the link is
    // made does not kill the process. Its byte waits in the pipe until exec() runs, and the end
    // then goes through sim.stop().
    if (!sim.start(p.value(link))) {
        err() << "kalvix-sim: " << sim.errorString() << Qt::endl;
        return 1;
    }
    sim.setAnimate(p.isSet(animate));

    // Commands on standard input (when there is one).
    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    // Holds the unfinished line between two reads. The lambda below keeps references to this and
    // to sim; both outlive exec(), which is what calls it.
    QByteArray pending;
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &app, [&] {
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) { // end of input: keep running on signals only
            // At end of input the descriptor stays readable, so a notifier left enabled would fire
            // without pause. A read from the background of a terminal also ends up here, because
            // with SIGTTIN ignored it fails instead of stopping the process.
            stdinNotifier.setEnabled(false);
            return;
        }
        pending.append(buf, n);
        int nl;
        // One read can hold several lines or part of one. After "clear\nde" the clear is run and
        // "de" is kept; when "lay 50\n" follows, the line is complete as "delay 50". trimmed()
        // also drops a carriage return before the newline.
        while ((nl = int(pending.indexOf('\n'))) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            runCommand(sim, line);
        }
    });

    // Printed only after start() has succeeded, so a script can wait for this line before it opens
    // the link.
    out() << "kalvix-sim: " << sim.modelName() << " (code " << sim.modelCode() << ", firmware " << sim.firmware()
          << ") at address " << sim.address() << ", " << sim.baud() << " baud on " << sim.linkPath() << " -> "
          << sim.devicePath() << Qt::endl;

    const int rc = app.exec();
    sim.stop();
    return rc;
}
