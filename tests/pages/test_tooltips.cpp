// Every tooltip of every model page as the page is made, against the list
// kept beside this test (tooltips.txt): the texts a technician reads over a
// control, register numbers included, do not change when the code that
// builds them does.
//
// After a deliberate change of a text, write the list anew:
//   KALVIX_WRITE_TOOLTIPS=1 build/tests/pages/test_tooltips
#include "allpagemodels.h"
#include "pagefactory.h"
#include "pageregistry.h"
#include "state.h"

#include <QFile>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace kalvix;

namespace {

// A widget's place in its page: the objectNames (or class names and the
// position among siblings of that class, for a widget without a name) from
// the page down.
QString placeOf(const QWidget* w, const QWidget* page)
{
    QStringList parts;
    for (const QObject* o = w; o && o != page; o = o->parent()) {
        QString part = o->objectName();
        if (part.isEmpty()) {
            const char* cls = o->metaObject()->className();
            int index = 0;
            if (const QObject* p = o->parent())
                for (const QObject* sib : p->children()) {
                    if (sib == o)
                        break;
                    if (sib->objectName().isEmpty() && qstrcmp(sib->metaObject()->className(), cls) == 0)
                        ++index;
                }
            part = QStringLiteral("%1#%2").arg(QLatin1String(cls)).arg(index);
        }
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

QString escaped(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return text;
}

QStringList tooltipsOfEveryPage()
{
    QStringList lines;
    for (int n = 0; n <= 12; ++n) {
        PageWidget made = createPage(n);
        std::unique_ptr<QWidget> page(made.widget);
        if (!page) {
            lines << QStringLiteral("%1\t(no page)").arg(n);
            continue;
        }
        QStringList own;
        QList<QWidget*> widgets = page->findChildren<QWidget*>();
        widgets.prepend(page.get());
        for (const QWidget* w : widgets)
            if (!w->toolTip().isEmpty())
                own << QStringLiteral("%1\t%2\t%3").arg(n).arg(placeOf(w, page.get()), escaped(w->toolTip()));
        std::sort(own.begin(), own.end());
        lines << own;
    }
    return lines;
}

} // namespace

class TestTooltips : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::registerAllPageModels(); }

    void everyPageAsKept()
    {
        const QStringList now = tooltipsOfEveryPage();
        const QString path = QStringLiteral(KALVIX_TOOLTIPS_LIST);
        if (qEnvironmentVariableIsSet("KALVIX_WRITE_TOOLTIPS")) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write((now.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            QSKIP("tooltips.txt written anew");
        }
        QFile in(path);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
        QStringList kept = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        while (!kept.isEmpty() && kept.last().isEmpty())
            kept.removeLast();
        for (int i = 0; i < std::max(now.size(), kept.size()); ++i) {
            const QString a = i < now.size() ? now[i] : QStringLiteral("(none)");
            const QString b = i < kept.size() ? kept[i] : QStringLiteral("(none)");
            QVERIFY2(a == b, qPrintable(QStringLiteral("line %1:\n  now:  %2\n  kept: %3").arg(i + 1).arg(a, b)));
        }
    }
};

QTEST_MAIN(TestTooltips)
#include "test_tooltips.moc"
