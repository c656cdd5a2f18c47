#pragma once
// The small windows of the shell: the home page, the about box and the scan
// window.

#include <QDialog>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QLabel;

namespace kalvix {
class GearsClip;
}

namespace kalvix {

// The program's version: "1.0.0", and as the main window's caption shows it
// (each number with its sign position: " 1. 0. 0").
QString versionText();
QString signedVersionText();

// The start page (empty title). Coming to the front clears status field 1
// (PageWindows); Esc sets EscPressed. Holds the five frames of the gear
// animation.
class Home : public QWidget {
    Q_OBJECT
public:
    explicit Home(QWidget* parent = nullptr);

    // gear1..gear5 (n = 1..5).
    QPixmap gearPicture(int n) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The about box, shown modally from the main window.
class About : public QDialog {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
};

// The scan window: in front of everything while the device scan runs and the
// only window that takes input then; Esc asks the scan to end.
class ScanWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScanWindow(QWidget* parent = nullptr);

    void showForScan(); // shown, painted, in front, with the keyboard focus
    void bringToFront();
    void hideAfterScan();
    // A key pressed while the window holds the keyboard, other than Esc,
    // is offered here first; true when it was taken.
    std::function<bool(const QKeyEvent&)> passKey;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    GearsClip* m_clip = nullptr;
};

} // namespace kalvix
