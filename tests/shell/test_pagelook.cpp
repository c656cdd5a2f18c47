// What every model page looks like as it opens: its window caption, and,
// opened from the main window at the size the program gives it, no caption,
// button or list entry cut short and no caption touching a control beside it.
//
// With KALVIX_GRAB_DIR set, each page is also saved there as <form>.png.
#include "shellfixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QtTest>
#include <memory>

using namespace kalvix;

namespace {

// The widest line of a caption as drawn (mnemonic ampersands left out).
int textWidth(const QFontMetrics& fm, QString text)
{
    // The doubled ampersand is parked as a control character before single ones go, so a literal &
    // survives: "R&&D &Set" is measured as "R&D Set".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// The room a label gives its text.
QRect textRoom(const QLabel* l)
{
    QRect r = l->contentsRect();
    const int m = l->margin();
    r.adjust(m, m, -m, -m);
    // With no positive indent set, a framed label loses half the width of an x and an unframed one
    // loses nothing. A centred label matches neither branch below and keeps its full width.
    const int indent = l->indent() > 0
                           ? l->indent()
                           : (l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0);
    if (l->alignment() & Qt::AlignLeft)
        r.setLeft(r.left() + indent);
    else if (l->alignment() & Qt::AlignRight)
        r.setRight(r.right() - indent);
    return r;
}

// Where the label's text stands, in the label's coordinates.
QRect textRect(const QLabel* l)
{
    const QRect room = textRoom(l);
    const QFontMetrics fm = l->fontMetrics();
    const int lines = l->text().count(QLatin1Char('\n')) + 1;
    // The size is capped at the room, so text 120 px wide in a room of 100 counts as 100 here. The
    // overflow itself is reported by the width check in nothingClippedOrTouching.
    const QSize size(qMin(textWidth(fm, l->text()), room.width()), qMin(fm.height() * lines, room.height()));
    return QStyle::alignedRect(l->layoutDirection(), l->alignment(), size, room);
}

bool isControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
           || (qobject_cast<const QLabel*>(w) && !w->inherits("QToolTip"));
}

// page must be an ancestor of w, as mapTo requires. Only the corner moves: (3, 0) in a label at
// (10, 20) of a group at (100, 50) becomes (113, 70).
QRect onPage(const QWidget* w, const QWidget* page, const QRect& r)
{
    return QRect(w->mapTo(page, r.topLeft()), r.size());
}

} // namespace

// QObject has to stay the first base, because moc requires it.
class TestPageLook : public QObject, test::ShellFixture {
    Q_OBJECT

    // The page chosen in the main window, as large as the program opens it.
    QWidget* shown(int pageNumber)
    {
        // The page is reached through the active subwindow, so this relies on choosePage leaving
        // the chosen page's window active.
        w->choosePage(pageNumber);
        QMdiSubWindow* sub = w->findChild<QMdiArea*>()->activeSubWindow();
        if (!sub || !QTest::qWaitForWindowExposed(sub))
            return nullptr;
        // Pending layout and resize events are handled first, so the geometry measured later is
        // the settled one.
        QApplication::processEvents();
        return sub->widget();
    }

    // Both tests take their rows from here. Captions are compared exactly, so the double space in
    // some of them and the single one in others matter.
    static void pageRows()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Tamsel") << int(PageTamsel) << "Tamsel  WINDOW";
        QTest::newRow("Korvik") << int(PageKorvik) << "Korvik  WINDOW";
        QTest::newRow("Dravon") << int(PageDravon) << "Dravon WINDOW";
        QTest::newRow("Meralt") << int(PageMeralt) << "Meralt  WINDOW";
        QTest::newRow("Gaveth") << int(PageGaveth) << "Gaveth WINDOW";
        QTest::newRow("Hobrel") << int(PageHobrel) << "Hobrel WINDOW";
        QTest::newRow("Ulvane") << int(PageUlvane) << "Ulvane  WINDOW";
        QTest::newRow("Wexlin") << int(PageWexlin) << "Wexlin WINDOW";
        QTest::newRow("Lintor") << int(PageLintor) << "Lintor WINDOW";
        QTest::newRow("Pemmet") << int(PagePemmet) << "Pemmet WINDOW";
        QTest::newRow("Presko") << int(PagePresko) << "Presko";
        QTest::newRow("Brisko") << int(PageBrisko) << "Brisko";
        QTest::newRow("Pemmet2") << int(PagePemmet2) << "Pemmet2 WINDOW";
    }

private Q_SLOTS:
    void initTestCase()
    {
        useShortReplyTimeouts(150);
        setStoredAutoScan(QStringLiteral("FALSE"));
    }
    void init()
    {
        // The program's own pages (not the shell tests' stand-ins), no module.
        resetSharedState();
        // Creators are replaced before the main window is built and the program starts. This runs
        // for every data row, so each page opens in a fresh window.
        clearPageCreators();
        test::registerAllPageModels();
        noModules();
        createWindow();
        startProgram();
    }
    // Qt Test calls this after a failed row too, so its window does not linger into the next one.
    void cleanup() { destroyWindow(); }

    void captions_data() { pageRows(); }
    void captions()
    {
        QFETCH(int, page);
        // The page is made outside the main window and owned here, so it is gone before cleanup()
        // destroys that window.
        std::unique_ptr<QWidget> made(createPage(page).widget);
        QVERIFY(made);
        QTEST(made->windowTitle(), "caption");
    }

    // At the page's own size every caption and every list entry fits its
    // control, and no caption's text runs into another control.
    void nothingClippedOrTouching_data() { pageRows(); }
    void nothingClippedOrTouching()
    {
        QFETCH(int, page);
        QWidget* p = shown(page);
        QVERIFY(p);
        // The picture is taken before any check, so a page that fails is saved as well. save()
        // does not create the folder, which must already exist.
        if (const QByteArray grabs = qgetenv("KALVIX_GRAB_DIR"); !grabs.isEmpty())
            p->grab().save(QDir(QString::fromLocal8Bit(grabs)).filePath(p->objectName() + QStringLiteral(".png")));

        // Faults are gathered instead of stopping at the first, so one run lists everything wrong
        // on the page.
        QStringList faults;
        const QList<QWidget*> all = p->findChildren<QWidget*>();
        QList<QWidget*> controls;
        for (QWidget* c : all)
            if (c->isVisibleTo(p) && isControl(c))
                controls << c;

        for (QWidget* c : controls) {
            if (auto* l = qobject_cast<QLabel*>(c)) {
                // Wrapped and rich text has no fixed lines to measure. Such labels are skipped
                // only as the caption under test; they still count as neighbours that another
                // caption may touch.
                if (l->text().isEmpty() || l->wordWrap() || Qt::mightBeRichText(l->text()))
                    continue;
                const int need = textWidth(l->fontMetrics(), l->text());
                const int room = textRoom(l).width();
                if (need > room)
                    faults << QStringLiteral("%1 \"%2\": %3 px wide in %4")
                                  .arg(l->objectName(), l->text())
                                  .arg(need)
                                  .arg(room);
                // Two pixels at least between a caption's text and the control beside it.
                const QRect text = onPage(l, p, textRect(l)).adjusted(-2, 0, 2, 0);
                // The widening is sideways only. Text covering x 10 to 49 is tested as 8 to 51, so
                // a control starting at 51 is a fault and one at 52 passes.
                for (QWidget* other : controls) {
                    // A control lying inside another overlaps it by design.
                    if (other == l || l->isAncestorOf(other) || other->isAncestorOf(l))
                        continue;
                    // The neighbour counts with its whole rectangle, even if it is a label with
                    // little text. Two labels are compared twice, with the roles swapped.
                    const QRect r = onPage(other, p, other->rect());
                    if (text.intersects(r))
                        faults << QStringLiteral("%1 \"%2\" touches %3")
                                      .arg(l->objectName(), l->text(), other->objectName());
                }
            } else if (auto* box = qobject_cast<QComboBox*>(c)) {
                // The option is filled by hand because QComboBox keeps initStyleOption protected.
                // Editable and frame are set since the style may use them to place the edit field.
                QStyleOptionComboBox opt;
                opt.initFrom(box);
                opt.editable = box->isEditable();
                opt.frame = box->hasFrame();
                const int room =
                    box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width();
                // Every entry is measured, not just the current one, since any of them may be
                // selected later.
                for (int i = 0; i < box->count(); ++i) {
                    const int need = textWidth(box->fontMetrics(), box->itemText(i));
                    if (need > room)
                        faults << QStringLiteral("%1 \"%2\": %3 px wide in %4")
                                      .arg(box->objectName(), box->itemText(i))
                                      .arg(need)
                                      .arg(room);
                }
            } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
                if (b->text().isEmpty())
                    continue;
                // The hint comes from the button itself and covers what surrounds the text, such
                // as a frame or a check mark, so text width alone would not do.
                const QSize hint = b->minimumSizeHint();
                if (b->width() < hint.width())
                    faults << QStringLiteral("%1 \"%2\": %3 px wide, needs %4")
                                  .arg(b->objectName(), b->text())
                                  .arg(b->width())
                                  .arg(hint.width());
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPageLook)
#include "test_pagelook.moc"
