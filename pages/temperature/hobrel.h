#pragma once
// The Hobrel page (page 5, model code 6): four thermocouple inputs with
// type-scaled bar meters, overflow and burn-out lamps, and a two-point
// calibration per input.
//
// Start, Stop, the polling, Module Reset and Write EEPROM (idle only), the
// window events and the settings (baud/address, flag word, input types,
// filters: their controls, EEPROM copies and file values) are the
// framework's, from the page's row and its declared settings (hobrelmap.h).
// The input frames, the display while polling, the bar full scales by input
// type, the firmware check and the CAL buttons are the thermocouple pages'
// (thermocouplepage.h). This class adds the display of the block read at
// Start (ManageHobrel), the baud list by firmware release and the device
// read after a scan.

#include "hobrelmap.h"
#include "thermocouplepage.h"

class QComboBox;

namespace kalvix {

class Hobrel : public ThermocouplePage {
    Q_OBJECT
public:
    explicit Hobrel(QWidget* parent = nullptr);

    // CheckVersion (thermocouplepage.h) also rebuilds the baud list for the
    // release of a Hobrel module: seven rates from release 3, five before.

    // --- page interface ---
    // The scan's hand-over: the baud list for the release the scan read.
    void CheckFWVersion(int release) override;
    // The device read after a scan: the four input types, then those of
    // ReadFlagsDirect (flag word, baud/address, the types again, filters).
    void ReadInputType() override;
    void SetupFormFromFile() override;
    void EnableControls(bool on) override;
    int blockIoType() const override { return 5; }

    // The full display of the block 40002..40011 read at Start (the row
    // reads the address and baud rate from the EEPROM copy 40066 after it).
    void ManageHobrel();

protected:
    void showStartBlock(int index) override;
    bool pageVersionCheck(int release) override;
    void onModuleRelease(int release) override;

private:
    void buildPage();
    QComboBox* baudList() const;
};

} // namespace kalvix
