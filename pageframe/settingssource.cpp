/*
 * Tracks a state for each register Write EEPROM sends and derives from these states what the page
 * can say about its values. Device reads, polling and files reach Given through give(), which also
 * marks the register in m_everGiven; that mark outlives a later failed read. The sent list is
 * asked for again on each call because it may change, and a register without an entry counts as
 * Default.
 */
#include "settingssource.h"

namespace kalvix {

void SettingsSource::give(int reg)
{
    m_state[reg] = State::Given;
    m_everGiven.insert(reg);
}

void SettingsSource::noteRead(const DeviceReadResult& result, const QList<RegRead>& shown)
{
    const QList<int> sent = m_access.sent();
    // A read that stopped short (another model, no answer, no port, a
    // register that could not be read) is no read of the module's settings.
    bool failed = false;
    switch (result.outcome) {
    case DeviceReadOutcome::Ok:
    case DeviceReadOutcome::LineBusy: // nothing was sent
    case DeviceReadOutcome::PageGone:
        break;
    case DeviceReadOutcome::ReadFailed:
    case DeviceReadOutcome::WrongModel:
    case DeviceReadOutcome::NoAnswer:
    case DeviceReadOutcome::NoPort:
        failed = true;
        break;
    }
    // Gathered over all good reads first, because a register may be brought by its own read or by
    // that of its EEPROM copy, and one of them is enough.
    QSet<int> brought;
    for (const RegRead& r : shown) {
        if (!r.result.ok())
            continue;
        for (int reg : sent)
            if (m_access.brings(r.reg, reg))
                brought.insert(reg);
    }
    // If 5 and 6 are sent and only 5 was brought, a failed read makes 5 Given and 6 Unknown; after
    // an Ok read 6 keeps its state.
    for (int reg : sent) {
        if (brought.contains(reg))
            give(reg);
        else if (failed)
            m_state[reg] = State::Unknown;
    }
}

void SettingsSource::noteGiven(const QSet<int>& sentRegs)
{
    for (int reg : sentRegs)
        give(reg);
}

void SettingsSource::noteFile(const QSet<int>& held)
{
    for (int reg : m_access.sent())
        if (held.contains(reg))
            give(reg);
        else
            m_notInFile.insert(reg);
}

bool SettingsSource::fileGivesUnknown() const
{
    for (int reg : unknownRegisters())
        if (m_notInFile.contains(reg))
            return false;
    return true;
}

// Unknown outranks Default, so it returns at once while a Default is only remembered until the
// loop ends.
SettingsOrigin SettingsSource::origin() const
{
    bool unread = false;
    for (int reg : m_access.sent()) {
        switch (state(reg)) {
        case State::Unknown:
            return SettingsOrigin::Unknown;
        case State::Default:
            unread = true;
            break;
        case State::Given:
            break;
        }
    }
    return unread ? SettingsOrigin::PageDefaults : SettingsOrigin::Module;
}

QList<int> SettingsSource::unknownRegisters() const
{
    QList<int> regs;
    for (int reg : m_access.sent())
        if (state(reg) == State::Unknown)
            regs << reg;
    return regs;
}

// Also true when no register is unknown, so the answer matters only once origin() is Unknown.
bool SettingsSource::unknownShowDefaults() const
{
    for (int reg : m_access.sent())
        if (state(reg) == State::Unknown && m_everGiven.contains(reg))
            return false;
    return true;
}

} // namespace kalvix
