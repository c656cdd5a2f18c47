#pragma once
// What the main window's tests set up around every test function: the shared
// state and page registry as at program start (with the test pages), COM1 to
// COM4 pointing at simulated modules or at paths that do not exist, a
// scripted user interface and the main window. A test class derives from it
// besides QObject and calls these from its own slots.

#include "allpagemodels.h"
#include "mdiform1.h"
#include "pagefactory.h"
#include "scriptedui.h"
#include "simmodule.h"
#include "state.h"
#include "testpage.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <map>
#include <memory>

namespace kalvix::test {

class ShellFixture {
protected:
    std::unique_ptr<ScriptedUserInterface> ui;
    std::unique_ptr<MDIForm1> w;
    QTemporaryDir dir;
    std::map<int, std::unique_ptr<sim::SimModule>> sims; // by COM number

    // initTestCase: the program's settings names, and a short reply margin
    // so that a port without an answer costs little; not so short that a
    // machine busy with many tests misses an answer that comes.
    static void useShortReplyTimeouts(int marginMs)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Kalvix"));
        QCoreApplication::setApplicationName(QStringLiteral("Kalvix"));
        QSettings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"))
            .setValue(QStringLiteral("Modbus/ResponseMarginMs"), marginMs);
    }

    // init, before the window: program-start state, every model's row and
    // list with the test pages, no module.
    void resetProgram()
    {
        resetSharedState();
        registerAllPageModels();
        registerTestPages();
        pageLog().clear();
        noModules();
    }
    void createWindow()
    {
        ui = std::make_unique<ScriptedUserInterface>();
        w = std::make_unique<MDIForm1>();
    }
    // cleanup: the window before the modules it may still talk to.
    void destroyWindow()
    {
        w.reset();
        ui.reset();
        sims.clear();
    }

    // Every COM number leads to a path that does not exist.
    void noModules()
    {
        sims.clear();
        for (int n = 1; n <= 4; ++n)
            sim::pointComAt(n, dir.filePath(QStringLiteral("missing%1").arg(n)));
    }
    // Starts a module behind COM`com`; nullptr when it cannot start.
    sim::SimModule* moduleOn(int com, std::unique_ptr<sim::SimModule> module)
    {
        if (!module->start(dir.filePath(QStringLiteral("com%1").arg(com))))
            return nullptr;
        sim::pointComAt(com, module->linkPath());
        sim::SimModule* raw = module.get();
        sims[com] = std::move(module);
        return raw;
    }

    // The program as it starts: the main window shown, then its load.
    void startProgram()
    {
        w->show();
        w->MDIForm_Load();
    }

    // The stored AUTOSCAN value; an invalid value removes it (scan at start-up).
    static void setStoredAutoScan(const QVariant& value)
    {
        QSettings s(QStringLiteral("Kalvix"), QStringLiteral("Kalvix"));
        if (value.isValid())
            s.setValue(QStringLiteral("AUTOSCAN"), value);
        else
            s.remove(QStringLiteral("AUTOSCAN"));
        s.sync();
    }
    static QVariant storedAutoScan()
    {
        return QSettings(QStringLiteral("Kalvix"), QStringLiteral("Kalvix")).value(QStringLiteral("AUTOSCAN"));
    }
};

} // namespace kalvix::test
