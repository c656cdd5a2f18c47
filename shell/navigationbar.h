#pragma once
// The main window's navigation bar: the page labels (Home, PC-Setup and one
// per model, in two rows), the device-family combo, the scan button, the
// AUTOSCAN box and Command1. It tells the user's choices by its signals; the
// main window connects them to its commands and locks and unlocks the bar.

#include <QWidget>

#include <map>

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;

namespace kalvix {

class NavLabel;

class NavigationBar : public QWidget {
    Q_OBJECT
public:
    // markCurrent()'s mark of the PC-setup page (-1, PageHome, marks Home).
    static constexpr int PcSetupMark = -2;

    explicit NavigationBar(QWidget* parent = nullptr);

    QComboBox* familyCombo() const { return m_family; }

    // Unlocked: Home, PC-Setup, the family combo (showing the family) and
    // the scan button enabled, the family's model labels shown.
    void unlock(bool velmar);
    // The model labels of that family shown and enabled, the other
    // family's hidden and disabled.
    void showFamily(bool velmar);
    // Locked while a page or the scan holds the line: every label, the
    // combo and the scan button.
    void lockAll();
    // Locked while a page reads with the line free: the shown family's
    // model labels, PC-Setup (Velmar family only) and the scan button.
    void lockFamily(bool velmar);
    void setHomeEnabled(bool on);
    // The label of the current page (a page number, PageHome or
    // PcSetupMark) marked as such.
    void markCurrent(int pageNumber);
    void setAutoScanChecked(bool on);

Q_SIGNALS:
    void pageChosen(int pageNumber); // a model label
    void homeChosen();
    void pcSetupChosen();
    void familyChosen(int index); // the user's choice in the combo
    void scanRequested();
    void autoScanClicked();
    void command1Clicked();

private:
    QWidget* buildLabels();

    NavLabel* m_labHome = nullptr;
    NavLabel* m_labPCSetup = nullptr;
    std::map<int, NavLabel*> m_modelLabels; // by page number
    QComboBox* m_family = nullptr;          // cbSelectDevice
    QToolButton* m_scanButton = nullptr;    // buttCheckDevice
    QCheckBox* m_autoScanBox = nullptr;     // CheckEnableCheckConnection
    QPushButton* m_command1 = nullptr;
};

} // namespace kalvix
