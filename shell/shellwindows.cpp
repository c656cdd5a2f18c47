/*
 * Builds three small windows from Qt widgets: a white start page with a banner and gear pictures,
 * an about box, and a modal window shown while a device scan runs. All three show the text of
 * versionText(). The label() helper gives each QLabel an object name, and gearPicture() later
 * finds its frame by that name. A scan is bracketed by showForScan() and hideAfterScan(). Esc on
 * the start page only sets a flag in the shared state, while the scan window calls EscapeScan(),
 * as does closing it while ScanRunning is set.
 */
#include "shellwindows.h"

#include "devicescan.h"

#include "gearsclip.h"
#include "pictures.h"
#include "state.h"
#include "ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvix {

namespace {
QList<int> versionNumbers()
{
    QList<int> parts;
    for (const QString& part : QStringLiteral(KALVIX_VERSION).split(QLatin1Char('.')))
        parts << part.toInt();
    while (parts.size() < 3)
        parts << 0;
    return parts.mid(0, 3);
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}
} // namespace

QString versionText()
{
    const QList<int> v = versionNumbers();
    return QStringLiteral("%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]);
}

// A number that is not negative gets a blank where a minus sign would stand, so 10, 2, 0 becomes "
// 10. 2. 0".
QString signedVersionText()
{
    QStringList parts;
    for (int n : versionNumbers())
        parts << (n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n));
    return parts.join(QLatin1Char('.'));
}

// ---------------------------------------------------------------- Home

Home::Home(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Home"));
    setWindowTitle(QString());
    setFocusPolicy(Qt::StrongFocus);
    // A child widget does not paint its own palette background unless this is set; without it the
    // white below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(pal);

    auto* frame1 = new QFrame(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setFrameShape(QFrame::Box);
    frame1->setFrameShadow(QFrame::Sunken);
    auto* picture1 = label(frame1, "Picture1", QString());
    picture1->setPixmap(pictures::homeBanner(QSize(520, 130)));
    auto* frameLayout = new QHBoxLayout(frame1);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(picture1);

    auto* label1 = label(this, "Label1", QStringLiteral("Kalvix - Configuration Software"));
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(18);
    big.setBold(true);
    label1->setFont(big);
    label1->setAlignment(Qt::AlignCenter);

    auto* label2 = label(this, "Label2", QStringLiteral("Release: ") + versionText());
    label2->setAlignment(Qt::AlignCenter);
    QFont mid(QStringLiteral("Arial"));
    mid.setPointSize(11);
    label2->setFont(mid);

    auto* gears = new QHBoxLayout;
    gears->addStretch();
    for (int i = 1; i <= 5; ++i) {
        // The temporary byte array lives until the end of this statement, long enough because
        // label() copies the name into a QString. The names gear1 to gear5 are what gearPicture()
        // searches for, so both places must change together.
        auto* gear = label(this, QStringLiteral("gear%1").arg(i).toLatin1().constData(), QString());
        gear->setFixedSize(65, 57);
        gear->setPixmap(pictures::gearFrame(i));
        gears->addWidget(gear);
    }
    gears->addStretch();

    auto* label3 =
        label(this, "Label3", QStringLiteral("Copyright \u00A9 %1 Mervaso").arg(QDate::currentDate().year()));
    auto* label65 = label(this, "Label65", QStringLiteral("Mervaso - Velmar series Modbus RTU I/O modules"));
    auto* label9 = label(this, "Label9", QStringLiteral("Technical support: your Mervaso distributor"));
    for (QLabel* l : {label3, label65, label9})
        l->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(frame1, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(label1);
    layout->addWidget(label2);
    layout->addSpacing(4);
    layout->addLayout(gears);
    layout->addSpacing(4);
    layout->addWidget(label3);
    layout->addWidget(label65);
    layout->addWidget(label9);
    layout->addStretch();
}

// Looks the label up by object name among the children; a number outside 1 to 5 matches none and
// gives a null pixmap.
QPixmap Home::gearPicture(int n) const
{
    if (auto* gear = findChild<QLabel*>(QStringLiteral("gear%1").arg(n)))
        return gear->pixmap();
    return {};
}

void Home::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        shared().EscPressed = 1;
        event->accept();
        return;
    }
    // The base class ignores keys it does not use, which lets them travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- About

About::About(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About ") + kProgramTitle);
    // The dialog deletes itself once closed, also through OK, so it must be created with new and
    // not used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* picIcon = label(this, "picIcon", QString());
    picIcon->setPixmap(pictures::programIcon().pixmap(48, 48));
    auto* lblTitle = label(this, "lblTitle", QStringLiteral("Series Velmar setup tool"));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 3);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    auto* lblVersion = label(this, "lblVersion", QStringLiteral("Version ") + versionText());
    auto* lblCopyr = label(this, "lblCopyr", QStringLiteral("Copyright \u00A9 Mervaso"));
    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 18, 18, 14);
    grid->setHorizontalSpacing(18);
    grid->addWidget(picIcon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(lblCopyr, 2, 1);
    grid->addWidget(cmdOK, 3, 1, Qt::AlignRight);
    // Must come after the grid is filled, since sizeHint() is computed from it. Each dimension
    // takes the larger value: a hint of 300 x 180 gives 360 x 180.
    setFixedSize(sizeHint().expandedTo(QSize(360, 150)));
}

// ---------------------------------------------------------------- scan window

ScanWindow::ScanWindow(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmKeyb"));
    setWindowTitle(kProgramTitle + QStringLiteral("  ") + versionText());
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(pal);

    auto* label1 = label(this, "Label1", QStringLiteral("Check if a device is online... press ESC to exit"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(11);
    font.setBold(true);
    label1->setFont(font);
    QPalette lp = label1->palette();
    lp.setColor(QPalette::WindowText, QColor(255, 255, 0));
    label1->setPalette(lp);
    label1->setAlignment(Qt::AlignCenter);
    label1->setWordWrap(true);

    m_clip = new GearsClip(this);
    m_clip->setObjectName(QStringLiteral("MediaPlayer1"));
    m_clip->setFixedSize(65, 57);
    m_clip->load();
    // The clip runs for as long as the window is shown.
    connect(m_clip, &GearsClip::endOfStream, this, [this] {
        // A clip end that arrives after hideAfterScan() must not start the clip again.
        if (isVisible())
            m_clip->play();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->addWidget(m_clip, 0, Qt::AlignHCenter);
    layout->addWidget(label1);
    setFixedSize(400, 150);
}

// Centres the window on its parent, if it has one, then shows it and starts the clip. The wait
// cursor set here stays until hideAfterScan() removes it.
void ScanWindow::showForScan()
{
    if (QWidget* owner = parentWidget()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        // The window is 400 x 150, so an owner centred at (800, 500) puts the top left corner at
        // (600, 425).
        move(centre - QPoint(width() / 2, height() / 2));
    }
    setCursor(Qt::WaitCursor);
    show();
    m_clip->play();
    bringToFront();
    // Painted before the first port is tried.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Unlike update(), repaint() draws at once and does not wait for the event loop. User input
    // was held back in the step above and stays queued, so an early Esc is not lost.
    repaint();
}

void ScanWindow::bringToFront()
{
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

// Hides the window without closing it, so closeEvent() is not involved and the same object can
// serve the next scan.
void ScanWindow::hideAfterScan()
{
    m_clip->halt();
    unsetCursor();
    hide();
}

void ScanWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        EscapeScan();
        event->accept();
        return;
    }
    // The test for an empty passKey comes first, because calling an empty std::function throws.
    if (passKey && passKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScanWindow::closeEvent(QCloseEvent* event)
{
    // Closing it while the scan runs asks the scan to end, like Esc; the scan
    // hides it itself.
    if (shared().ScanRunning) {
        EscapeScan();
        event->ignore();
        return;
    }
    // With no scan running the close goes through; it only hides the window, as WA_DeleteOnClose
    // is not set here.
    event->accept();
}

} // namespace kalvix
