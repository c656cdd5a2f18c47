#pragma once
// Settings files: one model page's configuration as text.
//
//   "DATAFORMAT 1.0 Tamsel"      header: the model's name, in double quotes
//   "5"                          one value per line, in double quotes
//   ...                          every line ends with CR LF
//
// LoadData and SaveData act on the current page (NrFinestra). A load refuses,
// before reading it, anything that is not a plain file (a folder, a pipe, a
// device) or that is larger than kMaxSettingsFileBytes; it reads and checks
// the whole file first (header, count, each value a number the page can
// show) and changes nothing when the file is bad. A page with a fixed count
// takes its first values and ignores further lines; a page that reads to the
// end of the file takes up to 20 values and uses the ones it knows. A file
// with fewer values than the page writes is refused.
//
// A save writes what the page shows, a value outside the module's limits
// included (Write EEPROM refuses that one). Whatever Save writes, Open takes
// back on the same page: every value is checked as a load would check it,
// and a value Open would refuse (a code its list lacks, a Pemmet parity
// code 3, as the module may hold them) is not saved; nor is a value the page
// cannot give (a caption that is not a number). Save says which, in its own
// words, before any file is touched. It builds every value first, then
// writes a temporary file, flushes it to the disk and only then renames it
// over the target, so a failure (a full disk among them) never spoils an
// existing file.
//
// Each page folder registers its model's value list (registerSettingsList,
// or registerPageModel in pageframe/pagetable.h). A list either names the
// page's values (ModelPageApi::pageValue) and is built and checked here, or
// is built by the page itself (collectFileData, checkFileData and
// SetupFormFromFile). A page without a registered list has no file.

#include "pageregistry.h"
#include "settingsread.h"

#include <QList>
#include <QtGlobal>
#include <QString>
#include <QStringList>
#include <optional>

namespace kalvix {

// Loads a file into the current page; true after a complete, valid load
// (then "Data correctly loaded! ..." was shown). Does nothing while
// StartComm is true or on a page without a settings file.
bool LoadData(const QString& fileName);
// Saves the current page's values; true when the file was written.
bool SaveData(const QString& fileName);

// The File menu's Open and Save: "Communication must be stopped" while
// StartComm is true, refused too while a page's action waits for its
// module (pages::actingPage); otherwise the file dialog and LoadData /
// SaveData.
void FileOpenCommand();
void FileSaveCommand();

// "DATAFORMAT 1.0 " + model name; empty for a page without a settings file.
QString settingsHeader(int pageNumber);

// A whole number as the files write it, and as the labels whose text goes
// into a file show it: an optional sign and the digits 0-9, blanks around it
// ignored, nothing else ("12.4", "1,0" and "1e3" are not whole numbers; a
// value is never rounded into something the text does not say). Nothing when
// the text is not one, or when its value does not fit 64 bits.
std::optional<qint64> wholeNumber64(const QString& text);
// The same, when the value must also fit an int.
std::optional<int> wholeNumber(const QString& text);
// A 16-bit word as a settings file writes it: a whole number from -32768 to
// 65535, a negative number standing for its 16-bit pattern (-1 is 65535:
// a word read as a signed number is written so).
std::optional<quint16> settingsWord(const QString& text);

// --- the value lists (data) ---
// A value of a list the shared routine builds and checks: a declared word
// of the page, or a place the page keeps nothing in.
enum class FileValueKind {
    Word, // a word the page keeps: pageValue(controls[0], Word)
    Zero, // always "0"; read as any 16-bit word, which the page leaves unused
};

struct FileValue {
    FileValueKind kind = FileValueKind::Word;
    QStringList controls;
    // Accepted range of the number. A word is taken in either form: -1 and
    // 65535 are the same word.
    double min = -32768;
    double max = 65535;
    bool whole = true; // a whole number
    // Word: the word holds one signed number, written as that number (-5000)
    // rather than as its 16-bit pattern (60536).
    bool isSigned = false;
    bool operator==(const FileValue&) const = default;
};

// Loading: what happens with the checked values, in order.
struct LoadStep {
    enum Op {
        Place,
        Clear,
        Show,
        Caption
    } op = Place;
    int first = 1; // Place: values first..last; Clear: elements first..last
    int last = 1;
    int element = 1; // Place: into ReadBuffer from this element on
    QString control; // Caption: control whose caption takes value `first`
    int step = 1;    // Show: showFileValues(step)
    bool operator==(const LoadStep&) const = default;
};

struct SettingsList {
    int pageNumber = 0;
    QString modelName;
    // Values the page writes; a file that holds fewer is refused.
    int count = 0;
    // The file is read to its end (at most 20 values; FileData holds them
    // all, the page uses its first `count`); otherwise further lines are
    // not read.
    bool toEnd = false;
    // The page fills FileData itself when saving (collectFileData) and
    // checks it when loading (checkFileData): the Meralt page and the pages
    // with their own list.
    bool pageBuilt = false;
    QList<FileValue> values; // empty when pageBuilt
    QList<LoadStep> load;
    bool operator==(const SettingsList&) const = default;
};

// Registers a page's value list under list.pageNumber (0..12, a model page).
// A different list for a number that has one is refused (with a warning).
Registration registerSettingsList(const SettingsList& list);
// The list of a page number; nullptr when the page has no settings file.
const SettingsList* settingsList(int pageNumber);
void clearSettingsLists(); // tests

// Builders for the value lists the page folders declare.
namespace filelist {
// A word the page keeps (pageValue(key, Word)).
FileValue word(const QString& key);
// A word holding one signed number, written as that number.
FileValue signedWord(const QString& key);
FileValue zero();
// Object name of element i of a control array: "ValueDAQ(3)".
QString el(const QString& array, int i);

LoadStep place(int first, int last, int element);
LoadStep clear(int first, int last);
LoadStep show(int step = 1);
LoadStep captionOf(int value, const QString& control);

// A list of `count` values named here, built and checked by the shared
// routine. The model name (the file's header) is the page table's.
SettingsList named(int pageNumber, int count, QList<FileValue> values, QList<LoadStep> load);
// A list of `count` values the page builds and checks itself.
SettingsList pageBuilt(int pageNumber, int count, QList<LoadStep> load);
// The same, read to the end of the file: a page that writes `count` values
// and takes a longer file of up to 20.
SettingsList pageBuiltToEnd(int pageNumber, int count, QList<LoadStep> load);
} // namespace filelist

// The field of one line: the text between its first and last double quote
// (the whole line, trimmed, when it holds no pair of quotes).
QString settingsField(const QString& line);
// Why value `n` of a settings file (the first after the header is value 1)
// cannot be loaded, in the one wording every page uses:
// "Value n of the settings file ("text"): why".
// While Save checks its values (a value Open would refuse is not saved), the
// same reason reads as Save's: "value n would be written as "text", which
// File Open refuses: why".
QString fileValueProblem(int n, const QString& text, const QString& why);
// A file's text as a message shows it: control characters escaped ("\x00"
// for a NUL, always two hex digits; "\t", "\r", "\n"), a backslash doubled.
QString shownFileText(const QString& text);

class ModelPageApi;

} // namespace kalvix
