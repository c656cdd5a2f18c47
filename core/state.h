#pragma once
// Process-wide state shared by the main window, the shared routines and the
// model pages. Everything runs on the GUI thread, so nothing here is guarded;
// StartComm is the guard every page choice, file command and Start tests.

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace kalvix {

// Page numbers held in NrFinestra.
enum PageNumber : int {
    PageHome = -1,
    PageTamsel = 0,
    PageKorvik = 1,
    PageDravon = 2,
    PageMeralt = 3,
    PageGaveth = 4,
    PageHobrel = 5,
    PageUlvane = 6,
    PageWexlin = 7,
    PageLintor = 8,
    PagePemmet = 9,
    PagePresko = 10,
    PageBrisko = 11,
    PagePemmet2 = 12,
};

struct SharedState {
    // --- connection (set by PC-setup and by the device scan) ---
    QString CommSettings;  // "9600,n,8,1"
    int ComPort = 0;       // 1..4
    int ModuleAddress = 0; // 1..255

    // --- communication ---
    bool StartComm = false; // a page polls, or the device scan runs
    int CommDeviceKind = 0; // family of the page that started polling
    bool ScanRunning = false;
    int EscPressed = 0; // 1 after Esc: abandon the device scan

    // --- current page and navigation ---
    // Holds nothing until the first page choice; every comparison takes the
    // empty value as 0 (use nrFinestra()).
    std::optional<int> NrFinestra;
    bool DeviceFamilyFlag = false; // true: Velmar family shown

    // --- polled block ---
    std::optional<qint32> ReadStartAddress; // e.g. 40002
    int ReadCount = 0;                      // 1..12
    // Index 1..20 (element 0 unused). A number after a block read; may hold
    // the text of a number after a settings file was loaded.
    std::array<QVariant, 21> ReadBuffer{};
    std::array<QVariant, 10> ReadBufferA{}; // 1..9: registers 40002..40010
    std::array<QVariant, 10> ReadBufferB{}; // 1..9: registers 40011..40019

    // --- settings file ---
    std::array<QString, 21> FileData{}; // 1..20: value lines

    // --- value-entry dialog ---
    QVariant ChangeValueMin;
    QVariant ChangeValueMax;
    QVariant ChangeValueResult;
    bool ChangeValueOK = false;

    // --- page coordination ---
    bool PageActivated = false;
    bool RtdFlagsRead = false;
    int AutoScan = 0; // 1: scan at start-up
    int GearFrame = 0;

    // --- owned by page families, declared here because several windows use them ---
    QVariant InputMinDAQ, InputMaxDAQ, InputMinPID, InputMaxPID;
    bool ClickOnInputDAQ = false;
    bool ClickOnInputPID = false;
    QString SetNewValueText;
    QString RegistryStringValue;

    // NrFinestra as every comparison sees it: empty counts as 0.
    int nrFinestra() const { return NrFinestra.value_or(0); }
};

// The one instance.
SharedState& shared();

// Back to the program-start values (all zero/empty/false). Tests use this;
// the main window's load sets the start-up values on top of it.
void resetSharedState();

// The values the main window's load gives the shared state before its port
// probe: "9600,n,8,1", COM1, address 1, the Velmar family, AutoScan 1 (the
// registry may change it afterwards), StartComm false, EscPressed 0,
// PageActivated false, the Dravon/Meralt input-click flags false and the 20
// ReadBuffer elements the number 0. Everything else keeps its value;
// NrFinestra stays empty until the first page choice.
void setStartupValues();

// One row of the page table: the page behind each NrFinestra value. All
// else about a model lives in its page folder (its PageRow).
struct PageInfo {
    int number;        // NrFinestra (-1 for Home and PC-setup)
    const char* model; // model name, "" for Home and PC-setup
    int modelCode;     // high byte of 40001 (0 for Home and PC-setup)
    bool velmarFamily; // false: the other devices (Lintor, Wexlin)
};
// The 13 model pages, by page number 0..12; nullptr for any other number.
const PageInfo* modelPageInfo(int pageNumber);

// Numeric value of a buffer element that may hold a number or its text.
// Text uses a point or a comma as the decimal sign; anything else gives 0.
double bufferNumber(const QVariant& v, bool* ok = nullptr);
int bufferInt(const QVariant& v, bool* ok = nullptr);
// ReadBuffer element `element` (1..20) as a 16-bit word.
inline quint16 readBufferWord(int element)
{
    return static_cast<quint16>(bufferInt(shared().ReadBuffer[static_cast<size_t>(element)]) & 0xFFFF);
}
// The same word taken as a signed number.
inline qint16 readBufferSigned(int element) { return static_cast<qint16>(readBufferWord(element)); }

} // namespace kalvix
