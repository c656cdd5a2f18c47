#pragma once
// A page line straight on a ModCom, for test pages that have no link of
// their own: the block read's requests go to the ModCom as they are.

#include "modcom.h"
#include "pageline.h"

namespace kalvix::test {

class ModComLine : public PageLine {
public:
    explicit ModComLine(ModCom& com) : m_com(&com) {}

    void startBlockRead(int first, int count, BlockDone done) override
    {
        m_com->readBlockAsync(first, count, std::move(done));
    }
    ModCom::Step stepOf(quint64 mark, qint64 settleUs) const override { return m_com->stepOf(mark, settleUs); }

private:
    ModCom* m_com;
};

} // namespace kalvix::test
