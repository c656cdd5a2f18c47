#pragma once
// What the RTD page tests share: the page as the navigation makes it, on
// its simulated module (PageFixture), activated for the settings read, and
// the request log as single reads and writes.

#include "personedit.h"
#include "pagefactory.h"
#include "pagefixture.h"
#include "temperaturepages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace kalvix::test {

template <class Page>
class RtdFixture : public PageFixture {
protected:
    std::unique_ptr<QWidget> m_widget;
    Page* m_page = nullptr;

    // The page `pageNumber` made and shown, its module `model` (empty: the
    // page's own) at `firmware`, 9600 baud, address 1, no parity.
    bool open(int pageNumber, int firmware, const QString& model = QString())
    {
        QLocale::setDefault(QLocale::c()); // the displays use the system's decimal sign
        close();
        registerTemperaturePages();
        if (!setUpPage(pageNumber, firmware, 9600))
            return false;
        if (!model.isEmpty()) {
            sim->setModel(model);
            sim->setFirmware(firmware);
            sim->setBaud(9600);
            sim->setAddress(1);
        }
        sim->setParity('n'); // an earlier write may have changed it
        PageWidget made = createPage(pageNumber);
        m_widget.reset(made.widget);
        m_page = qobject_cast<Page*>(made.widget);
        if (!m_page)
            return false;
        m_page->resize(900, 800);
        m_page->show();
        return QTest::qWaitForWindowExposed(m_page);
    }
    void close()
    {
        m_widget.reset();
        m_page = nullptr;
        clearPageCreators();
    }
    // Activation while RtdFlagsRead is clear: the settings read, logged afresh.
    void activate()
    {
        sim->clearRequests();
        m_page->windowActivated();
    }
    // The settings read, then Start (logged afresh) with another page's
    // leftover 999 in ReadBuffer element 2: polling, the first value still
    // the "0" of the settings read.
    bool activateAndStartOverLeftover()
    {
        activate();
        shared().ReadBuffer[2] = 999;
        sim->clearRequests();
        m_page->startButton()->click();
        return m_page->isPolling() && label(el("labTI_RTD", 0))->text() == QLatin1String("0");
    }
    // Write EEPROM, logged afresh.
    void writeEeprom()
    {
        sim->clearRequests();
        m_page->writeEepromButton()->click();
    }
    // "40035=0x0d2f" for each write.
    QStringList writeLog() const
    {
        QStringList out;
        for (const sim::SimRequest& r : writes())
            out << QStringLiteral("%1=%2").arg(r.reg).arg(hexWord(r.countOrValue));
        return out;
    }

    // Write EEPROM and Module Reset: "on off" for Write EEPROM enabled,
    // Module Reset disabled.
    QString actionButtons() const
    {
        auto state = [](const QWidget* w) { return w->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"); };
        return state(m_page->writeEepromButton()) + QLatin1Char(' ') + state(m_page->resetButton());
    }

    // Start switches both action buttons off first; one that fails gives
    // Write EEPROM back, one refused before it began gives neither.
    static void startActionCases()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("the page's module") << "module"
                                           << "off off";
        QTest::newRow("another model") << "other"
                                       << "on off";
        QTest::newRow("line in use") << "busy"
                                     << "off off";
        QTest::newRow("port held open") << "open"
                                        << "off off";
    }
    void checkStartActions()
    {
        QFETCH(QString, how);
        activate();
        QCOMPARE(actionButtons(), QStringLiteral("on on"));
        if (how == QLatin1String("other"))
            sim->injectFault(sim::SimFault::WrongModel, 1, 0x07);
        if (how == QLatin1String("busy"))
            shared().StartComm = true; // as while another page polls
        if (how == QLatin1String("open"))
            QVERIFY(m_page->link().modCom().setPortOpen(true));
        sim->clearRequests();
        ui.clear();
        m_page->startButton()->click();
        QTEST(actionButtons(), "buttons");
        const bool refused = how == QLatin1String("busy") || how == QLatin1String("open");
        QCOMPARE(sim->requests().isEmpty(), refused);
        QCOMPARE(m_page->isPolling(), how == QLatin1String("module"));
        QCOMPARE(ui.messages.size(), how == QLatin1String("other") ? 1 : 0);
        QCOMPARE(m_page->startButton()->isEnabled(), how != QLatin1String("module"));
        if (m_page->isPolling()) {
            // Stop gives Write EEPROM back only.
            m_page->stopButton()->click();
            QCOMPARE(actionButtons(), QStringLiteral("on off"));
        }
        if (how == QLatin1String("busy"))
            shared().StartComm = false;
        m_page->link().modCom().setPortOpen(false);
    }

    // Write EEPROM gives both action buttons back however it ends (written
    // in full: the page's own Write EEPROM tests).
    static void eepromActionCases()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another model") << "other";
        QTest::newRow("settings not read") << "unread";
        QTest::newRow("value refused") << "value";
    }
    void checkEepromGivesActionsBack()
    {
        QFETCH(QString, how);
        if (how == QLatin1String("unread"))
            sim->injectFault(sim::SimFault::Exception, 1); // the activation read fails
        activate();
        // Module Reset off, as a Start against another model leaves it.
        sim->injectFault(sim::SimFault::WrongModel, 1, 0x07);
        m_page->startButton()->click();
        QCOMPARE(actionButtons(), QStringLiteral("on off"));
        if (how == QLatin1String("other"))
            sim->injectFault(sim::SimFault::WrongModel, 1, 0x07);
        if (how == QLatin1String("value"))
            test::personEnters(label(QStringLiteral("labModuleAddress")), QStringLiteral("0"));
        ui.clear();
        writeEeprom();
        QCOMPARE(actionButtons(), QStringLiteral("on on"));
        QVERIFY(writes().isEmpty());
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(!m_page->link().modCom().PortOpen());
    }

    QLabel* label(const QString& name) const { return control<QLabel>(m_page, name); }
    QComboBox* list(const QString& name) const { return control<QComboBox>(m_page, name); }
    QCheckBox* box(const QString& name) const { return control<QCheckBox>(m_page, name); }
    QRadioButton* option(const QString& name) const { return control<QRadioButton>(m_page, name); }
    static QString el(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }
};

} // namespace kalvix::test
