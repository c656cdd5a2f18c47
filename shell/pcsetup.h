#pragma once
// The PC-setup page: COM port, baud rate, parity and slave address of the
// module to talk to. Its choices go straight into ComPort, CommSettings and
// ModuleAddress; every activation shows them afresh.

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QRadioButton;

namespace kalvix {

class ClickableLabel;

class PCsetup : public QWidget {
    Q_OBJECT
public:
    explicit PCsetup(QWidget* parent = nullptr);

    void Form_Activate();

    // The port options SetCOM1..SetCOM4 (n = 1..4).
    QRadioButton* portOption(int n) const;
    // Selects option n as a click would (its handler sets ComPort).
    void selectPortOption(int n);

    // Event handlers.
    void SetCOM_Click(int n);
    void PCBaudRate_Click();
    void PCAddress_Click();

private:
    QGroupBox* buildPortFrame(QWidget* parent);
    ClickableLabel* buildAddressLabel(QWidget* parent);
    QGroupBox* buildParityFrame(QWidget* parent);
    void selectRate(int index);
    void selectParity(QRadioButton* option);

    QRadioButton* m_com[5] = {};
    QButtonGroup* m_comGroup = nullptr;
    QComboBox* m_rate = nullptr;         // PCBaudRate
    QRadioButton* m_none = nullptr;      // Option3
    QRadioButton* m_even = nullptr;      // Option4
    QRadioButton* m_odd = nullptr;       // Option5
    ClickableLabel* m_address = nullptr; // PCAddress
};

} // namespace kalvix
