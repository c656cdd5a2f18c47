/*
 * Sends registers one by one through the link and stops at the first write that is not confirmed,
 * reporting its index and result. An empty list counts as written.
 */
#include "writesequence.h"

#include "modulelink.h"
#include "ui.h"

#include <QPointer>

namespace kalvix {

SequenceResult writeInOrder(ModuleLink& link, const QList<int>& regs, const QList<quint16>& words,
                            const QString& headline, const std::function<bool(int)>& beforeEach,
                            const SequenceTeller& tell)
{
    QPointer<ModuleLink> alive(&link);
    SequenceResult out;
    for (int i = 0; i < regs.size(); ++i) {
        if (beforeEach && !beforeEach(i))
            return {SequenceResult::End::Gone, i, {}};
        // The pause in beforeEach may outlast the link, so the pointer is tested after it and
        // before the reference is used.
        if (!alive)
            return {SequenceResult::End::Gone, i, {}};
        const int reg = regs[i];
        // Both lists need the same length: value(i) yields 0 past the end of words, and that 0
        // would be sent.
        const RegResult r = link.writeRegister(reg, words.value(i));
        // Tested before the general failure, so no status text or box appears for a page that has
        // gone.
        if (r.status == RegOutcome::PageGone)
            return {SequenceResult::End::Gone, i, r};
        if (!r.ok()) {
            setStatusText(1, linetext::unableToWrite(reg));
            const QString text = partWayWriteText(headline + linetext::unableToWrite(reg), regs, i, r);
            if (tell)
                tell(text, MsgIcon::Critical);
            else
                msgBox(text, MsgIcon::Critical);
            return {SequenceResult::End::Failed, i, r};
        }
    }
    return out;
}

} // namespace kalvix
