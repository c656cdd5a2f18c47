#pragma once
// The row of communication controls under a model page's own controls:
// Start, Stop, Module Reset and Write EEPROM (each where the page row names
// it), the message and firmware labels, the gear picture (where named) and
// the activity clip. It knows nothing of the page: the page connects the
// buttons and says what the labels and the clip show.

#include <QWidget>

class QLabel;
class QPushButton;

namespace kalvix {

class GearsClip;
struct PageRow;

class CommBar : public QWidget {
    Q_OBJECT
public:
    explicit CommBar(const PageRow& row, QWidget* parent = nullptr);

    // nullptr where the row names none.
    QPushButton* startButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* writeEepromButton() const { return m_writeEeprom; }
    QLabel* gearPicture() const { return m_gearPicture; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* firmwareLabel() const { return m_firmware; }
    GearsClip* clip() const { return m_clip; } // MediaPlayer1

    // A button's state; nothing where the row names none.
    static void enable(QPushButton* button, bool on);

    // The activity clip: loaded, played from its start, halted.
    void loadClip();
    void playClip();
    void haltClip();
    // The gear picture shows frame `frame` (1..5).
    void showGearFrame(int frame);

private:
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_writeEeprom = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_firmware = nullptr;
    QLabel* m_gearPicture = nullptr;
    GearsClip* m_clip = nullptr;
};

} // namespace kalvix
