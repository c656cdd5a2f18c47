// Settings files on every page that has one, against its simulated module:
// what a page saves it opens again, from every state (opened by its label
// and never read, after a device read of a module with odd settings, after a
// load, after the user's edits), and saving again gives the same bytes; and
// files as stored in the field (whole words with bits no control shows,
// words written negative, lines after the page's last value) open, and
// Write EEPROM then sends exactly the words they hold.
//
// KALVIX_TEST_GROUP (testgroup.h) shares the rows among runs side by side.
#include "allpagemodels.h"
#include "frmulvane.h"
#include "modelpage.h"
#include "pagefixture.h"
#include "testgroup.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

using namespace kalvix;

namespace {

enum class State {
    NeverRead,
    DeviceRead,
    Loaded,
    Edited
};

struct FilePage {
    int number;
    const char* model;
    int firmware;
    // Module settings a page must save as it shows them: bits no control
    // shows, values outside the entry limits, negative words.
    std::function<void(sim::SimModule&)> oddModule;
    // After the page polled that module: file value (line) and the register
    // whose whole word it holds, as the module has it.
    QList<QPair<int, int>> polledWords;
};

const QList<FilePage>& filePages()
{
    static const QList<FilePage> list = {
        {PageTamsel,
         "Tamsel",
         3,
         [](sim::SimModule& m) {
             m.setReg(40008, 0);      // filter 0
             m.setReg(40009, 0xFF59); // bit 6 and the high byte
         },
         {{1, 40008}, {2, 40009}, {3, 40010}}},
        {PageKorvik,
         "Korvik",
         3,
         [](sim::SimModule& m) {
             m.setReg(40003, 0x1003); // safe states with bits of no output
             m.setReg(40004, 1);      // safe time below 5
             m.setReg(40005, 0x0198); // flag bits 8 and 7
         },
         {{1, 40003}, {2, 40004}, {3, 40005}}},
        {PageDravon,
         "Dravon",
         3,
         [](sim::SimModule& m) {
             m.setReg(40007, 0);      // span 0
             m.setReg(40010, 0x8005); // bits 15 and 0, no box of theirs, and "Delay 12ms"
         },
         {{2, 40003}, {3, 40004}, {4, 40005}, {5, 40006}, {6, 40007}, {7, 40008}, {8, 40010}}},
        {PageMeralt, "Meralt", 3, [](sim::SimModule& m) { m.setReg(40010, 1); }, {{9, 40010}}}, // safe time 1
        {PageGaveth,
         "Gaveth",
         2,
         [](sim::SimModule& m) { m.setReg(40008, 60000); }, // full scale -5536
         {{7, 40008}, {8, 40009}, {9, 40010}, {10, 40011}, {11, 40012}, {12, 40013}, {13, 40014}, {14, 40015}}},
        {PageHobrel, "Hobrel", 3, {}, {}},
        {PageUlvane, "Ulvane", 2, [](sim::SimModule& m) { m.setReg(40019, 0); }, {{13, 40019}}}, // filter 0
        {PageWexlin, "Wexlin", 3, {}, {}},
        {PageLintor,
         "Lintor",
         2,
         [](sim::SimModule& m) { m.setReg(40013, 0x8000); }, // start scale -32768
         {{7, 40008}, {8, 40009}, {9, 40010}, {10, 40011}, {11, 40012}, {12, 40013}, {13, 40014}, {14, 40015}}},
        {PagePemmet, "Pemmet", 18, [](sim::SimModule& m) { m.setReg(40035, 0x0400); }, {{1, 40035}}}, // address 0
        {PagePresko,
         "Presko",
         7,
         [](sim::SimModule& m) {
             m.setReg(40013, 40000);  // safety time-out read as -25536
             m.setReg(40010, 0x0001); // address 0, even parity
         },
         {{1, 40011}, {2, 40010}, {3, 40013}, {4, 40012}}},
        {PageBrisko,
         "Brisko",
         3,
         [](sim::SimModule& m) {
             m.setReg(40067, 5);     // safe time below 10
             m.setReg(40069, 20000); // default above 10000
         },
         {{2, 40069}, {3, 40070}, {4, 40071}, {6, 40067}}},
    };
    return list;
}

const FilePage* filePage(int number)
{
    for (const FilePage& p : filePages())
        if (p.number == number)
            return &p;
    return nullptr;
}

} // namespace

class TestSettingsRoundTrip : public QObject, test::PageFixture {
    Q_OBJECT

    std::unique_ptr<ModelPage> m_page;

    bool open(int number)
    {
        const FilePage* p = filePage(number);
        if (!p || !setUpPage(number, p->firmware, 9600))
            return false;
        m_page = shownPage<ModelPage>(number);
        return m_page != nullptr;
    }
    // The device read as the scan runs it when it finds the module.
    void deviceRead(int number)
    {
        const FilePage* p = filePage(number);
        if (p->oddModule)
            p->oddModule(*sim);
        for (ScanStep step : pageRow(number)->scan.steps) {
            switch (step) {
            case ScanStep::CheckFirmware:
                m_page->CheckFWVersion(p->firmware);
                break;
            case ScanStep::ReadSettings:
                m_page->ReadEEPromFlags();
                break;
            case ScanStep::ReadInputType:
                m_page->ReadInputType();
                break;
            }
        }
    }
    // The user's edits: every enabled check box clicked, every enabled list
    // set to its last entry.
    void edit()
    {
        for (QCheckBox* box : m_page->findChildren<QCheckBox*>())
            if (box->isEnabled() && box->isVisible())
                click(box);
        for (QComboBox* list : m_page->findChildren<QComboBox*>()) {
            if (!list->isEnabled() || !list->isVisible() || list->count() == 0)
                continue;
            list->setCurrentIndex(list->count() - 1);
            emit list->activated(list->count() - 1);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::registerAllPageModels();
        QStringList models;
        for (const FilePage& p : filePages())
            models << QLatin1String(p.model);
        const QString unknown = test::pageWithoutRows(models);
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown));
    }
    void cleanup()
    {
        if (m_page && m_page->isPolling())
            m_page->StopCommunication();
        m_page.reset();
        disarm();
    }

    void saveOpenSave_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("state");
        const struct {
            State state;
            const char* name;
        } states[] = {{State::NeverRead, "opened by its label"},
                      {State::DeviceRead, "after a device read"},
                      {State::Loaded, "after a load"},
                      {State::Edited, "after edits"}};
        for (const FilePage& p : filePages())
            if (test::inGroup(p.model))
                for (const auto& s : states)
                    QTest::addRow("%s %s", p.model, s.name) << p.number << int(s.state);
    }
    void saveOpenSave()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, number);
        QFETCH(int, state);
        QVERIFY(open(number));
        std::optional<QByteArray> loaded;
        switch (State(state)) {
        case State::NeverRead:
            break;
        case State::DeviceRead:
            deviceRead(number);
            break;
        case State::Loaded:
            deviceRead(number);
            loaded = savedFile();
            QVERIFY2(loaded, qPrintable(ui.messageTexts().join('|')));
            edit();
            QVERIFY2(loadFile(*loaded), qPrintable(ui.messageTexts().join('|')));
            break;
        case State::Edited:
            edit();
            break;
        }
        ui.clear();
        const std::optional<QByteArray> first = savedFile();
        QVERIFY2(first, qPrintable(ui.messageTexts().join('|')));
        if (loaded)
            QCOMPARE(*first, *loaded);
        QVERIFY2(loadFile(*first), qPrintable(ui.messageTexts().join('|')));
        const std::optional<QByteArray> second = savedFile();
        QVERIFY2(second, qPrintable(ui.messageTexts().join('|')));
        QCOMPARE(*second, *first);
    }

    // One row per page: a page that polled its module saves each setting
    // from where the page keeps it: a word the polled block brings (the
    // Tamsel and Korvik flag words, the Dravon working flag word) whole, as
    // the module holds it, with the bits no control shows; and what it
    // saves opens again.
    void savedAfterPolling_data()
    {
        QTest::addColumn<int>("number");
        for (const FilePage& p : filePages())
            if (test::inGroup(p.model))
                QTest::newRow(p.model) << p.number;
    }
    void savedAfterPolling()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, number);
        QVERIFY(open(number));
        deviceRead(number);
        QVERIFY(startPolling(m_page.get()));
        QVERIFY(pollRounds(3));
        m_page->StopCommunication();
        QVERIFY(!m_page->isPolling());
        ui.clear();
        const std::optional<QByteArray> saved = savedFile();
        QVERIFY2(saved, qPrintable(ui.messageTexts().join('|')));
        QStringList lines = QString::fromLatin1(*saved).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines.removeFirst();
        for (QString& l : lines)
            l = l.mid(1, l.size() - 2);
        for (const auto& [line, reg] : filePage(number)->polledWords) {
            const std::optional<quint16> w = settingsWord(lines.value(line - 1));
            QVERIFY2(w, qPrintable(QStringLiteral("value %1: \"%2\"").arg(line).arg(lines.value(line - 1))));
            QVERIFY2(*w == sim->reg(reg), qPrintable(QStringLiteral("value %1 (\"%2\") is not %3 = %4")
                                                         .arg(line)
                                                         .arg(lines.value(line - 1))
                                                         .arg(reg)
                                                         .arg(sim->reg(reg))));
        }
        QVERIFY2(loadFile(*saved), qPrintable(ui.messageTexts().join('|')));
        QCOMPARE(savedFile().value_or(QByteArray()), *saved);
    }

    // A field file, loaded (after a device read where `afterRead`), then
    // Write EEPROM: the words written to the registers named in `written`
    // are exactly these, in this order.
    void fieldFilesWritten_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("afterRead");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("written");
        const struct {
            const char* name;
            int number;
            bool afterRead;
            QStringList values;
            QStringList written;
        } rows[] = {
            {"Tamsel flag word with bits of no control",
             PageTamsel,
             false,
             {"5", "320", "257"},
             {"40072=5", "40073=320", "40074=257"}},
            // The module's bits no control shows do not mix with the file's.
            {"Tamsel flag word after a device read",
             PageTamsel,
             true,
             {"5", "16", "257"},
             {"40072=5", "40073=16", "40074=257"}},
            {"Tamsel flag word written negative, five lines",
             PageTamsel,
             false,
             {"5", "-32752", "257", "x", "9"},
             {"40072=5", "40073=32784", "40074=257"}},
            {"Korvik whole words",
             PageKorvik,
             true,
             {"4099", "50", "408", "514"},
             {"40067=4099", "40068=50", "40069=408", "40070=514"}},
            {"Korvik safe states -1, five lines",
             PageKorvik,
             false,
             {"-1", "50", "136", "514", "0"},
             {"40067=65535", "40068=50", "40069=136", "40070=514"}},
            {"Presko safety time-out -25536, seven lines",
             PagePresko,
             true,
             {"768", "2561", "-25536", "258", "793", "1", "x"},
             {"40011=768", "40013=40000", "40012=258", "40016=793", "40010=2561"}},
            {"Brisko, eight lines",
             PageBrisko,
             false,
             {"2460", "100", "200", "300", "268", "120", "7", "x"},
             {"40068=2460", "40066=268", "40067=120", "40069=100", "40070=200", "40071=300"}},
            {"Pemmet, eight lines",
             PagePemmet,
             true,
             {"3375", "42", "1027", "773", "1", "2", "x", "y"},
             {"40040=42", "40062=1027", "40078=773", "40094=1", "40110=2", "40035=3375"}},
            {"Ulvane, sixteen lines",
             PageUlvane,
             false,
             {"1", "2", "3", "4", "5", "6", "7", "8", "9", "17", "513", "257", "6", "x", "", "-1"},
             {"40084=17", "40082=257", "40085=513", "40083=6"}},
            {"Gaveth start scale as its pattern, fifteen lines",
             PageGaveth,
             false,
             {"257", "26", "1", "2", "3", "4", "10000", "10000", "10000", "10000", "0", "60536", "-5000", "0", "z"},
             {"40067=26", "40068=1", "40069=2", "40070=3", "40071=4", "40072=10000", "40073=10000", "40074=10000",
              "40075=10000", "40076=0", "40077=60536", "40078=60536", "40079=0", "40066=257"}},
            // The working flag word with bits no box shows loads; Write
            // EEPROM sends the word of the boxes.
            {"Dravon flag word with bits of no box",
             PageDravon,
             true,
             {"256", "10000", "0", "100", "0", "10000", "0", "-32488", "257"},
             {"40074=280"}},
            {"Lintor, eighteen lines",
             PageLintor,
             false,
             {"-1", "256", "0", "0", "0", "0", "10000", "10000", "10000", "10000", "0", "0", "0", "0", "70000", "", "x",
              "y"},
             {"40067=256"}},
            {"Dravon zero as its pattern, ten lines",
             PageDravon,
             false,
             {"256", "10000", "0", "100", "0", "10000", "65531", "0", "257", "1"},
             {"40066=256", "40067=10000", "40068=0", "40069=100", "40070=0", "40071=10000", "40072=65531", "40074=0",
              "40073=257"}},
        };
        for (const auto& r : rows)
            if (test::inGroup(filePage(r.number)->model))
                QTest::newRow(r.name) << r.number << r.afterRead << r.values << r.written;
    }
    void fieldFilesWritten()
    {
        SKIP_WITHOUT_ROWS();
        QFETCH(int, number);
        QFETCH(bool, afterRead);
        QFETCH(QStringList, values);
        QFETCH(QStringList, written);
        QVERIFY(open(number));
        if (afterRead)
            deviceRead(number);
        ui.clear();
        QVERIFY2(loadFile(settingsFile(QString::fromLatin1(filePage(number)->model), values)),
                 qPrintable(ui.messageTexts().join('|')));
        // The Ulvane page's pauses of seconds, shortened: the words on the wire
        // are what this test checks.
        if (auto* ulvane = qobject_cast<FrmUlvane*>(m_page.get()))
            ulvane->setPauseSpeed(1000);
        ui.clear();
        sim->clearRequests();
        m_page->writeEepromButton()->click();
        QStringList sent;
        for (const sim::SimRequest& r : writes())
            if (std::any_of(written.begin(), written.end(),
                            [&](const QString& w) { return w.startsWith(QString::number(r.reg) + QLatin1Char('=')); }))
                sent << QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue);
        QCOMPARE(sent, written);
    }
};

QTEST_MAIN(TestSettingsRoundTrip)
#include "test_settingsroundtrip.moc"
