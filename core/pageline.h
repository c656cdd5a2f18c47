#pragma once
// PageLine: what the shared timed block read (registers.h) needs of a page's
// line to its module. The page framework's link implements it; the block
// read itself never touches the serial master.

#include "modcom.h"

#include <functional>

namespace kalvix {

class PageLine {
public:
    // Runs once with the read's own result (the words, or why there are none).
    using BlockDone = std::function<void(const ModCom::Result& result)>;

    virtual ~PageLine() = default;

    // Starts a read of `count` holding registers from `first` without
    // waiting: at once when the line is free, else held until it is (a newer
    // held read replaces an older one, whose `done` never runs). `done` runs
    // from the event loop, never inside the call, and not at all once the
    // line is gone.
    virtual void startBlockRead(int first, int count, BlockDone done) = 0;
    // Whether the reads from `mark` to the one that settles at `settleUs`
    // kept step, as far as the line can tell now (ModCom::stepOf).
    virtual ModCom::Step stepOf(quint64 mark, qint64 settleUs) const = 0;
};

} // namespace kalvix
