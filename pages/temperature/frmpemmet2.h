#pragma once
// The Pemmet2 page (frmPemmet2, page 12, model code 22): four RTD inputs,
// each a temperature in tenths of a degree Celsius or a resistance, with the
// resistance of its wires and two failure flags; per channel the unit,
// sensor type, filter, 3-wire compensation and 60 Hz rejection; for the
// module the slave address, parity (40035) and baud rate (40036).
//
//   40035 COM_CONF1  address in the high byte, parity code in bits 0..1
//   40036 COM_CONF2  baud code in the high byte
//   40037 + i        channel i: filter bits 0..2, rejection bit 3,
//                    compensation bit 4, unit bit 5 (ohm), sensor bits 6..7
//
// The RTD frame (rtdpage.h) polls 40002..40006 every 500 ms and reads
// 40016..40019 (the wire resistances) after each block. The settings are
// read whenever the page is activated while RtdFlagsRead is clear; Write
// EEPROM writes the channel words and 40036 200 ms apart, then 40035. The
// page has no settings file and is not opened by the device scan.
// The words are declared; the compensation and rejection boxes stay usable
// while the page polls and send nothing until Write EEPROM.

#include "rtdpage.h"
#include "rtdrow.h"

#include <array>

class QComboBox;
class QLabel;

namespace kalvix {

namespace pemmet2 {
inline constexpr int RegComConf1 = rtd::RegComConf1;
inline constexpr int RegComConf2 = 40036;
inline constexpr int RegChannel1 = 40037; // + i: channel i
inline constexpr int RegWire1 = 40016;    // + i: wire resistance of channel i
} // namespace pemmet2

class FrmPemmet2 : public RtdPage {
    Q_OBJECT
public:
    explicit FrmPemmet2(QWidget* parent = nullptr);

protected:
    void showValues() override; // ManageContinuePemmet2

private:
    void buildPage();
    // The settings read found a Pemmet2: its set-up (the list refill) and
    // the registers to read (ReadEEPROMFlags2).
    QList<int> setUpForModule();

    std::array<QComboBox*, kChannels> m_units{};
    std::array<QComboBox*, kChannels> m_sensor{};
    std::array<QLabel*, kChannels> m_wire{};
};

} // namespace kalvix
