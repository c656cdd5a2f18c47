// Settings files over framework pages: the exact format, the round trip, the
// header check, every kind of bad file leaving the page as it was, and the
// save that never spoils an existing file.
#include "allpagemodels.h"
#include "framepage.h"
#include "gaveth.h"
#include "scriptedui.h"
#include "settingfields.h"
#include "settingsfile.h"
#include "state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace kalvix;
using kalvix::test::FramePage;

namespace {

const QString kLoaded = QStringLiteral("Data correctly loaded! Press 'WRITE EEPROM' to update ");
// A whole-number row whose text is no whole number.
constexpr qint64 kNone = std::numeric_limits<qint64>::min();

QByteArray fileOf(const QStringList& fields)
{
    QByteArray out;
    for (const QString& f : fields)
        out += '"' + f.toLatin1() + "\"\r\n";
    return out;
}

// A page that only has the controls of the Gaveth value list, by name.
class GavethPage : public ModelPage {
public:
    // The Gaveth page's declared words; the settings file goes by them.
    GavethPage() : ModelPage(*pageRow(PageGaveth))
    {
        declareSettings(gaveth::settingWords());
        auto add = [this](const QString& name) {
            QWidget* w = settings()->control(name);
            w->setParent(content());
            return w;
        };
        address = static_cast<QLabel*>(add(QStringLiteral("AddressGaveth")));
        address->setText(QStringLiteral("1"));
        baud = static_cast<QComboBox*>(add(QStringLiteral("BaudGaveth")));
        fillBaudList(baud, true);
        for (int i = 0; i < 3; ++i)
            checks[i] = static_cast<QCheckBox*>(add(QStringLiteral("CheckGaveth(%1)").arg(i)));
        add(QStringLiteral("OptionGaveth1"));
        odd = static_cast<QRadioButton*>(add(QStringLiteral("OptionGaveth2")));
        for (int i = 0; i < 4; ++i)
            filters[i] = static_cast<QComboBox*>(add(QStringLiteral("FilterGaveth(%1)").arg(i)));
        for (int i : {0, 1, 6, 7, 10, 11, 14, 15})
            static_cast<QLabel*>(add(QStringLiteral("ValueGaveth(%1)").arg(i)))->setText(QString::number(100 + i));
    }
    int shown = 0;
    void showFileValues(int) override { ++shown; }
    QLabel* address;
    QComboBox* baud;
    QCheckBox* checks[3];
    QRadioButton* odd;
    QComboBox* filters[4];
};

// A page that builds its own list of 13 values (as the Ulvane page does).
class OwnListPage : public ModelPage {
public:
    OwnListPage() : ModelPage(*pageRow(PageUlvane))
    {
        for (int k = 1; k <= 13; ++k)
            values << QString::number(k);
    }
    QStringList values;
    QString refuse;   // checkFileData's answer
    QStringList seen; // FileData 1..count at showing
    int collectFileData(QString* why) override
    {
        if (values.isEmpty()) {
            *why = QStringLiteral("no values");
            return -1;
        }
        for (int k = 0; k < values.size(); ++k)
            shared().FileData[static_cast<size_t>(k + 1)] = values[k];
        return static_cast<int>(values.size());
    }
    QString checkFileData(int) const override { return refuse; }
    void SetupFormFromFile() override
    {
        seen.clear();
        for (int k = 1; k <= 20; ++k)
            seen << shared().FileData[static_cast<size_t>(k)];
    }
};

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

    test::ScriptedUserInterface* m_ui = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FramePage> m_page;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    void write(const QString& name, const QByteArray& data)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QByteArray read(const QString& name)
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // What a load must leave alone when it refuses a file.
    struct Snapshot {
        QString filter, address;
        int flagWord, baudIndex;
        std::array<QVariant, 21> buffer;
        std::array<QString, 21> fileData;
        bool operator==(const Snapshot& o) const
        {
            return filter == o.filter && address == o.address && flagWord == o.flagWord && baudIndex == o.baudIndex
                   && buffer == o.buffer && fileData == o.fileData;
        }
    };
    Snapshot snapshot() const
    {
        return {m_page->filter->text(),       m_page->address->text(), m_page->flagWord,
                m_page->baud->currentIndex(), shared().ReadBuffer,     shared().FileData};
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::registerAllPageModels();
        m_ui = new test::ScriptedUserInterface;
    }
    void cleanupTestCase() { delete m_ui; }
    void init()
    {
        resetSharedState();
        pages::clear();
        m_ui->clear();
        m_dir = std::make_unique<QTemporaryDir>();
        shared().NrFinestra = PageTamsel;
        m_page = std::make_unique<FramePage>();
        fillBaudList(m_page->baud, true);
    }
    void cleanup() { m_page.reset(); }

    void roundTrip()
    {
        m_page->filter->setText(QStringLiteral("12"));
        m_page->flagWord = 0x19;
        m_page->address->setText(QStringLiteral("17"));
        selectBaudCode(m_page->baud, 3);
        QVERIFY(SaveData(path(QStringLiteral("t.txt"))));
        QCOMPARE(read(QStringLiteral("t.txt")),
                 QByteArray("\"DATAFORMAT 1.0 Tamsel\"\r\n\"12\"\r\n\"25\"\r\n\"785\"\r\n"));
        QVERIFY(m_ui->messages.isEmpty()); // no message on success

        m_page->filter->setText(QStringLiteral("1"));
        m_page->flagWord = 0;
        m_page->address->setText(QStringLiteral("1"));
        selectBaudCode(m_page->baud, 1);
        for (int e = 1; e <= 9; ++e)
            shared().ReadBuffer[static_cast<size_t>(e)] = 77;
        QVERIFY(LoadData(path(QStringLiteral("t.txt"))));
        QCOMPARE(m_ui->messageTexts(), QStringList{kLoaded + QStringLiteral("Tamsel")});
        QCOMPARE(m_ui->messages.first().icon, MsgIcon::Information);
        QCOMPARE(m_page->filter->text(), QStringLiteral("12"));
        QCOMPARE(m_page->flagWord, 0x19);
        QCOMPARE(m_page->address->text(), QStringLiteral("17"));
        QCOMPARE(m_page->baud->currentData().toInt(), 3);
        for (int e = 1; e <= 6; ++e)
            QCOMPARE(bufferInt(shared().ReadBuffer[static_cast<size_t>(e)]), 0);
        QCOMPARE(shared().FileData[2], QStringLiteral("25"));
    }

    void extraLinesAreIgnored()
    {
        write(QStringLiteral("t.txt"), fileOf({QStringLiteral("DATAFORMAT 1.0 Tamsel"), "9", "0", "257", "x", "y"}));
        QVERIFY(LoadData(path(QStringLiteral("t.txt"))));
        QCOMPARE(m_page->filter->text(), QStringLiteral("9"));
    }

    // Files edited by hand or made elsewhere: line ends, a missing last line
    // end, blank lines after the last value, blanks around and inside the
    // quotes, a byte order mark. Each loads the same three values.
    void filesFromOtherEditorsLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray good = fileOf({"DATAFORMAT 1.0 Tamsel", "9", "0", "257"});
        QTest::newRow("as saved") << good;
        QTest::newRow("blank lines at the end") << good + "\r\n  \r\n\r\n";
        QTest::newRow("no last line end") << good.chopped(2);
        QTest::newRow("LF only") << QByteArray(good).replace("\r\n", "\n");
        QTest::newRow("blanks around and inside the quotes")
            << QByteArray("\"DATAFORMAT 1.0 Tamsel\" \r\n \"9\"\r\n\" 0\"\r\n\"257 \"\t\r\n");
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + good;
    }
    void filesFromOtherEditorsLoad()
    {
        QFETCH(QByteArray, content);
        write(QStringLiteral("t.txt"), content);
        QVERIFY(LoadData(path(QStringLiteral("t.txt"))));
        QCOMPARE(m_ui->messageTexts(), QStringList{kLoaded + QStringLiteral("Tamsel")});
        QCOMPARE((QStringList{shared().FileData[1], shared().FileData[2], shared().FileData[3]}),
                 (QStringList{QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("257")}));
        QCOMPARE(shared().ReadBuffer[9].toString(), QStringLiteral("257"));
        QCOMPARE(m_page->address->text(), QStringLiteral("1"));
        QCOMPARE(m_page->baud->currentData().toInt(), 1);
    }

    void badFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The page's baud list: -1 seven rates; else five (without 1200 and
        // 2400), the firmware release the page learned (0: none yet).
        QTest::addColumn<int>("release");
        const QString h = QStringLiteral("DATAFORMAT 1.0 Tamsel");
        const QString fmt = QStringLiteral("Error on Data format");
        // The header refused says why: the model the file is for.
        const QString takes =
            QStringLiteral("The Tamsel page opens only files whose first line is \"DATAFORMAT 1.0 Tamsel\", letter "
                           "case included.");
        QTest::newRow("other model") << fileOf({"DATAFORMAT 1.0 Korvik", "1", "2", "3", "257"})
                                     << fmt
                                            + "\nThe file is for a Korvik: its first line reads \"DATAFORMAT 1.0 "
                                              "Korvik\". "
                                            + takes
                                     << -1;
        QTest::newRow("other model in other case")
            << fileOf({"dataformat 1.0 KORVIK", "1", "2", "3", "257"})
            << fmt
                   + "\nThe file is for a Korvik, in other letter case: its first line reads \"dataformat 1.0 "
                     "KORVIK\". "
                   + takes
            << -1;
        QTest::newRow("letter case") << fileOf({"DATAFORMAT 1.0 tamsel", "9", "0", "257"})
                                     << fmt
                                            + "\nThe file is for a Tamsel in other letter case: its first line reads "
                                              "\"DATAFORMAT 1.0 tamsel\". "
                                            + takes
                                     << -1;
        QTest::newRow("no model's header")
            << fileOf({"DATAFORMAT 1.0 Tam\tsel", "9", "0", "257"})
            << fmt + "\nThe file is no settings file of a model: its first line reads \"DATAFORMAT 1.0 Tam\\tsel\". "
                   + takes
            << -1;
        QTest::newRow("empty file") << QByteArray() << fmt + "\nThe file is empty. " + takes << -1;
        // A NUL (or another control character) in a value is shown escaped.
        QTest::newRow("NUL in a value") << fileOf({h, QStringLiteral("1") + QChar(0) + QStringLiteral("2"), "0", "257"})
                                        << "Value 1 of the settings file (\"1\\x002\"): not a whole number" << -1;
        QTest::newRow("two values") << fileOf({h, "9", "0"}) << "The file ends before value 3" << -1;
        QTest::newRow("not a number") << fileOf({h, "abc", "0", "257"})
                                      << "Value 1 of the settings file (\"abc\"): not a whole number" << -1;
        QTest::newRow("decimal filter") << fileOf({h, "12,5", "0", "257"})
                                        << "Value 1 of the settings file (\"12,5\"): not a whole number" << -1;
        QTest::newRow("filter 65536") << fileOf({h, "65536", "0", "257"})
                                      << "Value 1 of the settings file (\"65536\"): not between -32768 and 65535" << -1;
        QTest::newRow("flag word too big")
            << fileOf({h, "9", "70000", "257"}) << "Value 2 of the settings file (\"70000\")" << -1;
        QTest::newRow("address -1") << fileOf({h, "9", "0", "-1"})
                                    << "Value 3 of the settings file (\"-1\"): -1 sets bits the module does not define"
                                    << -1;
        QTest::newRow("baud code 5") << fileOf({h, "9", "0", "1281"}) << "5 is not a baud rate code" << -1;
        QTest::newRow("word beyond the baud bits")
            << fileOf({h, "9", "0", "2305"})
            << "Value 3 of the settings file (\"2305\"): 2305 sets bits the module does not define" << -1;
        // 2400 baud is a valid code, but a page set for firmware release 2
        // offers only 4800 to 57600: the file must not load as if it did.
        QTest::newRow("2400 baud on the five-rate list")
            << fileOf({h, "9", "0", "1793"})
            << "Value 3 of the settings file (\"1793\"): the module's firmware does not offer 2400 baud" << 2;
        // A page that has read no firmware says no firmware lacks the rate:
        // its list lacks it until it reads one, and how it reads it.
        QTest::newRow("1200 baud before the firmware is read")
            << fileOf({h, "9", "0", "1537"})
            << "Value 3 of the settings file (\"1537\"): the page's baud list lacks 1200 baud until the page has read "
               "the module's firmware. "
                   + settingsReadAdvice(*pageRow(PageTamsel))
            << 0;
    }
    void badFileChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(int, release);
        if (release >= 0) {
            fillBaudList(m_page->baud, false);
            m_page->settings()->setFirmwareRelease(release);
        }
        m_page->filter->setText(QStringLiteral("33"));
        m_page->flagWord = 0x44;
        shared().ReadBuffer[3] = QStringLiteral("sentinel");
        shared().FileData[1] = QStringLiteral("previous");
        const Snapshot before = snapshot();
        write(QStringLiteral("bad.txt"), content);

        QVERIFY(!LoadData(path(QStringLiteral("bad.txt"))));

        QVERIFY(snapshot() == before);
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages.first().text.contains(message), qPrintable(m_ui->messages.first().text));
        QVERIFY(!m_ui->messages.first().text.startsWith(kLoaded));
        // And the next load works.
        write(QStringLiteral("good.txt"), fileOf({"DATAFORMAT 1.0 Tamsel", "9", "0", "257"}));
        QVERIFY(LoadData(path(QStringLiteral("good.txt"))));
    }

    // A value the module does not take (a filter 0 or 300, an address 0) is
    // what a page shows after reading such a module: it loads, shows as it
    // stands and saves back the same (Write EEPROM refuses it).
    void valueOutsideTheLimitsLoads_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("address");
        QTest::newRow("filter 300") << QStringList{"300", "0", "257"} << "300"
                                    << "1";
        QTest::newRow("filter 0") << QStringList{"0", "0", "257"} << "0"
                                  << "1";
        QTest::newRow("address 0") << QStringList{"9", "0", "256"} << "9"
                                   << "0";
    }
    void valueOutsideTheLimitsLoads()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, filter);
        QFETCH(QString, address);
        write(QStringLiteral("t.txt"), fileOf(QStringList{QStringLiteral("DATAFORMAT 1.0 Tamsel")} + values));
        QVERIFY(LoadData(path(QStringLiteral("t.txt"))));
        QCOMPARE(m_page->filter->text(), filter);
        QCOMPARE(m_page->address->text(), address);
        QVERIFY(SaveData(path(QStringLiteral("again.txt"))));
        QVERIFY(LoadData(path(QStringLiteral("again.txt"))));
        QVERIFY(SaveData(path(QStringLiteral("third.txt"))));
        QCOMPARE(read(QStringLiteral("third.txt")), read(QStringLiteral("again.txt")));
        QCOMPARE(m_page->filter->text(), filter);
    }

    void missingFileIsReported()
    {
        const Snapshot before = snapshot();
        QVERIFY(!LoadData(path(QStringLiteral("none.txt"))));
        QVERIFY(snapshot() == before);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages.first().icon, MsgIcon::Exclamation);
    }

    // A save that cannot build its values leaves an existing file as it was
    // (and leaves no temporary file behind).
    void saveNeverSpoilsAnExistingFile()
    {
        write(QStringLiteral("t.txt"), "old contents");
        m_page->address->setText(QStringLiteral("abc"));
        QVERIFY(!SaveData(path(QStringLiteral("t.txt"))));
        QCOMPARE(read(QStringLiteral("t.txt")), QByteArray("old contents"));
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages.first().text.contains(QStringLiteral("module address")));

        m_page->address->setText(QStringLiteral("300")); // more than its byte holds
        QVERIFY(!SaveData(path(QStringLiteral("t.txt"))));
        QCOMPARE(read(QStringLiteral("t.txt")), QByteArray("old contents"));

        // A target that cannot be written (here a folder) fails cleanly too.
        QDir(m_dir->path()).mkdir(QStringLiteral("folder.txt"));
        m_page->address->setText(QStringLiteral("5"));
        QVERIFY(!SaveData(path(QStringLiteral("folder.txt"))));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("t.txt")});

        QVERIFY(SaveData(path(QStringLiteral("t.txt"))));
        QVERIFY(read(QStringLiteral("t.txt")).startsWith("\"DATAFORMAT 1.0 Tamsel\"\r\n"));
    }

    // A write that fails part-way (a full disk; here a file-size limit) ends
    // the save: the old file stays whole, no temporary file is left, and the
    // message says why.
    void failedWriteKeepsTheOldFile()
    {
        write(QStringLiteral("t.txt"), "old contents");
        m_page->address->setText(QStringLiteral("5"));
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = 8;
        const auto handler = ::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = SaveData(path(QStringLiteral("t.txt")));
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, handler);

        QVERIFY(!saved);
        QCOMPARE(read(QStringLiteral("t.txt")), QByteArray("old contents"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("t.txt")});
        QCOMPARE(m_ui->messages.size(), 1);
        const QString text = m_ui->messages.first().text;
        QVERIFY2(text.contains(path(QStringLiteral("t.txt")))
                     && text.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))
                     && text.endsWith(QStringLiteral("The file was not changed.")),
                 qPrintable(text));

        QVERIFY(SaveData(path(QStringLiteral("t.txt"))));
        QVERIFY(read(QStringLiteral("t.txt")).startsWith("\"DATAFORMAT 1.0 Tamsel\"\r\n"));
    }

    // What cannot be a settings file is refused before it is read (a pipe
    // would block for ever, a huge file freeze the window): one message,
    // nothing changes, and the next load works.
    void refusesWhatIsNoSettingsFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder") << "folder"
                                << "is a folder, not a settings file";
        QTest::newRow("pipe") << "pipe"
                              << "is a pipe, not a settings file";
        QTest::newRow("device") << "device"
                                << "is a device, not a settings file";
        QTest::newRow("50 MB") << "huge"
                               << "holds 52428800 bytes";
        QTest::newRow("one byte past the bound") << "past"
                                                 << "holds 65537 bytes";
    }
    void refusesWhatIsNoSettingsFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QByteArray good = fileOf({"DATAFORMAT 1.0 Tamsel", "9", "0", "257"});
        QString target = path(QStringLiteral("x.txt"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("x.txt")));
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            target = QStringLiteral("/dev/null");
        } else {
            // A valid file padded with blank lines, which alone would load.
            write(QStringLiteral("x.txt"), good);
            QFile f(target);
            QVERIFY(f.resize(kind == QLatin1String("huge") ? 50 * 1024 * 1024 : kMaxSettingsFileBytes + 1));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(good.size()));
            QVERIFY(f.write(QByteArray(int(kMaxSettingsFileBytes) + 1 - int(good.size()), '\n')) > 0);
        }
        m_page->filter->setText(QStringLiteral("33"));
        const Snapshot before = snapshot();

        QVERIFY(!LoadData(target));

        QVERIFY(snapshot() == before);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages.first().icon, MsgIcon::Exclamation);
        const QString text = m_ui->messages.first().text;
        QVERIFY2(text.contains(target) && text.contains(message), qPrintable(text));
        write(QStringLiteral("good.txt"), good);
        QVERIFY(LoadData(path(QStringLiteral("good.txt"))));
    }

    // A link to a file of the system whose size says 0 but whose reading
    // gives more than any settings file holds: refused with what was read,
    // which is all that is known of it.
    void refusesWhatReadsLargerThanItsSize()
    {
        QString source;
        for (const QString& candidate : {QStringLiteral("/proc/kallsyms"), QStringLiteral("/proc/self/smaps")}) {
            QFile f(candidate);
            if (QFileInfo(candidate).size() == 0 && f.open(QIODevice::ReadOnly)
                && f.read(kMaxSettingsFileBytes + 1).size() > kMaxSettingsFileBytes) {
                source = candidate;
                break;
            }
        }
        if (source.isEmpty())
            QSKIP("no file of the system reads larger than its size here");
        const QString target = path(QStringLiteral("link.txt"));
        QVERIFY(QFile::link(source, target));
        const Snapshot before = snapshot();

        QVERIFY(!LoadData(target));

        QVERIFY(snapshot() == before);
        QCOMPARE(m_ui->messageTexts(),
                 QStringList{QStringLiteral("\"%1\" is not a settings file: more than 65536 bytes were read from it, "
                                            "and a settings file never holds more than 65536")
                                 .arg(target)});
    }

    // A file exactly at the bound is still read: blank lines after the last
    // value are no values.
    void fileAtTheBoundLoads()
    {
        QByteArray content = fileOf({"DATAFORMAT 1.0 Tamsel", "9", "0", "257"});
        content += QByteArray(int(kMaxSettingsFileBytes - content.size()), '\n');
        write(QStringLiteral("t.txt"), content);
        QVERIFY(LoadData(path(QStringLiteral("t.txt"))));
        QCOMPARE(m_page->filter->text(), QStringLiteral("9"));
    }

    // The one reader of whole numbers every page's file checks go through:
    // a sign and the digits 0-9, blanks around; nothing rounded, no other
    // digits, nothing that does not fit.
    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value"); // kNone: not a whole number
        QTest::addColumn<bool>("fitsInt");
        const qint64 none = kNone;
        QTest::newRow("plain") << "257" << qint64(257) << true;
        QTest::newRow("blanks around, plus") << " +42\t" << qint64(42) << true;
        QTest::newRow("negative") << "-32768" << qint64(-32768) << true;
        QTest::newRow("beyond int") << "4294967295" << qint64(4294967295LL) << false;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << none << false;
        QTest::newRow("decimals") << "12.4" << none << false;
        QTest::newRow("comma") << "1,0" << none << false;
        QTest::newRow("exponent") << "1e3" << none << false;
        QTest::newRow("hex") << "0x10" << none << false;
        QTest::newRow("blank inside") << "1 2" << none << false;
        QTest::newRow("sign alone") << "-" << none << false;
        QTest::newRow("empty") << "" << none << false;
        QTest::newRow("NUL after") << QString::fromLatin1("1\0"
                                                          "2",
                                                          3)
                                   << none << false;
        QTest::newRow("other digits") << QString::fromUtf8("\uff11\uff12") << none << false;
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QFETCH(bool, fitsInt);
        const std::optional<qint64> n = wholeNumber64(text);
        QCOMPARE(n.has_value(), value != kNone);
        if (n)
            QCOMPARE(*n, value);
        const std::optional<int> i = wholeNumber(text);
        QCOMPARE(i.has_value(), fitsInt);
        if (i)
            QCOMPARE(qint64(*i), value);
    }

    // File > Save: a name without an extension is saved as name.txt, one
    // with an extension as typed; the dialog adds the ".txt".
    void saveAddsTxt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "pump3"
                                      << "pump3.txt";
        QTest::newRow("txt") << "pump3.txt"
                             << "pump3.txt";
        QTest::newRow("other extension") << "pump3.cfg"
                                         << "pump3.cfg";
    }
    void saveAddsTxt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        m_ui->saveNames.enqueue(path(typed));
        FileSaveCommand();
        QCOMPARE(m_ui->saveSuffixes, QStringList{QStringLiteral("txt")});
        QVERIFY(QFile::exists(path(saved)));
        QCOMPARE(QDir(QFileInfo(path(saved)).absolutePath()).entryList(QDir::Files).size(), 1);
    }

    // With foo.txt in the folder, a typed "foo" is a question about foo.txt:
    // "No" leaves it byte for byte and writes no other file; "Yes" replaces it.
    void saveReplacesOnlyWhatWasAskedAbout()
    {
        const QByteArray old("keep me\r\n");
        write(QStringLiteral("foo.txt"), old);
        m_ui->saveNames.enqueue(path(QStringLiteral("foo")));
        m_ui->answers.enqueue(MsgAnswer::No);
        FileSaveCommand();
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages[0].text.startsWith(QStringLiteral("foo.txt already exists")),
                 qPrintable(m_ui->messages[0].text));
        QCOMPARE(read(QStringLiteral("foo.txt")), old);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("foo.txt")});

        m_ui->clear();
        m_ui->saveNames.enqueue(path(QStringLiteral("foo")));
        m_ui->answers.enqueue(MsgAnswer::Yes);
        FileSaveCommand();
        QVERIFY(read(QStringLiteral("foo.txt")).startsWith("\"DATAFORMAT 1.0 Tamsel\"\r\n"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("foo.txt")});
    }

    void nothingWhileCommunicatingOrWithoutAFile()
    {
        shared().StartComm = true;
        QVERIFY(!SaveData(path(QStringLiteral("t.txt"))));
        FileSaveCommand();
        FileOpenCommand();
        QCOMPARE(m_ui->messageTexts(), (QStringList{QStringLiteral("Communication must be stopped"),
                                                    QStringLiteral("Communication must be stopped")}));
        shared().StartComm = false;
        shared().NrFinestra = PagePemmet2;
        QVERIFY(!SaveData(path(QStringLiteral("t.txt"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("t.txt"))));
        QVERIFY(settingsHeader(PagePemmet2).isEmpty());
        QCOMPARE(settingsHeader(PageUlvane), QStringLiteral("DATAFORMAT 1.0 Ulvane"));
    }

    // The Gaveth list, from its declared words: baud/address, flag bits,
    // filters, scales, placement into the buffer.
    void gavethList()
    {
        m_page.reset();
        pages::clear();
        shared().NrFinestra = PageGaveth;
        GavethPage page;
        page.address->setText(QStringLiteral("3"));
        selectBaudCode(page.baud, 2);
        page.checks[0]->setChecked(true);
        page.checks[2]->setChecked(true);
        page.odd->setChecked(true);
        page.filters[1]->setCurrentIndex(2);
        QVERIFY(SaveData(path(QStringLiteral("g.txt"))));
        const QList<QByteArray> lines = read(QStringLiteral("g.txt")).split('\n');
        QCOMPARE(lines.value(1), QByteArray("\"515\"\r"));
        QCOMPARE(lines.value(2), QByteArray("\"26\"\r"));
        QCOMPARE(lines.value(4), QByteArray("\"2\"\r"));
        QCOMPARE(lines.value(7), QByteArray("\"101\"\r")); // full scale 1: ValueGaveth 1

        for (auto& e : shared().ReadBuffer)
            e = 9;
        QVERIFY(LoadData(path(QStringLiteral("g.txt"))));
        QCOMPARE(page.shown, 1);
        QCOMPARE(shared().ReadBuffer[1].toString(), QStringLiteral("106")); // start scale 2
        QCOMPARE(shared().ReadBuffer[3].toString(), QStringLiteral("114")); // start scale 4
        for (int e = 4; e <= 12; ++e)
            QCOMPARE(bufferInt(shared().ReadBuffer[static_cast<size_t>(e)]), 0);

        // A list position the page's list does not hold is refused.
        QByteArray bad = read(QStringLiteral("g.txt"));
        bad.replace("\"2\"\r\n\"0\"", "\"7\"\r\n\"0\"");
        write(QStringLiteral("bad.txt"), bad);
        QVERIFY(!LoadData(path(QStringLiteral("bad.txt"))));
        QVERIFY(m_ui->messageTexts().last().contains(QStringLiteral("7 is not an entry of FilterGaveth(1)")));
        // Named as the file writes it, not as the word it stands for (65535).
        bad.replace("\"7\"\r\n\"0\"", "\"-1\"\r\n\"0\"");
        write(QStringLiteral("bad.txt"), bad);
        QVERIFY(!LoadData(path(QStringLiteral("bad.txt"))));
        QVERIFY2(m_ui->messageTexts().last().contains(
                     QStringLiteral("Value 4 of the settings file (\"-1\"): -1 is not an entry of FilterGaveth(1)")),
                 qPrintable(m_ui->messageTexts().last()));
    }

    // A page with its own list, read to the end of the file: FileData starts
    // empty for every load, the page checks the values before anything is
    // shown, a file shorter than the page's list or longer than 20 values is
    // refused, a failure to collect aborts.
    void pageBuiltList()
    {
        m_page.reset();
        pages::clear();
        shared().NrFinestra = PageUlvane;
        OwnListPage page;
        QVERIFY(SaveData(path(QStringLiteral("u.txt"))));
        QCOMPARE(read(QStringLiteral("u.txt")),
                 fileOf(QStringList{QStringLiteral("DATAFORMAT 1.0 Ulvane")} + page.values));

        for (auto& f : shared().FileData)
            f = QStringLiteral("stale");
        QVERIFY(LoadData(path(QStringLiteral("u.txt"))));
        QCOMPARE(page.seen.mid(0, 14), page.values + QStringList{QString()});

        // Twelve values: the file ends before the page's thirteenth.
        write(QStringLiteral("short.txt"),
              fileOf(QStringList{QStringLiteral("DATAFORMAT 1.0 Ulvane")} + page.values.mid(0, 12)));
        page.seen.clear();
        QVERIFY(!LoadData(path(QStringLiteral("short.txt"))));
        QVERIFY(page.seen.isEmpty());
        QVERIFY(m_ui->messageTexts().last().contains(QStringLiteral("The file ends before value 13")));

        page.refuse = QStringLiteral("line 1 is not a counter");
        shared().FileData[1] = QStringLiteral("kept");
        page.seen.clear();
        QVERIFY(!LoadData(path(QStringLiteral("u.txt"))));
        QCOMPARE(shared().FileData[1], QStringLiteral("kept"));
        QVERIFY(page.seen.isEmpty());
        QCOMPARE(m_ui->messageTexts().last(), page.refuse);

        QStringList many{QStringLiteral("DATAFORMAT 1.0 Ulvane")};
        for (int k = 0; k < 21; ++k)
            many << QString::number(k);
        write(QStringLiteral("many.txt"), fileOf(many));
        page.refuse.clear();
        QVERIFY(!LoadData(path(QStringLiteral("many.txt"))));
        QVERIFY(m_ui->messageTexts().last().contains(QStringLiteral("more than 20")));
        // Twenty values and a blank line after them: the blank line is no value.
        many.removeLast();
        write(QStringLiteral("many.txt"), fileOf(many) + "\r\n");
        QVERIFY(LoadData(path(QStringLiteral("many.txt"))));
        QCOMPARE(page.seen.last(), QStringLiteral("19"));

        write(QStringLiteral("u.txt"), "keep");
        page.values.clear();
        QVERIFY(!SaveData(path(QStringLiteral("u.txt"))));
        QCOMPARE(read(QStringLiteral("u.txt")), QByteArray("keep"));
    }
};

QTEST_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
