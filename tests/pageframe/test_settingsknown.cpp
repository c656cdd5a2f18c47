// Write EEPROM never writes a page's defaults as if they were the module's:
// after the page's settings read failed it refuses and says how to read
// them, until a read of every setting it sends succeeds or a settings file
// is loaded; a read of part of them (the identity Start reads) changes
// nothing. A page that read nothing writes what it shows, and when it
// refuses one of its values it says that the page shows its defaults.
//
// KALVIX_TEST_GROUP="Presko-Brisko" keeps the rows of those models only, so
// that several runs of this program share the rows side by side; unset,
// every row runs.
#include "allpagemodels.h"
#include "frmulvane.h"
#include "modelpage.h"
#include "pagefixture.h"
#include "personedit.h"
#include "settingfields.h"
#include "settingsfile.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kalvix;

namespace {

// Whether this run takes the rows of `model` (all when no group is set).
bool inGroup(const QString& model)
{
    const QStringList group = qEnvironmentVariable("KALVIX_TEST_GROUP").split(QLatin1Char('-'), Qt::SkipEmptyParts);
    return group.isEmpty() || group.contains(model);
}

// A test function none of whose rows belong to this run's models.
#define SKIP_WITHOUT_ROWS()                                                                                            \
    do {                                                                                                               \
        if (!QTest::currentDataTag())                                                                                  \
            QSKIP("no rows of this run's models");                                                                     \
    } while (false)

} // namespace

class TestSettingsKnown : public QObject, test::PageFixture {
    Q_OBJECT

    // Write EEPROM pressed: the number of writes sent.
    qsizetype writeEeprom(ModelPage* page)
    {
        ui.clear();
        sim->clearRequests();
        page->writeEepromButton()->click();
        return writes().size();
    }

    // The page `pageNumber`, shown; the Ulvane page's timed writes run fast.
    std::unique_ptr<ModelPage> showPage(int pageNumber)
    {
        auto page = shownPage<ModelPage>(pageNumber);
        if (auto* ulvane = qobject_cast<FrmUlvane*>(page.get()))
            ulvane->setPauseSpeed(100);
        return page;
    }

    // Write EEPROM pressed: it sends, and every word is the one the module
    // holds (the page shows the module's settings). Empty when so, else what
    // differs.
    QString writesModuleWords(ModelPage* page)
    {
        QMap<int, quint16> before;
        for (int reg = 40001; reg <= 40130; ++reg)
            before.insert(reg, sim->reg(reg));
        if (writeEeprom(page) == 0)
            return QStringLiteral("nothing sent: ") + ui.messageTexts().join(" / ");
        for (const sim::SimRequest& w : writes())
            if (w.countOrValue != before.value(w.reg))
                return QStringLiteral("%1: wrote %2, the module holds %3")
                    .arg(w.reg)
                    .arg(hexWord(w.countOrValue), hexWord(before.value(w.reg)));
        return {};
    }

    // The page's read of its module's settings (the scan's hand-over runs
    // it); false when it failed.
    bool readSettings(ModelPage* page)
    {
        if (page->row().scan.steps.contains(ScanStep::ReadInputType)) {
            page->ReadInputType();
            return page->settingsKnown();
        }
        return page->ReadEEPromFlags();
    }

    // A value of field `f` its control cannot show (a list code without an
    // entry, a parity code 3, a label value outside its entry limits);
    // nothing when the control shows every value of its bits.
    static std::optional<int> unshowable(const ModelPage& page, const FieldDecl& f)
    {
        const int top = (1 << f.width) - 1;
        switch (f.kind) {
        case FieldDecl::Kind::CodeList: {
            const auto* list = page.settings()->control<QComboBox>(f.name);
            for (int code = 0; list && code <= top; ++code)
                if (list->findData(code) < 0 && !f.shownAs.contains(code))
                    return code;
            return std::nullopt;
        }
        case FieldDecl::Kind::Parity:
            return 3;
        case FieldDecl::Kind::Value:
            if (f.isSigned())
                return std::nullopt;
            if (f.limits.min > 0)
                return 0;
            if (f.limits.max < top)
                return top;
            return std::nullopt;
        case FieldDecl::Kind::Flag:
        case FieldDecl::Kind::Options:
        case FieldDecl::Kind::Text:
            return std::nullopt;
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase() { test::registerAllPageModels(); }

    // Every page that reads its module's settings.
    void failedReadRefusesWrite_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<QString>("howToRead");
        const QString checkOrStart = QStringLiteral(
            "run Check Connection from the Options menu, press Start, which reads them, or load a settings file.");
        const QString activateAgain = QStringLiteral("activate the stopped page again");
        auto row = [](const char* model, int pageNumber, bool hasFile, const QString& howToRead) {
            if (inGroup(QLatin1String(model)))
                QTest::newRow(model) << pageNumber << hasFile << howToRead;
        };
        row("Tamsel", PageTamsel, true, checkOrStart);
        row("Korvik", PageKorvik, true, checkOrStart);
        row("Dravon", PageDravon, true, checkOrStart);
        row("Meralt", PageMeralt, true, checkOrStart);
        row("Gaveth", PageGaveth, true, checkOrStart);
        row("Ulvane", PageUlvane, true, checkOrStart);
        row("Lintor", PageLintor, true, checkOrStart);
        row("Presko", PagePresko, true, activateAgain);
        row("Brisko", PageBrisko, true, QStringLiteral("press Start, which reads them, or load a settings file."));
        row("Pemmet", PagePemmet, true, activateAgain);
        row("Pemmet2", PagePemmet2, false, activateAgain);
    }
    void failedReadRefusesWrite()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QFETCH(bool, hasFile);
        QFETCH(QString, howToRead);
        QVERIFY(setUpPage(pageNumber, 5, 9600));
        // Pemmet range words other than the page's defaults (its file does
        // not hold them).
        if (pageNumber == PagePemmet)
            for (int reg : {40063, 40079, 40095, 40111})
                sim->setReg(reg, 0x5000);
        auto page = showPage(pageNumber);
        QVERIFY(page);

        // Read from the module: every setting Write EEPROM sends was read,
        // and the page writes what it shows.
        QVERIFY2(page->ReadEEPromFlags(), qPrintable(ui.status(1)));
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Module);
        QVERIFY2(writeEeprom(page.get()) > 0, qPrintable(ui.messageTexts().join(" / ")));
        std::optional<QByteArray> file;
        if (hasFile) {
            file = savedFile();
            QVERIFY(file);
        }

        // The settings read fails: the page shows its defaults, and Write
        // EEPROM refuses them with the reason and the way to read them.
        sim->injectFault(sim::SimFault::Silence, -1);
        QVERIFY(!page->ReadEEPromFlags());
        sim->clearFaults();
        QVERIFY(!page->settingsKnown());
        QCOMPARE(writeEeprom(page.get()), 0);
        QCOMPARE(ui.messageTexts().size(), 1);
        const QString refusal = ui.messageTexts().first();
        QVERIFY2(
            refusal.startsWith(QStringLiteral("EEProm not updated! The last read of the module's settings failed, "))
                && refusal.contains(howToRead),
            qPrintable(refusal));
        QCOMPARE(sim->requestCount(), 0);

        // A settings file gives the values it holds; the others stay
        // unknown, and the refusal names them and the ways that read them
        // (no file). Following that way, Write EEPROM sends the module's
        // words (the file was saved from them).
        if (hasFile) {
            QVERIFY2(loadFile(*file), qPrintable(ui.messageTexts().join(" / ")));
            if (!page->settingsKnown()) {
                const QList<int> unknown = page->settingsSource().unknownRegisters();
                QCOMPARE(writeEeprom(page.get()), 0);
                const QString left = ui.messageTexts().value(0);
                QStringList named;
                for (int reg : unknown)
                    named << QString::number(reg);
                QVERIFY2(left.contains(QStringLiteral(" for ") + named.join(QStringLiteral(", ")))
                             && left.contains(howToRead.section(QLatin1Char(','), 0, 0))
                             && !left.contains(QStringLiteral("settings file")),
                         qPrintable(left));
                QVERIFY2(page->ReadEEPromFlags(), qPrintable(ui.status(1)));
            }
        } else {
            QVERIFY2(page->ReadEEPromFlags(), qPrintable(ui.status(1)));
        }
        QVERIFY(page->settingsKnown());
        const QString differs = writesModuleWords(page.get());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // The RTD pages: Start reads only the module's identity (and COM_CONF1,
    // unshown), so after an activation read that failed, Start and Stop
    // leave the settings unknown; the next activation reads them, and Write
    // EEPROM then sends the module's own values.
    // A settings read one of whose registers never answers fails the same
    // way on every page: status field 1 names that register, and a slip of
    // the line (a reply sent twice) names the read's registers with the
    // reason; no word of it is shown as read.
    void failedRegisterNamed_data() { failedReadRefusesWrite_data(); }
    void failedRegisterNamed()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QVERIFY(setUpPage(pageNumber, 5, 9600));
        auto page = showPage(pageNumber);
        QVERIFY(page);
        sim->clearRequests();
        QVERIFY2(page->ReadEEPromFlags(), qPrintable(ui.status(1)));
        QList<int> read;
        for (const sim::SimRequest& r : sim->requests())
            if (r.isRead() && r.reg != 40001 && !read.contains(r.reg))
                read << r.reg;
        QVERIFY(!read.isEmpty());

        // The first register after the model check never answers.
        const int silent = read.first();
        QVERIFY(sim->injectFaultAt(silent, sim::SimFault::Silence, -1));
        ui.clear();
        QVERIFY(!page->ReadEEPromFlags());
        sim->clearFaults();
        QVERIFY2(ui.status(1).contains(QString::number(silent)), qPrintable(ui.status(1)));

        // The last register's reply comes twice, 20 ms apart, every time:
        // the read hears a reply nobody asked for, is made once more, hears
        // one again and fails as a whole.
        QVERIFY(sim->injectFaultAt(read.last(), sim::SimFault::Twice, -1, 20));
        ui.clear();
        QVERIFY(!page->ReadEEPromFlags());
        sim->clearFaults();
        QVERIFY2(ui.status(1).contains(QStringLiteral("replies out of step with their requests")),
                 qPrintable(ui.status(1)));
        QVERIFY(!page->settingsKnown());

        // The port goes away just after the last register answered, while
        // the read listens: the port is named, not the line's step.
        QTest::qWait(600); // the duplicates above are over
        atRequest([&](const sim::SimRequest& r) { return r.reg == read.last(); },
                  [this] { QTimer::singleShot(30, sim.get(), [this] { sim->vanish(); }); });
        ui.clear();
        QVERIFY(!page->ReadEEPromFlags());
        QVERIFY(sim->comeBack());
        QCOMPARE(ui.status(1), QStringLiteral("COM1: not found"));
        QVERIFY(!page->settingsKnown());
    }

    void startReadsNotEnough_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("commWord"); // COM_CONF1, unlike the page's defaults
        for (const char* model : {"Pemmet", "Yarvel", "Pemmet2"}) {
            const bool two = qstrcmp(model, "Pemmet2") == 0;
            if (inGroup(QLatin1String(model)))
                QTest::newRow(model) << int(two ? PagePemmet2 : PagePemmet) << model << (two ? 0x2F02 : 0x0D2F);
        }
    }
    void startReadsNotEnough()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QFETCH(QString, model);
        QFETCH(int, commWord);
        QVERIFY(setUpPage(pageNumber, 18, 9600));
        QVERIFY(sim->setModel(model));
        sim->setFirmware(18);
        sim->setFollowSettingsWord(false);
        sim->setReg(40035, quint16(commWord));
        auto page = showPage(pageNumber);
        QVERIFY(page);

        sim->injectFault(sim::SimFault::Silence, -1);
        page->windowActivated();
        sim->clearFaults();
        QVERIFY(!page->settingsKnown());
        const QString failed = ui.status(1);
        QVERIFY2(failed.startsWith(QStringLiteral("Communication failed reading")), qPrintable(failed));
        QVERIFY(startPolling(page.get()));
        QCOMPARE(ui.status(1), failed); // still true: Start's blocks are no read of the settings
        page->stopButton()->click();
        QVERIFY(!page->isPolling());
        QVERIFY(!page->settingsKnown());
        QCOMPARE(writeEeprom(page.get()), 0);
        QCOMPARE(ui.messageTexts().size(), 1);
        QVERIFY2(ui.messageTexts().first().contains(QStringLiteral("activate the stopped page again")),
                 qPrintable(ui.messageTexts().first()));

        // Another page, then this one: the settings read, and Write EEPROM
        // sends them back as the module holds them.
        page->windowDeactivated();
        page->windowActivated();
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Module);
        const QString differs = writesModuleWords(page.get());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QVERIFY(requestsOn(40035).contains(QStringLiteral("06=%1").arg(hexWord(commWord))));
    }

    // A page that reads nothing when opened by its label: edited, then
    // written, without any read.
    void unreadPageWrites()
    {
        if (!inGroup(QStringLiteral("Gaveth")))
            QSKIP("no rows of this run's models");
        QVERIFY(setUpPage(PageGaveth, 5, 9600));
        auto page = showPage(PageGaveth);
        QVERIFY(page);
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::PageDefaults);
        entries.enqueue(QStringLiteral("7"));
        QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("AddressGaveth")), Qt::LeftButton);
        page->writeEepromButton()->click();
        QVERIFY2(!writes().isEmpty(), qPrintable(ui.messageTexts().join(" / ")));
    }

    // A page opened by its label whose own defaults Write EEPROM refuses:
    // the reason names the value, says the page shows its defaults and how
    // to read the module.
    void defaultsRefused_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("howToRead");
        if (inGroup(QStringLiteral("Korvik")))
            QTest::newRow("Korvik safe time") << int(PageKorvik) << "\"1\""
                                              << "run Check Connection from the Options menu, press Start, which "
                                                 "reads them, or load a settings file.";
        if (inGroup(QStringLiteral("Dravon")))
            QTest::newRow("Dravon span") << int(PageDravon) << "\"0\""
                                         << "run Check Connection from the Options menu, press Start, which "
                                            "reads them, or load a settings file.";
    }
    void defaultsRefused()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QFETCH(QString, value);
        QFETCH(QString, howToRead);
        QVERIFY(setUpPage(pageNumber, 5, 9600));
        auto page = showPage(pageNumber);
        QVERIFY(page);
        QCOMPARE(writeEeprom(page.get()), 0);
        QCOMPARE(sim->requestCount(), 0);
        QCOMPARE(ui.messageTexts().size(), 1);
        const QStringList lines = ui.messageTexts().first().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains(value), qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("The page has not read its module, so it shows its defaults. Read the "
                                          "module's settings first: ")
                               + howToRead);

        // Once read, the module's values go.
        QVERIFY2(page->ReadEEPromFlags(), qPrintable(ui.status(1)));
        QVERIFY2(writeEeprom(page.get()) > 0, qPrintable(ui.messageTexts().join(" / ")));
    }

    // Every page, with each kind of bad read of its settings: a port that
    // would not open is covered by the failed read's "no answer" sibling;
    // here the module is silent, answers part of the read, or is another
    // model. Write EEPROM then refuses and sends nothing, and a good read
    // afterwards makes it send the module's own words again.
    void badReadRefusesWrite_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("kind");
        struct Page {
            const char* model;
            int number;
            bool checksModel; // the settings read starts with 40001
        };
        const Page pages[] = {
            {"Tamsel", PageTamsel, true}, {"Korvik", PageKorvik, true},   {"Dravon", PageDravon, true},
            {"Meralt", PageMeralt, true}, {"Gaveth", PageGaveth, true},   {"Hobrel", PageHobrel, false},
            {"Ulvane", PageUlvane, true}, {"Lintor", PageLintor, true},   {"Wexlin", PageWexlin, false},
            {"Presko", PagePresko, true}, {"Brisko", PageBrisko, true},   {"Pemmet", PagePemmet, true},
            {"Yarvel", PagePemmet, true}, {"Pemmet2", PagePemmet2, true},
        };
        for (const Page& p : pages) {
            if (!inGroup(QLatin1String(p.model)))
                continue;
            for (const char* kind : {"silent", "partial", "other model"}) {
                // The thermocouple pages' read after a scan has no model check of its own.
                if (!p.checksModel && qstrcmp(kind, "other model") == 0)
                    continue;
                QTest::addRow("%s %s", p.model, kind) << p.number << QString::fromLatin1(p.model) << kind;
            }
        }
    }
    void badReadRefusesWrite()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QFETCH(QString, model);
        QFETCH(QString, kind);
        QVERIFY(setUpPage(pageNumber, 18, 9600));
        QVERIFY(sim->setModel(model));
        auto page = showPage(pageNumber);
        QVERIFY(page);
        // The read the scan's hand-over makes on this page.
        const bool byInputType = !page->row().scan.steps.contains(ScanStep::ReadSettings)
                                 && page->row().scan.steps.contains(ScanStep::ReadInputType);
        auto readSettings = [&] {
            if (byInputType)
                page->ReadInputType();
            else
                page->ReadEEPromFlags();
        };

        readSettings();
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Module);

        if (kind == QLatin1String("silent")) {
            sim->injectFault(sim::SimFault::Silence, -1);
        } else if (kind == QLatin1String("partial")) {
            sim->injectFault(sim::SimFault::Late, 2, 0); // the first two requests answered
            sim->injectFault(sim::SimFault::Silence, -1);
        } else {
            sim->injectFault(sim::SimFault::WrongModel, -1, 0x3F); // a code no page takes
        }
        readSettings();
        sim->clearFaults();
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Unknown);
        QCOMPARE(writeEeprom(page.get()), 0);
        QCOMPARE(sim->requestCount(), 0);
        QCOMPARE(ui.messageTexts().size(), 1);
        QVERIFY2(ui.messageTexts().first().startsWith(
                     QStringLiteral("EEProm not updated! The last read of the module's settings failed")),
                 qPrintable(ui.messageTexts().first()));

        // Read again: Write EEPROM sends every word as the module holds it.
        readSettings();
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Module);
        const QString differs = writesModuleWords(page.get());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // A module's own values that the entry dialogs would not take (a safe
    // time 0, a filter 0) go back as they are: the limits bind what the
    // user enters, not what the module holds. A page that never read its
    // module still has its defaults checked.
    void moduleValuesOutsideLimits_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("reg"); // the setting, set in the module
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("eeprom"); // where Write EEPROM sends it
        if (inGroup(QStringLiteral("Korvik")))
            QTest::newRow("Korvik safe time 0") << int(PageKorvik) << 40004 << 0 << 40068;
        if (inGroup(QStringLiteral("Tamsel")))
            QTest::newRow("Tamsel filter 0") << int(PageTamsel) << 40008 << 0 << 40072;
    }
    void moduleValuesOutsideLimits()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QFETCH(int, reg);
        QFETCH(int, value);
        QFETCH(int, eeprom);
        QVERIFY(setUpPage(pageNumber, 5, 9600));
        sim->setReg(reg, quint16(value));
        sim->setReg(eeprom, quint16(value));
        auto page = showPage(pageNumber);
        QVERIFY(page);
        QVERIFY(page->ReadEEPromFlags());
        QVERIFY2(writeEeprom(page.get()) > 0, qPrintable(ui.messageTexts().join(" / ")));
        QVERIFY(requestsOn(eeprom).contains(QStringLiteral("06=%1").arg(hexWord(quint16(value)))));
    }

    // Start and a few rounds of polling, then Stop: a page whose Start reads
    // (or whose polling shows) every setting Write EEPROM sends knows them
    // again after a failed read, and Write EEPROM sends the module's words;
    // on the others they stay unknown. The refusal names Start only where
    // it works.
    void startAfterFailedRead_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<bool>("startReads");
        auto row = [](const char* model, int pageNumber, bool startReads) {
            if (inGroup(QLatin1String(model)))
                QTest::newRow(model) << pageNumber << startReads;
        };
        row("Tamsel", PageTamsel, true);
        row("Korvik", PageKorvik, true);
        row("Dravon", PageDravon, true);
        row("Meralt", PageMeralt, true);
        row("Gaveth", PageGaveth, true);
        row("Hobrel", PageHobrel, true);
        row("Ulvane", PageUlvane, true);
        row("Lintor", PageLintor, true);
        row("Wexlin", PageWexlin, true);
        row("Presko", PagePresko, true);
        row("Brisko", PageBrisko, true);
        row("Pemmet", PagePemmet, false);
        row("Pemmet2", PagePemmet2, false);
    }
    void startAfterFailedRead()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QFETCH(bool, startReads);
        QVERIFY(setUpPage(pageNumber, 18, 9600));
        sim->setFollowSettingsWord(false);
        auto page = showPage(pageNumber);
        QVERIFY(page);
        // The page's own read fails: its activation's, or the scan's.
        sim->injectFault(sim::SimFault::Silence, -1);
        if (page->row().generation != PageGeneration::Older)
            page->windowActivated();
        else if (page->row().scan.steps.contains(ScanStep::ReadInputType))
            page->ReadInputType();
        else
            page->ReadEEPromFlags();
        sim->clearFaults();
        QCOMPARE(page->settingsOrigin(), SettingsOrigin::Unknown);
        QCOMPARE(writeEeprom(page.get()), 0);
        QCOMPARE(ui.messageTexts().size(), 1);
        QCOMPARE(ui.messageTexts().first().contains(QStringLiteral("press Start")), startReads);

        QVERIFY2(startPolling(page.get()), qPrintable(ui.messageTexts().join(" / ")));
        page->stopButton()->click();
        QVERIFY(!page->isPolling());
        QCOMPARE(page->settingsOrigin() != SettingsOrigin::Unknown, startReads);
        if (!startReads)
            return;
        const QString differs = writesModuleWords(page.get());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // Every list, parity group and value label of every page, holding in
    // the module a value its control cannot show: after a good read and
    // with nothing changed, Write EEPROM sends exactly the module's words.
    // The pages' own words too ("own": register=word, its EEPROM copy the
    // same): the process pages' input type (a code their lists lack) and
    // scales, set points and output defaults outside their entry limits,
    // the Ulvane measure-type word with an input or a type its lists lack.
    void unshowableValuesGoBackAsTheyStand_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<QString>("own");
        auto row = [](const char* model, const char* tag, int pageNumber, int firmware, const char* own) {
            if (inGroup(QLatin1String(model)))
                QTest::newRow(tag) << pageNumber << firmware << QString::fromLatin1(own);
        };
        row("Tamsel", "Tamsel", PageTamsel, 3, "");
        row("Korvik", "Korvik", PageKorvik, 2, "");
        row("Dravon", "Dravon", PageDravon, 2, "40002=0E07 40007=01F4 40008=07D0");
        row("Meralt", "Meralt", PageMeralt, 2, "40002=0E07 40012=4E20 40018=FFFF");
        row("Gaveth", "Gaveth", PageGaveth, 1, "");
        row("Hobrel", "Hobrel", PageHobrel, 2, "");
        row("Ulvane", "Ulvane: input 11", PageUlvane, 1, "40018=000B");
        row("Ulvane", "Ulvane: a type inputs 9-10 lack", PageUlvane, 2, "40018=3912");
        row("Ulvane", "Ulvane: type 7, input 0", PageUlvane, 2, "40018=7003");
        row("Lintor", "Lintor", PageLintor, 1, "");
        row("Wexlin", "Wexlin", PageWexlin, 2, "");
        row("Presko", "Presko", PagePresko, 18, "");
        row("Brisko", "Brisko", PageBrisko, 2, "40005=4E20 40007=FFFF");
        row("Pemmet", "Pemmet", PagePemmet, 18, "");
        row("Pemmet2", "Pemmet2", PagePemmet2, 18, "");
    }
    void unshowableValuesGoBackAsTheyStand()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QFETCH(int, firmware);
        QFETCH(QString, own);
        QVERIFY(setUpPage(pageNumber, firmware, 9600));
        sim->setFollowSettingsWord(false);
        auto page = showPage(pageNumber);
        QVERIFY(page);
        QVERIFY2(readSettings(page.get()), qPrintable(ui.status(1)));
        const QList<int> sent = page->row().eepromRegisters;
        // Every such field at once, each in its word (the words' other bits
        // as the module holds them); one read, one Write EEPROM.
        QStringList odd;
        const int release = page->settings()->release();
        for (const WordDecl& w : page->settings()->words()) {
            if (!sent.contains(w.eeprom()) || !page->settings()->wordUsed(w.reg))
                continue;
            quint16 word = sim->reg(w.reg);
            for (const FieldDecl& f : w.fields) {
                const std::optional<int> v = f.inUseAt(release) ? unshowable(*page, f) : std::nullopt;
                if (!v)
                    continue;
                word = static_cast<quint16>((word & ~f.mask()) | ((*v << f.shift) & f.mask()));
                odd << QStringLiteral("%1 %2").arg(f.name).arg(*v);
            }
            sim->setReg(w.reg, word);
            sim->setReg(w.eeprom(), word);
        }
        for (const QString& item : own.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int reg = item.section(QLatin1Char('='), 0, 0).toInt();
            const auto word = static_cast<quint16>(item.section(QLatin1Char('='), 1).toUInt(nullptr, 16));
            QVERIFY2(sent.contains(reg + 64), qPrintable(item));
            sim->setReg(reg, word);
            sim->setReg(reg + 64, word);
            odd << item;
        }
        QVERIFY(!odd.isEmpty());
        const QString what = odd.join(QStringLiteral(", "));
        QVERIFY2(readSettings(page.get()), qPrintable(what + ": " + ui.status(1)));
        const QString differs = writesModuleWords(page.get());
        QVERIFY2(differs.isEmpty(), qPrintable(what + ": " + differs));
    }

    // Every page, its module holding in one field a value the field's
    // control cannot show (each such field in turn, the input type the
    // Dravon and Meralt lists lack too), read from the module: what Save
    // writes opens again on that page, and Write EEPROM then sends the
    // module's words; a value Open would refuse is not saved, and Save says
    // so in its own words before any file is written. `refused` names the
    // fields whose values are not saved.
    void savedFileOpensAgain_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<QStringList>("refused");
        auto row = [](const char* model, int pageNumber, int firmware, const QStringList& refused) {
            if (inGroup(QLatin1String(model)))
                QTest::newRow(model) << pageNumber << firmware << refused;
        };
        row("Tamsel", PageTamsel, 3, {"BaudDIN 5"});
        row("Korvik", PageKorvik, 2, {"BaudDOUT 5"});
        row("Dravon", PageDravon, 2, {"BaudDAQ 5", "input type 14, filter 7"});
        row("Meralt", PageMeralt, 2, {"comboBaudPID 5", "input type 14, filter 7"});
        row("Gaveth", PageGaveth, 1,
            {"BaudGaveth 5", "FilterGaveth(0) 7", "FilterGaveth(1) 7", "FilterGaveth(2) 7", "FilterGaveth(3) 7"});
        row("Hobrel", PageHobrel, 2,
            {"cbBaudHobrel 5", "cbInputTypeHobrel(0) 9", "cbInputTypeHobrel(1) 9", "cbInputTypeHobrel(2) 9",
             "cbInputTypeHobrel(3) 9", "cbFilterHobrel(0) 7", "cbFilterHobrel(1) 7", "cbFilterHobrel(2) 7",
             "cbFilterHobrel(3) 7"});
        row("Ulvane", PageUlvane, 1, {"cbCombIngressi 3", "BaudDIN 5"});
        row("Lintor", PageLintor, 1,
            {"FilterLintor(0) 7", "FilterLintor(1) 7", "FilterLintor(2) 7", "FilterLintor(3) 7"});
        row("Wexlin", PageWexlin, 2,
            {"InputTypeHobrel(0) 9", "InputTypeHobrel(1) 9", "InputTypeHobrel(2) 9", "InputTypeHobrel(3) 9",
             "FilterHobrel(0) 7", "FilterHobrel(1) 7", "FilterHobrel(2) 7", "FilterHobrel(3) 7"});
        row("Presko", PagePresko, 18, {"checkParity 3", "cbBaudDOUT 5"});
        row("Brisko", PageBrisko, 2, {"cbBaud 5"});
        row("Pemmet", PagePemmet, 18, {"checkParity 3", "cbBaudRate 5", "cbDecimalNumbers 3"});
        row("Pemmet2", PagePemmet2, 18, {});
    }
    void savedFileOpensAgain()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QFETCH(int, firmware);
        QFETCH(QStringList, refused);
        QVERIFY(setUpPage(pageNumber, firmware, 9600));
        sim->setFollowSettingsWord(false);
        auto page = showPage(pageNumber);
        QVERIFY(page);
        QVERIFY2(readSettings(page.get()), qPrintable(ui.status(1)));
        if (!settingsList(pageNumber)) { // no settings file: Save does nothing, says nothing
            QVERIFY(!savedFile());
            QVERIFY(ui.messages.isEmpty());
            QVERIFY(refused.isEmpty());
            return;
        }

        // Each field in turn: its word as the module holds it, with that
        // field's odd value.
        struct Odd {
            QString what;
            int reg;
            int copy; // its EEPROM copy (the register itself where it has none)
            quint16 word;
        };
        QList<Odd> odds;
        const QList<int> sent = page->row().eepromRegisters;
        const int release = page->settings()->release();
        for (const WordDecl& w : page->settings()->words()) {
            if (!sent.contains(w.eeprom()) || !page->settings()->wordUsed(w.reg))
                continue;
            for (const FieldDecl& f : w.fields) {
                const std::optional<int> v = f.inUseAt(release) ? unshowable(*page, f) : std::nullopt;
                if (v)
                    odds.append({QStringLiteral("%1 %2").arg(f.name).arg(*v), w.reg, w.eeprom(),
                                 static_cast<quint16>((sim->reg(w.reg) & ~f.mask()) | ((*v << f.shift) & f.mask()))});
            }
        }
        if (pageNumber == PageDravon || pageNumber == PageMeralt)
            odds.append({QStringLiteral("input type 14, filter 7"), 40002, 40066, 0x0E07});
        QVERIFY(!odds.isEmpty());

        QStringList notSaved;
        for (const Odd& odd : odds) {
            const quint16 before = sim->reg(odd.reg);
            const quint16 copyBefore = sim->reg(odd.copy);
            sim->setReg(odd.reg, odd.word);
            sim->setReg(odd.copy, odd.word);
            QVERIFY2(readSettings(page.get()), qPrintable(odd.what + ": " + ui.status(1)));
            ui.clear();
            const std::optional<QByteArray> file = savedFile();
            if (file) {
                QVERIFY2(ui.messages.isEmpty(), qPrintable(odd.what + ": " + ui.messageTexts().join(" / ")));
                QVERIFY2(loadFile(*file), qPrintable(odd.what + ": " + ui.messageTexts().join(" / ")));
                const QString differs = writesModuleWords(page.get());
                QVERIFY2(differs.isEmpty(), qPrintable(odd.what + ": " + differs));
            } else {
                // Refused before any file was written, in Save's words.
                notSaved << odd.what;
                QCOMPARE(ui.messages.size(), 1);
                const QString text = ui.messages.first().text;
                QVERIFY2(text.startsWith(QStringLiteral("The settings were not saved: value "))
                             && text.contains(QStringLiteral(", which File Open refuses: "))
                             && text.endsWith(QStringLiteral(" Change that setting on the page, then save again.")),
                         qPrintable(odd.what + ": " + text));
                QVERIFY(!QFile::exists(files.filePath(QStringLiteral("save.txt"))));
            }
            sim->setReg(odd.reg, before);
            sim->setReg(odd.copy, copyBefore);
        }
        QVERIFY2(notSaved == refused, qPrintable(QStringLiteral("not saved: ") + notSaved.join(QStringLiteral(" | "))));
    }

    // The process pages, whose Start reads every setting Write EEPROM
    // sends, with the register of their flag word.
    void processStartReadCounts_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("flags");
        if (inGroup(QStringLiteral("Dravon")))
            QTest::newRow("Dravon") << int(PageDravon) << 40010;
        if (inGroup(QStringLiteral("Meralt")))
            QTest::newRow("Meralt") << int(PageMeralt) << 40011;
    }
    // Dravon and Meralt after a failed read of their settings: Start reads
    // every setting Write EEPROM sends (its blocks, "Delay 12ms" of the flag
    // word among them, and the address word after them) and clears the
    // failed read's status; Write EEPROM then sends the module's words, and
    // a rate the person picks goes with the module's address 0 as it stands.
    void processStartReadCounts()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QFETCH(int, flags);
        QVERIFY(setUpPage(pageNumber, 2, 9600));
        sim->setFollowSettingsWord(false);
        sim->setReg(40009, 0x0100); // 9600 baud, address 0
        sim->setReg(40073, 0x0100);
        sim->setReg(flags, 0x0004); // "Delay 12ms"
        sim->setReg(flags + 64, 0x0004);
        auto page = showPage(pageNumber);
        QVERIFY(page);
        sim->injectFault(sim::SimFault::Silence, -1);
        QVERIFY(!page->ReadEEPromFlags());
        sim->clearFaults();
        const QString failed = ui.status(1);
        QVERIFY2(failed.startsWith(QStringLiteral("Communication failed")), qPrintable(failed));
        QCOMPARE(writeEeprom(page.get()), 0);
        QVERIFY2(ui.messageTexts().first().contains(QStringLiteral("press Start, which reads them")),
                 qPrintable(ui.messageTexts().first()));

        // The way it names: Start.
        QVERIFY2(startPolling(page.get()), qPrintable(ui.messageTexts().join(" / ")));
        QVERIFY2(ui.status(1) != failed, qPrintable(ui.status(1)));
        page->stopButton()->click();
        QVERIFY(!page->isPolling());
        QCOMPARE(page->settingsSource().unknownRegisters(), QList<int>());
        const QString differs = writesModuleWords(page.get());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QCOMPARE(ui.messageTexts().size(), 1);
        QVERIFY2(ui.messageTexts().first().startsWith(QStringLiteral("EEProm updated")),
                 qPrintable(ui.messageTexts().first()));

        // The person picks 19200: the address 0 goes with it as it stands.
        auto* baud = page->findChild<QComboBox*>(pageNumber == PageDravon ? QStringLiteral("BaudDAQ")
                                                                          : QStringLiteral("comboBaudPID"));
        QVERIFY(baud);
        const int at = baud->findText(QStringLiteral("19200"));
        QVERIFY(at >= 0);
        baud->setCurrentIndex(at);
        emit baud->activated(at);
        QVERIFY(writeEeprom(page.get()) > 0);
        bool sent = false;
        for (const sim::SimRequest& w : writes())
            if (w.reg == 40073) {
                QCOMPARE(hexWord(w.countOrValue), hexWord((baud->itemData(at).toInt() << 8) | 0));
                sent = true;
            }
        QVERIFY(sent);
    }

    // Dravon and Meralt: the module holds an input type and a filter their
    // lists lack (14, 7). The person picks a type: Write EEPROM sends his
    // type with the module's filter as it stands, and the scales the type's
    // row set on the page; the scales the row left, span and zero go back
    // as the module holds them.
    void pickedTypeKeepsTheFilter_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<QString>("types");
        QTest::addColumn<QString>("values");
        if (inGroup(QStringLiteral("Dravon")))
            QTest::newRow("Dravon") << int(PageDravon) << "InputTypeDAQ"
                                    << "ValueDAQ";
        if (inGroup(QStringLiteral("Meralt")))
            QTest::newRow("Meralt") << int(PageMeralt) << "comboInputTypePID"
                                    << "ValuePID";
    }
    void pickedTypeKeepsTheFilter()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QFETCH(QString, types);
        QFETCH(QString, values);
        QVERIFY(setUpPage(pageNumber, 2, 9600));
        sim->setFollowSettingsWord(false);
        const quint16 module[7] = {0x0E07, 1234, 56, 789, 12, 10321, 0xFF9C}; // 40002..40008
        for (int k = 0; k < 7; ++k) {
            sim->setReg(40002 + k, module[k]);
            sim->setReg(40066 + k, module[k]);
        }
        auto page = showPage(pageNumber);
        QVERIFY(page);
        QVERIFY2(readSettings(page.get()), qPrintable(ui.status(1)));
        auto* list = page->findChild<QComboBox*>(types);
        QVERIFY(list);
        QCOMPARE(list->currentIndex(), -1);
        test::personPicks(list, 3);
        QMap<int, quint16> want{{40066, 0x0407}};
        for (int k = 0; k < 6; ++k) {
            auto* label = page->findChild<QLabel*>(QStringLiteral("%1(%2)").arg(values).arg(k));
            QVERIFY(label);
            want.insert(40067 + k, label->text() == QString::number(static_cast<qint16>(module[k + 1]))
                                       ? module[k + 1]
                                       : static_cast<quint16>(label->text().toInt()));
        }
        QVERIFY(want.value(40067) != module[1]); // the row set the full scale
        QVERIFY(writeEeprom(page.get()) > 0);
        QMap<int, quint16> sent;
        for (const sim::SimRequest& w : writes())
            sent.insert(w.reg, w.countOrValue);
        for (auto it = want.cbegin(); it != want.cend(); ++it)
            QCOMPARE(hexWord(sent.value(it.key())), hexWord(it.value()));
    }

    // A Pemmet whose first read failed, then its own file (which holds no
    // range words): Write EEPROM does not send the page's default ranges
    // over the module's; it refuses and names the range registers.
    void fileGivesWhatItHolds()
    {
        if (!inGroup(QStringLiteral("Pemmet")))
            QSKIP("no rows of this run's models");
        QVERIFY(setUpPage(PagePemmet, 18, 9600));
        for (int reg : {40063, 40079, 40095, 40111})
            sim->setReg(reg, 0x5000);
        auto page = showPage(PagePemmet);
        QVERIFY(page);
        sim->injectFault(sim::SimFault::Silence, -1);
        QVERIFY(!page->ReadEEPromFlags());
        sim->clearFaults();
        QVERIFY2(loadFile(settingsFile(QStringLiteral("Pemmet"), {"1025", "9", "3", "3", "3", "3"})),
                 qPrintable(ui.messageTexts().join(" / ")));
        QCOMPARE(writeEeprom(page.get()), 0);
        QCOMPARE(ui.messageTexts().size(), 1);
        QVERIFY2(ui.messageTexts().first().contains(QStringLiteral(" for 40063, 40079, 40095, 40111")),
                 qPrintable(ui.messageTexts().first()));
    }

    // Dravon and Meralt: an input type the list lacks (code 14, filter 7),
    // as the module gave it, is not saved (Open would refuse it), and Save
    // names it; once the person picks an input type and its filter, Save
    // writes their word, and Open takes that file.
    void moduleInputTypeSavedOncePicked_data()
    {
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<QString>("types");
        QTest::addColumn<QString>("filters");
        if (inGroup(QStringLiteral("Dravon")))
            QTest::newRow("Dravon") << int(PageDravon) << "InputTypeDAQ"
                                    << "InputFilterDAQ";
        if (inGroup(QStringLiteral("Meralt")))
            QTest::newRow("Meralt") << int(PageMeralt) << "comboInputTypePID"
                                    << "comboInputFilterPID";
    }
    void moduleInputTypeSavedOncePicked()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, pageNumber);
        QFETCH(QString, types);
        QFETCH(QString, filters);
        QVERIFY(setUpPage(pageNumber, 2, 9600));
        sim->setReg(40002, 0x0E07);
        sim->setReg(40066, 0x0E07);
        auto page = showPage(pageNumber);
        QVERIFY(page);
        QVERIFY2(page->ReadEEPromFlags(), qPrintable(ui.status(1)));
        QVERIFY(!savedFile());
        QCOMPARE(ui.messageTexts(),
                 QStringList{QStringLiteral("The settings were not saved: value 1 would be written as \"3591\", "
                                            "which File Open refuses: the input type must be 1 to 13. Change that "
                                            "setting on the page, then save again.")});

        auto* list = page->findChild<QComboBox*>(types);
        auto* filter = page->findChild<QComboBox*>(filters);
        QVERIFY(list && filter);
        test::personPicks(list, 0);
        test::personPicks(filter, 0);
        ui.clear();
        const std::optional<QByteArray> file = savedFile();
        QVERIFY2(file, qPrintable(ui.messageTexts().join(" / ")));
        const std::optional<quint16> word =
            settingsWord(QString::fromLatin1(file->split('\n').value(1).trimmed()).remove(QLatin1Char('"')));
        QVERIFY(word);
        QCOMPARE(*word >> 8, 1); // the first input type
        QVERIFY2(loadFile(*file), qPrintable(ui.messageTexts().join(" / ")));
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(filter->currentIndex(), 0);
    }
};

QTEST_MAIN(TestSettingsKnown)
#include "test_settingsknown.moc"
