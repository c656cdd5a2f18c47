#pragma once
// What a technician's round with the whole program sets up: the program's
// settings (short reply time-outs, the scan at start-up), a scripted user
// interface and value entries, one simulated module behind COM1 (COM2 to
// COM4 lead nowhere), and the main window with the digital input pages (or
// another family's, registerPages),
// started as the program starts, so that its scan finds the module and opens
// its page. A test class derives from it besides QObject and calls these
// from its own slots.

#include "digitalinputpages.h"
#include "mdiform1.h"
#include "pageapi.h"
#include "pagefactory.h"
#include "scriptedui.h"
#include "simmodule.h"
#include "state.h"
#include "valueentry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace kalvix::test {

class ScanFixture {
protected:
    QTemporaryDir dir;
    ScriptedUserInterface ui;
    sim::SimModule sim;
    std::unique_ptr<MDIForm1> w;
    // The page family whose pages the program has (its register function).
    void (*registerPages)() = registerDigitalInputPages;

    // initTestCase: the program's settings names, a reply margin short
    // enough that the scan's unanswered tries cost little and wide enough
    // that a machine busy with many tests never misses the module's answer,
    // and no stored AUTOSCAN (the scan runs at start-up).
    static void scanAtStartUp()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Kalvix"));
        QCoreApplication::setApplicationName(QStringLiteral("Kalvix"));
        QSettings s(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"));
        s.setValue(QStringLiteral("Modbus/ResponseMarginMs"), 150);
        s.remove(QStringLiteral("AUTOSCAN"));
    }

    // The module: `model` at firmware release 2, 9600 baud, address 1. The
    // test sets its registers before startProgram().
    bool useModel(const QString& model)
    {
        if (!sim.setModel(model))
            return false;
        sim.setFirmware(2);
        sim.setBaud(9600);
        sim.setAddress(1);
        return true;
    }

    // The value-entry dialog takes these answers in turn; with none left it
    // is cancelled.
    void answerEntries(const QStringList& answers)
    {
        m_entries = answers;
        setValueEntryRunner([this](QWidget*) {
            shared().ChangeValueOK = !m_entries.isEmpty();
            if (!m_entries.isEmpty())
                shared().ChangeValueResult = m_entries.takeFirst();
        });
    }

    // The module behind COM1, then the program as it starts: the main window
    // shown, then its load, which scans. False when the module cannot start
    // (sim.errorString() says why). `family`: the page family to register
    // (when none is named, the member registerPages).
    bool startProgram(const std::function<void()>& family = {})
    {
        if (!dir.isValid() || !sim.start(dir.filePath(QStringLiteral("com1"))))
            return false;
        sim::pointComAt(1, sim.linkPath());
        for (int n = 2; n <= 4; ++n)
            sim::pointComAt(n, dir.filePath(QStringLiteral("missing%1").arg(n)));
        resetSharedState();
        clearPageCreators();
        if (family)
            family();
        else
            registerPages();
        w = std::make_unique<MDIForm1>();
        w->show();
        w->MDIForm_Load();
        return true;
    }

    // The requests after the scan's answered read of 40001, as "register=count or value".
    QStringList afterScan() const
    {
        const QVector<sim::SimRequest> rs = sim.requests();
        int from = 0;
        for (int i = 0; i < rs.size(); ++i)
            if (rs[i].reg == 40001 && rs[i].outcome == sim::SimOutcome::Answered)
                from = i + 1;
        QStringList out;
        for (int i = from; i < rs.size(); ++i)
            out << QStringLiteral("%1=%2").arg(rs[i].reg).arg(rs[i].countOrValue);
        return out;
    }

    // cleanup: the window before the module it may still talk to.
    void endProgram()
    {
        w.reset();
        setValueEntryRunner({});
        clearPageCreators();
        m_page = nullptr;
    }

    // The page the scan opened (nullptr when it is not a Page); the controls
    // below are that page's.
    template <class Page>
    Page* openedPage(int pageNumber)
    {
        auto* page = qobject_cast<Page*>(dynamic_cast<QWidget*>(pages::loaded(pageNumber)));
        m_page = page;
        return page;
    }

    QWidget* ctl(const QString& name) const
    {
        QWidget* c = m_page ? m_page->findChild<QWidget*>(name) : nullptr;
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    // A label's caption or a text box's text.
    QString text(const QString& name) const
    {
        QWidget* c = ctl(name);
        if (auto* e = qobject_cast<QLineEdit*>(c))
            return e->text();
        return qobject_cast<QLabel*>(c)->text();
    }
    QComboBox* list(const QString& name) const { return qobject_cast<QComboBox*>(ctl(name)); }
    bool checked(const QString& name) const { return qobject_cast<QAbstractButton*>(ctl(name))->isChecked(); }
    // A click as the technician makes it: on a box's or option's mark, in
    // the middle of anything else.
    void press(const QString& name) const
    {
        QWidget* c = ctl(name);
        const bool box = qobject_cast<QCheckBox*>(c) || qobject_cast<QRadioButton*>(c);
        QTest::mouseClick(c, Qt::LeftButton, {}, box ? QPoint(8, c->height() / 2) : c->rect().center());
    }

private:
    QStringList m_entries;
    QWidget* m_page = nullptr;
};

} // namespace kalvix::test
