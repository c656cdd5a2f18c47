#pragma once
// The Ulvane page (frmUlvane, page 6, model code 10): ten digital inputs with
// counters (16-bit on inputs 1..8, 32-bit on inputs 9 and 10), overflow flags
// and two measurement channels, each measuring the frequency, period, on-time
// or off-time of one chosen input.
//
// Polling alternates two blocks: block A (40002..40010) into ReadBufferA and
// block B (40011..40019) into ReadBufferB. `commstep` names the block that is
// read and shown next (1: A, anything else: B); every display switches it.
//
// Settings are edited on the page and reach the module through Write EEPROM
// (the copies 40084, 40082, 40085, 40083). Unlike the other pages, Write
// EEPROM while polling leaves both timers running and paces its four writes
// with pauses of 1, 2, 2 and 2 s (the page's row, KeepPolling): the seven
// seconds would otherwise freeze the display, and the line takes one request
// at a time, so each write goes out between two block reads. Only the four
// flag boxes and the two parity options act at once, and only while the page
// polls: each reads the live flag word 40020, changes its one bit and writes
// the word back with the polling paused.

#include "modelpage.h"
#include "ulvaneform.h"

#include <QMap>

namespace kalvix {

class FrmUlvane : public ModelPage {
    Q_OBJECT
    Q_PROPERTY(int commstep READ commstep WRITE setCommstep)
public:
    explicit FrmUlvane(QWidget* parent = nullptr);
    ~FrmUlvane() override;

    const UlvaneControls& controls() const { return m_c; }

    int commstep() const { return m_commstep; }
    void setCommstep(int step) { m_commstep = static_cast<qint16>(step); }

    // --- page interface ---
    QVariant* blockTarget() override;
    void CheckFWVersion(int release) override;
    bool ReadEEPromFlags() override;
    void SetupFormFromFile() override;
    int ReadAllDataFromForm() override;
    int collectFileData(QString* why) override;
    QString checkFileData(int count) const override;
    int ReadFlagsFromForm() override;

    // --- the page's own routines ---
    // Shows the block commstep names from its buffer, then switches blocks.
    void ManageContinue();
    // Reads 40020 (flags), 40019 (filter) and 40085 (baud/address) into the
    // page; false when 40020 could not be read (then nothing changed).
    bool ReadOtherRegisters();
    // Reads 40018 and shows it; false when it could not be read.
    bool ReadMeasureType();
    // Shows a flag word / a measure-type word (low 16 bits of the argument).
    // Nothing is sent to the module.
    void SetEPRFLGOnForm(int word);
    void SetMeasureTypeOnForm(int word);
    // The measure-type word the two measurement choices stand for.
    int SetMeasureType() const;

    // Write EEPROM pacing: how many times faster than the clock the pauses
    // run. Tests make them fast; 1 is real time.
    void setPauseSpeed(double speed);
    // Waits nSecond seconds (on the monotonic clock, at the pause speed),
    // letting window messages run.
    void Pause(double nSecond);

Q_SIGNALS:
    // A pause of the Write EEPROM sequence begins.
    void pauseStarted(double seconds);

protected:
    void displayTick() override { ManageContinue(); }
    PolledBlock pollingBlock() const override;
    bool readStartSettings() override;
    void onStartFailed() override;
    std::optional<int> eepromValue(int reg, QString* why) override;
    void eepromPause(double seconds) override;

private:
    void fillLists();
    void cbIngresso_Click(int m);
    void AddressDIN_Click();
    void FilterDIN_Click();
    // The flag boxes and parity options: one bit of the live 40020.
    void flagBoxClicked(int bit, bool set);
    void parityBoxClicked(bool on);
    void showFlagWord(int word);
    void showBaudAddress(int word);
    void showMeasurements();
    void applyMeter(int k, double value);
    // Captions the Write EEPROM sequence and the settings file take.
    std::optional<int> addressValue(QString* why) const;
    std::optional<int> filterValue(QString* why) const;
    std::optional<int> baudCode(QString* why) const;
    std::optional<int> measureWordValue(QString* why) const;
    // Why the settings file in FileData (its first `lines` lines) cannot be
    // loaded; empty when it can.
    QString fileRefusal(int lines) const;

    UlvaneControls m_c;
    qint16 m_commstep = 0;
    bool m_showing = false; // the page itself sets its controls: no writes
    QMap<int, bool> m_pendingFlags; // flag edits waiting: bit -> set
    bool m_flagEditRunning = false;
    mutable int m_fileLines = -1; // lines of the file being loaded; -1: all 13
    double m_pauseSpeed = 1.0;
};

} // namespace kalvix
