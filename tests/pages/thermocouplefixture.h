#pragma once
// What the Hobrel and Wexlin page tests share (both thermocouple pages with
// the same displays): the page, its meters, Start, Stop, the wait for a
// shown value and the cleanup after each test function.

#include "armetor.h"
#include "dlgcalform.h"
#include "pagefixture.h"

#include <memory>

namespace kalvix::test {

template <class Page>
class ThermocoupleFixture : public PageFixture {
protected:
    std::unique_ptr<Page> m_page;

    ARMetor* meter(int i) const { return ctl<ARMetor>(QStringLiteral("BargHobrel(%1)").arg(i)); }
    bool start() { return startPolling(m_page.get()); }
    void stop() { m_page->stopButton()->click(); }
    // Waits until input 1 shows `value`, then a few display passes more.
    bool showsValue(int value)
    {
        return QTest::qWaitFor([&] { return text(QStringLiteral("ValueHobrel(0)")) == QString::number(value); }, 5000)
               && pollRounds(4);
    }
    // What the tests' cleanup() does: a page that still polls is stopped and
    // closed, the calibration dialog's runner, the module's armed calls and
    // faults and the registered pages are cleared.
    void closeThermocouplePage()
    {
        if (m_page && m_page->isPolling())
            stop();
        m_page.reset();
        setCalFormRunner({});
        disarm();
        if (sim)
            sim->clearFaults();
        clearPageModels();
    }
};

} // namespace kalvix::test
