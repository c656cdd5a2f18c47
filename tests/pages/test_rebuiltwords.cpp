// The words Write EEPROM builds from their controls: every declared word it
// sends whose bits no field (at some firmware release) and no extraBits
// hold goes back with those bits 0. The README's table in "What Write
// EEPROM sends" names each such word with those bits; this test derives the
// same table from every page's declarations and holds the two together.
//
// To see the table the declarations give:
//   KALVIX_PRINT_REBUILT=1 build/tests/pages/test_rebuiltwords
#include "allpagemodels.h"
#include "modelpage.h"
#include "pagefactory.h"
#include "settingfields.h"

#include <QFile>
#include <QSet>
#include <QtTest>
#include <memory>

using namespace kalvix;

namespace {

// One row: model, word, its EEPROM copy (the register Write EEPROM sends),
// the bits sent as 0.
QString rowText(const QString& model, int reg, int sent, quint16 bits)
{
    return QStringLiteral("| %1 | %2 | %3 | 0x%4 |").arg(model).arg(reg).arg(sent).arg(bits, 4, 16, QLatin1Char('0'));
}

// The bits of `w` no field in use at `release` and no extraBits hold.
quint16 rebuiltAt(const WordDecl& w, int release)
{
    quint16 kept = w.extraBits;
    for (const FieldDecl& f : w.fields)
        if (f.inUseAt(release))
            kept |= f.mask();
    return static_cast<quint16>(~kept);
}

// The table the pages' declarations give, one row a line.
QStringList derivedRows()
{
    QStringList rows;
    for (int n = 0; n <= 12; ++n) {
        PageWidget made = createPage(n);
        std::unique_ptr<QWidget> owner(made.widget);
        auto* page = qobject_cast<ModelPage*>(made.widget);
        if (!page || !page->settings())
            continue;
        const QList<int> sent = page->row().eepromRegisters;
        for (const WordDecl& w : page->settings()->words()) {
            if (w.own || !sent.contains(w.eeprom()))
                continue;
            QSet<int> releases{0};
            for (const FieldDecl& f : w.fields)
                releases << f.fromRelease << f.untilRelease;
            quint16 bits = 0;
            for (int release : releases)
                bits |= rebuiltAt(w, release);
            if (bits)
                rows << rowText(page->row().modelName, w.reg, w.eeprom(), bits);
        }
    }
    return rows;
}

// The rows of the README's table in "What Write EEPROM sends".
QStringList readmeRows(QString* problem)
{
    QFile file(QStringLiteral(KALVIX_README));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *problem = QStringLiteral("cannot read ") + file.fileName();
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QStringList rows;
    bool inSection = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("## ")))
            inSection = line == QLatin1String("## What Write EEPROM sends");
        if (!inSection || !line.startsWith(QLatin1String("| ")))
            continue;
        const QStringList cells = line.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (cells.size() != 4 || !cells[3].trimmed().startsWith(QLatin1String("0x")))
            continue; // the header and its rule
        bool ok = false;
        const int reg = cells[1].trimmed().toInt(&ok);
        const int sent = cells[2].trimmed().toInt();
        const auto bits = static_cast<quint16>(cells[3].trimmed().mid(2).toUInt(nullptr, 16));
        rows << (ok ? rowText(cells[0].trimmed(), reg, sent, bits) : line);
    }
    if (rows.isEmpty())
        *problem = QStringLiteral("no table rows in \"What Write EEPROM sends\"");
    return rows;
}

} // namespace

class TestRebuiltWords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::registerAllPageModels(); }

    void readmeNamesEveryRebuiltWord()
    {
        const QStringList derived = derivedRows();
        if (qEnvironmentVariableIsSet("KALVIX_PRINT_REBUILT"))
            qInfo().noquote() << "\n" + derived.join(QLatin1Char('\n'));
        QVERIFY(!derived.isEmpty());
        QString problem;
        const QStringList readme = readmeRows(&problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QStringList missing, extra;
        for (const QString& row : derived)
            if (!readme.contains(row))
                missing << row;
        for (const QString& row : readme)
            if (!derived.contains(row))
                extra << row;
        QVERIFY2(missing.isEmpty() && extra.isEmpty(),
                 qPrintable(QStringLiteral("not in the README:\n%1\nin the README, not in the code:\n%2")
                                .arg(missing.join(QLatin1Char('\n')), extra.join(QLatin1Char('\n')))));
        QCOMPARE(readme.size(), derived.size()); // no row twice
    }
};

QTEST_MAIN(TestRebuiltWords)
#include "test_rebuiltwords.moc"
