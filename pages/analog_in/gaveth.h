#pragma once
// The Gaveth page (page 4, model code 7): four analog inputs with scales,
// filters, meters and over/underflow lamps (analoginpage.h), the flag word
// 40003 (speed-up, delay 12 ms, parity on, odd) and the module's address and
// baud rate, kept in the EEPROM copy 40066.
//
// The three flag boxes and the parity options write the live flag word at
// once while the page polls (the framework's edit policy: a read of 40003,
// and a write only after a good read); idle they change the page only, and
// "Parity ON/OFF" makes the parity options usable. Address, baud rate,
// filters and scales reach the module through Write EEPROM (40067..40079,
// then 40066) and take effect after Module Reset.

#include "analoginpage.h"

#include <optional>

class QComboBox;

namespace kalvix {

class Gaveth : public AnalogInPage {
    Q_OBJECT
public:
    explicit Gaveth(QWidget* parent = nullptr);

    // The baud list by firmware: five rates below release 2, seven from it.
    // The selected rate is kept where the new list holds it; a rate the
    // device read found that the old list lacked is selected now.
    void CheckFWVersion(int release) override;
    void SetupFormFromFile() override;

protected:
    void showDeviceWord(int reg, quint16 word) override;

private:
    QComboBox* baudList() const;
    void showBaudAddress(int word);
    void buildSettings();

    // The baud code of 40066 that the list could not select when it was read.
    std::optional<int> m_unshownBaudCode;
};

namespace gaveth {
// The page's control names and tooltips.
AnalogNames names();
// The page's words: baud/address 40002 (shown from 40066), flags 40003, and
// the inputs' filters and scales, each with its place in the settings file.
QList<WordDecl> settingWords();
inline constexpr int kSevenRatesFromRelease = 2;
} // namespace gaveth

} // namespace kalvix
