/*
 * Every choice on this form goes straight into the shared state: a port click sets ComPort, a rate
 * or parity click rebuilds CommSettings, and the address dialog sets ModuleAddress. Form_Activate
 * goes the other way, reading the state back into the controls and probing which ports open. It
 * works through selectRate, selectParity and selectPortOption, which set a control and then call
 * its click handler directly, so showing a value also writes it back. The constructor only builds
 * the controls and leaves the shared state alone.
 */
#include "pcsetup.h"

#include "changevalue.h"
#include "devicescan.h"
#include "lamp.h"
#include "pageapi.h"
#include "state.h"
#include "ui.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace kalvix {

namespace {
// The position here is also the index in the rate box, so the order matters: selectRate(3) means
// "9600". PCBaudRate_Click and Form_Activate hard-code the length (0..6 and 7), so they must
// change along with the list.
const char* const kRates[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600"};

// Whole number of an accepted entry: comma or point as decimal sign,
// halves to the even neighbour; 16-bit range.
bool addressFromText(const QString& text, int* out)
{
    double v = 0;
    if (!ChangeValue::parseEntry(text, &v))
        return false;
    // Rounding comes before the range test: 2.5 becomes 2 and 3.5 becomes 4. The test is made on
    // the double because casting a value that int cannot hold is undefined. On failure *out stays
    // untouched.
    const double r = ChangeValue::roundHalfEven(v);
    if (r < -32768 || r > 32767)
        return false;
    *out = static_cast<int>(r);
    return true;
}
} // namespace

PCsetup::PCsetup(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PCsetup"));
    setWindowTitle(QStringLiteral("PC-Setup"));

    auto* frame2 = new QFrame(this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    frame2->setFrameShape(QFrame::StyledPanel);

    QGroupBox* frame7 = buildPortFrame(frame2);

    auto* label4 = new QLabel(QStringLiteral("Address of MODBUS slave"), frame2);
    label4->setObjectName(QStringLiteral("Label4"));
    m_address = buildAddressLabel(frame2);

    auto* label5 = new QLabel(QStringLiteral("Baud Rate"), frame2);
    label5->setObjectName(QStringLiteral("Label5"));
    m_rate = new QComboBox(frame2);
    m_rate->setObjectName(QStringLiteral("PCBaudRate"));
    m_rate->setEditable(false);
    // activated is emitted for the user's choice only, not for setCurrentIndex, so filling the box
    // here does not write CommSettings.
    connect(m_rate, &QComboBox::activated, this, [this](int) { PCBaudRate_Click(); });

    QGroupBox* frame29 = buildParityFrame(frame2);

    auto* grid = new QGridLayout(frame2);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    grid->addWidget(frame7, 0, 0, 4, 1);
    grid->addWidget(label4, 0, 1);
    grid->addWidget(m_address, 1, 1, Qt::AlignLeft);
    grid->addWidget(label5, 2, 1);
    grid->addWidget(m_rate, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(frame29, 0, 2, 4, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(frame2);
    layout->addStretch();

    // Form_Load: the seven rates, each once, in this order.
    m_rate->clear();
    for (const char* rate : kRates)
        m_rate->addItem(QLatin1String(rate));
    // Adding the first item to an empty box makes it current; -1 takes that back, so no rate
    // counts as chosen until the user or Form_Activate picks one.
    m_rate->setCurrentIndex(-1);
    m_rate->setMinimumContentsLength(6);
}

// "Comm Port Selection": the options Com1..Com4.
QGroupBox* PCsetup::buildPortFrame(QWidget* parent)
{
    auto* frame7 = new QGroupBox(QStringLiteral("Comm Port Selection"), parent);
    frame7->setObjectName(QStringLiteral("Frame7"));
    auto* comLayout = new QVBoxLayout(frame7);
    // Kept as a member, unlike the parity group, because Form_Activate has to lift its exclusivity
    // for a moment.
    m_comGroup = new QButtonGroup(this);
    for (int n = 1; n <= 4; ++n) {
        // The array is indexed by port number, so slot 0 stays null. The & makes the digit the
        // option's shortcut key.
        m_com[n] = new QRadioButton(QStringLiteral("Com&%1").arg(n), frame7);
        m_com[n]->setObjectName(QStringLiteral("SetCOM%1").arg(n));
        m_comGroup->addButton(m_com[n], n);
        comLayout->addWidget(m_com[n]);
        connect(m_com[n], &QRadioButton::clicked, this, [this, n] { SetCOM_Click(n); });
    }
    return frame7;
}

// The slave address, shown large; a click asks for a new one.
ClickableLabel* PCsetup::buildAddressLabel(QWidget* parent)
{
    auto* address = new ClickableLabel(QStringLiteral("1"), parent);
    address->setObjectName(QStringLiteral("PCAddress"));
    address->setFrameShape(QFrame::Box);
    address->setFrameShadow(QFrame::Sunken);
    address->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    address->setMinimumSize(90, 34);
    address->setCursor(Qt::PointingHandCursor);
    address->setToolTip(QStringLiteral("Click to set the slave address"));
    QFont digits(QStringLiteral("Arial"));
    digits.setPointSize(16);
    digits.setBold(true);
    address->setFont(digits);
    QPalette ap = address->palette();
    ap.setColor(QPalette::WindowText, QColor(0, 0, 255));
    ap.setColor(QPalette::Window, QColor(255, 255, 255));
    address->setPalette(ap);
    // Without this the label would not paint the white Window colour set above.
    address->setAutoFillBackground(true);
    connect(address, &ClickableLabel::clicked, this, &PCsetup::PCAddress_Click);
    return address;
}

// "Parity": None, Even, Odd.
QGroupBox* PCsetup::buildParityFrame(QWidget* parent)
{
    auto* frame29 = new QGroupBox(QStringLiteral("Parity"), parent);
    frame29->setObjectName(QStringLiteral("Frame29"));
    auto* parityLayout = new QVBoxLayout(frame29);
    auto* parityGroup = new QButtonGroup(this);
    m_none = new QRadioButton(QStringLiteral("&None"), frame29);
    m_none->setObjectName(QStringLiteral("Option3"));
    m_even = new QRadioButton(QStringLiteral("&Even"), frame29);
    m_even->setObjectName(QStringLiteral("Option4"));
    m_odd = new QRadioButton(QStringLiteral("O&dd"), frame29);
    m_odd->setObjectName(QStringLiteral("Option5"));
    for (QRadioButton* o : {m_none, m_even, m_odd}) {
        parityGroup->addButton(o);
        parityLayout->addWidget(o);
        connect(o, &QRadioButton::clicked, this, &PCsetup::PCBaudRate_Click);
    }
    // One option must be checked from the start, since PCBaudRate_Click takes "neither None nor
    // Even" to mean Odd. setChecked emits no clicked, so the handler does not run here.
    m_none->setChecked(true);
    return frame29;
}

QRadioButton* PCsetup::portOption(int n) const { return (n >= 1 && n <= 4) ? m_com[n] : nullptr; }

void PCsetup::selectPortOption(int n)
{
    if (n < 1 || n > 4)
        return;
    // setChecked emits no clicked signal, so the handler is called by hand. A number outside 1..4
    // has already returned, leaving ComPort as it was.
    m_com[n]->setChecked(true);
    SetCOM_Click(n);
}

// n is stored unchecked; the callers in this class pass 1..4 only.
void PCsetup::SetCOM_Click(int n) { shared().ComPort = n; }

// Rate and parity share this handler because both go into one string, rebuilt whole each time:
// index 4 with Even checked gives "19200,e,8,1". Data and stop bits are fixed at 8 and 1.
void PCsetup::PCBaudRate_Click()
{
    SharedState& s = shared();
    const int index = m_rate->currentIndex();
    if (index >= 0 && index <= 6) {
        const QChar parity = m_none->isChecked()   ? QLatin1Char('n')
                             : m_even->isChecked() ? QLatin1Char('e')
                                                   : QLatin1Char('o');
        s.CommSettings = QLatin1String(kRates[index]) + QLatin1Char(',') + parity + QStringLiteral(",8,1");
    }
    // Reached with an empty string only when no rate is selected yet, for example on a parity
    // click before any rate was set.
    if (s.CommSettings.isEmpty())
        s.CommSettings = QStringLiteral("38400,n,8,1");
}

void PCsetup::PCAddress_Click()
{
    SharedState& s = shared();
    // The dialog takes its limits from the shared state, so they must be set before ask(); the
    // entry comes back the same way, in ChangeValueResult.
    s.ChangeValueMin = 1;
    s.ChangeValueMax = 255;
    if (!ChangeValue::ask(this))
        return;
    const QString text = s.ChangeValueResult.toString();
    int address = 0;
    if (!addressFromText(text, &address))
        return; // the dialog accepts numbers only; anything else changes nothing
    m_address->setText(text);
    s.ModuleAddress = address;
}

void PCsetup::selectRate(int index)
{
    m_rate->setCurrentIndex(index);
    PCBaudRate_Click();
}

void PCsetup::selectParity(QRadioButton* option)
{
    option->setChecked(true);
    PCBaudRate_Click();
}

void PCsetup::Form_Activate()
{
    // Status field 1 was cleared as the page came to the front (PageWindows).
    SharedState& s = shared();
    if (!s.CommSettings.isEmpty()) {
        // Both fields are copied out before any control changes, because selectRate already
        // rewrites CommSettings with the parity checked at that moment. With "19200,e,8,1" stored
        // and None checked, selectRate(4) yields "19200,n,8,1", and selectParity(m_even) then
        // restores the "e". A missing field comes back from value() as an empty string and matches
        // nothing.
        const QStringList parts = s.CommSettings.split(QLatin1Char(','));
        const QString rate = parts.value(0);
        const QString parity = parts.value(1);
        for (int i = 0; i < 7; ++i)
            if (rate == QLatin1String(kRates[i])) {
                selectRate(i);
                break;
            }
        if (parity == QLatin1String("n"))
            selectParity(m_none);
        else if (parity == QLatin1String("e"))
            selectParity(m_even);
        else if (parity == QLatin1String("o"))
            selectParity(m_odd);
        m_address->setText(QString::number(s.ModuleAddress));

        for (int n = 1; n <= 4; ++n)
            m_com[n]->setEnabled(false);
        // The port a page's action holds is this program's own: it is not
        // probed (the probe would find it "in use by another program"), and
        // its tooltip names the page at work.
        const ModelPageApi* holder = pages::actingPage();
        for (int n = 1; n <= 4; ++n) {
            if (holder && n == s.ComPort) {
                m_com[n]->setEnabled(true);
                m_com[n]->setToolTip(pages::lineHeldText(*holder));
                continue;
            }
            // A greyed port says why it cannot be chosen.
            PortCheck check;
            // Only a result of 1 enables the option; the details in check go into its tooltip
            // text.
            const bool opens = TestComPort(n, &check) == 1;
            m_com[n]->setEnabled(opens);
            m_com[n]->setToolTip(portProblemText(n, check));
        }

        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while all four are cleared. If ComPort lies outside 1..4, selectPortOption then
        // does nothing and all stay clear.
        m_comGroup->setExclusive(false);
        for (int n = 1; n <= 4; ++n)
            m_com[n]->setChecked(false);
        m_comGroup->setExclusive(true);
        // The current port is shown even when its probe failed.
        selectPortOption(s.ComPort);
    } else {
        s.ComPort = 1;
        s.ModuleAddress = 1;
        // Set before selectParity, whose handler would otherwise find the string empty and, with
        // no rate selected, fill in 38400. selectRate(3) then builds the same "9600,n,8,1" from
        // the controls.
        s.CommSettings = QStringLiteral("9600,n,8,1");
        selectParity(m_none);
        selectRate(3);
    }
}

} // namespace kalvix
