/*
 * Runs register edits one at a time, in the order they came. The three public calls each pack a
 * PendingEdit for enqueue(), whose loop picks the polling or the idle route through the link and
 * then reports to `done`.
 */
#include "editqueue.h"

#include "modulelink.h"
#include "pagehooks.h"

#include <QPointer>

namespace kalvix {

EditQueue::EditQueue(ModuleLink& link, PageHooks& hooks, QObject* parent)
    : QObject(parent), m_link(link), m_hooks(hooks)
{
    setObjectName(QStringLiteral("EditQueue"));
}

void EditQueue::editBits(int reg, quint16 mask, quint16 bits, std::function<void(const RegResult&)> done, IdleEdit idle)
{
    // Only masked bits change: word 0x00F3, mask 0x000F, bits 0x0005 give 0x00F5.
    editWord(
        reg, [mask, bits](quint16 w) { return static_cast<quint16>((w & ~mask) | (bits & mask)); }, std::move(done),
        idle);
}

void EditQueue::editWord(int reg, std::function<quint16(quint16)> change, std::function<void(const RegResult&)> done,
                         IdleEdit idle)
{
    enqueue({reg, std::move(change), std::move(done), idle, std::nullopt, {}});
}

void EditQueue::writeWord(int reg, quint16 value, std::function<void(const RegResult&)> done, IdleEdit idle,
                          std::function<void()> thenOnPort)
{
    enqueue({reg, {}, std::move(done), idle, value, std::move(thenOnPort)});
}

void EditQueue::enqueue(PendingEdit edit)
{
    m_edits.append(std::move(edit));
    if (m_running)
        return; // the running edit takes it after its own, on a fresh read
    // The waits and callbacks below may destroy this queue, so the loop checks before touching
    // members again.
    QPointer<EditQueue> self(this);
    m_running = true;
    while (!m_edits.isEmpty()) {
        const PendingEdit e = m_edits.takeFirst();
        RegResult r;
        if (m_hooks.polls()) {
            const bool alive = m_hooks.pollingPausedFor([&] {
                // Asked again because polling may have ended before this runs; then nothing is
                // sent and r keeps its initial value.
                if (m_hooks.polls())
                    r = e.word ? m_link.writeRegister(e.reg, *e.word) : m_link.modifyRegister(e.reg, e.change);
            });
            if (!alive || r.status == RegOutcome::PageGone)
                return;
        } else if (e.idle != IdleEdit::Skip) {
            r = e.word ? m_link.writeIdleRegister(e.reg, *e.word, e.thenOnPort)
                       : m_link.modifyIdleRegister(e.reg, e.change, e.idle == IdleEdit::Module);
            if (r.status == RegOutcome::PageGone)
                return;
        }
        // m_running is still true here, so an edit made inside `done` is appended and taken by
        // this loop, not run nested.
        if (e.done)
            e.done(r);
        if (!self)
            return;
    }
    m_running = false;
}

} // namespace kalvix
