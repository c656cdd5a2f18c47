/*
 * Moves a page's declared words to and from the shared FileData lines. All three functions take
 * their order from fileRegistersOf(), so line n means the same register in each, with lines
 * counted from 1. On loading, checkWordFile() has to pass before showWordFile() runs, which
 * unwraps each word without testing it.
 */
#include "wordfile.h"

#include "settingfields.h"
#include "state.h"
#include "settingsfile.h"

namespace kalvix {

int collectWordFile(const SettingsBinder& binder, QString* why)
{
    const QList<int> regs = fileRegistersOf(binder.words());
    // Collected in full before FileData is touched, so a word that cannot be built leaves the
    // earlier lines there as they were.
    QList<quint16> words;
    for (int reg : regs) {
        const std::optional<quint16> w = binder.wordFor(reg, ValueUse::File, why);
        if (!w)
            return -1;
        words << *w;
    }
    auto& fd = shared().FileData;
    for (int line = 1; line <= words.size(); ++line)
        fd[static_cast<size_t>(line)] = QString::number(words[line - 1]);
    return static_cast<int>(words.size());
}

QString checkWordFile(const SettingsBinder& binder)
{
    const auto& fd = shared().FileData;
    const QList<int> regs = fileRegistersOf(binder.words());
    for (int line = 1; line <= regs.size(); ++line) {
        // A word the module lacks still takes up its line, so the later words keep their places.
        if (!binder.wordUsed(regs[line - 1]))
            continue;
        const QString& text = fd[static_cast<size_t>(line)];
        auto refused = [&](const QString& why) { return fileValueProblem(line, text, why); };
        if (!settingsWord(text))
            return refused(QStringLiteral("not a whole number from -32768 to 65535"));
        if (const QString why = binder.check(regs[line - 1], *wholeNumber(text)); !why.isEmpty())
            return refused(why);
    }
    return {};
}

void showWordFile(SettingsBinder& binder)
{
    const auto& fd = shared().FileData;
    const QList<int> regs = fileRegistersOf(binder.words());
    for (int line = 1; line <= regs.size(); ++line)
        if (binder.wordUsed(regs[line - 1]))
            binder.show(regs[line - 1], *settingsWord(fd[static_cast<size_t>(line)]));
}

} // namespace kalvix
