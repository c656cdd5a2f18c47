#pragma once
// Where the values Write EEPROM sends came from, and what follows for them.
//
// Each register Write EEPROM sends is, at any moment, one of:
//   Given    the page shows what the module gave for it (a read of the
//            module's settings, or the polling that shows them) or what a
//            settings file held. Write EEPROM sends such a value as it
//            stands, whatever the entry limits say: the module holds it
//            already, or the file was written for it. The word itself is
//            in the page's record (SettingRecord, settingrecord.h).
//   Default  the page has never read it: what the page was opened with, and
//            what the user set on it. Write EEPROM checks it against the
//            entry limits, so the page's defaults never reach a module as a
//            value it cannot take.
//   Unknown  a read of the module's settings failed (no port, no answer,
//            another model, a register that could not be read) since the
//            register was last given: what the page shows is not known to
//            be the module's, and Write EEPROM refuses.
// A value the user changed after it was given is no longer the given word:
// the entry limits apply to what he changed (the dialogs kept him within
// them), not to what he left as the module gave it.

#include "devicereaddecl.h"
#include "pagehooks.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <functional>

namespace kalvix {

class SettingsSource {
public:
    enum class State {
        Default,
        Given,
        Unknown
    };

    struct Access {
        // The registers Write EEPROM sends now.
        std::function<QList<int>()> sent;
        // Whether a good read of `readReg` brings the value of the sent
        // register `sentReg` (itself, or the setting an EEPROM copy copies).
        std::function<bool(int readReg, int sentReg)> brings;
    };
    explicit SettingsSource(Access access) : m_access(std::move(access)) {}

    // A device read of the page's settings, after the page showed `shown`
    // of what it read: the good reads shown give what they bring. A read
    // that did not reach the page's module (no port, no answer, another
    // model) or could not read one of its registers leaves every register
    // it did not bring unknown. A good read of part of them changes
    // nothing else.
    void noteRead(const DeviceReadResult& result, const QList<RegRead>& shown);
    // The page has shown these sent registers as the module gave them (the
    // polling's display of a good block, a live edit's answer).
    void noteGiven(const QSet<int>& sentRegs);
    // A settings file was loaded: the sent registers it holds are the
    // file's; the others stay as they were.
    void noteFile(const QSet<int>& held);

    State state(int sentReg) const { return m_state.value(sentReg, State::Default); }
    // The page as a whole: Unknown when any register is, PageDefaults when
    // any was never given, Module otherwise (a file's values included).
    SettingsOrigin origin() const;
    // Whether every unknown register was never given before its read
    // failed: the page then shows its defaults there.
    bool unknownShowDefaults() const;
    // The sent registers that are unknown, in Write EEPROM's order.
    QList<int> unknownRegisters() const;
    // Whether the page's settings file holds every unknown register (false
    // once a loaded file left one of them out).
    bool fileGivesUnknown() const;

private:
    void give(int reg);

    Access m_access;
    QMap<int, State> m_state;
    QSet<int> m_everGiven;
    QSet<int> m_notInFile; // sent registers a loaded settings file did not hold
};

} // namespace kalvix
