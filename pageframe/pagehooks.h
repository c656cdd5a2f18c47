#pragma once
// PageHooks: what the page's actions and its edit queue ask of the page.
//
// PageActions and EditQueue know the page only through this interface;
// ModelPage implements it: the page's own controls (Start, the action
// buttons, the labels, the clip) and the hooks a page overrides (its
// display, its release rules, the values Write EEPROM sends, ...).

#include "pagetable.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace kalvix {

// Where the settings a page shows come from, as a whole (settingssource.h
// says it register by register).
enum class SettingsOrigin {
    PageDefaults, // a setting never read: what the page was opened with, and the user's edits
    Module,       // every setting Write EEPROM sends was read from the module or a settings file
    Unknown,      // a read of the settings failed: what the page shows is not known to be the module's
};

class SettingsSource;

class PageHooks {
public:
    virtual ~PageHooks() = default;

    // --- the page's controls ---
    virtual void switchStart(bool on) = 0;              // the Start button
    virtual void switchReset(bool on) = 0;              // Module Reset (where the page has one)
    virtual void switchWriteEeprom(bool on) = 0;        // Write EEPROM (where the page has one)
    virtual void showMessage(const QString& text) = 0;  // the message label
    virtual QString shownMessage() const = 0;           // and what it shows
    virtual void showFirmware(const QString& text) = 0; // the firmware label
    virtual void PlayGears() = 0;
    virtual void haltGears() = 0;
    virtual void enableSettings(bool on) = 0; // EnableControls

    // --- the polling, for the edit queue ---
    virtual bool polls() const = 0;
    // A change sent while the page polls (PageActions::withPollingPaused).
    virtual bool pollingPausedFor(const std::function<void()>& change) = 0;

    // --- Start ---
    // The page still reads its module (its activation read, the scan's
    // read, an action): a Start pressed now waits for the read.
    virtual bool readingModule() const = 0;
    virtual void checkFirmware(int release) = 0; // CheckFWVersion
    virtual void applyReleaseRules(int release) = 0;
    virtual bool pageVersionCheck(int release) = 0;
    virtual bool readStartSettings() = 0;
    virtual void showStartBlock(int index) = 0;
    // One word read from the module (the device read's, the row's read
    // after a start block): shown by its declared setting.
    virtual void showDeviceWord(int reg, quint16 word) = 0;
    virtual PolledBlock pollingBlock() const = 0;
    virtual void onStarted() = 0;
    virtual void onStartFailed() = 0;

    // --- polling and Stop ---
    virtual void displayTick() = 0;
    // Runs `show` (a display of the module's words: a good block) so that
    // the settings it shows count as the module's.
    virtual void showModuleWords(const std::function<void()>& show) = 0;
    virtual void onStopping() = 0;
    virtual void onStopped() = 0;

    // --- Write EEPROM ---
    virtual const SettingsSource& settingsSource() const = 0;
    virtual QList<int> eepromRegisters() const = 0;
    // The value sent to `reg`: as the module or a file gave it, or within
    // the entry limits (settingssource.h); nothing, with the reason, when
    // the page cannot send one.
    virtual std::optional<int> eepromWord(int reg, QString* why) = 0;
    virtual QString eepromRefusalText(int reg, const QString& why) const = 0;
    virtual void eepromPause(double seconds) = 0;
    virtual void onEepromWritten() = 0;
    // The idle Write EEPROM found another model (or none answered); the
    // user has been told, nothing was written.
    virtual void onEepromWrongModule() = 0;
};

} // namespace kalvix
