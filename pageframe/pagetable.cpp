#include "pagetable.h"

#include "state.h"

#include <array>

namespace kalvix {

namespace {

QList<int> range(int first, int last)
{
    QList<int> out;
    for (int r = first; r <= last; ++r)
        out << r;
    return out;
}

const QString kOlderDone = QStringLiteral("EEProm updated! Please reset module to apply changes.");
const QString kNewerDone = QStringLiteral("EEProm updated! Now you have to restart the module ");

// A row of the older pattern; name, window name and model code as the
// page table of the shared state (state.h) has them.
PageRow older(int number)
{
    const PageInfo* info = modelPageInfo(number);
    PageRow r;
    r.pageNumber = number;
    r.modelName = QString::fromLatin1(info->model);
    r.formName = QString::fromLatin1(info->window);
    r.windowTitle = r.modelName + QStringLiteral("  WINDOW");
    r.modelCodes = {info->modelCode};
    r.generation = PageGeneration::Older;
    r.eepromDoneText = kOlderDone;
    return r;
}

void names(PageRow& r, const char* start, const char* stop, const char* reset, const char* weep,
           const char* message, const char* firmware, const char* gear)
{
    r.startName = QString::fromLatin1(start);
    r.stopName = QString::fromLatin1(stop);
    r.resetName = QString::fromLatin1(reset);
    r.weepName = QString::fromLatin1(weep);
    r.messageName = QString::fromLatin1(message);
    r.firmwareName = QString::fromLatin1(firmware);
    r.gearName = QString::fromLatin1(gear);
}

std::array<PageRow, 13> buildRows()
{
    std::array<PageRow, 13> rows;

    {   // Tamsel: five inputs with counters.
        PageRow r = older(PageTamsel);
        names(r, "StartDIN", "StopDIN", "ResetDIN", "WEEPDIN", "MessageDIN", "FirmwDIN", "Ingranaggi1");
        r.hasControlTimer = true;
        r.startBlocks = {{40002, 9}};
        r.pollBlock = {40002, 9};
        r.commDeviceKind = 1;
        r.firmwareStep = FirmwareStep::Once;
        r.firmwarePlainDigits = true;
        r.resetRegister = 40011;
        r.eepromRegisters = {40072, 40073, 40074};
        rows[PageTamsel] = r;
    }
    {   // Korvik: five outputs with safe states.
        PageRow r = older(PageKorvik);
        names(r, "StartDOUT", "StopDOUT", "ResetDOUT", "WEEPDOUT", "MessageDOUT", "FirmwDOUT", "Ingranaggi2");
        r.startBlocks = {{40002, 5}};
        r.pollBlock = {40002, 5};
        r.commDeviceKind = 2;
        r.firmwareStep = FirmwareStep::EveryStart;
        r.connectionPrefix = QStringLiteral("Connected to Korvik , ");
        r.resetRegister = 40007;
        r.eepromRegisters = range(40067, 40070);
        rows[PageKorvik] = r;
    }
    {   // Dravon: acquisition module.
        PageRow r = older(PageDravon);
        names(r, "StartDAQ", "StopDAQ", "ResetDAQ", "WEEPDAQ", "MessageDAQ", "FirmwDAQ", "Ingranaggi3");
        r.hasControlTimer = true;
        r.startBlocks = {{40002, 12}};
        r.pollBlock = {40002, 12};
        r.commDeviceKind = 3;
        r.firmwareStep = FirmwareStep::Once;
        r.stopResetsLabels = true;
        r.resetRegister = 40013;
        r.eepromRegisters = range(40066, 40072) + QList<int>{40074, 40073};
        rows[PageDravon] = r;
    }
    {   // Meralt: PID controller; two blocks at Start, the second polled.
        PageRow r = older(PageMeralt);
        names(r, "StartPID", "StopPID", "buttResetPID", "buttWEEPPID", "MessagePID", "FirmwPID", "Ingranaggi4");
        r.hasControlTimer = true;
        r.startBlocks = {{40002, 10}, {40011, 12}};
        r.pollBlock = {40011, 12};
        r.commDeviceKind = 4;
        r.firmwareStep = FirmwareStep::EveryStart;
        r.connectionPrefix = QStringLiteral("Connected to Meralt , ");
        r.resetRegister = 40022;
        r.eepromRegisters = range(40066, 40083);
        rows[PageMeralt] = r;
    }
    {   // Gaveth: four analog inputs.
        PageRow r = older(PageGaveth);
        names(r, "StartGaveth", "StopGaveth", "ResetGaveth", "WEEPGaveth", "MessageGaveth", "FirmwGaveth", "Ingranaggi5");
        r.hasControlTimer = true;
        r.startBlocks = {{40002, 11}, {40013, 12}};
        r.pollBlock = {40013, 12};
        r.commDeviceKind = 5;
        r.firmwareStep = FirmwareStep::Once;
        r.resetRegister = 40016;
        r.eepromRegisters = range(40067, 40079) + QList<int>{40066};
        rows[PageGaveth] = r;
    }
    {   // Hobrel: thermocouples; its own version check; settings off while polling.
        PageRow r = older(PageHobrel);
        names(r, "StartHobrel", "StopHobrel", "buttResetHobrel", "buttWEEPHobrel", "MessageHobrel", "FirmwHobrel", "Ingranaggi6");
        r.startBlocks = {{40002, 10}};
        r.pollBlock = {40012, 5};
        r.commDeviceKind = 6;
        r.firmwareStep = FirmwareStep::PageCheck;
        r.controlsOffWhilePolling = true;
        r.resetRegister = 40012;
        r.resetWhilePolling = false;
        r.eepromRegisters = range(40067, 40075) + QList<int>{40066};
        r.eepromWhilePolling = EepromWhilePolling::IdlePath;
        rows[PageHobrel] = r;
    }
    {   // Ulvane: ten inputs, two alternating blocks, paced EEPROM write.
        PageRow r = older(PageUlvane);
        names(r, "StartDIN", "StopDIN", "ResetDIN", "WEEPDIN", "MessageDIN", "FirmwDIN", "Ingranaggi5");
        r.hasScroller = true;
        r.hasControlTimer = true;
        r.startBlocks = {{40002, 9}};
        r.pollBlock = {40002, 9};
        r.commDeviceKind = 1;
        r.firmwareStep = FirmwareStep::EveryStart;
        r.startClearsMessage = false;
        r.connectionPrefix = QStringLiteral("Connected to Ulvane , ");
        r.stopResetsLabels = true;
        r.resetRegister = 40022;
        r.eepromRegisters = {40084, 40082, 40085, 40083};
        r.eepromPausesMs = {1000, 2000, 2000, 2000};
        r.eepromWhilePolling = EepromWhilePolling::KeepPolling;
        rows[PageUlvane] = r;
    }
    {   // Wexlin: thermocouples, other family; no baud/address register.
        PageRow r = older(PageWexlin);
        names(r, "StartHobrel", "StopHobrel", "ResetHobrel", "WEEPHobrel", "MessageHobrel", "FirmwHobrel", "Ingranaggi6");
        r.startBlocks = {{40002, 10}};
        r.pollBlock = {40012, 5};
        r.commDeviceKind = 6;
        r.controlsOffWhilePolling = true;
        r.resetRegister = 40012;
        r.resetWhilePolling = false;
        r.eepromRegisters = range(40067, 40075);
        r.eepromWhilePolling = EepromWhilePolling::IdlePath;
        rows[PageWexlin] = r;
    }
    {   // Lintor: analog inputs, other family.
        PageRow r = older(PageLintor);
        names(r, "StartLintor", "StopLintor", "ResetLintor", "WEEPLintor", "MessageLintor", "FirmwLintor", "Ingranaggi7");
        r.hasControlTimer = true;
        r.startBlocks = {{40002, 11}, {40013, 12}};
        r.pollBlock = {40013, 12};
        r.commDeviceKind = 6;
        r.controlsOffWhilePolling = true;
        r.resetRegister = 40016;
        r.resetWhilePolling = false;
        r.eepromRegisters = range(40067, 40079);
        r.eepromWhilePolling = EepromWhilePolling::IdlePath;
        rows[PageLintor] = r;
    }
    {   // Pemmet (also Yarvel): RTD, newer pattern B.
        PageRow r = older(PagePemmet);
        r.modelCodes << 9; // Yarvel
        r.generation = PageGeneration::NewerB;
        names(r, "StartPemmet", "StopPemmet2", "ResetGaveth", "WEEPGaveth", "labMessage", "labFWVers", "Ingranaggi5");
        r.hasScroller = true;
        r.pollBlock = {40002, 5};
        r.startReadsSettings = true;
        r.controlsOffWhilePolling = true;
        r.readIntervalMs = 500;
        r.resetRegister = 0;          // the reset button has no action
        r.eepromWhilePolling = EepromWhilePolling::IdlePath;
        r.eepromDoneText.clear();     // no success message
        // eepromRegisters: the page's working registers, set by the page;
        // eepromDelaysMs: 200 before each.
        rows[PagePemmet] = r;
    }
    {   // Presko: ten outputs, newer pattern A; no reset button.
        PageRow r = older(PagePresko);
        r.generation = PageGeneration::NewerA;
        names(r, "buttStartDOUT", "buttStopDOUT", "", "buttWEEPDOUT", "MessageDOUT", "labFW", "Ingranaggi2");
        r.hasScroller = true;
        r.startBlocks = {{40002, 8}};
        r.pollBlock = {40002, 8};
        r.commDeviceKind = 2;
        r.firmwareStep = FirmwareStep::EveryStart;
        r.startShowsRelease = false;
        r.startReadsSettings = true;
        r.controlsOffWhilePolling = true;
        r.connectionPrefix = QStringLiteral("Connected to Presko , ");
        r.escSetsEscPressed = false;
        r.eepromRegisters = {40011, 40013, 40012, 40016, 40010};
        r.eepromDelaysMs = {200, 200, 200, 200, 400};
        r.eepromWhilePolling = EepromWhilePolling::IdlePath;
        r.eepromDoneText = kNewerDone;
        r.eepromDoneExclamation = true;
        rows[PagePresko] = r;
    }
    {   // Brisko: three analog outputs, newer pattern A; switches its Start itself.
        PageRow r = older(PageBrisko);
        r.generation = PageGeneration::NewerA;
        names(r, "buttStart", "buttStop", "buttReset", "buttWriteEEPROM", "Message", "labFW", "");
        r.hasGearTimer = false;
        r.pollBlock = {40004, 4};
        r.firmwareRegister = 40010;
        r.startReadsSettings = true;
        r.controlsOffWhilePolling = true;
        r.deselectStart = false;
        r.reselectStart = false;
        r.escSetsEscPressed = false;
        r.hasDeactivate = false;
        r.resetRegister = 40008;
        r.resetWhilePolling = false;
        r.eepromRegisters = {40068, 40066, 40067, 40069, 40070, 40071};
        r.eepromWhilePolling = EepromWhilePolling::IdlePath;
        r.eepromDoneText = kNewerDone;
        r.eepromDoneExclamation = true;
        rows[PageBrisko] = r;
    }
    {   // Pemmet2: RTD, newer pattern B; extra reads after each block read.
        PageRow r = older(PagePemmet2);
        r.generation = PageGeneration::NewerB;
        names(r, "StartPemmet2", "StopPemmet", "ResetGaveth", "WEEPGaveth", "labMessage", "labFWVers", "Ingranaggi5");
        r.hasScroller = true;
        r.pollBlock = {40002, 5};
        r.startReadsSettings = true;
        r.controlsOffWhilePolling = true;
        r.readIntervalMs = 500;
        r.reselectStart = false;
        r.resetRegister = 0;
        r.eepromWhilePolling = EepromWhilePolling::IdlePath;
        r.eepromDoneText.clear();
        rows[PagePemmet2] = r;
    }
    return rows;
}

} // namespace

const PageRow* pageRow(int pageNumber)
{
    static const std::array<PageRow, 13> rows = buildRows();
    if (pageNumber < 0 || pageNumber >= static_cast<int>(rows.size()))
        return nullptr;
    return &rows[static_cast<size_t>(pageNumber)];
}

} // namespace kalvix
