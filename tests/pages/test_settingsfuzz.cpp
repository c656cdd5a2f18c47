// The settings-file loader against mutated files on every page with a
// settings file. A valid file saved by the page is mutated a few thousand
// times with a fixed-seed generator (bytes, lines, numbers at and past each
// limit, undefined bits, letters, blanks, separators, quotes, header, line
// ends, encodings). Every file either loads completely (one success message;
// the page then saves the values the file holds, and its Write EEPROM takes
// them as they stand or refuses one, quoting it, that the module cannot
// take) or is refused with one message and changes nothing: controls, what
// the next Write EEPROM would send, ReadBuffer and FileData as they were.
//
// The seed is printed; KALVIX_FUZZ_SEED=<n> runs another sequence.
#include "allpagemodels.h"
#include "frmulvane.h"
#include "modelpage.h"
#include "pagefactory.h"
#include "navigation.h"
#include "pageapi.h"
#include "scriptedui.h"
#include "settingsfile.h"
#include "settingfields.h"
#include "state.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

using namespace kalvix;

namespace {

constexpr quint32 kDefaultSeed = 0x6B616C76;
constexpr int kFilesPerPage = 2000;
constexpr int kReportedFailures = 5;

quint32 fuzzSeed()
{
    bool ok = false;
    const quint32 s = qEnvironmentVariable("KALVIX_FUZZ_SEED").toUInt(&ok);
    return ok ? s : kDefaultSeed;
}

// Numbers at and just past the limits of counters, words, bytes and the
// filter, and texts that are no whole number.
const char* const kTokens[] = {
    "0",
    "1",
    "2",
    "7",
    "8",
    "254",
    "255",
    "256",
    "257",
    "2047",
    "2048",
    "32767",
    "32768",
    "65535",
    "65536",
    "-1",
    "-2",
    "-32768",
    "-32769",
    "4294967295",
    "4294967296",
    "-4294967296",
    "99999999999999999999",
    "-99999999999999999999",
    "1e3",
    "1E2",
    "1.5",
    "2,5",
    "0.5",
    "12.0",
    "12,0",
    "1,000",
    "1.000.000",
    "0x10",
    "+5",
    "-0",
    "00007",
    "0000000000000000000000009",
    "",
    " ",
    "abc",
    "5a",
    "a5",
    "1 2",
    "NaN",
    "inf",
    "-",
    "+",
    ".",
    ",",
    "\t3",
    "3\t",
};

// What the page shows: every named label, button, list and entry of the page.
QMap<QString, QString> pageControls(QWidget* page)
{
    QMap<QString, QString> out;
    const auto children = page->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (w->objectName().isEmpty())
            continue;
        QString v;
        if (auto* l = qobject_cast<QLabel*>(w))
            v = QStringLiteral("text ") + l->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            v = QStringLiteral("entry %1 of %2 (%3)").arg(c->currentIndex()).arg(c->count()).arg(c->currentText());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            v = QStringLiteral("checked %1").arg(b->isChecked());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            v = QStringLiteral("text ") + e->text();
        else
            continue;
        v += w->isEnabled() ? QString() : QStringLiteral(" (disabled)");
        QString key = w->objectName();
        while (out.contains(key))
            key += QLatin1Char('\'');
        out.insert(key, v);
    }
    return out;
}

// What the page's next Write EEPROM would send: each register's value, or
// why the Write would refuse it. Nothing is sent.
struct WriteView : ModelPage {
    using ModelPage::eepromRegisters;
    using ModelPage::eepromWord;
};

QMap<int, QString> nextWrite(ModelPage* page)
{
    QMap<int, QString> out;
    const QList<int> regs = (page->*(&WriteView::eepromRegisters))();
    for (int reg : regs) {
        QString why;
        const std::optional<int> v = (page->*(&WriteView::eepromWord))(reg, &why);
        out.insert(reg, v ? QString::number(*v) : QStringLiteral("refused: ") + why);
    }
    return out;
}

struct Snapshot {
    QMap<QString, QString> controls;
    QMap<int, QString> write; // what Write EEPROM would send
    std::array<QVariant, 21> readBuffer;
    std::array<QVariant, 10> readBufferA;
    std::array<QVariant, 10> readBufferB;
    std::array<QString, 21> fileData;

    static Snapshot take(ModelPage* page)
    {
        const SharedState& s = shared();
        Snapshot t{pageControls(page), nextWrite(page), s.ReadBuffer, {}, {}, s.FileData};
        std::copy(s.ReadBufferA.begin(), s.ReadBufferA.end(), t.readBufferA.begin());
        std::copy(s.ReadBufferB.begin(), s.ReadBufferB.end(), t.readBufferB.begin());
        return t;
    }
    // What differs from `o`; empty when nothing does.
    QStringList differences(const Snapshot& o, bool controlsOnly = false) const
    {
        QStringList out;
        for (auto it = controls.begin(); it != controls.end(); ++it)
            if (o.controls.value(it.key()) != it.value())
                out << QStringLiteral("%1: %2 -> %3").arg(it.key(), it.value(), o.controls.value(it.key()));
        for (auto it = write.begin(); it != write.end(); ++it)
            if (o.write.value(it.key()) != it.value())
                out << QStringLiteral("Write EEPROM %1: %2 -> %3")
                           .arg(it.key())
                           .arg(it.value(), o.write.value(it.key()));
        if (controlsOnly)
            return out;
        auto cmp = [&out](const char* name, const auto& a, const auto& b) {
            for (size_t i = 0; i < a.size(); ++i)
                if (!(a[i] == b[i]))
                    out << QStringLiteral("%1(%2): %3 -> %4")
                               .arg(QLatin1String(name))
                               .arg(i)
                               .arg(QVariant(a[i]).toString(), QVariant(b[i]).toString());
        };
        cmp("ReadBuffer", readBuffer, o.readBuffer);
        cmp("ReadBufferA", readBufferA, o.readBufferA);
        cmp("ReadBufferB", readBufferB, o.readBufferB);
        cmp("FileData", fileData, o.fileData);
        return out;
    }
};

// The value fields of a file as the format defines them: Latin-1 lines ended
// by LF (a CR before it belongs to the line end), the header first, each
// value between the first and last double quote of its line.
QStringList fileValues(const QByteArray& bytes)
{
    QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QStringList out;
    for (int i = 1; i < lines.size(); ++i)
        out << settingsField(lines[i]).trimmed();
    return out;
}

std::optional<double> number(QString t)
{
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QString escaped(const QByteArray& bytes)
{
    QString out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n')
            out += QStringLiteral("\\n\n");
        else if (c == '\r')
            out += QStringLiteral("\\r");
        else if (c >= 0x20 && c < 0x7F && c != '\\')
            out += QLatin1Char(static_cast<char>(c));
        else
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Makes mutated copies of a valid file.
class Mutator {
public:
    Mutator(quint32 seed, QString model) : m_rng(seed), m_model(std::move(model)) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(int percent) { return pick(100) < percent; }

    // A mutated copy of `base` (CR LF lines), and what was done to it.
    QByteArray mutate(const QByteArray& base, QStringList* done)
    {
        QList<QByteArray> lines = base.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray& l : lines)
            if (l.endsWith('\r'))
                l.chop(1);

        const int lineMutations = 1 + pick(3);
        for (int i = 0; i < lineMutations; ++i)
            mutateLines(lines, done);

        QByteArray eol = "\r\n";
        bool eolAtEnd = true;
        if (chance(15)) {
            const char* const ends[] = {"\n", "\r", "\n\r", "\r\r\n", "\r\n\n"};
            eol = ends[pick(5)];
            *done << QStringLiteral("line ends \"%1\"").arg(escaped(eol).remove(QLatin1Char('\n')));
        }
        if (chance(5)) {
            eolAtEnd = false;
            *done << QStringLiteral("no line end after the last line");
        }
        QByteArray bytes;
        for (int i = 0; i < lines.size(); ++i) {
            bytes += lines[i];
            if (i + 1 < lines.size() || eolAtEnd)
                bytes += eol;
        }
        if (chance(3)) {
            // Some lines with LF only.
            const int at = bytes.indexOf("\r\n", pick(std::max<int>(1, bytes.size())));
            if (at >= 0) {
                bytes.remove(at, 1);
                *done << QStringLiteral("one line ended by LF alone");
            }
        }

        if (chance(20))
            mutateBytes(bytes, done);
        if (chance(5))
            encode(bytes, done);
        return bytes;
    }

private:
    QByteArray token() { return QByteArray(kTokens[pick(static_cast<int>(std::size(kTokens)))]); }

    // The number a value line holds, or 0.
    static qint64 valueOf(const QByteArray& line)
    {
        const QString f = settingsField(QString::fromLatin1(line)).trimmed();
        return f.toLongLong();
    }

    void mutateLines(QList<QByteArray>& lines, QStringList* done)
    {
        const int n = static_cast<int>(lines.size());
        const int k = n > 1 ? 1 + pick(n - 1) : 0; // a value line when there is one
        auto setValue = [&](const QByteArray& v, const QString& what) {
            if (k == 0)
                return;
            lines[k] = '"' + v + '"';
            *done << QStringLiteral("value line %1 %2 \"%3\"").arg(k).arg(what, escaped(v));
        };
        switch (pick(16)) {
        case 0:
        case 1:
        case 2:
            setValue(token(), QStringLiteral("replaced by"));
            break;
        case 3: { // one bit of the word flipped
            const qint64 v = valueOf(lines.value(k)) ^ (qint64(1) << pick(16));
            setValue(QByteArray::number(v), QStringLiteral("bit flipped:"));
            break;
        }
        case 4: { // a little up or down
            const qint64 v = valueOf(lines.value(k)) + (pick(2) ? 1 : -1) * (pick(3) == 0 ? 256 : 1 + pick(3));
            setValue(QByteArray::number(v), QStringLiteral("moved to"));
            break;
        }
        case 5: // any 16-bit word, read signed or not
            setValue(QByteArray::number(pick(2) ? pick(65536) : pick(65536) - 32768), QStringLiteral("set to"));
            break;
        case 6: { // letters, blanks, a separator in or around the number
            if (k == 0)
                break;
            QByteArray v = settingsField(QString::fromLatin1(lines[k])).toLatin1();
            const char* const bits[] = {"x", "O", "l", " ", "  ", "\t", ".", ",", ".0", ",5", "-", "e1"};
            const QByteArray b = bits[pick(static_cast<int>(std::size(bits)))];
            v.insert(pick(static_cast<int>(v.size()) + 1), b);
            setValue(v, QStringLiteral("became"));
            break;
        }
        case 7: { // quotes removed or doubled
            if (k == 0 && n == 0)
                break;
            const int at = pick(n);
            QByteArray& l = lines[at];
            const char* const how[] = {"first quote removed", "last quote removed", "quotes removed", "quotes doubled",
                                       "quote inserted"};
            const int h = pick(5);
            if (h == 0)
                l.remove(std::max<qsizetype>(0, l.indexOf('"')), l.indexOf('"') >= 0 ? 1 : 0);
            else if (h == 1 && l.lastIndexOf('"') >= 0)
                l.remove(l.lastIndexOf('"'), 1);
            else if (h == 2)
                l.replace("\"", "");
            else if (h == 3)
                l.replace("\"", "\"\"");
            else
                l.insert(pick(static_cast<int>(l.size()) + 1), '"');
            *done << QStringLiteral("line %1: %2").arg(at).arg(QLatin1String(how[h]));
            break;
        }
        case 8: // a line cut
            if (n > 0) {
                const int at = pick(n);
                lines.removeAt(at);
                *done << QStringLiteral("line %1 cut").arg(at);
            }
            break;
        case 9: // a line doubled
            if (n > 0) {
                const int at = pick(n);
                lines.insert(at, lines[at]);
                *done << QStringLiteral("line %1 doubled").arg(at);
            }
            break;
        case 10: // two lines swapped
            if (n > 1) {
                const int a = pick(n), b = pick(n);
                lines.swapItemsAt(a, b);
                *done << QStringLiteral("lines %1 and %2 swapped").arg(a).arg(b);
            }
            break;
        case 11: { // the file ends early, or goes on
            if (chance(50) && n > 0) {
                const int keep = pick(n);
                lines = lines.mid(0, keep);
                *done << QStringLiteral("only the first %1 lines").arg(keep);
            } else {
                const int more = 1 + pick(10);
                for (int i = 0; i < more; ++i)
                    lines << (chance(30) ? QByteArray() : '"' + token() + '"');
                *done << QStringLiteral("%1 lines added").arg(more);
            }
            break;
        }
        case 12: { // the header: this model's in another spelling, or another model's
            if (n == 0)
                break;
            const QByteArray m = m_model.toLatin1();
            const QByteArray other = m == "Tamsel" ? "Ulvane" : "Tamsel";
            const QByteArray headers[] = {"\"DATAFORMAT 1.0 " + m.toLower() + '"',
                                          "\"DATAFORMAT 1.0 " + other + '"',
                                          "\"DATAFORMAT 1.0 " + m + '"',
                                          "\"DATAFORMAT 1.1 " + m + '"',
                                          "\"DATAFORMAT 1.0  " + m + '"',
                                          "\"DATAFORMAT 1.0 " + m + " \"",
                                          "DATAFORMAT 1.0 " + m,
                                          "DATAFORMAT 1.0 " + other,
                                          "\"\"",
                                          "",
                                          "\xEF\xBB\xBF\"DATAFORMAT 1.0 " + m + '"',
                                          "\xEF\xBB\xBF\"DATAFORMAT 1.0 " + other + '"',
                                          "\"DATAFORMAT 1.0 Korvik\""};
            lines[0] = headers[pick(static_cast<int>(std::size(headers)))];
            *done << QStringLiteral("header \"%1\"").arg(escaped(lines[0]));
            break;
        }
        case 13: // blanks around a line
            if (n > 0) {
                const int at = pick(n);
                lines[at] = (chance(50) ? QByteArray("  ") : QByteArray()) + lines[at]
                            + (chance(50) ? QByteArray(" \t") : QByteArray());
                *done << QStringLiteral("blanks around line %1").arg(at);
            }
            break;
        case 14: { // a blank line inserted
            const int at = pick(n + 1);
            lines.insert(at, chance(50) ? QByteArray() : QByteArray("   "));
            *done << QStringLiteral("blank line inserted at %1").arg(at);
            break;
        }
        case 15: { // text after the closing quote, or before the opening one
            if (k == 0)
                break;
            lines[k] = chance(50) ? lines[k] + " 7" : "x" + lines[k];
            *done << QStringLiteral("line %1 became \"%2\"").arg(k).arg(escaped(lines[k]));
            break;
        }
        }
    }

    void mutateBytes(QByteArray& bytes, QStringList* done)
    {
        const int count = 1 + pick(3);
        for (int i = 0; i < count && !bytes.isEmpty(); ++i) {
            const int at = pick(static_cast<int>(bytes.size()));
            switch (pick(6)) {
            case 0:
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << pick(8)));
                *done << QStringLiteral("bit flipped in byte %1").arg(at);
                break;
            case 1:
                bytes[at] = static_cast<char>(pick(256));
                *done << QStringLiteral("byte %1 set to 0x%2")
                             .arg(at)
                             .arg(static_cast<unsigned char>(bytes[at]), 2, 16, QLatin1Char('0'));
                break;
            case 2:
                bytes.insert(at, '\0');
                *done << QStringLiteral("NUL inserted at %1").arg(at);
                break;
            case 3:
                bytes.insert(at, static_cast<char>(0x80 + pick(128)));
                *done << QStringLiteral("Latin-1 byte inserted at %1").arg(at);
                break;
            case 4:
                bytes.remove(at, 1);
                *done << QStringLiteral("byte %1 removed").arg(at);
                break;
            case 5:
                bytes.truncate(at);
                *done << QStringLiteral("cut after %1 bytes").arg(at);
                break;
            }
        }
    }

    void encode(QByteArray& bytes, QStringList* done)
    {
        const QString text = QString::fromLatin1(bytes);
        switch (pick(4)) {
        case 0: {
            QByteArray out("\xFF\xFE", 2);
            out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            bytes = out;
            *done << QStringLiteral("UTF-16 LE with BOM");
            break;
        }
        case 1: {
            QByteArray out("\xFE\xFF", 2);
            for (const QChar c : text) {
                out += static_cast<char>(c.unicode() >> 8);
                out += static_cast<char>(c.unicode() & 0xFF);
            }
            bytes = out;
            *done << QStringLiteral("UTF-16 BE with BOM");
            break;
        }
        case 2:
            bytes.prepend("\xEF\xBB\xBF");
            *done << QStringLiteral("UTF-8 BOM");
            break;
        case 3: {
            // A value's digit as a Latin-1 or UTF-8 look-alike (superscript two).
            const int at = bytes.indexOf('2');
            if (at >= 0) {
                bytes.replace(at, 1, chance(50) ? QByteArray("\xB2") : QByteArray("\xC2\xB2"));
                *done << QStringLiteral("a 2 as superscript two");
            }
            break;
        }
        }
    }

    std::mt19937 m_rng;
    QString m_model; // the page's model name, for the header mutations
};

// A page with a settings file as the fuzz test sets it up.
struct FuzzPage {
    int number;
    const char* model;
    int values;                            // value lines the page writes
    QSet<int> wordLines;                   // lines holding a 16-bit word (-1 and 65535 alike)
    int release;                           // CheckFWVersion's release; -1: not called
    std::function<void(ModelPage*)> setUp; // settings other than the defaults
    QSet<int> placeLines = {};             // lines the page only places, saved as "0" whatever was loaded (never sent)
};

void setCaption(ModelPage* page, const QString& name, const QString& text)
{
    auto* l = page->findChild<QLabel*>(name);
    QVERIFY2(l, qPrintable(name));
    l->setText(text);
}

void setText(ModelPage* page, const QString& name, const QString& text)
{
    auto* e = page->findChild<QLineEdit*>(name);
    QVERIFY2(e, qPrintable(name));
    e->setText(text);
}

const QList<FuzzPage>& fuzzPages()
{
    static const QList<FuzzPage> list = {
        {PageTamsel,
         "Tamsel",
         3,
         {1, 2, 3},
         3,
         [](ModelPage* page) {
             // Filter 30, fast counting, parity on with odd parity, address 9 at 2400.
             page->settings()->show(40008, 30);
             page->settings()->show(40009, 0x0098);
             page->settings()->show(40010, 0x0709);
         }},
        {PageKorvik,
         "Korvik",
         4,
         {1, 2, 3, 4},
         3,
         [](ModelPage* page) {
             // Safe states 1 and 3, safe time 50, safe state set with parity
             // odd, address 2 at 19200.
             page->settings()->show(40003, 0x0005);
             page->settings()->show(40004, 50);
             page->settings()->show(40005, 0x0098);
             page->settings()->show(40006, 0x0202);
         }},
        {PageDravon,
         "Dravon",
         9,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         50,
         [](ModelPage* page) { setCaption(page, QStringLiteral("ValueDAQ(4)"), QStringLiteral("10000")); }},
        {PageMeralt,
         "Meralt",
         18,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
         50,
         [](ModelPage* page) {
             setCaption(page, QStringLiteral("ValuePID(4)"), QStringLiteral("10000"));
             setCaption(page, QStringLiteral("labSafetimePID"), QStringLiteral("50"));
         }},
        {PageGaveth, "Gaveth", 14, {1, 2, 7, 8, 9, 10, 11, 12, 13, 14}, 50, {}},
        {PageHobrel, "Hobrel", 10, {1, 2}, 50, {}},
        {PageUlvane,
         "Ulvane",
         13,
         {10, 11, 12, 13},
         2,
         [](ModelPage* page) {
             for (int k = 0; k < 10; ++k)
                 setCaption(page, QStringLiteral("TotIN(%1)").arg(k), QString::number(k * 7000 + 3));
             page->settings()->show(40019, 5);
             page->settings()->show(40020, 0x0118);
             page->settings()->show(40021, 0x0105);
             static_cast<FrmUlvane*>(page)->SetMeasureTypeOnForm(0x3912);
         }},
        {PageWexlin, "Wexlin", 9, {1}, -1, {}},
        {PageLintor, "Lintor", 14, {2, 7, 8, 9, 10, 11, 12, 13, 14}, -1, {}, {1}},
        {PagePemmet, "Pemmet", 6, {1, 2, 3, 4, 5, 6}, -1, {}},
        {PagePresko,
         "Presko",
         5,
         {1, 2, 3, 4, 5},
         -1,
         [](ModelPage* page) {
             // Address 200, 38400 with the low nibble 15, safety time-out
             // 40000, fail LED with slow blink, 2.5 V and delay 3.
             page->settings()->show(40010, 0xC800);
             page->settings()->show(40011, 0x030F);
             page->settings()->show(40013, 40000);
             page->settings()->show(40012, 0x0102);
             setText(page, QStringLiteral("txtValTreshold"), QStringLiteral("2.5"));
             setText(page, QStringLiteral("txtDelay"), QStringLiteral("3"));
         }},
        {PageBrisko,
         "Brisko",
         6,
         {1, 5, 6},
         -1,
         [](ModelPage* page) {
             setCaption(page, QStringLiteral("labTimeout"), QStringLiteral("120"));
             setText(page, QStringLiteral("txtVal(1)"), QStringLiteral("12,5"));
         }},
    };
    return list;
}

} // namespace

class TestSettingsFuzz : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScriptedUserInterface> m_ui;
    // In memory where the system offers it: a load that is accepted is
    // saved twice, and each save waits for the disk.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }

    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool writeAll(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    void freshState(int pageNumber)
    {
        resetSharedState();
        setStartupValues();
        resetNavigation();
        pages::clear();
        shared().NrFinestra = pageNumber;
        m_ui->clear();
    }

    // Checks one file on `page`; empty when the loader behaved, else what
    // went wrong. `wordLines`: value lines holding a 16-bit word (the same
    // word whether written signed or not).
    QString tryFile(ModelPage* page, const QString& model, int values, const QSet<int>& wordLines,
                    const QSet<int>& placeLines, const QByteArray& bytes, bool* loaded)
    {
        const QString file = path("fuzz.txt");
        const QString resaved = path("resaved.txt");
        if (!writeAll(file, bytes))
            return QStringLiteral("the test could not write its file");
        const Snapshot before = Snapshot::take(page);
        m_ui->clear();
        *loaded = LoadData(file);
        const QStringList shown = m_ui->messageTexts();
        const QString success = QStringLiteral("Data correctly loaded! Press 'WRITE EEPROM' to update ") + model;
        if (shown.size() != 1)
            return QStringLiteral("LoadData returned %1 and showed %2 messages: %3")
                .arg(*loaded)
                .arg(shown.size())
                .arg(shown.join(QStringLiteral(" | ")));

        if (!*loaded) {
            if (shown[0].trimmed().isEmpty() || shown[0].startsWith(QStringLiteral("Data correctly loaded")))
                return QStringLiteral("refused with the message \"%1\"").arg(shown[0]);
            const QStringList changed = before.differences(Snapshot::take(page));
            if (!changed.isEmpty())
                return QStringLiteral("refused (\"%1\") but changed: %2")
                    .arg(shown[0], changed.join(QStringLiteral("; ")));
            return {};
        }

        if (shown[0] != success)
            return QStringLiteral("loaded with the message \"%1\"").arg(shown[0]);
        const Snapshot afterLoad = Snapshot::take(page);
        // Write EEPROM takes a loaded file as it stands, but for a value the
        // module cannot take (outside its limits), which it names: never
        // for a value the load left out (a list without a selection).
        for (auto it = afterLoad.write.begin(); it != afterLoad.write.end(); ++it)
            if (it.value().startsWith(QStringLiteral("refused")) && !it.value().contains(QLatin1Char('"')))
                return QStringLiteral("loaded, but Write EEPROM would refuse %1: %2").arg(it.key()).arg(it.value());
        // The page saves what the file holds.
        m_ui->clear();
        if (!SaveData(resaved))
            return QStringLiteral("loaded, but the page cannot save it: %1")
                .arg(m_ui->messageTexts().join(QLatin1Char('|')));
        const QStringList want = fileValues(bytes).mid(0, values);
        const QStringList got = fileValues(readAll(resaved));
        if (want.size() != values || got.size() != values)
            return QStringLiteral("loaded a file of %1 values; the page saves %2 (%3 expected)")
                .arg(want.size())
                .arg(got.size())
                .arg(values);
        for (int k = 1; k <= values; ++k) {
            if (placeLines.contains(k))
                continue;
            const auto w = number(want[k - 1]);
            const auto g = number(got[k - 1]);
            bool same = w && g;
            if (same && wordLines.contains(k))
                same = *w == std::floor(*w) && (static_cast<qint64>(*w) & 0xFFFF) == (static_cast<qint64>(*g) & 0xFFFF);
            else if (same)
                same = *w == *g;
            if (!same)
                return QStringLiteral("loaded value %1 \"%2\", but the page holds \"%3\"")
                    .arg(k)
                    .arg(want[k - 1], got[k - 1]);
        }
        // ... and loads it back to the same page.
        m_ui->clear();
        if (!LoadData(resaved))
            return QStringLiteral("the page's own save of a loaded file is refused: %1")
                .arg(m_ui->messageTexts().join(QLatin1Char('|')));
        const QStringList drift = afterLoad.differences(Snapshot::take(page), true);
        if (!drift.isEmpty())
            return QStringLiteral("loading the page's own save changed: %1").arg(drift.join(QStringLiteral("; ")));
        return {};
    }

    void fuzz(ModelPage* page, int pageNumber, const QString& model, int values, const QSet<int>& wordLines,
              const QSet<int>& placeLines)
    {
        const QString base = path("base.txt");
        QVERIFY2(SaveData(base), qPrintable(m_ui->messageTexts().join(QLatin1Char('|'))));
        const QByteArray valid = readAll(base);
        QVERIFY(valid.startsWith("\"DATAFORMAT 1.0 " + model.toLatin1() + "\"\r\n"));
        QCOMPARE(fileValues(valid).size(), values);
        bool loaded = false;
        const QString baseFault = tryFile(page, model, values, wordLines, placeLines, valid, &loaded);
        QVERIFY2(baseFault.isEmpty() && loaded, qPrintable(baseFault));

        // Each page its own sequence from the one seed.
        const quint32 seed = fuzzSeed() + static_cast<quint32>(pageNumber) * 0x9E3779B9u;
        qInfo("%s: KALVIX_FUZZ_SEED=%u (sequence %u), %d files", qPrintable(model), fuzzSeed(), seed, kFilesPerPage);
        Mutator mutator(seed, model);
        int accepted = 0, refused = 0, failures = 0;
        for (int i = 0; i < kFilesPerPage; ++i) {
            QStringList done;
            const QByteArray bytes = mutator.mutate(valid, &done);
            const QString fault = tryFile(page, model, values, wordLines, placeLines, bytes, &loaded);
            (loaded ? accepted : refused) += 1;
            if (fault.isEmpty())
                continue;
            if (++failures <= kReportedFailures)
                qWarning().noquote() << QStringLiteral("%1 file %2 (%3): %4\n%5")
                                            .arg(model)
                                            .arg(i)
                                            .arg(done.join(QStringLiteral(", ")),
                                                 QString(fault).replace(QChar(0), QStringLiteral("\\x00")),
                                                 escaped(bytes));
        }
        qInfo("%s: %d files tried, %d loaded, %d refused, %d broke the rule", qPrintable(model), kFilesPerPage,
              accepted, refused, failures);
        QVERIFY2(accepted > kFilesPerPage / 20, "too few mutated files load: the test checks little");
        QVERIFY2(refused > kFilesPerPage / 2, "too few mutated files are refused");
        QCOMPARE(failures, 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::registerAllPageModels(); // rows, settings lists and page windows
        const QString shm = QStringLiteral("/dev/shm");
        if (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable())
            m_dir = std::make_unique<QTemporaryDir>(shm + QStringLiteral("/kalvix-fuzz-XXXXXX"));
        if (!m_dir || !m_dir->isValid())
            m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_ui = std::make_unique<test::ScriptedUserInterface>();
    }
    void cleanupTestCase()
    {
        pages::clear();
        m_ui.reset();
    }

    // One row per page with a settings file: a page in a state worth
    // saving, then the mutated copies of its own save.
    void pageFiles_data()
    {
        QTest::addColumn<int>("number");
        for (const FuzzPage& p : fuzzPages())
            QTest::newRow(p.model) << p.number;
    }
    void pageFiles()
    {
        QFETCH(int, number);
        const FuzzPage* p = nullptr;
        for (const FuzzPage& f : fuzzPages())
            if (f.number == number)
                p = &f;
        QVERIFY(p);
        freshState(number);
        const PageWidget made = createPage(number);
        std::unique_ptr<QWidget> owner(made.widget);
        auto* page = qobject_cast<ModelPage*>(made.widget);
        QVERIFY(page);
        QCOMPARE(pages::loaded(number), made.api);
        if (p->release >= 0)
            page->CheckFWVersion(p->release);
        if (p->setUp)
            p->setUp(page);
        fuzz(page, number, QString::fromLatin1(p->model), p->values, p->wordLines, p->placeLines);
    }
};

QTEST_MAIN(TestSettingsFuzz)
#include "test_settingsfuzz.moc"
