#include "settingsfile.h"

#include "settingsread.h"

#include "pageapi.h"
#include "pageregistry.h"
#include "state.h"
#include "ui.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <limits>
#include <cerrno>
#include <cmath>
#include <optional>

#include <unistd.h>

namespace kalvix {

namespace {

constexpr int kMaxValues = 20;
const QString kFormat = QStringLiteral("DATAFORMAT 1.0 ");

PageRegistry<SettingsList>& registeredLists()
{
    static PageRegistry<SettingsList> lists("settings list");
    return lists;
}

// Save checks every value as Open will check the file it writes. While it
// does, a refused value is told as what Save would have written, not as a
// line of a file that does not exist (fileValueProblem reads this).
int g_saveChecks = 0;
class SaveChecks {
public:
    SaveChecks() { ++g_saveChecks; }
    ~SaveChecks() { --g_saveChecks; }
    SaveChecks(const SaveChecks&) = delete;
    SaveChecks& operator=(const SaveChecks&) = delete;
};

// A refusal of Save: "The settings were not saved: " + why, with what to do.
QString notSaved(const QString& why)
{
    QString text = QStringLiteral("The settings were not saved: ") + why;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text + QStringLiteral(" Change that setting on the page, then save again.");
}

// --- numbers ------------------------------------------------------------

// A number as the files hold them: optional sign, digits, a point or a comma
// and decimals. Nothing else (no blanks inside, no exponent).
std::optional<double> fileNumber(const QString& text, bool whole)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))
        i = 1;
    bool digits = false, sep = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128)
            digits = true;
        else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !sep && !whole)
            sep = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QString numberText(qint64 v) { return QString::number(v); }

struct Failure {
    QString text;
};

// Checks value `k` (1-based) of a list: empty when good, else the reason.
QString checkValue(const FileValue& fv, int k, const QString& text, const ModelPageApi& page)
{
    const std::optional<double> n = fileNumber(text, fv.whole);
    if (!n)
        return fileValueProblem(k, text,
                                fv.whole ? QStringLiteral("not a whole number") : QStringLiteral("not a number"));
    const double d = *n;
    auto range = [&](double lo, double hi) {
        return fileValueProblem(
            k, text,
            QStringLiteral("not between %1 and %2").arg(QString::number(lo, 'f', 0), QString::number(hi, 'f', 0)));
    };
    if (d < fv.min || d > fv.max)
        return range(fv.min, fv.max);
    const int w = static_cast<int>(d);
    switch (fv.kind) {
    case FileValueKind::Word: {
        // A declared setting word: the page checks its bits and limits.
        const QString why = page.checkPageValue(fv.controls.value(0), PageValueKind::Word, w);
        return why.isEmpty() ? QString() : fileValueProblem(k, text, why);
    }
    case FileValueKind::Zero:
        return {};
    }
    return {};
}

// Builds value `k` of a list from the page; nothing (with the reason) when
// the page cannot give it.
std::optional<QString> buildValue(const FileValue& fv, ModelPageApi& page, QString* why)
{
    auto get = [&](const QString& key, PageValueKind kind) -> std::optional<QVariant> {
        return page.pageValue(key, kind, why);
    };
    auto number = [&](const QVariant& v, const QString& key) -> std::optional<qint64> {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) {
            if (why)
                *why = key + QStringLiteral(" does not show a whole number: \"") + v.toString() + QLatin1Char('"');
            return std::nullopt;
        }
        return n;
    };
    const QString c0 = fv.controls.value(0);
    switch (fv.kind) {
    case FileValueKind::Word: {
        const auto v = get(c0, PageValueKind::Word);
        if (!v)
            return std::nullopt;
        const auto n = number(*v, c0);
        if (!n)
            return std::nullopt;
        if (fv.isSigned && *n > 32767)
            return numberText(*n - 65536); // the 16-bit pattern of a negative number
        return numberText(*n);
    }
    case FileValueKind::Zero:
        return QStringLiteral("0");
    }
    return std::nullopt;
}

// Why the first of `lines` is not the header of `list`'s files: the model
// the file is for, when its header names one, and the header the page takes.
QString headerProblem(const QStringList& lines, const SettingsList& list)
{
    const QString wanted = kFormat + list.modelName;
    const QString takes =
        QStringLiteral("The %1 page opens only files whose first line is \"%2\", letter case included.")
            .arg(list.modelName, wanted);
    if (lines.isEmpty())
        return QStringLiteral("The file is empty. ") + takes;
    const QString header = settingsField(lines.first());
    const QString reads = QStringLiteral("its first line reads \"%1\"").arg(shownFileText(header));
    // The model whose files have this header, letter case aside.
    QString model;
    if (header.startsWith(kFormat, Qt::CaseInsensitive)) {
        const QString named = header.mid(kFormat.size());
        for (int n = 0; const PageInfo* info = modelPageInfo(n); ++n)
            if (const QString name = QString::fromLatin1(info->model); name.compare(named, Qt::CaseInsensitive) == 0)
                model = name;
    }
    if (model.isEmpty())
        return QStringLiteral("The file is no settings file of a model: ") + reads + QStringLiteral(". ") + takes;
    const bool otherCase = header != kFormat + model;
    if (model == list.modelName)
        return QStringLiteral("The file is for a %1 in other letter case: ").arg(model) + reads + QStringLiteral(". ")
               + takes;
    return QStringLiteral("The file is for a %1%2: ")
               .arg(model, otherCase ? QStringLiteral(", in other letter case") : QString())
           + reads + QStringLiteral(". ") + takes;
}

// The page a load or save acts on: the current page, when it has a settings
// file and nobody communicates (a file never changes a page under its
// polling); nullptr otherwise.
ModelPageApi* filePage(const SettingsList** list)
{
    if (shared().StartComm)
        return nullptr;
    const int n = shared().nrFinestra();
    *list = settingsList(n);
    return *list ? pages::page(n) : nullptr;
}

// The File menu's commands are refused while communication runs: while a
// page polls, and while a page's action (Write EEPROM, Module Reset, a
// read) waits for its module. A file dialog opened inside such a wait would
// hold the action up until it closed, and a file loaded there would change
// the page under values the action already sends.
bool communicationStopped()
{
    if (shared().StartComm) {
        msgBox(QStringLiteral("Communication must be stopped"));
        return false;
    }
    return !pages::refusedWhileLineHeld();
}

} // namespace

Registration registerSettingsList(const SettingsList& list) { return registeredLists().add(list.pageNumber, list); }

const SettingsList* settingsList(int pageNumber) { return registeredLists().find(pageNumber); }

std::optional<qint64> wholeNumber64(const QString& text)
{
    const QString t = text.trimmed();
    const int from = (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) ? 1 : 0;
    if (t.size() <= from)
        return std::nullopt;
    for (int i = from; i < t.size(); ++i)
        if (t[i].unicode() < '0' || t[i].unicode() > '9')
            return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<int> wholeNumber(const QString& text)
{
    const std::optional<qint64> n = wholeNumber64(text);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

std::optional<quint16> settingsWord(const QString& text)
{
    const std::optional<int> n = wholeNumber(text);
    if (!n || *n < -32768 || *n > 65535)
        return std::nullopt;
    return static_cast<quint16>(*n & 0xFFFF);
}

void clearSettingsLists() { registeredLists().clear(); }

namespace filelist {

FileValue word(const QString& key) { return {FileValueKind::Word, {key}, -32768, 65535, true}; }
FileValue signedWord(const QString& key)
{
    FileValue v = word(key);
    v.isSigned = true;
    return v;
}
// A place the page keeps nothing in is still a register's place: a 16-bit
// word, checked as every other value line is.
FileValue zero() { return {FileValueKind::Zero, {}, -32768, 65535, true}; }
QString el(const QString& array, int i) { return QStringLiteral("%1(%2)").arg(array).arg(i); }

LoadStep place(int first, int last, int element) { return {LoadStep::Place, first, last, element, {}, 1}; }
LoadStep clear(int first, int last) { return {LoadStep::Clear, first, last, 0, {}, 1}; }
LoadStep show(int step) { return {LoadStep::Show, 0, 0, 0, {}, step}; }
LoadStep captionOf(int value, const QString& control) { return {LoadStep::Caption, value, value, 0, control, 1}; }

namespace {
SettingsList listOf(int pageNumber)
{
    SettingsList l;
    l.pageNumber = pageNumber;
    if (const PageInfo* info = modelPageInfo(pageNumber))
        l.modelName = QString::fromLatin1(info->model);
    return l;
}
} // namespace

SettingsList named(int pageNumber, int count, QList<FileValue> values, QList<LoadStep> load)
{
    SettingsList l = listOf(pageNumber);
    l.count = count;
    l.values = std::move(values);
    l.load = std::move(load);
    return l;
}

SettingsList pageBuilt(int pageNumber, int count, QList<LoadStep> load)
{
    SettingsList l = listOf(pageNumber);
    l.count = count;
    l.pageBuilt = true;
    l.load = std::move(load);
    return l;
}

SettingsList pageBuiltToEnd(int pageNumber, int count, QList<LoadStep> load)
{
    SettingsList l = pageBuilt(pageNumber, count, std::move(load));
    l.toEnd = true;
    return l;
}

} // namespace filelist

QString settingsHeader(int pageNumber)
{
    const SettingsList* l = settingsList(pageNumber);
    return l ? kFormat + l->modelName : QString();
}

QString fileValueProblem(int n, const QString& text, const QString& why)
{
    if (g_saveChecks > 0)
        return QStringLiteral("value %1 would be written as \"%2\", which File Open refuses: %3")
            .arg(n)
            .arg(shownFileText(text), why);
    return QStringLiteral("Value %1 of the settings file (\"%2\"): %3").arg(n).arg(shownFileText(text), why);
}

QString shownFileText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        default:
            if (u < 0x20 || (u >= 0x7F && u < 0xA0))
                out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString settingsField(const QString& line)
{
    const int a = line.indexOf(QLatin1Char('"'));
    const int b = line.lastIndexOf(QLatin1Char('"'));
    if (a >= 0 && b > a)
        return line.mid(a + 1, b - a - 1);
    return line.trimmed();
}

// ---------------------------------------------------------------------------

bool LoadData(const QString& fileName)
{
    SharedState& s = shared();
    const SettingsList* list = nullptr;
    ModelPageApi* page = filePage(&list);
    if (!page)
        return false;

    auto failed = [](const QString& why) {
        msgBox(why, MsgIcon::Exclamation);
        return false;
    };

    QString why;
    const std::optional<QStringList> lines = readSettingsLines(fileName, &why);
    if (!lines)
        return failed(why);

    // Header: compared as a whole, letter case included.
    if (lines->isEmpty() || settingsField(lines->first()) != kFormat + list->modelName) {
        msgBox(QStringLiteral("Error on Data format\n") + headerProblem(*lines, *list), MsgIcon::Critical);
        return false;
    }

    // The values: the page's count (further lines are not read), or every
    // line to the end of the file. Every value is a number or a number's
    // text, so blanks around it inside the quotes are no part of it.
    const int available = static_cast<int>(lines->size()) - 1;
    if (list->toEnd && available > kMaxValues)
        return failed(QStringLiteral("The file holds more than %1 values").arg(kMaxValues));
    if (available < list->count)
        return failed(QStringLiteral("The file ends before value %1: %2 settings files hold %3 values")
                          .arg(available + 1)
                          .arg(list->modelName)
                          .arg(list->count));
    QStringList values;
    for (int k = 1; k <= (list->toEnd ? available : list->count); ++k)
        values << settingsField(lines->at(k)).trimmed();

    // Every value is checked before anything changes.
    for (int k = 0; k < list->values.size() && k < values.size(); ++k) {
        const QString bad = checkValue(list->values[k], k + 1, values[k], *page);
        if (!bad.isEmpty())
            return failed(bad);
    }

    // FileData starts empty for every load; a page that checks its own list
    // sees the new values, and gets the old ones back when it refuses them.
    const std::array<QString, 21> oldFileData = s.FileData;
    s.FileData.fill(QString());
    for (int k = 0; k < values.size(); ++k)
        s.FileData[static_cast<size_t>(k + 1)] = values[k];
    if (list->pageBuilt) {
        const QString bad = page->checkFileData(list->count);
        if (!bad.isEmpty()) {
            s.FileData = oldFileData;
            return failed(bad);
        }
    }

    // Place and show.
    page->settingsLoading();
    for (const LoadStep& step : list->load) {
        switch (step.op) {
        case LoadStep::Place:
            for (int k = step.first; k <= step.last; ++k)
                s.ReadBuffer[static_cast<size_t>(step.element + k - step.first)] = values.value(k - 1);
            break;
        case LoadStep::Clear:
            for (int e = step.first; e <= step.last; ++e)
                s.ReadBuffer[static_cast<size_t>(e)] = 0;
            break;
        case LoadStep::Caption:
            page->setPageValue(step.control, PageValueKind::Caption, values.value(step.first - 1));
            break;
        case LoadStep::Show:
            page->showFileValues(step.step);
            break;
        }
    }

    page->settingsLoadedFromFile();
    msgBox(QStringLiteral("Data correctly loaded! Press 'WRITE EEPROM' to update ") + list->modelName,
           MsgIcon::Information);
    return true;
}

bool SaveData(const QString& fileName)
{
    SharedState& s = shared();
    const SettingsList* list = nullptr;
    ModelPageApi* page = filePage(&list);
    if (!page)
        return false;

    auto failed = [](const QString& why) {
        msgBox(why, MsgIcon::None);
        return false;
    };

    // Every value is built (and checked as a load would check it) before the
    // file is touched.
    // Whatever Save writes, Open takes back on this page: each value is
    // checked as Open checks it, and one it would refuse (a code its list
    // lacks) is not saved; Save says so before any file is touched.
    QStringList values;
    const SaveChecks saveChecks;
    if (list->pageBuilt) {
        const std::array<QString, 21> oldFileData = s.FileData;
        QString why;
        const int n = page->collectFileData(&why);
        if (n >= 0 && n < list->count)
            why = QStringLiteral("the page gives %1 values, and File Open wants %2").arg(n).arg(list->count);
        else if (n > kMaxValues)
            why = QStringLiteral("more than %1 values").arg(kMaxValues);
        else if (n >= 0)
            why = page->checkFileData(list->count);
        if (n < 0 || !why.isEmpty()) {
            s.FileData = oldFileData;
            return failed(notSaved(why));
        }
        for (int k = 1; k <= n; ++k)
            values << s.FileData[static_cast<size_t>(k)];
    } else {
        for (int k = 0; k < list->values.size(); ++k) {
            QString why;
            const std::optional<QString> v = buildValue(list->values[k], *page, &why);
            if (!v)
                return failed(notSaved(why));
            const QString bad = checkValue(list->values[k], k + 1, *v, *page);
            if (!bad.isEmpty())
                return failed(notSaved(bad));
            values << *v;
        }
        for (int k = 0; k < values.size(); ++k)
            s.FileData[static_cast<size_t>(k + 1)] = values[k];
    }

    QByteArray text;
    auto line = [&text](const QString& field) {
        text += '"';
        text += field.toLatin1();
        text += "\"\r\n";
    };
    line(kFormat + list->modelName);
    for (const QString& v : values)
        line(v);

    // The new contents go to a temporary file that replaces the target only
    // once every byte is known to be on the disk: a full disk, a quota or a
    // size limit ends the save with the old file as it was.
    const QString untouched = QFileInfo::exists(fileName) ? QStringLiteral(". The file was not changed.")
                                                          : QStringLiteral(". No file was written.");
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("Cannot create \"") + fileName + QStringLiteral("\": ") + f.errorString());
    auto notWritten = [&](const QString& err) {
        f.cancelWriting();
        return failed(QStringLiteral("Cannot write \"") + fileName + QStringLiteral("\": ") + err + untouched);
    };
    // The write is buffered: the bytes reach the file only on flush, whose
    // failure commit() would not report.
    errno = 0;
    if (f.write(text) != text.size() || !f.flush() || f.error() != QFileDevice::NoError)
        return notWritten(errno != 0 ? systemErrorText(errno) : f.errorString());
    if (::fsync(f.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return notWritten(systemErrorText(errno));
    if (!f.commit())
        return failed(QStringLiteral("Cannot write \"") + fileName + QStringLiteral("\": ") + f.errorString()
                      + untouched);
    return true;
}

void FileOpenCommand()
{
    if (!communicationStopped())
        return;
    const QString name = ui().openFileName(QString(), QStringLiteral("All Files (*.txt) | *.txt"));
    if (!name.isEmpty())
        LoadData(name);
}

void FileSaveCommand()
{
    if (!communicationStopped())
        return;
    // Open lists *.txt only: the dialog gives a name typed without an
    // extension ".txt", and asks about that name when the file exists.
    const QString name =
        ui().saveFileName(QString(), QStringLiteral("Text Files (*.txt) | *.txt"), QStringLiteral("txt"));
    if (!name.isEmpty())
        SaveData(name);
}

} // namespace kalvix
