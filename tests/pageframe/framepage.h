#pragma once
// A minimal model page on the framework: the Tamsel row (page 0, model
// code 1), a filter label, an address label, a baud list and its own flag
// word, with the hooks a real page overrides. It counts its hooks so the
// tests can see what the framework called.

#include "modelpage.h"
#include "registers.h"
#include "settingfields.h"
#include "state.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kalvix::test {

class FramePage : public ModelPage {
public:
    explicit FramePage(const PageRow& row = *pageRow(PageTamsel), QWidget* parent = nullptr) : ModelPage(row, parent)
    {
        auto* l = new QVBoxLayout(content());
        // Filter and baud/address as declared settings; the flag word is the
        // page's own number (any bits).
        declareSettings(
            {{40008,
              0,
              1,
              {valueField(0, 16, QStringLiteral("FilterDIN"), QStringLiteral("40008 - Input Filter"), kFilterLimits)}},
             {40010,
              0,
              3,
              {valueField(0, 8, QStringLiteral("AddressDIN"), QStringLiteral("40010(L) - Module Address"),
                          kAddressLimits),
               baudListField(8, 3, QStringLiteral("BaudDIN"), {})}}});
        filter = settings()->control<QLabel>(QStringLiteral("FilterDIN"));
        address = settings()->control<QLabel>(QStringLiteral("AddressDIN"));
        baud = settings()->control<QComboBox>(QStringLiteral("BaudDIN"));
        l->addWidget(filter);
        l->addWidget(address);
        l->addWidget(baud);
        DeviceReadDecl read = DeviceReadDecl::allOrNothing({40008, 40009, 40074});
        read.startOff = row.generation == PageGeneration::NewerA; // as the newer pattern A pages read
        declareDeviceRead(read);
    }

    // --- what the framework called ---
    int displayTicks = 0;
    QList<int> shownBlocks;
    QList<int> firmwareChecks;
    int started = 0, stopped = 0, startFailed = 0;
    int enableControlsOn = 0, enableControlsOff = 0;
    int deviceReads = 0;
    QString deviceReadLabel; // the device read writes this into the firmware label (Brisko)

    // --- the page's own working settings ---
    int flagWord = 0;
    QLabel* filter = nullptr;
    QLabel* address = nullptr;
    QComboBox* baud = nullptr;

    // ManageDIN: filter, flag word, address and baud from the buffer.
    void showAll()
    {
        const auto& b = shared().ReadBuffer;
        filter->setText(QString::number(bufferInt(b[7])));
        flagWord = bufferInt(b[8]);
        const int w = bufferInt(b[9]);
        address->setText(QString::number(w & 0xFF));
        selectBaudCode(baud, (w & 0x700) >> 8);
    }

    void CheckFWVersion(int release) override
    {
        firmwareChecks << release;
        fillBaudList(baud, release >= 3);
    }
    // The device read: filter, flag word and baud/address, all or nothing.
    DeviceReadResult settingsRead(ReadMoment moment) override
    {
        ++deviceReads;
        return ModelPage::settingsRead(moment);
    }
    void showDeviceRead(const DeviceReadResult& read) override
    {
        const QMap<int, quint16> v = read.words();
        filter->setText(QString::number(static_cast<qint16>(v.value(40008))));
        flagWord = v.value(40009);
        address->setText(QString::number(v.value(40074) & 0xFF));
        selectBaudCode(baud, (v.value(40074) & 0x700) >> 8);
        if (!deviceReadLabel.isEmpty())
            firmwareLabel()->setText(deviceReadLabel);
    }
    void EnableControls(bool on) override { ++(on ? enableControlsOn : enableControlsOff); }
    void showFileValues(int) override { showAll(); }

    std::optional<QVariant> pageValue(const QString& key, PageValueKind kind, QString* why = nullptr) const override
    {
        if (key == QLatin1String("40009") && kind == PageValueKind::Word)
            return QVariant(flagWord);
        return ModelPage::pageValue(key, kind, why);
    }

protected:
    void showStartBlock(int index) override
    {
        shownBlocks << index;
        showAll();
    }
    void displayTick() override
    {
        ++displayTicks;
        flagWord = bufferInt(shared().ReadBuffer[8]);
    }
    void onStarted() override { ++started; }
    void onStopped() override { ++stopped; }
    void onStartFailed() override { ++startFailed; }
    // The flag word's copy 40073 is the page's own value; the other two
    // registers are declared settings.
    std::optional<int> ownValue(int sentReg, quint16 bits, ValueUse use, QString* why) override
    {
        if (sentReg == 40073)
            return flagWord;
        return ModelPage::ownValue(sentReg, bits, use, why);
    }
};

} // namespace kalvix::test
