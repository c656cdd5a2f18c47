// The declared field kinds a page builds its settings from, on a page of
// their own: the parity box with its options (both ways of showing "no
// parity"), a flag that stands for a clear bit, fields by firmware release
// (a list coded two ways, a box of later releases, controls switched only
// from a release on), a code a list lacks, the enabling with a word the
// module lacks, and text boxes that hold a number with decimals.
#include "personedit.h"
#include "allpagemodels.h"
#include "modelpage.h"
#include "settingfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kalvix;

namespace {

constexpr int RegComm = 40010;    // parity code bits 0..1, address bits 8..15
constexpr int RegChannel = 40011; // dump 0..2, sensor 8..10 / 8..9, kind 10
constexpr int RegRange = 40012;   // range 12..13, burn-out 14
constexpr int RegSpare = 40013;   // a word a smaller model lacks
constexpr int RegLevel = 40014;   // level bits 0..7 (signed tenths), count bits 8..15
constexpr int RegPlain = 40015;   // one text box, whole numbers
constexpr int kNewCoding = 18;
constexpr int kLaterFrom = 5; // the "Later" box is usable from this release

QList<WordDecl> words(FieldDecl::NoParity noParity)
{
    FieldDecl older =
        codeListField(8, 3, QStringLiteral("Sensor"), QString(),
                      {{0, QStringLiteral("0-A")}, {1, QStringLiteral("1-B")}, {2, QStringLiteral("2-C")}});
    older.shownAs = {{4, 0}, {5, 0}, {6, 0}, {7, 0}};
    older.untilRelease = kNewCoding;
    FieldDecl newer =
        codeListField(8, 2, QStringLiteral("Sensor"), QString(), {{0, QStringLiteral("A")}, {3, QStringLiteral("D")}});
    newer.shownAs = {{1, 0}, {2, 0}};
    newer.fromRelease = kNewCoding;
    FieldDecl kind = flagField(10, QStringLiteral("Kind"), QStringLiteral("Temp."), QString(), FieldDecl::Edit::Local);
    kind.inverted = true;
    kind.fromRelease = kNewCoding;
    FieldDecl range = codeListField(12, 2, QStringLiteral("Range"), QString(),
                                    {{0, QStringLiteral("r0")}, {1, QStringLiteral("r1")}, {2, QStringLiteral("r2")}});
    range.shownAs = {{3, 2}};
    range.switchedFromRelease = kNewCoding;
    FieldDecl free = flagField(14, QStringLiteral("Free"), QStringLiteral("Free"), QString(), FieldDecl::Edit::Local);
    free.switched = false;
    FieldDecl later =
        flagField(15, QStringLiteral("Later"), QStringLiteral("Later"), QString(), FieldDecl::Edit::Local);
    later.usableFromRelease = kLaterFrom;
    return {
        {RegComm,
         RegComm,
         0,
         {parityField(0, QStringLiteral("Parity"), QStringLiteral("Even"), QStringLiteral("Odd"), QString(), noParity),
          valueField(8, 8, QStringLiteral("Address"), QString(), kAddressLimits)}},
        {RegChannel,
         RegChannel,
         0,
         {codeListField(0, 3, QStringLiteral("Dump"), QString(), {{0, QStringLiteral("0")}, {1, QStringLiteral("1")}}),
          older, newer, kind}},
        {RegRange, RegRange, 0, {range, free, later}},
        {RegSpare,
         RegSpare,
         0,
         {flagField(0, QStringLiteral("Spare"), QStringLiteral("Spare"), QString(), FieldDecl::Edit::Local)}},
    };
}

const QString kLevelOrCount = QStringLiteral("Level or Count is not numeric");

// Two words of text boxes: the level in volts with one decimal, -10.0 to
// 10.0 (held as signed tenths), and a count 0..99, refused together while
// one holds no number; a whole number of its own, refused as any value.
QList<WordDecl> textWords()
{
    WordDecl level{
        RegLevel,
        RegLevel,
        1,
        {textField(0, 8, QStringLiteral("Level"), QString(), 1, {-100, 100}, QStringLiteral("Level is not numeric"),
                   QStringLiteral("Level \"%1\": from -10 to 10 V, one decimal")),
         textField(8, 8, QStringLiteral("Count"), QString(), 0, {0, 99}, QStringLiteral("Count is not numeric"),
                   QString())}};
    level.notNumericText = kLevelOrCount;
    WordDecl plain{RegPlain,
                   RegPlain,
                   2,
                   {textField(0, 16, QStringLiteral("Plain"), wordTip(RegPlain, QStringLiteral("Plain Value")), 0,
                              {0, 1000}, QStringLiteral("Plain is not numeric"), QString())}};
    return {level, plain};
}

// The RTD row, writing the four words.
PageRow fieldsRow()
{
    PageRow r = *pageRow(PagePemmet);
    r.eepromRegisters = {RegComm, RegChannel, RegRange, RegSpare};
    r.eepromDelaysMs.clear();
    return r;
}

class FieldsPage : public ModelPage {
public:
    explicit FieldsPage(FieldDecl::NoParity noParity) : ModelPage(fieldsRow())
    {
        declareSettings(words(noParity));
        auto* l = new QVBoxLayout(content());
        for (const WordDecl& w : settings()->words())
            for (const FieldDecl& f : w.fields)
                for (const QString& n : f.names())
                    l->addWidget(settings()->control(n));
    }
    using ModelPage::eepromRegisters;
};

// The text words, their refusals in a shape of the row's own.
class TextPage : public ModelPage {
public:
    TextPage() : ModelPage(textRow())
    {
        declareSettings(textWords());
        auto* l = new QVBoxLayout(content());
        for (const char* name : {"Level", "Count", "Plain"})
            l->addWidget(settings()->control(QLatin1String(name)));
    }
    using ModelPage::eepromRefusalText;

private:
    static PageRow textRow()
    {
        PageRow r = *pageRow(PagePemmet);
        r.eepromRegisters = {RegLevel, RegPlain};
        r.eepromDelaysMs.clear();
        r.eepromRefusedText = QStringLiteral("Refused %1: %2");
        return r;
    }
};

} // namespace

class TestSettingFields : public QObject {
    Q_OBJECT

    std::unique_ptr<FieldsPage> m_page;

    SettingsBinder& binder() const { return *m_page->settings(); }
    template <class T = QWidget>
    T* ctl(const char* name) const
    {
        return binder().control<T>(QLatin1String(name));
    }
    // "box Odd on": the box ticked or not, the option chosen, the options usable.
    QString parity() const
    {
        return QStringLiteral("%1 %2 %3")
            .arg(ctl<QCheckBox>("Parity")->isChecked() ? "box" : "-",
                 ctl<QRadioButton>("Odd")->isChecked()    ? "Odd"
                 : ctl<QRadioButton>("Even")->isChecked() ? "Even"
                                                          : "none",
                 ctl("Even")->isEnabled() && ctl("Odd")->isEnabled() ? "on" : "off");
    }
    void make(FieldDecl::NoParity noParity)
    {
        m_page = std::make_unique<FieldsPage>(noParity);
        m_page->show();
    }

private Q_SLOTS:
    void initTestCase() { test::registerAllPageModels(); }
    void cleanup() { m_page.reset(); }

    // A parity code shown after "odd" was: the box, the option, the options'
    // state; and the code built back.
    void parityShown_data()
    {
        QTest::addColumn<bool>("evenOption");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("built");
        for (bool evenOption : {false, true}) {
            const char* how = evenOption ? "even option" : "keep option";
            QTest::addRow("%s: even", how) << evenOption << 1 << "box Even on" << 1;
            QTest::addRow("%s: odd", how) << evenOption << 2 << "box Odd on" << 2;
        }
        QTest::newRow("keep option: none") << false << 0 << "- Odd off" << 0;
        QTest::newRow("keep option: code 3") << false << 3 << "box Odd on" << 2;
        QTest::newRow("even option: none") << true << 0 << "- Even off" << 0;
        QTest::newRow("even option: code 3") << true << 3 << "- Even off" << 0;
    }
    void parityShown()
    {
        QFETCH(bool, evenOption);
        QFETCH(int, code);
        make(evenOption ? FieldDecl::NoParity::EvenOption : FieldDecl::NoParity::KeepOption);
        QCOMPARE(parity(), QStringLiteral("- Even off"));
        binder().show(RegComm, 0x0102);
        binder().show(RegComm, static_cast<quint16>(0x0500 | code));
        QTEST(parity(), "shown");
        QFETCH(int, built);
        QCOMPARE(binder().wordFor(RegComm, ValueUse::Write),
                 std::optional<quint16>(static_cast<quint16>(0x0500 | built)));
        QCOMPARE(binder().check(RegComm, 0x0103), QStringLiteral("3 is not a parity code"));
    }

    // The user's box and options: the options follow the box and keep their
    // choice when it is unticked and ticked again; the page's word follows.
    void parityEdited()
    {
        make(FieldDecl::NoParity::EvenOption);
        binder().show(RegComm, 0x0100);
        QTest::mouseClick(ctl("Parity"), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(parity(), QStringLiteral("box Even on"));
        QTest::mouseClick(ctl("Odd"), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(binder().shown(RegComm), quint16(0x0102));
        QTest::mouseClick(ctl("Parity"), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(parity(), QStringLiteral("- Odd off"));
        QCOMPARE(binder().shown(RegComm), quint16(0x0100));
        QTest::mouseClick(ctl("Parity"), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(parity(), QStringLiteral("box Odd on"));
        QCOMPARE(binder().wordFor(RegComm, ValueUse::Write), std::optional<quint16>(0x0102));
    }

    // A change the page's edit filter turns down is not the person's: the
    // field goes on standing as the word gave it (a list code without an
    // entry, a parity code 3), in a settings file and once the word is the
    // module's, in what Write EEPROM sends.
    void refusedEditLeavesTheWord_data()
    {
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("control");
        QTest::newRow("list code without an entry") << RegChannel << 0x0005 << "Dump";
        QTest::newRow("parity code 3") << RegComm << 0x0503 << "Parity";
    }
    void refusedEditLeavesTheWord()
    {
        QFETCH(int, reg);
        QFETCH(int, word);
        QFETCH(QString, control);
        make(FieldDecl::NoParity::KeepOption);
        int refused = 0;
        binder().editFilter = [&refused](const EditedField&, quint16) -> std::optional<quint16> {
            ++refused;
            return std::nullopt;
        };
        binder().show(reg, static_cast<quint16>(word));
        QWidget* c = binder().control(control);
        QVERIFY(c);
        if (auto* list = qobject_cast<QComboBox*>(c))
            test::personPicks(list, 1);
        else
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(refused, 1);
        QCOMPARE(binder().wordFor(reg, ValueUse::File), std::optional<quint16>(static_cast<quint16>(word)));
    }

    // A word by release: below 18 the sensor in bits 8..10 (codes without
    // an entry show the first), the kind box hidden and none of the word;
    // from 18 the list holds the newer entries, none chosen until a word is
    // shown, and bit 10 is the kind (ticked: clear).
    void fieldsByRelease()
    {
        make(FieldDecl::NoParity::KeepOption);
        auto* sensor = ctl<QComboBox>("Sensor");
        QVERIFY(!ctl("Kind")->isVisible());
        QVERIFY(ctl<QCheckBox>("Kind")->isChecked());
        binder().show(RegChannel, 0x0601);
        QCOMPARE(sensor->currentText(), QStringLiteral("0-A"));
        QCOMPARE(binder().wordFor(RegChannel, ValueUse::Write), std::optional<quint16>(0x0001));
        QVERIFY(!binder().check(RegChannel, 0x0500).isEmpty());
        QVERIFY(binder().check(RegChannel, 0x0200).isEmpty());

        binder().setRelease(kNewCoding);
        QVERIFY(ctl("Kind")->isVisible());
        QCOMPARE(sensor->count(), 2);
        QCOMPARE(sensor->currentIndex(), -1);
        QVERIFY(!binder().wordFor(RegChannel, ValueUse::Write));
        binder().show(RegChannel, 0x0501);
        QCOMPARE(sensor->currentText(), QStringLiteral("A"));
        QVERIFY(!ctl<QCheckBox>("Kind")->isChecked());
        QCOMPARE(binder().wordFor(RegChannel, ValueUse::Write), std::optional<quint16>(0x0401));
        binder().show(RegChannel, 0x0300);
        QCOMPARE(sensor->currentText(), QStringLiteral("D"));
        QVERIFY(ctl<QCheckBox>("Kind")->isChecked());
        QCOMPARE(binder().wordFor(RegChannel, ValueUse::Write), std::optional<quint16>(0x0300));
        QVERIFY(!binder().check(RegChannel, 0x0100).isEmpty());
        QVERIFY(binder().check(RegChannel, 0x0700).isEmpty());

        // A code shown as another's entry goes back as that code.
        binder().show(RegRange, 0x7000);
        QCOMPARE(ctl<QComboBox>("Range")->currentText(), QStringLiteral("r2"));
        QCOMPARE(binder().wordFor(RegRange, ValueUse::Write), std::optional<quint16>(0x6000));
        QVERIFY(!binder().check(RegRange, 0x3000).isEmpty());
    }

    // A code its list lacks shows no entry; the tooltip names the code and
    // where it came from, the module or a settings file being loaded; an
    // entry shown again gives the list its own tooltip back.
    void codeWithoutEntryNamesItsSource()
    {
        make(FieldDecl::NoParity::KeepOption);
        auto* dump = ctl<QComboBox>("Dump");
        dump->setToolTip(QStringLiteral("40011 - Dump"));
        binder().show(RegChannel, 5);
        QCOMPARE(dump->currentIndex(), -1);
        QVERIFY2(dump->toolTip().startsWith(QStringLiteral("40011 - Dump\ncode 5 (module), not an entry")),
                 qPrintable(dump->toolTip()));

        m_page->settingsLoading();
        binder().show(RegChannel, 6);
        m_page->settingsLoadedFromFile();
        QCOMPARE(dump->currentIndex(), -1);
        QVERIFY2(dump->toolTip().startsWith(QStringLiteral("40011 - Dump\ncode 6 (settings file), not an entry")),
                 qPrintable(dump->toolTip()));

        binder().show(RegChannel, 1);
        QCOMPARE(dump->currentText(), QStringLiteral("1"));
        QCOMPARE(dump->toolTip(), QStringLiteral("40011 - Dump"));
        binder().show(RegChannel, 7);
        QVERIFY2(dump->toolTip().contains(QStringLiteral("code 7 (module)")), qPrintable(dump->toolTip()));
    }

    // The enabling switches what the release lets it, never a field that
    // stays usable, the parity options only while the box is ticked; a
    // word the module lacks stays off and Write EEPROM leaves it out.
    void enabling()
    {
        make(FieldDecl::NoParity::KeepOption);
        binder().show(RegComm, 0x0101);
        binder().setEnabled(false);
        for (const char* name : {"Parity", "Even", "Address", "Dump", "Sensor", "Spare"})
            QVERIFY2(!ctl(name)->isEnabled(), name);
        for (const char* name : {"Range", "Free"})
            QVERIFY2(ctl(name)->isEnabled(), name);
        binder().setRelease(kNewCoding);
        QVERIFY(!ctl("Range")->isEnabled() && !ctl("Kind")->isEnabled());
        QVERIFY(ctl("Free")->isEnabled());

        binder().setWordUsed(RegSpare, false);
        binder().setEnabled(true);
        QVERIFY(!ctl("Spare")->isEnabled());
        QVERIFY(ctl("Parity")->isEnabled() && ctl("Odd")->isEnabled() && ctl("Range")->isEnabled());
        QCOMPARE(m_page->eepromRegisters(), (QList<int>{RegComm, RegChannel, RegRange}));
        binder().show(RegComm, 0x0100);
        QVERIFY(!ctl("Odd")->isEnabled());
    }
    // A box of later releases: usable until the page knows its module's
    // release; below kLaterFrom off whatever the enabling, its bit still
    // the page's; from it on, switched like the others. Its edits tell the
    // page the word and bits, not a control name.
    void usableFromRelease()
    {
        make(FieldDecl::NoParity::KeepOption);
        auto* later = ctl<QCheckBox>("Later");
        QList<QPair<int, int>> edited; // (register, mask)
        binder().onEdited = [&](const EditedField& field, quint16, bool) {
            edited << qMakePair(field.reg, int(field.mask()));
            QVERIFY(field.is(RegRange, 0x8000));
        };
        QVERIFY(later->isEnabled());
        for (int release : {1, kLaterFrom - 1}) {
            binder().setRelease(release);
            binder().setEnabled(true);
            QVERIFY2(!later->isEnabled(), qPrintable(QString::number(release)));
            QVERIFY(ctl("Free")->isEnabled() && ctl("Range")->isEnabled());
        }
        binder().show(RegRange, 0x8000);
        QVERIFY(later->isChecked());
        QCOMPARE(binder().wordFor(RegRange, ValueUse::Write), std::optional<quint16>(0x8000));
        binder().setRelease(kLaterFrom);
        QVERIFY(later->isEnabled());
        binder().setEnabled(false);
        QVERIFY(!later->isEnabled());
        binder().setEnabled(true);
        QTest::mouseClick(later, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!later->isChecked());
        QCOMPARE(edited, (QList<QPair<int, int>>{{RegRange, 0x8000}}));
        QCOMPARE(binder().shown(RegRange), quint16(0));
    }

    // A word shown on text boxes: each field's number with its decimals (a
    // signed one with its sign), a word outside the limits as it stands; a
    // settings file takes it back as shown, Write EEPROM only within them.
    void textShown_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("written");
        QTest::newRow("2.5 and 20") << 0x1419 << "2.5"
                                    << "20" << true;
        QTest::newRow("negative") << 0x00F6 << "-1.0"
                                  << "0" << true;
        QTest::newRow("zero level") << 0x6300 << "0.0"
                                    << "99" << true;
        QTest::newRow("outside the limits") << 0xFF80 << "-12.8"
                                            << "255" << false;
    }
    void textShown()
    {
        QFETCH(int, word);
        QFETCH(bool, written);
        auto page = std::make_unique<TextPage>();
        SettingsBinder& b = *page->settings();
        b.show(RegLevel, quint16(word));
        QTEST(b.control<QLineEdit>(QStringLiteral("Level"))->text(), "level");
        QTEST(b.control<QLineEdit>(QStringLiteral("Count"))->text(), "count");
        QCOMPARE(b.wordFor(RegLevel, ValueUse::File), std::optional<quint16>(quint16(word)));
        QCOMPARE(b.wordFor(RegLevel, ValueUse::Write).has_value(), written);
    }

    // The texts typed, as Write EEPROM and a settings file take them: a
    // point or a comma, blanks and trailing zeros allowed; a number outside
    // the limits or with more decimals refused with its own reason (a file
    // takes any number the bits hold); a box with no number refuses the
    // word in the word's words before any limit, and a file keeps the word
    // last shown.
    void textBuilt_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("written"); // -1: refused
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("saved"); // -1: refused
        const int shown = 0x0305;
        QTest::newRow("comma") << "2,5"
                               << "20" << 0x1419 << "" << 0x1419;
        QTest::newRow("blanks, sign") << " -1.0 "
                                      << " 0" << 0x00F6 << "" << 0x00F6;
        QTest::newRow("trailing zeros") << "1.50"
                                        << "12.0" << 0x0C0F << "" << 0x0C0F;
        QTest::newRow("minus zero") << "-0"
                                    << "+7" << 0x0700 << "" << 0x0700;
        QTest::newRow("level above") << "10.1"
                                     << "0" << -1 << "Level \"10.1\": from -10 to 10 V, one decimal" << 0x0065;
        QTest::newRow("two decimals") << "1.25"
                                      << "0" << -1 << "Level \"1.25\": from -10 to 10 V, one decimal" << -1;
        QTest::newRow("count above") << "1"
                                     << "100" << -1 << "the Count \"100\" is not a number from 0 to 99" << 0x640A;
        QTest::newRow("count fraction") << "1"
                                        << "12.5" << -1 << "the Count \"12.5\" is not a number from 0 to 99" << -1;
        QTest::newRow("count beyond its bits") << "1"
                                               << "256" << -1 << "the Count \"256\" is not a number from 0 to 99" << -1;
        QTest::newRow("letters, count above") << "abc"
                                              << "500" << -1 << kLevelOrCount << shown;
        QTest::newRow("empty count") << "1"
                                     << "" << -1 << kLevelOrCount << shown;
        QTest::newRow("two signs") << "1.2.3"
                                   << "1" << -1 << kLevelOrCount << shown;
    }
    void textBuilt()
    {
        QFETCH(QString, level);
        QFETCH(QString, count);
        QFETCH(int, written);
        QFETCH(QString, why);
        QFETCH(int, saved);
        auto page = std::make_unique<TextPage>();
        SettingsBinder& b = *page->settings();
        b.show(RegLevel, 0x0305);
        test::personTypes(b.control<QLineEdit>(QStringLiteral("Level")), level);
        test::personTypes(b.control<QLineEdit>(QStringLiteral("Count")), count);
        QCOMPARE(b.shown(RegLevel), quint16(0x0305)); // typing sends nothing and shows nothing
        QString refused;
        const auto w = b.wordFor(RegLevel, ValueUse::Write, &refused);
        QCOMPARE(w ? int(*w) : -1, written);
        QCOMPARE(refused, why);
        const auto f = b.wordFor(RegLevel, ValueUse::File);
        QCOMPARE(f ? int(*f) : -1, saved);
        // Write EEPROM's message: the word's own alone, else the row's shape.
        if (!why.isEmpty())
            QCOMPARE(page->eepromRefusalText(RegLevel, refused),
                     why == kLevelOrCount ? why : QStringLiteral("Refused 40014: ") + why);
    }

    // A word without a message of its own is refused in its box's words,
    // as any other value; a file keeps what it last showed.
    void textOfItsOwn()
    {
        auto page = std::make_unique<TextPage>();
        SettingsBinder& b = *page->settings();
        b.show(RegPlain, 900);
        QCOMPARE(b.control<QLineEdit>(QStringLiteral("Plain"))->text(), QStringLiteral("900"));
        test::personTypes(b.control<QLineEdit>(QStringLiteral("Plain")), QStringLiteral("x"));
        QString why;
        QVERIFY(!b.wordFor(RegPlain, ValueUse::Write, &why));
        QCOMPARE(page->eepromRefusalText(RegPlain, why), QStringLiteral("Refused 40015: Plain is not numeric"));
        QCOMPARE(b.wordFor(RegPlain, ValueUse::File), std::optional<quint16>(900));
        test::personTypes(b.control<QLineEdit>(QStringLiteral("Plain")), QStringLiteral("1001"));
        QVERIFY(!b.wordFor(RegPlain, ValueUse::Write, &why));
        QCOMPARE(why, QStringLiteral("the plain value \"1001\" is not a number from 0 to 1000"));
        QCOMPARE(b.wordFor(RegPlain, ValueUse::File), std::optional<quint16>(1001));
        QVERIFY(b.check(RegPlain, 65535).isEmpty()); // a file's word: any the bits hold
        b.setEnabled(false);
        QVERIFY(!b.control(QStringLiteral("Plain"))->isEnabled());
    }
};

QTEST_MAIN(TestSettingFields)
#include "test_settingfields.moc"
