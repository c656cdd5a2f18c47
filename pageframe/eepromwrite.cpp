// Write EEPROM: the values the page's settings stand for, checked against
// where they came from, written register by register in the row's order, and
// a write that stops part way told register by register (PageActions).
#include "pageactions.h"

#include "modulelink.h"
#include "pagehooks.h"
#include "registers.h"
#include "settingssource.h"
#include "state.h"
#include "ui.h"

#include <QPointer>
#include <QStringList>

namespace kalvix {

namespace {

QString regText(int reg) { return QString::number(reg); }

} // namespace

std::optional<QList<int>> PageActions::collectEepromValues(const QList<int>& regs)
{
    QList<int> values;
    for (int reg : regs) {
        QString why;
        const std::optional<int> v = m_hooks.eepromWord(reg, &why);
        if (!v) {
            QString text = m_hooks.eepromRefusalText(reg, why);
            if (m_hooks.settingsSource().state(reg) == SettingsSource::State::Default) {
                // Most likely a value the page was opened with, not the module's.
                text += QStringLiteral("\nThe page has not read its module, so it shows its defaults.");
                const QString advice = settingsReadAdvice(m_row);
                if (!advice.isEmpty())
                    text += QLatin1Char(' ') + advice;
            }
            tell(text, MsgIcon::Exclamation);
            return std::nullopt;
        }
        // Negative settings go to the copy as the same 16-bit pattern.
        values << (*v < 0 ? *v + 65536 : *v);
    }
    return values;
}

bool PageActions::writeSequence(const QList<int>& regs, const QList<int>& values)
{
    QList<quint16> words;
    for (int v : values)
        words << static_cast<quint16>(v);
    // The row's pacing before each write: a busy delay, or a pause that lets
    // window messages run (the page may be closed meanwhile).
    auto pace = [this](int i) {
        if (i < m_row.eepromDelaysMs.size())
            Delay(m_row.eepromDelaysMs[i]);
        if (i < m_row.eepromPausesMs.size()) {
            QPointer<PageActions> self(this);
            m_hooks.eepromPause(m_row.eepromPausesMs[i] / 1000.0);
            if (!self)
                return false; // closed during the pause: nothing more is sent
        }
        return true;
    };
    const SequenceResult r = writeInOrder(m_link, regs, words, QStringLiteral("EEProm not updated! "), pace,
                                          [this](const QString& text, MsgIcon icon) { tell(text, icon); });
    if (r.end == SequenceResult::End::Failed)
        actionEnded(false);
    return r.written();
}

void PageActions::WriteEEprom()
{
    const QList<int> regs = m_hooks.eepromRegisters();
    if (m_busy || regs.isEmpty())
        return;
    const bool polling = m_polling;
    if (polling && m_row.eepromWhilePolling == EepromWhilePolling::IdlePath)
        return; // these pages write only while idle
    // From here on, however Write EEPROM ends, refused or not, its two
    // buttons come back as the polling allows.
    if (!polling && (shared().StartComm || m_link.refusedWhileHeld())) {
        setActionButtons(true);
        return; // the line belongs to whoever communicates now
    }
    const SettingsSource& source = m_hooks.settingsSource();
    if (source.origin() == SettingsOrigin::Unknown) {
        setActionButtons(true);
        // What the page shows is not known to be the module's settings.
        // Which values, when not all of them.
        const QList<int> unknown = source.unknownRegisters();
        QString which;
        if (unknown.size() < regs.size()) {
            QStringList named;
            for (int reg : unknown)
                named << regText(reg);
            which = QStringLiteral(" for ") + named.join(QStringLiteral(", "));
        }
        QString text =
            QStringLiteral("EEProm not updated! The last read of the module's settings failed, so ")
            + (source.unknownShowDefaults() ? QStringLiteral("the page shows its defaults") + which + QLatin1Char('.')
                                            : QStringLiteral("what the page shows") + which
                                                  + QStringLiteral(" may not be the module's settings."));
        const QString advice = settingsReadAdvice(m_row, source.fileGivesUnknown());
        if (!advice.isEmpty())
            text += QLatin1Char(' ') + advice;
        tell(text, MsgIcon::Exclamation);
        return;
    }
    // Every value is built before anything is sent.
    const std::optional<QList<int>> values = collectEepromValues(regs);
    if (!values) {
        setActionButtons(true);
        return;
    }
    Running action(*this, QStringLiteral("Write EEPROM"));
    BusyCursor busy;
    setActionButtons(false);

    auto done = [this]() {
        actionEnded(true);
        m_hooks.onEepromWritten();
        if (!m_row.eepromDoneText.isEmpty())
            tell(m_row.eepromDoneText, m_row.eepromDoneExclamation ? MsgIcon::Exclamation : MsgIcon::None);
    };

    auto write = [&]() {
        if (writeSequence(regs, *values))
            done();
    };
    if (polling) {
        if (m_row.eepromWhilePolling == EepromWhilePolling::PauseTimers)
            withPollingPaused(write);
        else
            write();
    } else {
        QPointer<PageActions> self(this);
        const DeviceReadOutcome outcome = onCheckedModule(write);
        if (outcome == DeviceReadOutcome::PageGone || !self)
            return;
        if (outcome != DeviceReadOutcome::Ok && outcome != DeviceReadOutcome::LineBusy) {
            actionEnded(false);
            m_hooks.onEepromWrongModule();
        }
    }
    setActionButtons(true);
}

} // namespace kalvix
