/*
 * Builds a page's communication controls from its PageRow and lays them out in one row. The row's
 * names decide which buttons and whether a gear picture exist, so those pointers may stay null and
 * are tested before use. The labels and the clip are always created.
 */
#include "commbar.h"

#include "gearsclip.h"
#include "pagetable.h"
#include "settingsgroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kalvix {

namespace {

// A button of the bar; none where the page's row names none.
QPushButton* button(const QString& name, const QString& caption, const QString& tip)
{
    // An empty name gives nullptr, which the layout loop and enable() both accept.
    return name.isEmpty() ? nullptr : pushButton(name, caption, tip);
}

} // namespace

CommBar::CommBar(const PageRow& row, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CommBar"));
    m_start = button(row.startName, QStringLiteral("&Start"), QStringLiteral("Start Communication"));
    m_stop = button(row.stopName, QStringLiteral("S&top"), QStringLiteral("Stop Communication"));
    m_reset = button(row.resetName, QStringLiteral("Module &Reset"), QString());
    m_writeEeprom = button(row.writeEepromName, QStringLiteral("&Write EEprom"), QString());

    m_message = new QLabel;
    m_message->setObjectName(row.messageName);
    m_message->setMinimumWidth(140);
    m_firmware = new QLabel(QStringLiteral("Firmware rel:"));
    m_firmware->setObjectName(row.firmwareName);
    m_firmware->setMinimumWidth(120);

    // Every page has its activity clip; the gear picture only where named.
    m_clip = new GearsClip;
    m_clip->setObjectName(QStringLiteral("MediaPlayer1"));
    if (!row.gearName.isEmpty()) {
        m_gearPicture = new QLabel;
        m_gearPicture->setObjectName(row.gearName);
    }

    // The widgets were created without a parent; adding them to this layout makes the bar their
    // parent, so it deletes them.
    auto* bar = new QHBoxLayout(this);
    for (QPushButton* b : {m_start, m_stop, m_reset, m_writeEeprom})
        if (b)
            bar->addWidget(b);
    bar->addSpacing(12);
    bar->addWidget(m_message);
    bar->addWidget(m_firmware);
    bar->addStretch(1);
    if (m_gearPicture)
        bar->addWidget(m_gearPicture);
    bar->addWidget(m_clip);
}

void CommBar::enable(QPushButton* button, bool on)
{
    if (button)
        button->setEnabled(on);
}

void CommBar::loadClip() { m_clip->load(); }

void CommBar::playClip()
{
    // Loads first, so a caller need not have called loadClip() before.
    m_clip->load();
    m_clip->play();
}

void CommBar::haltClip() { m_clip->halt(); }

void CommBar::showGearFrame(int frame)
{
    // Stores the number as a dynamic property of the label; no pixmap is set here.
    if (m_gearPicture)
        m_gearPicture->setProperty("gearFrame", frame);
}

} // namespace kalvix
