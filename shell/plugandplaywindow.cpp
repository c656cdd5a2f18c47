/*
 * Polls a module's parameters over a serial port of its own and lists them in a two-column table.
 * openPort opens and sets up the port; each timer tick then asks m_exchange for the parameter at
 * ParameterIndex, writes an accepted value through setElement and advances the index. A tick with
 * the port closed reads nothing but still advances.
 */
#include "plugandplaywindow.h"

#include "comports.h"
#include "modcom.h"
#include "state.h"

#include <QHeaderView>
#include <QLabel>
#include <QSerialPort>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kalvix {

PlugAndPlayWindow::PlugAndPlayWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPlugAndPlay"));
    setWindowTitle(QStringLiteral("Plug and Play"));

    MSComm1 = new QSerialPort(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));

    // No interval: the timer stays off until one is given and it is started.
    TimerRefresh = new QTimer(this);
    TimerRefresh->setObjectName(QStringLiteral("TimerRefresh"));
    connect(TimerRefresh, &QTimer::timeout, this, &PlugAndPlayWindow::TimerRefresh_Timer);

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("gridParameters"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Register"), QStringLiteral("Value")});
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_status);

    // Form_Load
    ParameterIndex = 0;
}

// The port is a child object, deleted only after this body has run, so it can still be used here.
PlugAndPlayWindow::~PlugAndPlayWindow() { closePort(); }

bool PlugAndPlayWindow::openPort()
{
    const SharedState& s = shared();
    // An address outside 1..255 is not taken over; the exchange then keeps the slave address it
    // had.
    if (s.ModuleAddress >= 1 && s.ModuleAddress <= 255)
        m_exchange.SlaveAddress = quint8(s.ModuleAddress);
    return openPort(s.ComPort, s.CommSettings);
}

bool PlugAndPlayWindow::openPort(int comPort, const QString& settings)
{
    // An open port has to be closed before it can be opened again. From here on an empty
    // m_lastError stands for success: it decides both the status text and the return value.
    closePort();
    m_lastError.clear();
    SerialSettings ss;
    const QString device = comPortDevice(comPort);
    if (!parseSerialSettings(settings, &ss)) {
        m_lastError = QStringLiteral("Invalid serial settings \"%1\"").arg(settings);
    } else if (device.isEmpty()) {
        m_lastError = QStringLiteral("COM%1 is not a serial port").arg(comPort);
    } else {
        MSComm1->setPortName(device);
        if (!MSComm1->open(QIODevice::ReadWrite)) {
            m_lastError =
                describePortOpenFailure(device, portOpenFailure(device, MSComm1->error(), MSComm1->errorString()));
        } else if (!applySerialSettings(*MSComm1, ss)) {
            m_lastError =
                QStringLiteral("%1 refuses the settings \"%2\": %3").arg(device, settings, MSComm1->errorString());
            // A port that opened but refused the settings is closed again, so after a failure the
            // timer tick finds no open port.
            MSComm1->close();
        }
    }
    m_status->setText(m_lastError.isEmpty() ? QStringLiteral("COM%1, %2").arg(comPort).arg(settings) : m_lastError);
    return m_lastError.isEmpty();
}

void PlugAndPlayWindow::closePort()
{
    if (MSComm1->isOpen())
        MSComm1->close();
}

QString PlugAndPlayWindow::element(int index) const
{
    if (index < 0 || index >= m_grid->rowCount())
        return {};
    const QTableWidgetItem* item = m_grid->item(index, 1);
    return item ? item->text() : QString();
}

void PlugAndPlayWindow::setElement(int index, const QString& text)
{
    if (index < 0)
        return;
    // Rows are created up to index, since earlier parameters may have had no accepted reply. With
    // an empty table, index 2 adds rows labelled 40001 to 40003, the first two with blank values.
    // Each new row gets both items at once, so item(index, 1) below is not null.
    if (index >= m_grid->rowCount()) {
        const int from = m_grid->rowCount();
        m_grid->setRowCount(index + 1);
        for (int r = from; r <= index; ++r) {
            m_grid->setItem(r, 0, new QTableWidgetItem(QString::number(40001 + r)));
            m_grid->setItem(r, 1, new QTableWidgetItem());
        }
    }
    m_grid->item(index, 1)->setText(text);
}

void PlugAndPlayWindow::TimerRefresh_Timer()
{
    if (MSComm1->isOpen()) {
        int value = 0;
        // Any other result leaves the value from an earlier round in the table.
        if (m_exchange.ReadParameterRequest(*MSComm1, ParameterIndex, ReplyWaitMs, &value) == RxAccepted)
            setElement(ParameterIndex, QString::number(value));
    }
    // The index moves on even after a failed read, so one silent parameter does not hold up the
    // rest. With ParameterCount 3 the order is 0, 1, 2, 3, 0; with 0 it stays at 0.
    if (ParameterIndex < ParameterCount)
        ++ParameterIndex;
    else
        ParameterIndex = 0;
}

} // namespace kalvix
