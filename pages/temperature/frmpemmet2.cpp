/*
 * Shows four resistance-sensor inputs with their wire resistances and failure flags, and lets
 * their settings be edited. The settings are declared once as register words and handed to the
 * base page; buildPage lays out the controls that belong to them, and setUpForModule tells a
 * settings read which registers to read. Polled values arrive in the base page's buffer, where
 * showValues picks them up. Their scaling depends on the unit and sensor lists as they stand on
 * the page, so those selections link the settings to the display.
 */
#include "frmpemmet2.h"

#include "state.h"
#include "temperaturepages.h"
#include "ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kalvix {

using namespace pemmet2;

namespace {

// The declarations and the page's look-ups both build names here, so a channel's control is found
// under the name it was declared with.
QString el(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }

// The words the page shows and Write EEPROM writes, each its own "EEPROM
// copy": the address (high byte) and parity code of COM_CONF1, the baud
// code (high byte) of COM_CONF2 and the low byte of each channel word.
// Changed on the page only; the compensation and rejection boxes are not
// switched with the other settings.
QList<WordDecl> settingWords()
{
    using Edit = FieldDecl::Edit;
    // Takes the field by value and hands it back named, so a title can be set inside the braces of
    // a word's declaration.
    auto titled = [](FieldDecl f, const QString& title) {
        f.title = title;
        return f;
    };
    // Address 5 with parity code 1 makes COM_CONF1 0x0501: the address sits eight bits up, the
    // parity code at the bottom.
    QList<WordDecl> words{
        {RegComConf1,
         RegComConf1,
         0,
         {titled(valueField(8, 8, QStringLiteral("labModuleAddress"), QString(), kAddressLimits),
                 QStringLiteral("module address")),
          parityField(0, QStringLiteral("checkParity"), QStringLiteral("OptionEven"), QStringLiteral("OptionOdd"),
                      QString(), FieldDecl::NoParity::KeepOption)}},
        {RegComConf2,
         RegComConf2,
         0,
         {titled(baudListField(8, 8, QStringLiteral("cbBaudRate"), QString()), QStringLiteral("baud rate"))}}};
    for (int i = 0; i < RtdPage::kChannels; ++i) {
        const QString input = QStringLiteral(" for input %1").arg(i + 1);
        FieldDecl comp = flagField(4, el("chkComp", i), QStringLiteral("3-wire compensation"), QString(), Edit::Local);
        comp.switched = false;
        FieldDecl rejection =
            flagField(3, el("chkRejection", i), QStringLiteral("Frequency rejection (60Hz)"), QString(), Edit::Local);
        rejection.switched = false;
        // The fields share the low byte without overlap: 0xA2 is filter 2, rejection and
        // compensation off, unit 1 (ohm) and sensor 2 (PT1000), from 2 + 32 + 128. The entries
        // stand in code order from 0, and showValues relies on this when it compares list
        // positions with codes.
        words << WordDecl{RegChannel1 + i,
                          RegChannel1 + i,
                          0,
                          {titled(codeListField(0, 3, el("cbFilter", i), QString(),
                                                {{0, QStringLiteral("Not ins.")},
                                                 {1, QStringLiteral("Avg.")},
                                                 {2, QStringLiteral("Hires + Avg.")},
                                                 {3, QStringLiteral("Hires + Avg. + Exp")}}),
                                  QStringLiteral("filter") + input),
                           rejection, comp,
                           titled(codeListField(5, 1, el("cbUnits", i), QString(),
                                                {{0, QStringLiteral("°C")}, {1, QStringLiteral("ohm")}}),
                                  QStringLiteral("unit") + input),
                           titled(codeListField(6, 2, el("cbSensorType", i), QString(),
                                                {{0, QStringLiteral("0-PT100")},
                                                 {1, QStringLiteral("1-PT500")},
                                                 {2, QStringLiteral("2-PT1000")},
                                                 {3, QStringLiteral("3-NI100")}}),
                                  QStringLiteral("sensor type") + input)}};
    }
    return words;
}

} // namespace

// The base constructor has to receive the words before buildPage runs, since buildPage takes its
// controls from settings().
FrmPemmet2::FrmPemmet2(QWidget* parent)
    : RtdPage(pemmet2Row(), QStringLiteral("This is not a Pemmet2"), settingWords(), parent)
{
    buildPage();
    // The settings read: COM_CONF1, COM_CONF2 and the four channel words;
    // every read that failed is named.
    declareRtdRead([this](int) { return setUpForModule(); });
    // Makes the first settings read refill the sensor and unit lists.
    setListsFilled(false);
}

void FrmPemmet2::buildPage()
{
    for (int i = 0; i < kChannels; ++i) {
        QGridLayout* g = makeChannelFrame(i);
        m_units[i] = settings()->control<QComboBox>(el("cbUnits", i));
        m_sensor[i] = settings()->control<QComboBox>(el("cbSensorType", i));
        m_sensor[i]->setItemText(3, QStringLiteral("3-Ni100")); // as the page is made; the read names it "3-NI100"
        m_wire[i] = new QLabel(QStringLiteral("0"));
        m_wire[i]->setObjectName(el("labRES_RTD", i));
        m_wire[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

        auto caption = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
        auto c = [this, i](const char* name) { return settings()->control(el(name, i)); };
        g->addWidget(caption("Sensor Type"), 0, 0);
        g->addWidget(m_sensor[i], 0, 1);
        g->addWidget(caption("Units"), 0, 2);
        g->addWidget(m_units[i], 0, 3);
        g->addWidget(caption("Filter"), 1, 0);
        g->addWidget(c("cbFilter"), 1, 1);
        g->addWidget(c("chkComp"), 2, 0, 1, 2);
        g->addWidget(c("chkRejection"), 2, 2, 1, 2);
        g->addWidget(caption("Measure"), 3, 0);
        g->addWidget(valueLabel(i), 3, 1);
        g->addWidget(caption("Wire"), 3, 2);
        g->addWidget(m_wire[i], 3, 3);
        g->addWidget(caption("mOhm"), 3, 4);
    }
    // The returned grid is left unused: units are chosen per channel here, so this page adds no
    // rows to the module frame.
    buildModuleFrame();
}

// ---------------------------------------------------------------------------
// Display

void FrmPemmet2::showValues()
{
    for (int i = 0; i < channelCount(); ++i) {
        // Element 1 is the status word, so the channel values begin at 2 and the four wire
        // resistances follow at 6.
        const int r = bufferWord(2 + i);
        QString text;
        if (m_units[i]->currentIndex() == 1) {
            // A resistance: unsigned; hundredths of an ohm for PT100 and
            // Ni100, tenths for PT500 and PT1000.
            const int u = r & 0xFFFF;
            // The raw word 10000 reads 100.00 with a PT100 but 1000.0 with a PT500 or PT1000.
            const int sensor = m_sensor[i]->currentIndex();
            text = (sensor == 1 || sensor == 2) ? rtdNumber(u / 10.0, 1) : rtdNumber(u / 100.0, 2);
        } else {
            // Left unmasked, so a negative reading keeps its sign: -55 gives -5.5.
            text = rtdNumber(r / 10.0, 1);
        }
        valueLabel(i)->setText(text);
    }
    // Wire resistances in milliohm, 0 to 65535.
    for (int i = 0; i < kChannels; ++i)
        m_wire[i]->setText(QString::number(bufferWord(6 + i) & 0xFFFF));
    // The flags fill the high byte in two groups of four: input 2 (i = 1) has bit 13 for its first
    // flag and bit 9 for its second.
    const int s = bufferWord(1) & 0xFF00;
    for (int i = 0; i < kChannels; ++i)
        showFailures(i, s & (1 << (12 + i)), s & (1 << (8 + i)));
}

// ---------------------------------------------------------------------------
// Settings read

QList<int> FrmPemmet2::setUpForModule()
{
    // Has to come before the register list below, whose loop runs to channelCount().
    setChannelCount(kChannels);
    showConnection(QStringLiteral("Pemmet2"));
    if (!listsFilled()) {
        // The entries stand for the same codes: the selections stay.
        for (int i = 0; i < kChannels; ++i) {
            settings()->refill(el("cbSensorType", i));
            settings()->refill(el("cbUnits", i));
        }
    }
    setListsFilled(true);
    // With four channels the list covers 40035 to 40040.
    QList<int> regs{RegComConf1, RegComConf2};
    for (int i = 0; i < channelCount(); ++i)
        regs << RegChannel1 + i;
    return regs;
}

} // namespace kalvix
