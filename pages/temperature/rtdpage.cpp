/*
 * Builds the frames the RTD pages have in common and runs their settings read and control
 * switching. The constructor creates the declared controls and an empty channel grid;
 * makeChannelFrame and buildModuleFrame then fill the layout. A settings read first zeroes the
 * values, then lets the page's setUp choose the registers once the module has answered. Polled
 * words land in m_buffer, and bufferWord hands them out signed.
 */
#include "rtdpage.h"

#include "rtdrow.h"

#include "settingsgroup.h"
#include "state.h"
#include "ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvix {

QString rtdNumber(double value, int decimals)
{
    QLocale locale;
    // Without this option many locales would group the thousands, giving 1,234.5 for 1234.5.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

RtdPage::RtdPage(const PageRow& row, const QString& notThisModel, QList<WordDecl> words, QWidget* parent)
    : ModelPage(row, parent), m_notThisModel(notThisModel)
{
    // The controls come from these declarations, so this must run before the baud list is looked
    // up and filled.
    declareSettings(std::move(words));
    auto* baud = settings()->control<QComboBox>(QStringLiteral("cbBaudRate"));
    fillBaudList(baud, true);
    baud->setCurrentIndex(0); // "1200" at load
    auto* layout = new QVBoxLayout(content());
    // The grid enters the layout while still empty, which keeps the channel frames above the
    // settings frame whichever is built first.
    m_channelGrid = new QGridLayout;
    layout->addLayout(m_channelGrid);
}

// Any count but 3 becomes 4, so a value such as 0 or 7 cannot lead loops past the four-element
// label arrays.
void RtdPage::setChannelCount(int count) { m_channelCount = count == 3 ? 3 : kChannels; }

QGridLayout* RtdPage::buildModuleFrame()
{
    SettingsGroup group(QStringLiteral("Frame40"));
    auto c = [this](const char* name) { return settings()->control(QLatin1String(name)); };
    group.entriesBeside(
        0, 0,
        {{headingLabel(QStringLiteral("Module Address"), QStringLiteral("Label11")), c("labModuleAddress")},
         {headingLabel(QStringLiteral("Module Baud Rate"), QStringLiteral("Label12")), c("cbBaudRate")}});
    group.row(2, 0, {c("checkParity"), c("OptionEven"), c("OptionOdd")}, true, 2);
    group.grid()->setColumnStretch(2, 1);
    // The cast relies on the constructor having given content() a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(content()->layout());
    layout->addWidget(group.frame());
    // The stretch takes the spare height below the frame; a widget added to this layout later
    // would land under it.
    layout->addStretch(1);
    return group.grid();
}

// Has to run for channel c before showFailures(c), which uses the channel's labels without a null
// check.
QGridLayout* RtdPage::makeChannelFrame(int c)
{
    auto* frame = new QGroupBox(QStringLiteral("Input %1").arg(c + 1));
    frame->setObjectName(controlArrayName(QStringLiteral("Frame42"), c));
    auto* g = new QGridLayout(frame);
    m_value[c] = new QLabel(QStringLiteral("00000"));
    m_value[c]->setObjectName(controlArrayName(QStringLiteral("labTI_RTD"), c));
    m_value[c]->setFrameShape(QFrame::Panel);
    m_value[c]->setFrameShadow(QFrame::Sunken);
    m_value[c]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value[c]->setMinimumWidth(70);
    m_channelFail[c] = new QLabel;
    m_channelFail[c]->setObjectName(controlArrayName(QStringLiteral("labChannelFail"), c));
    m_sensorFail[c] = new QLabel;
    m_sensorFail[c]->setObjectName(controlArrayName(QStringLiteral("labSensorFail"), c));
    for (QLabel* l : {m_channelFail[c], m_sensorFail[c]})
        l->setStyleSheet(QStringLiteral("color: red;"));
    // The two failure texts of a channel share one place.
    g->addWidget(m_channelFail[c], 4, 0, 1, 5);
    g->addWidget(m_sensorFail[c], 5, 0, 1, 5);
    showFailures(c, false, false);
    // Two frames to a row: channel 2 goes to row 1, column 0.
    m_channelGrid->addWidget(frame, c / 2, c % 2);
    return g;
}

void RtdPage::showConnection(const QString& model)
{
    setStatusText(2, link().connectionText(QStringLiteral("Connected to  ") + model + QLatin1Char(' ')));
}

void RtdPage::zeroValues()
{
    // A channel whose frame was not made has a null label and is passed over.
    for (QLabel* l : m_value)
        if (l)
            l->setText(QStringLiteral("0"));
}

void RtdPage::showFailures(int c, bool channelFailed, bool sensorFailed)
{
    m_channelFail[c]->setText(channelFailed ? QStringLiteral("Channel Unavailable") : QString());
    m_channelFail[c]->setVisible(channelFailed);
    m_sensorFail[c]->setText(sensorFailed ? QStringLiteral("Sensor unconnected or damaged") : QString());
    m_sensorFail[c]->setVisible(sensorFailed);
}

// The read begins with an empty register list because the registers depend on the model word,
// which setUp gets only when the module has answered.
void RtdPage::declareRtdRead(std::function<QList<int>(int)> setUp)
{
    m_read = DeviceReadDecl::eachShown({});
    m_read.registersFor = std::move(setUp);
    m_read.locksNavigation = true;
    m_read.notThisModule = m_notThisModel;
    m_read.failedPrefix = QStringLiteral("Unable to read : ");
    m_read.failedSuffix.clear();
    // Start, once the settings were read (RtdFlagsRead): the identity and
    // COM_CONF1, unshown; the polling takes the line after it.
    m_read.atStart = [](DeviceReadDecl& identity) {
        // With the flag clear the declaration stays as it is and Start reads all the settings.
        if (!shared().RtdFlagsRead)
            return;
        constexpr int comConf1 = rtd::RegComConf1;
        // The capture copies the page's function before the assignment replaces it. It is still
        // called, since it sets the page up for the module, but its register list is dropped.
        identity.registersFor = [setUp = identity.registersFor](int word) {
            setUp(word);
            return QList<int>{comConf1};
        };
        identity.unshown = {comConf1};
        identity.readsSettings = false; // it shows none of them
    };
    declareDeviceRead(m_read);
}

DeviceReadResult RtdPage::settingsRead(ReadMoment moment)
{
    // Zeroed before the read, so values from an earlier module do not stay on show if it fails.
    zeroValues();
    return ModelPage::settingsRead(moment);
}

bool RtdPage::readStartSettings()
{
    // ReadFailed still means that the module identified itself and only some register could not be
    // read. The other outcomes, such as a wrong model or no port, stop Start.
    const DeviceReadOutcome o = settingsRead(ReadMoment::Start).outcome;
    return o == DeviceReadOutcome::Ok || o == DeviceReadOutcome::ReadFailed;
}

// Keeps the low 16 bits and takes them as signed: 65486 becomes -50. The element is not
// range-checked; 0 is never a block target, as blockTarget starts at element 1.
int RtdPage::bufferWord(int element) const
{
    return static_cast<qint16>(bufferInt(m_buffer[static_cast<size_t>(element)]) & 0xFFFF);
}

// Stop is not switched here, and either button is skipped if the page has none.
void RtdPage::EnableControls(bool on)
{
    settings()->setEnabled(on);
    if (startButton())
        startButton()->setEnabled(on);
    if (writeEepromButton())
        writeEepromButton()->setEnabled(on);
}

} // namespace kalvix
