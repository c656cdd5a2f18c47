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
// The settings (flag word 40020, baud/address 40021, filter 40019: their
// controls, edits, EEPROM copies and file lines) are declared
// (ulvanewords.h) and run by the framework; the measure-type word 40018 and
// its dependent lists are the page's own, its word kept in the framework's
// record as the module or a file gave it until the person picks. Settings reach the module through
// Write EEPROM (the copies 40084, 40082, 40085, 40083). Unlike the other
// pages, Write EEPROM while polling leaves both timers running and paces its
// four writes with pauses of 1, 2, 2 and 2 s (the page's row, KeepPolling):
// the seven seconds would otherwise freeze the display, and the line takes
// one request at a time, so each write goes out between two block reads.
// Only the four flag boxes and the two parity options act at once, and only
// while the page polls (the framework's live edit of 40020).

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
    void SetupFormFromFile() override;
    int ReadAllDataFromForm() override;
    int collectFileData(QString* why) override;
    QString checkFileData(int count) const override;
    int ReadFlagsFromForm() override;

    // --- the page's own routines ---
    // Shows the block commstep names from its buffer, then switches blocks.
    void ManageContinue();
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
    // The measure-type word (its EEPROM copy 40082): the bytes asked for
    // from the two measurements' lists.
    std::optional<int> ownValue(int sentReg, quint16 bits, ValueUse use, QString* why) override;
    void eepromPause(double seconds) override;
    // The device read's words: the measure-type word 40018 is the page's
    // own, the others declared settings.
    void showDeviceWord(int reg, quint16 word) override;

private:
    void fillLists();
    void cbIngresso_Click(int m);
    void showMeasurements();
    void applyMeter(int k, double value);
    // Why the settings file in FileData cannot be loaded; empty when it can.
    QString fileRefusal() const;

    UlvaneControls m_c;
    qint16 m_commstep = 0;
    bool m_showing = false; // the page itself sets its lists
    double m_pauseSpeed = 1.0;
};

} // namespace kalvix
