#pragma once
// What the RTD page tests share: the page as the navigation makes it, on
// its simulated module (PageFixture), activated for the settings read, and
// the request log as single reads and writes.

#include "pagefactory.h"
#include "pagefixture.h"
#include "temperaturepages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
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
        m_page->weepButton()->click();
    }
    // "40035=0x0d2f" for each write.
    QStringList writeLog() const
    {
        QStringList out;
        for (const sim::SimRequest& r : writes())
            out << QStringLiteral("%1=%2").arg(r.reg).arg(hexWord(r.countOrValue));
        return out;
    }

    QLabel* label(const QString& name) const { return control<QLabel>(m_page, name); }
    QComboBox* list(const QString& name) const { return control<QComboBox>(m_page, name); }
    QCheckBox* box(const QString& name) const { return control<QCheckBox>(m_page, name); }
    QRadioButton* option(const QString& name) const { return control<QRadioButton>(m_page, name); }
    static QString el(const char* name, int i) { return controlArrayName(QLatin1String(name), i); }
};

} // namespace kalvix::test
