/*
 * Builds the bar once, then only shows one device family, enables or disables entries and marks
 * the current page. User input leaves as signals: a model label sends pageChosen with its page
 * number, the other controls send signals of their own, and the shared program state is not
 * changed here. buildLabels() fills m_modelLabels, which the showing, locking and marking methods
 * all walk through. The locks and unlock() write the same enabled flags, so the last call decides,
 * and unlock() undoes either lock.
 */
#include "navigationbar.h"

#include "mdishared.h"
#include "navlabel.h"
#include "pictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>

#include <climits>
#include <vector>

namespace kalvix {

namespace {

// Navigation labels: object name, caption, page, row, left and width (twips).
struct LabelRow {
    const char* name;
    const char* caption;
    int page;
    int row;
    int left;
    int width;
};

// Tamsel and Wexlin share row 0 and left 2040, so they would overlap if both were visible;
// showFamily() shows one family at a time. A page may stand here only once: m_modelLabels is keyed
// by it, and a second row would push the first label out of the map, so it would no longer be
// hidden, locked or marked.
constexpr LabelRow kModelLabels[] = {
    {"labTamsel", "Tamsel", PageTamsel, 0, 2040, 615},    {"labWexlin", "Wexlin", PageWexlin, 0, 2040, 735},
    {"labKorvik", "Korvik", PageKorvik, 0, 3000, 855},    {"labLintor", "Lintor", PageLintor, 0, 3000, 735},
    {"labDravon", "Dravon", PageDravon, 0, 3960, 735},    {"labMeralt", "Meralt", PageMeralt, 0, 4800, 615},
    {"labGaveth", "Gaveth", PageGaveth, 0, 5520, 735},    {"labHobrel", "Hobrel", PageHobrel, 0, 6240, 615},
    {"labUlvane", "Ulvane", PageUlvane, 0, 6960, 975},    {"labPemmet", "Pemmet", PagePemmet, 1, 2040, 735},
    {"labPemmet2", "Pemmet2", PagePemmet2, 1, 3000, 855}, {"labPresko", "Presko", PagePresko, 1, 3960, 975},
    {"LabBrisko", "Brisko", PageBrisko, 1, 5520, 615},
};

} // namespace

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NavigationBar"));
    // The labels' two rows, then the family combo over the AUTOSCAN box,
    // each with its button beside it: narrow enough for a small screen.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 2, 6, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);

    QWidget* labels = buildLabels();
    grid->addWidget(labels, 0, 0, 2, 1, Qt::AlignVCenter);

    m_family = new QComboBox(this);
    m_family->setObjectName(QStringLiteral("cbSelectDevice"));
    // The order matters: index 0 means the Velmar family in unlock() and in the main window's
    // cbSelectDevice_Click().
    m_family->addItem(QStringLiteral("Velmar DEVICES"));
    m_family->addItem(QStringLiteral("OTHER DEVICES!"));
    m_family->setToolTip(QStringLiteral("Set devices family"));
    // activated reports the user's choice only, so setCurrentIndex() in unlock() does not come
    // back as familyChosen.
    connect(m_family, &QComboBox::activated, this, &NavigationBar::familyChosen);
    grid->addWidget(m_family, 0, 1);

    m_scanButton = new QToolButton(this);
    m_scanButton->setObjectName(QStringLiteral("buttCheckDevice"));
    m_scanButton->setIcon(pictures::scanIcon());
    m_scanButton->setIconSize(QSize(24, 24));
    m_scanButton->setAutoRaise(true);
    m_scanButton->setToolTip(QStringLiteral("Check if a device is on-line"));
    connect(m_scanButton, &QToolButton::clicked, this, &NavigationBar::scanRequested);
    grid->addWidget(m_scanButton, 0, 2, Qt::AlignLeft);

    m_autoScanBox = new QCheckBox(QStringLiteral("Enable Check Connection"), this);
    m_autoScanBox->setObjectName(QStringLiteral("CheckEnableCheckConnection"));
    // setChecked() does not emit clicked, so setAutoScanChecked() cannot come back as a user's
    // change.
    connect(m_autoScanBox, &QCheckBox::clicked, this, &NavigationBar::autoScanClicked);
    grid->addWidget(m_autoScanBox, 1, 1);

    m_command1 = new QPushButton(QStringLiteral("Command1"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    connect(m_command1, &QPushButton::clicked, this, &NavigationBar::command1Clicked);
    grid->addWidget(m_command1, 1, 2);
    grid->setColumnStretch(3, 1);
}

// The navigation labels (Home, PC-Setup and one for each model) in their two
// rows, on a widget of the bar.
QWidget* NavigationBar::buildLabels()
{
    // The labels keep the places and widths their twips give, on a scale
    // wide enough for every caption in this font, so no caption is cut and
    // no label runs into its right-hand neighbour.
    auto* labels = new QWidget(this);
    labels->setObjectName(QStringLiteral("NavigationLabels"));
    const int rowHeight = twipsToPixels(255);
    const int rowStep = twipsToPixels(240) + 2;

    struct Placed {
        NavLabel* label;
        int row, left, width;
    };
    std::vector<Placed> placed;

    m_labHome = new NavLabel(QStringLiteral("Home"), labels);
    m_labHome->setObjectName(QStringLiteral("LabHome"));
    m_labHome->setTextColour(QColor(255, 0, 0));
    placed.push_back({m_labHome, 0, 240, 615});
    connect(m_labHome, &NavLabel::clicked, this, &NavigationBar::homeChosen);

    m_labPCSetup = new NavLabel(QStringLiteral("PC-Setup"), labels);
    m_labPCSetup->setObjectName(QStringLiteral("LabPCSetup"));
    placed.push_back({m_labPCSetup, 0, 960, 975});
    connect(m_labPCSetup, &NavLabel::clicked, this, &NavigationBar::pcSetupChosen);

    for (const LabelRow& r : kModelLabels) {
        auto* l = new NavLabel(QLatin1String(r.caption), labels);
        l->setObjectName(QLatin1String(r.name));
        placed.push_back({l, r.row, r.left, r.width});
        m_modelLabels[r.page] = l;
        const int page = r.page;
        connect(l, &NavLabel::clicked, this, [this, page] { Q_EMIT pageChosen(page); });
    }

    // Room of each label: its width, up to a small gap before the next
    // label of its row.
    constexpr int kGapTwips = 30;
    // Needs every label in placed first. Labels at the same left do not limit each other. Gaveth
    // at 5520 wants 735, but Hobrel starts at 6240, so it gets 720 - 30 = 690; the last label of a
    // row keeps its full width.
    auto room = [&](const Placed& p) {
        int next = INT_MAX;
        for (const Placed& q : placed)
            if (q.row == p.row && q.left > p.left)
                next = qMin(next, q.left);
        return next == INT_MAX ? p.width : qMin(p.width, next - p.left - kGapTwips);
    };
    double scale = 1.0;
    for (const Placed& p : placed) {
        const int needed = p.label->fontMetrics().horizontalAdvance(p.label->text()) + 6;
        // The most cramped caption sets one scale for all labels, so their order and proportions
        // hold. A caption needing 60 pixels in 615 twips asks for 60 * 15 / 615, about 1.46.
        scale = qMax(scale, needed * 15.0 / room(p));
    }
    int right = 0;
    for (const Placed& p : placed) {
        const int x = qRound(p.left * scale / 15.0);
        // Rounded down so the gap to the next label stays open; the 6 pixels added to each caption
        // cover the fraction lost.
        const int w = static_cast<int>(room(p) * scale / 15.0);
        p.label->setGeometry(x, p.row * rowStep, w, rowHeight);
        right = qMax(right, x + w);
    }
    labels->setFixedSize(right + 4, rowStep + rowHeight);
    return labels;
}

void NavigationBar::unlock(bool velmar)
{
    m_labHome->setEnabled(true);
    m_labPCSetup->setEnabled(true);
    m_family->setEnabled(true);
    m_scanButton->setEnabled(true);
    m_family->setCurrentIndex(velmar ? 0 : 1);
    // Also enables the family's model labels again, which both locks disable.
    showFamily(velmar);
}

void NavigationBar::showFamily(bool velmar)
{
    for (auto& [page, label] : m_modelLabels) {
        // A page without model data counts as not Velmar, so its label appears with the other
        // devices.
        const bool shown = isVelmar(page) == velmar;
        label->setVisible(shown);
        label->setEnabled(shown);
    }
}

// Visibility is left alone, so the family's labels stay on view while disabled.
void NavigationBar::lockAll()
{
    m_family->setEnabled(false);
    for (auto& [page, label] : m_modelLabels)
        label->setEnabled(false);
    m_labPCSetup->setEnabled(false);
    m_labHome->setEnabled(false);
    m_scanButton->setEnabled(false);
}

// Home and the family combo keep the state they had.
void NavigationBar::lockFamily(bool velmar)
{
    for (auto& [page, label] : m_modelLabels)
        if (isVelmar(page) == velmar)
            label->setEnabled(false);
    if (velmar)
        m_labPCSetup->setEnabled(false);
    m_scanButton->setEnabled(false);
}

void NavigationBar::setHomeEnabled(bool on) { m_labHome->setEnabled(on); }

// A number that matches no label clears every mark.
void NavigationBar::markCurrent(int pageNumber)
{
    m_labHome->setCurrent(pageNumber == PageHome);
    m_labPCSetup->setCurrent(pageNumber == PcSetupMark);
    for (auto& [page, label] : m_modelLabels)
        label->setCurrent(page == pageNumber);
}

void NavigationBar::setAutoScanChecked(bool on) { m_autoScanBox->setChecked(on); }

} // namespace kalvix
