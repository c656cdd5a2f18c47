#pragma once
// What the two RTD pages (Pemmet, also Yarvel, and Pemmet2) share: the frame
// of their module controls (slave address, baud list, parity box with its
// two options, each page's declared settings), the per-channel value and
// failure labels, the device read's frame, the switching of the settings
// controls, and the polling: signed words, 500 ms, into a buffer of the
// page's own (the display waits for the first good block of each Start, as
// the page's row asks).

#include "modelpage.h"
#include "settingfields.h"

#include <QString>
#include <array>
#include <functional>

class QGridLayout;
class QLabel;

namespace kalvix {

class RtdPage : public ModelPage {
    Q_OBJECT
public:
    static constexpr int kChannels = 4;

    // `notThisModel`: what status field 2 says when the device read finds
    // another model, or none ("This is not a Pemmet2"). `words`: the page's
    // settings, among them the address (labModuleAddress), the baud list
    // (cbBaudRate, seven rates, "1200" at load) and the parity box
    // (checkParity, OptionEven, OptionOdd).
    RtdPage(const PageRow& row, const QString& notThisModel, QList<WordDecl> words, QWidget* parent = nullptr);

    // ChannelCount: the channels the page reads, writes and shows.
    int channelCount() const { return m_channelCount; }
    virtual void setChannelCount(int count);
    // ListsFilled: the sensor lists have been filled for the module read.
    bool listsFilled() const { return m_listsFilled; }
    void setListsFilled(bool on) { m_listsFilled = on; }

    // --- timed block read ---
    int blockIoType() const override { return 5; }
    QVariant* blockTarget() override { return &m_buffer[1]; }
    int blockTargetSize() override { return static_cast<int>(m_buffer.size()) - 1; }
    // Element `element` (1..20) of the page's block buffer as a signed word.
    int bufferWord(int element) const;

    // The page's settings controls on or off (Start and Stop): the declared
    // ones as their declarations say, Start and Write EEPROM.
    void EnableControls(bool on) override;

protected:
    // The page's layout: the four channel frames, two by two, above the
    // "Settings" frame.
    // The frame of channel c (Frame42(c), "Input c+1") in its place, with its
    // value label labTI_RTD(c) (for the page to place) and its two failure
    // labels, which share the grid's last rows; the page fills rows 0..3.
    QGridLayout* makeChannelFrame(int c);
    // The "Settings" frame in its place, with the address, baud-rate and
    // parity controls (Label11/Label12 captions) in rows 0..2 of its grid;
    // the page adds its own below them.
    QGridLayout* buildModuleFrame();

    QLabel* valueLabel(int c) const { return m_value[c]; }

    // Status field 2: "Connected to  <model> COM1,9600,n,8,1  Module Address:1",
    // as ModCom1 holds it.
    void showConnection(const QString& model);
    // Every value label shows "0" (the device read starts with it).
    void zeroValues();
    // Failure labels of channel c: shown with their texts while set.
    void showFailures(int c, bool channelFailed, bool sensorFailed);

    // The device read of the page's settings, declared: the home entry and
    // the navigation locked meanwhile; another model (or none, or no port)
    // said in status field 2 ("This is not a Pemmet2"); a failed read named
    // in status field 1 ("Unable to read : 40035, 40062").
    // `setUp`: the page's module answered (40001 as read): the page sets
    // itself up for it (channel count, lists, connection text) and names
    // the registers to read, COM_CONF1 (40035) first.
    void declareRtdRead(std::function<QList<int>(int modelWord)> setUp);
    // Every value shows "0" first. Start's read, while RtdFlagsRead is
    // set, stops after COM_CONF1, which it does not show.
    DeviceReadResult settingsRead(ReadMoment moment) override;
    // Start goes on when the page's module answered, whatever it gave.
    bool readStartSettings() override;

    // The display timer's tick (once a good block came since Start).
    virtual void showValues() = 0;

    void displayTick() override { showValues(); }
    // Deactivation: the lists are filled anew at the next read.
    void onDeactivated() override { m_listsFilled = false; }

private:
    std::array<QLabel*, kChannels> m_value{};
    std::array<QLabel*, kChannels> m_channelFail{};
    std::array<QLabel*, kChannels> m_sensorFail{};
    QGridLayout* m_channelGrid = nullptr;
    const QString m_notThisModel;
    DeviceReadDecl m_read; // the settings read, declared
    std::array<QVariant, 21> m_buffer{};
    int m_channelCount = kChannels;
    bool m_listsFilled = false;
};

// A number as the displays write it: `decimals` digits after the system's
// decimal sign, no group separators, at least one integer digit.
QString rtdNumber(double value, int decimals);

} // namespace kalvix
