#pragma once
// What a model page's test sets up around every test function: the program
// state as at start (connection on COM1 at the module's rate, address 1, the
// page as the current page), one simulated module on a pseudo-terminal that
// COM1 leads to, a scripted user interface and scripted value entries. A test
// class derives from it besides QObject and calls setUpPage() from init().
//
//   class TestX : public QObject, test::PageFixture { ...
//       void init() { QVERIFY(setUpPage(PageTamsel, 3, 38400)); ... }
//
// The module and the user interface live as long as the test object; each
// setUpPage() puts the module back to the model's power-on contents with no
// faults and an empty request log.

#include "navigation.h"
#include "pageapi.h"
#include "pagetable.h"
#include "scriptedui.h"
#include "settingsfile.h"
#include "simmodule.h"
#include "state.h"
#include "valueentry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QRadioButton>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace kalvix::test {

class PageFixture {
protected:
    PageFixture()
    {
        setValueEntryRunner([this](QWidget*) {
            SharedState& s = shared();
            entryLimits << qMakePair(s.ChangeValueMin.toInt(), s.ChangeValueMax.toInt());
            const std::optional<QString> answer = entries.isEmpty() ? std::nullopt : entries.dequeue();
            s.ChangeValueOK = answer.has_value();
            if (answer)
                s.ChangeValueResult = *answer;
        });
    }
    ~PageFixture() { setValueEntryRunner({}); }
    PageFixture(const PageFixture&) = delete;
    PageFixture& operator=(const PageFixture&) = delete;

    // The program as it starts with page `pageNumber` chosen, and that page's
    // model behind COM1 at `firmware`, `baud` and address 1. False when the
    // module cannot start (sim->errorString() says why) or the page has no row.
    bool setUpPage(int pageNumber, int firmware, int baud)
    {
        const PageRow* row = pageRow(pageNumber);
        if (!row)
            return false;
        resetSharedState();
        setStartupValues();
        resetNavigation();
        pages::clear();
        SharedState& s = shared();
        s.ComPort = 1;
        s.CommSettings = QStringLiteral("%1,n,8,1").arg(baud);
        s.ModuleAddress = 1;
        s.NrFinestra = pageNumber;

        if (!sim)
            sim = std::make_unique<sim::SimModule>();
        disarm();
        if (!sim->setModel(row->modelName))
            return false;
        sim->setFirmware(firmware);
        sim->setBaud(baud);
        sim->setAddress(1);
        sim->setFollowSettingsWord(true);
        sim->setRestartTimeMs(0);
        sim->setAnimate(false);
        sim->clearFaults();
        if (!sim->isRunning() && !sim->start())
            return false;
        sim::pointComAt(1, sim->linkPath());
        sim->clearRequests();

        ui.clear();
        ui.answers.clear();
        entries.clear();
        entryLimits.clear();
        return true;
    }

    // The page as the navigation makes it, shown; nullptr when it is not a
    // Page or is not shown.
    template <class Page>
    std::unique_ptr<Page> shownPage(int pageNumber, QSize size = QSize(1000, 700))
    {
        PageWidget made = createPage(pageNumber);
        std::unique_ptr<QWidget> widget(made.widget);
        auto* page = qobject_cast<Page*>(widget.get());
        if (!page)
            return nullptr;
        widget.release();
        std::unique_ptr<Page> owned(page);
        owned->resize(size);
        owned->show();
        if (!QTest::qWaitForWindowExposed(owned.get()))
            return nullptr;
        pageUnderTest = owned.get();
        return owned;
    }
    // The page as shownPage() makes it, kept by the fixture until
    // closePage(); nullptr when it is not a Page or is not shown.
    template <class Page>
    Page* openPage(int pageNumber, QSize size = QSize(1000, 700))
    {
        std::unique_ptr<Page> page = shownPage<Page>(pageNumber, size);
        Page* opened = page.get();
        openedPage = std::move(page);
        return opened;
    }
    // What a page test's cleanup() does: the page openPage() made (`page`)
    // is stopped if it still polls and closed, and the module's armed calls
    // and faults are cleared.
    template <class Page>
    void closePage(Page*& page)
    {
        if (page && page->isPolling())
            page->StopCommunication();
        openedPage.reset();
        page = nullptr;
        disarm();
        if (sim)
            sim->clearFaults();
    }
    // Start pressed: true when the page polls and the module answered a few
    // block reads.
    template <class Page>
    bool startPolling(Page* page)
    {
        page->startButton()->click();
        return page->isPolling() && pollRounds();
    }

    // --- the request log ---
    QList<sim::SimRequest> requests(int function) const
    {
        QList<sim::SimRequest> out;
        for (const sim::SimRequest& r : sim->requests())
            if (r.function == function)
                out << r;
        return out;
    }
    QList<sim::SimRequest> writes() const { return requests(6); }
    // The registers of the one-word reads, in order.
    QList<int> singleReads() const
    {
        QList<int> out;
        for (const sim::SimRequest& r : sim->requests())
            if (r.isRead() && r.countOrValue == 1)
                out << r.reg;
        return out;
    }
    // The single-register requests on `reg` (one-word reads and writes), in
    // order: "03" for a read, "06=value" for a write.
    QStringList requestsOn(int reg) const
    {
        QStringList out;
        for (const sim::SimRequest& r : sim->requests()) {
            if (r.reg != reg)
                continue;
            if (r.isRead() && r.countOrValue == 1)
                out << QStringLiteral("03");
            else if (r.isWrite())
                out << QStringLiteral("06=0x%1").arg(r.countOrValue, 4, 16, QLatin1Char('0'));
        }
        return out;
    }
    // "40009=25" for each request.
    static QStringList describe(const QList<sim::SimRequest>& rs)
    {
        QStringList out;
        for (const sim::SimRequest& r : rs)
            out << QStringLiteral("%1=%2").arg(r.reg).arg(r.countOrValue);
        return out;
    }
    static QString hexWord(int w) { return QStringLiteral("0x%1").arg(w, 4, 16, QLatin1Char('0')); }

    // A settings file as the program writes one: each line in double quotes,
    // CR LF after each. False when it cannot be written.
    static bool writeSettingsFile(const QString& path, const QStringList& lines)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        for (const QString& l : lines)
            f.write("\"" + l.toLatin1() + "\"\r\n");
        f.close();
        return f.error() == QFileDevice::NoError;
    }

    // Lets the polling run until the module has answered `n` more requests.
    // False when it does not (the polling stopped).
    // A read's words reach the page once its late window is over (two reply
    // time-outs of the margin in force): that long more.
    bool pollRounds(int n = 3)
    {
        const int goal = sim->requestCount() + n;
        if (!QTest::qWaitFor([&] { return sim->requestCount() >= goal; }, 5000))
            return false;
        const int marginMs =
            QSettings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix")).value("Modbus/ResponseMarginMs", 100).toInt();
        QTest::qWait(2 * (marginMs + 80) + 30);
        return true;
    }

    // Calls `what` once, at the first request the module receives that
    // `match` takes, from inside the wait of whoever sent it. Whatever did
    // not fire is disarmed by disarm() and by the next setUpPage().
    void atRequest(std::function<bool(const sim::SimRequest&)> match, std::function<void()> what)
    {
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = QObject::connect(sim.get(), &sim::SimModule::requestReceived, sim.get(),
                                 [conn, match = std::move(match), what = std::move(what)](const sim::SimRequest& r) {
                                     if (!match(r))
                                         return;
                                     QObject::disconnect(*conn);
                                     what();
                                 });
    }
    void disarm()
    {
        if (sim)
            QObject::disconnect(sim.get(), &sim::SimModule::requestReceived, sim.get(), nullptr);
    }

    // --- settings files ---
    // A settings file of `model` holding `values`, as the program writes one.
    static QByteArray settingsFile(const QString& model, const QStringList& values)
    {
        QByteArray text = "\"DATAFORMAT 1.0 " + model.toLatin1() + "\"\r\n";
        for (const QString& v : values)
            text += "\"" + v.toLatin1() + "\"\r\n";
        return text;
    }
    // File Open's loader on a file holding `content`: LoadData's result.
    bool loadFile(const QByteArray& content)
    {
        QFile f(files.filePath(QStringLiteral("load.txt")));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return false;
        f.close();
        return LoadData(f.fileName());
    }
    // File Open's loader on a file of `model` holding `values` with value
    // `line` (from 1) replaced by `bad`: the one message it showed, empty
    // when it took the file or showed more than one.
    QString refusalOf(const QString& model, QStringList values, int line, const QString& bad)
    {
        values[line - 1] = bad;
        ui.clear();
        if (loadFile(settingsFile(model, values)) || ui.messages.size() != 1)
            return {};
        return ui.messages[0].text;
    }
    // File Save's routine: the bytes of the file it wrote (nothing when it
    // refused).
    std::optional<QByteArray> savedFile()
    {
        const QString name = files.filePath(QStringLiteral("save.txt"));
        QFile::remove(name);
        if (!SaveData(name))
            return std::nullopt;
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    }

    // --- controls ---
    template <class T = QWidget>
    static T* control(const QWidget* page, const QString& name)
    {
        T* w = page->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    // The controls of the page under test (pageUnderTest), by objectName.
    template <class T = QWidget>
    T* ctl(const QString& name) const
    {
        return control<T>(pageUnderTest, name);
    }
    // The caption of a label, or the text of an entry box.
    QString text(const QString& name) const
    {
        if (auto* e = pageUnderTest->findChild<QLineEdit*>(name); e && !pageUnderTest->findChild<QLabel*>(name))
            return e->text();
        return ctl<QLabel>(name)->text();
    }
    bool checked(const QString& name) const { return ctl<QAbstractButton>(name)->isChecked(); }
    QAbstractButton* button(const QString& name) const { return ctl<QAbstractButton>(name); }
    QComboBox* list(const QString& name) const { return ctl<QComboBox>(name); }

    // A left click where the user would click: on a check box or option
    // button its indicator, elsewhere the middle.
    static void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(w, button, {}, clickPoint(w));
    }
    static QPoint clickPoint(const QWidget* w)
    {
        const bool indicator = qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
        return indicator ? QPoint(8, w->height() / 2) : w->rect().center();
    }

    // The page whose controls ctl() and its kin find: the one shownPage()
    // made last, or the one a test made otherwise and set here.
    QPointer<QWidget> pageUnderTest;
    std::unique_ptr<sim::SimModule> sim;
    ScriptedUserInterface ui;
    QTemporaryDir files; // the settings files of loadFile() and savedFile()
    // Value entry: each showing takes the next answer (nullopt: Cancel) and
    // records the limits it was shown with.
    QQueue<std::optional<QString>> entries;
    QList<QPair<int, int>> entryLimits;
    // The page of openPage() (closed before the module goes).
    std::unique_ptr<QWidget> openedPage;
};

} // namespace kalvix::test
