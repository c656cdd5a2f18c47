#pragma once
// A model page for tests of the shared services: its line is a real ModCom
// (through ModComLine), it keeps its message label as a string, and lets the
// test choose page number, block target, io type and what happens after a
// block read. Register it with load(); it unregisters itself when destroyed.
//
//   kalvix::test::TestPage page(kalvix::PageKorvik);
//   page.ioType = 5;
//   page.modCom().CommPort = 1; ...
//   page.load();                       // pages::loaded(1) == &page
//   shared().StartComm = true; shared().NrFinestra = 1;
//   LeggiModulo();
//   QTRY_COMPARE(page.label, QString("OK"));

#include "modcom.h"
#include "modcomline.h"
#include "pageapi.h"
#include "state.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace kalvix::test {

class TestPage : public ModelPageApi {
public:
    explicit TestPage(int number = PageKorvik, QString model = QStringLiteral("Test"))
        : number(number), model(std::move(model)), m_modCom(std::make_unique<ModCom>()), m_line(*m_modCom)
    {}
    ~TestPage() override { unload(); }
    TestPage(const TestPage&) = delete;
    TestPage& operator=(const TestPage&) = delete;

    // Register with / remove from the page registry under `number`.
    void load() { pages::announceLoaded(number, this); }
    void unload() { pages::announceUnloaded(number, this); }

    // Block target like the Ulvane page: ReadBufferA while commstep is 1,
    // else ReadBufferB (commstep 0 leaves `target` in charge).
    void useCommstep(int step) { commstep = step; }

    ModCom& modCom() { return *m_modCom; }

    // --- ModelPageApi ---
    int pageNumber() const override { return number; }
    QString modelName() const override { return model; }
    PageLine& line() override { return m_line; }
    void setMessageLabel(const QString& text) override
    {
        label = text;
        labelHistory << text;
    }
    QString messageLabel() const override { return label; }
    int blockIoType() const override { return ioType; }
    QVariant* blockTarget() override
    {
        if (commstep == 1)
            return &shared().ReadBufferA[1];
        if (commstep != 0)
            return &shared().ReadBufferB[1];
        return target ? target : ModelPageApi::blockTarget();
    }
    int blockTargetSize() override
    {
        if (commstep == 0 && target)
            return targetSize;
        return ModelPageApi::blockTargetSize();
    }
    BlockExtraReads blockExtraReads() const override { return extraReads; }
    bool afterBlockRead(bool ok) override
    {
        afterBlockReadCalls << ok;
        return onAfterBlockRead ? onAfterBlockRead(ok) : ok;
    }
    void setStartEnabled(bool on) override { startEnabled = on; }
    void stopTimers() override { timersStopped = true; }

    // --- what the test sets and reads ---
    int number;
    QString model;
    int ioType = 0;                  // 5: signed words
    QVariant* target = nullptr;      // element 1 of a buffer of the test's own
    int targetSize = 0;              // its length
    int commstep = 0;                // 1: ReadBufferA, 2..: ReadBufferB, 0: target
    BlockExtraReads extraReads;      // single reads after the block
    QString label;                   // the message label
    QStringList labelHistory;        // every text the label was given
    QList<bool> afterBlockReadCalls; // outcome passed to each afterBlockRead
    std::function<bool(bool)> onAfterBlockRead;
    bool startEnabled = true;
    bool timersStopped = false;

private:
    std::unique_ptr<ModCom> m_modCom;
    ModComLine m_line;
};

} // namespace kalvix::test
