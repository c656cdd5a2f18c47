#pragma once
// What the shared services (block read, device scan, settings files, shell)
// need of a model page, without seeing any widget. The page framework
// implements this for every model page; the registry finds pages by number.

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace kalvix {

class PageLine;

// Registers read one by one after a polled block: `count` registers from
// `first`, as signed words, into elements `element`.. of the block's target.
struct BlockExtraReads {
    int first = 0;
    int count = 0; // 0: none
    int element = 0;
    bool operator==(const BlockExtraReads&) const = default;
};

// How the shared services ask a page for one of its values by name (the
// objectName of a control, "Name(i)" for element i of a control array, or a
// word the page keeps itself such as "FlagWord").
enum class PageValueKind {
    Caption,   // text of a label (as shown, unchanged)
    ItemData,  // item data of a list's selected entry (a baud code)
    ListIndex, // position of a list's selected entry, from 0
    Checked,   // a check box or option button: 1 or 0
    Word,      // a word the page keeps (its working flag word, ...)
};

class ModelPageApi {
public:
    virtual ~ModelPageApi() = default;

    virtual int pageNumber() const = 0;    // NrFinestra of the page
    virtual QString modelName() const = 0; // "Tamsel", ...
    virtual PageLine& line() = 0;          // the page's line to its module

    // Message label ("OK", "ERROR! Wrong Comm.", ...).
    virtual void setMessageLabel(const QString& text) = 0;
    virtual QString messageLabel() const = 0;

    // --- timed block read (LeggiModulo) ---
    virtual int blockIoType() const { return 0; } // 5: signed words
    // Where the block lands: element 1 of a 1-based array (default ReadBuffer).
    virtual QVariant* blockTarget();
    // Number of elements from blockTarget() on. The default knows the shared
    // buffers (ReadBuffer 20, ReadBufferA/B 9) and gives 0 for anything else,
    // so a page with a buffer of its own must say how long it is. A block
    // longer than this is refused, never written past the end.
    virtual int blockTargetSize();
    // Single reads the block read makes after each block, before
    // afterBlockRead (none by default).
    virtual BlockExtraReads blockExtraReads() const { return {}; }
    // Called after each block read with its outcome, just before the message
    // label is set from the value it returns. The extra reads are made by
    // then, and `ok` already includes them.
    virtual bool afterBlockRead(bool ok) { return ok; }
    // Told each block read's outcome, just before afterBlockRead, whatever a
    // page does there: the page framework's own account of the polling.
    virtual void blockReadDone(bool ok) { (void)ok; }

    // --- page interface called by the shared services ---
    virtual void CheckFWVersion(int release) { (void)release; }
    // Reads the module's settings into the page; false when communication
    // failed. The scan's read step, the activation reads and Start's run it.
    virtual bool ReadEEPromFlags() { return true; }
    virtual void ReadInputType() {}
    virtual void SetupFormFromFile() {}
    virtual int ReadAllDataFromForm() { return 0; }
    virtual int ReadFlagsFromForm() { return 0; }
    virtual void EnableControls(bool on) { (void)on; }

    // --- device scan ---
    // A scan starts: every loaded page hears it first (a page that keeps
    // lists filled for its module's firmware refills them afterwards).
    virtual void scanStarting() {}
    // The scan found this page's module (modelCode: the high byte of 40001,
    // release: its low byte) and hands over: the page chooses itself as its
    // navigation entry would and reads the module. Default: nothing.
    virtual void openedByScan(int modelCode, int release) { (void)modelCode, (void)release; }

    // --- window events delivered by the main window ---
    // Activate / Deactivate: the main window calls these when the page's
    // child window becomes or stops being the active one. QueryUnload is the
    // page widget's closeEvent (it may refuse); Unload its destruction.
    virtual void windowActivated() {}
    virtual void windowDeactivated() {}

    // --- switches used by shell and shared routines ---
    virtual void setStartEnabled(bool on) = 0; // DeselectStart / ReselectStart
    virtual void stopTimers() = 0;             // KillAllTimers / DisableTimers

    // --- added for the settings files and the page framework ---
    // This page polls its module (its own Start succeeded and no Stop or
    // polling Module Reset followed). StartComm alone does not say which
    // page communicates.
    virtual bool isPolling() const { return false; }
    // The page is inside one of its actions or waits for its module: it
    // must not be closed or unloaded now.
    virtual bool isActing() const { return false; }

    // A value of the page by name (see PageValueKind); nothing when the page
    // has no such value or cannot give it, with the reason in `why`.
    virtual std::optional<QVariant> pageValue(const QString& key, PageValueKind kind, QString* why = nullptr) const
    {
        (void)key, (void)kind;
        if (why)
            *why = QStringLiteral("no such value");
        return std::nullopt;
    }
    // Sets a value of the page by name; false when it has none such.
    virtual bool setPageValue(const QString& key, PageValueKind kind, const QVariant& value)
    {
        (void)key, (void)kind, (void)value;
        return false;
    }
    // Whether the page could show this value (a list position the list holds,
    // ...); empty when fine, else the reason. Asked before anything changes.
    virtual QString checkPageValue(const QString& key, PageValueKind kind, const QVariant& value) const
    {
        (void)key, (void)kind, (void)value;
        return {};
    }

    // Settings-file load: the shared routine has placed the values (into
    // ReadBuffer / FileData); the page shows them. `step` counts the page's
    // display calls of one load (1, then 2 on the Lintor page). Default:
    // SetupFormFromFile.
    virtual void showFileValues(int step)
    {
        (void)step;
        SetupFormFromFile();
    }
    // A settings file's values are about to be shown (settingsLoading), and
    // were shown (settingsLoadedFromFile): the values the file holds are now
    // the file's; what it does not hold stays as it was.
    virtual void settingsLoading() {}
    virtual void settingsLoadedFromFile() {}
    // Pages that build their own value list: checks FileData 1..count (the
    // values the page writes; the file held at least these) before anything
    // is shown; empty when good, else the reason.
    virtual QString checkFileData(int count) const
    {
        (void)count;
        return {};
    }
    // Pages that build their own value list: fills FileData 1..n and returns
    // n, or -1 with the reason in `why` when a value cannot be built.
    // Default: ReadAllDataFromForm.
    virtual int collectFileData(QString* why)
    {
        (void)why;
        return ReadAllDataFromForm();
    }

    // The gear picture's frame (MuoviIngranaggi): 2..5 show gear2..gear5.
    virtual void showGearFrame(int frame) { (void)frame; }
};

// Page registry keyed by page number. The shell installs the loader (which
// creates the page window on first use); pages announce themselves as they
// load and unload.
namespace pages {

using Loader = std::function<ModelPageApi*(int pageNumber)>;

void setLoader(Loader loader);
// The page with this number, loading it if needed; nullptr when that page does not exist.
ModelPageApi* page(int pageNumber);
// The page only if it is already loaded.
ModelPageApi* loaded(int pageNumber);
void announceLoaded(int pageNumber, ModelPageApi* page);
// Pages announce this before their line goes away (at the latest at the
// start of their destructor), so late completions can tell they are gone.
void announceUnloaded(int pageNumber, ModelPageApi* page);
// Every loaded page, by page number.
QList<ModelPageApi*> loadedPages();
// Identifies one loading of a page: a fresh value every time a page is
// registered under this number; 0 while none is. Work that outlives an event
// (a block read's completion) keeps it and checks it before it touches the page.
quint64 loadToken(int pageNumber);
// A loaded page, other than `except`, that is inside one of its actions
// (isActing); nullptr when none. Its action holds the line: the program's
// other commands that would use a port (the device scan, another page's
// Start, Module Reset, Write EEPROM, edits and device reads, the settings
// files) are refused meanwhile with lineHeldText, and nothing of them is sent.
ModelPageApi* actingPage(const ModelPageApi* except = nullptr);
// Why a command is refused while `holder`'s action holds the line:
// "The Ulvane page is communicating with its module: wait until it has finished."
QString lineHeldText(const ModelPageApi& holder);
// A command the user gave, asked before it switches or sends anything: when
// a page other than `asking` holds the line, the refusal is told in a
// message box that is not waited for (ui().notice: the action at work goes
// on meanwhile) and true returned.
bool refusedWhileLineHeld(const ModelPageApi* asking = nullptr);
void clear(); // tests

} // namespace pages
} // namespace kalvix
