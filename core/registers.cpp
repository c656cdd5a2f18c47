#include "registers.h"

#include "pageapi.h"
#include "pageline.h"
#include "state.h"

#include <QVector>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

namespace kalvix {

namespace {

const QString kLabelOk = QStringLiteral("OK");
const QString kLabelError = QStringLiteral("ERROR! Wrong Comm.");

constexpr int kFirstHolding = 40001;
constexpr int kLastHolding = 49999;

// One block read as the tick asked for it: everything is taken at the tick,
// so a later change of ReadStartAddress or of the Ulvane page's commstep does
// not bend a read already on its way.
struct BlockRequest {
    int first = 0;
    int count = 0;
    int ioType = 0;
    QVariant* target = nullptr; // element 1
    int capacity = 0;
    BlockExtraReads extra; // the page's single reads after the block
};

// Per page number: the read on its way and the tick held behind it.
struct PollState {
    ModelPageApi* page = nullptr;
    quint64 token = 0;
    bool busy = false;
    std::optional<BlockRequest> held;
};

std::map<int, PollState> g_poll;

// The state of this page number, started afresh when the page was reloaded.
PollState& pollStateFor(int n, ModelPageApi* page)
{
    const quint64 token = pages::loadToken(n);
    PollState& st = g_poll[n];
    if (st.page != page || st.token != token)
        st = PollState{page, token, false, std::nullopt};
    return st;
}

// The state for a completion, or nullptr when the page it was made for is no
// longer loaded (unloaded, or replaced by a new loading).
PollState* liveState(int n, ModelPageApi* page, quint64 token)
{
    if (pages::loaded(n) != page || pages::loadToken(n) != token)
        return nullptr;
    auto it = g_poll.find(n);
    if (it == g_poll.end() || it->second.page != page || it->second.token != token)
        return nullptr;
    return &it->second;
}

// The completion may change the buffer and label only while its page is the
// polling page.
bool stillPolling(int n)
{
    const SharedState& s = shared();
    return s.StartComm && s.nrFinestra() == n;
}

QVariant wordValue(quint16 w, int ioType) { return ioType == 5 ? QVariant(int(qint16(w))) : QVariant(int(w)); }

void startRead(int n, PollState& st, const BlockRequest& req);

void finish(int n, ModelPageApi* page, quint64 token, bool ok)
{
    if (!liveState(n, page, token))
        return;
    if (stillPolling(n)) {
        page->blockReadDone(ok);
        const bool shown = page->afterBlockRead(ok);
        // afterBlockRead may wait (letting messages run): look again.
        if (!liveState(n, page, token))
            return;
        if (stillPolling(n))
            page->setMessageLabel(shown ? kLabelOk : kLabelError);
    }
    PollState* st = liveState(n, page, token);
    if (!st)
        return;
    st->busy = false;
    if (st->held) {
        const BlockRequest next = *st->held;
        st->held.reset();
        if (stillPolling(n))
            startRead(n, *st, next);
    }
}

// The page's single reads after the block, one after the other.
void readExtra(int n, ModelPageApi* page, quint64 token, BlockRequest req, int k, bool allOk)
{
    if (k == req.extra.count || !stillPolling(n)) {
        finish(n, page, token, allOk);
        return;
    }
    page->line().startBlockRead(req.extra.first + k, 1, [n, page, token, req, k, allOk](const ModCom::Result& r) {
        if (!liveState(n, page, token))
            return;
        const bool ok = r.ok() && r.words.size() == 1;
        if (ok && stillPolling(n))
            req.target[req.extra.element - 1 + k] = wordValue(r.word(), 5);
        readExtra(n, page, token, req, k + 1, allOk && ok);
    });
}

void blockDone(int n, ModelPageApi* page, quint64 token, const BlockRequest& req, const ModCom::Result& r)
{
    if (!liveState(n, page, token))
        return;
    const bool ok = r.ok() && r.words.size() == req.count;
    // A failed read leaves the buffer as it was.
    if (ok && stillPolling(n)) {
        for (int i = 0; i < req.count; ++i)
            req.target[i] = wordValue(r.word(i), req.ioType);
    }
    if (req.extra.count > 0 && req.extra.element >= 1 && req.capacity >= req.extra.element + req.extra.count - 1) {
        // The label reports "OK" only when the block and every extra read succeeded.
        readExtra(n, page, token, req, 0, ok);
        return;
    }
    finish(n, page, token, ok);
}

bool requestIsSound(const BlockRequest& r)
{
    return r.target && r.count >= 1 && r.count <= r.capacity && r.first >= kFirstHolding
           && r.first + r.count - 1 <= kLastHolding;
}

void startRead(int n, PollState& st, const BlockRequest& req)
{
    ModelPageApi* page = st.page;
    const quint64 token = st.token;
    st.busy = true;
    if (!requestIsSound(req)) {
        // Nothing sensible to ask the module for (no block set, or a block
        // longer than the page's buffer): report a failed read, send nothing.
        blockDone(n, page, token, req, {ModCom::Outcome::NotOpen, {}, QStringLiteral("No block to read")});
        return;
    }
    page->line().startBlockRead(req.first, req.count,
                                [n, page, token, req](const ModCom::Result& r) { blockDone(n, page, token, req, r); });
}

// The page LeggiModulo acts on, or nullptr when it does nothing.
ModelPageApi* currentPollingPage(int* number)
{
    const SharedState& s = shared();
    if (!s.StartComm)
        return nullptr;
    const int n = s.nrFinestra();
    if (!modelPageInfo(n))
        return nullptr;
    *number = n;
    return pages::loaded(n);
}

} // namespace

void LeggiModulo()
{
    int n = 0;
    ModelPageApi* page = currentPollingPage(&n);
    if (!page)
        return;
    const SharedState& s = shared();
    BlockRequest req;
    req.first = s.ReadStartAddress.value_or(0);
    req.count = s.ReadCount;
    req.ioType = page->blockIoType();
    req.target = page->blockTarget();
    req.capacity = req.target ? page->blockTargetSize() : 0;
    req.extra = page->blockExtraReads();

    PollState& st = pollStateFor(n, page);
    if (st.busy) {
        st.held = req; // a newer tick replaces an older held one
        return;
    }
    startRead(n, st, req);
}

void Delay(int ms)
{
    if (ms <= 0)
        return;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    // Sleeping keeps the thread (and its window messages) blocked just as
    // spinning would, without burning a core.
    while (Clock::now() < deadline)
        std::this_thread::sleep_until(deadline);
}

int WordHighByte(int w) { return (w >> 8) & 0xFF; }

int ByteShiftRight4(int b) { return ((b >> 4) & 0x07) | (b & 0x80); }

int WordShiftLeft8(int w) { return ((w & 0x7FFF) << 8) | (w & 0x8000); }

int WordShiftLeft16(int w) { return ((w & 0x7FFF) << 16) | (w & 0x8000); }

QString DotToComma(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('.'));
    if (at < 0)
        return text;
    QString out = text;
    out[at] = QLatin1Char(',');
    return out;
}

} // namespace kalvix
