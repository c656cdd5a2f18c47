#pragma once
// A page line straight on a ModCom, for test pages that have no link of
// their own: the block read's requests go to the ModCom as they are.

#include "modcom.h"
#include "pageline.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace kalvix::test {

class ModComLine : public PageLine {
public:
    explicit ModComLine(ModCom& com) : m_com(&com) {}

    void startBlockRead(int first, int count, BlockDone done) override
    {
        m_com->readBlockAsync(first, count, std::move(done));
    }
    bool lineBusy() const override { return m_com->CommBusy(); }
    bool waitWhileBusy() override
    {
        QPointer<ModCom> com(m_com);
        com->waitWhileBusy();
        return !com.isNull();
    }
    void takeBlockReport() override { QCoreApplication::sendPostedEvents(m_com, QEvent::MetaCall); }

private:
    ModCom* m_com;
};

} // namespace kalvix::test
