#include "registers.h"

#include "pageapi.h"
#include "pageline.h"
#include "state.h"
#include "ui.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVector>
#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <thread>

namespace kalvix {

namespace {

const QString kLabelOk = QStringLiteral("OK");
const QString kLabelError = QStringLiteral("ERROR! Wrong Comm.");
const QString kOutOfStepText = QStringLiteral("Line out of step: values held");
// Ticks read and not yet judged: more than this and the oldest is dropped.
constexpr size_t kMostUnsettled = 16;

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

// One tick's reads: the block and the page's single reads after it. Its
// words reach the page's buffer only once the line has told that they kept
// step (settle): a reply sent twice or late shows itself after the reads
// it shifted, by a frame nobody asked for.
struct Tick {
    BlockRequest req;
    bool ok = true;                         // every read of the tick answered
    QVector<quint16> block;                 // the block's words (empty: failed)
    QVector<std::optional<quint16>> extras; // each single read's word
    std::optional<quint64> mark;            // the line's step mark at its first read
    qint64 settleUs = 0;                    // when its last read settles
};

// Per page number: the read on its way, the tick held behind it, and the
// ticks read but not yet judged.
struct PollState {
    ModelPageApi* page = nullptr;
    quint64 token = 0;
    bool busy = false;
    std::optional<BlockRequest> held;
    Tick reading;
    std::deque<Tick> unsettled;
    bool settleTimer = false;
};

std::map<int, PollState> g_poll;

// The state of this page number, started afresh when the page was reloaded.
PollState& pollStateFor(int n, ModelPageApi* page)
{
    const quint64 token = pages::loadToken(n);
    PollState& st = g_poll[n];
    if (st.page != page || st.token != token) {
        st = PollState{};
        st.page = page;
        st.token = token;
    }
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
void settle(int n, ModelPageApi* page, quint64 token);

// What the page is told of a tick: its words in the buffer (only while its
// page still polls), then the outcome, as every block read reports it.
void report(int n, ModelPageApi* page, quint64 token, const Tick& tick, bool inStep)
{
    if (!stillPolling(n))
        return;
    if (inStep) {
        for (int i = 0; i < tick.block.size(); ++i)
            tick.req.target[i] = wordValue(tick.block[i], tick.req.ioType);
        for (int k = 0; k < tick.extras.size(); ++k)
            if (tick.extras[k])
                tick.req.target[tick.req.extra.element - 1 + k] = wordValue(*tick.extras[k], 5);
        if (tick.ok && ui().status(1) == kOutOfStepText)
            setStatusText(1, QString());
    } else if (ui().status(1).isEmpty()) {
        // A failure told there stands: the label tells this one too.
        setStatusText(1, kOutOfStepText);
    }
    const bool ok = tick.ok && inStep;
    page->blockReadDone(ok);
    const bool shown = page->afterBlockRead(ok);
    // afterBlockRead may wait (letting messages run): look again.
    if (liveState(n, page, token) && stillPolling(n))
        page->setMessageLabel(shown ? kLabelOk : kLabelError);
}

void finish(int n, ModelPageApi* page, quint64 token, bool ok)
{
    PollState* st = liveState(n, page, token);
    if (!st)
        return;
    Tick tick = std::move(st->reading);
    tick.ok = ok;
    st->reading = Tick{};
    const bool words = !tick.block.isEmpty()
                       || std::any_of(tick.extras.cbegin(), tick.extras.cend(), [](const auto& w) { return bool(w); });
    if (words && tick.mark) {
        st->unsettled.push_back(std::move(tick));
        if (st->unsettled.size() > kMostUnsettled)
            st->unsettled.pop_front();
    } else if (st->unsettled.empty()) {
        report(n, page, token, tick, true); // nothing read: nothing to judge
    } else {
        st->unsettled.push_back(std::move(tick)); // told in its turn
    }
    settle(n, page, token);
    st = liveState(n, page, token);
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

// The ticks whose verdict the line can give now, oldest first: those that
// kept step fill the buffer, those that did not are dropped and said so.
// A tick still waiting for its late window is looked at again then.
void settle(int n, ModelPageApi* page, quint64 token)
{
    for (;;) {
        PollState* st = liveState(n, page, token);
        if (!st || st->unsettled.empty())
            return;
        Tick& tick = st->unsettled.front();
        ModCom::Step step = ModCom::Step::Kept;
        if (tick.mark)
            step = page->line().stepOf(*tick.mark, tick.settleUs);
        if (step == ModCom::Step::Pending) {
            if (!st->settleTimer) {
                st->settleTimer = true;
                QTimer::singleShot(int(std::max<qint64>(1, ModCom::msUntil(tick.settleUs))), Qt::PreciseTimer,
                                   QCoreApplication::instance(), [n, page, token] {
                                       if (PollState* s = liveState(n, page, token)) {
                                           s->settleTimer = false;
                                           settle(n, page, token);
                                       }
                                   });
            }
            return;
        }
        const Tick judged = std::move(tick);
        st->unsettled.pop_front();
        // Read before its port went away: the port's loss is what is told.
        if (step != ModCom::Step::PortLost)
            report(n, page, token, judged, step == ModCom::Step::Kept);
    }
}

// Notes a read of the tick: its mark (the first read's) and its settling
// (the last read's).
void noteRead(PollState& st, const ModCom::Result& r)
{
    if (r.triesSent == 0)
        return;
    if (!st.reading.mark)
        st.reading.mark = r.stepMark;
    st.reading.settleUs = std::max(st.reading.settleUs, r.settleUs);
}

// The page's single reads after the block, one after the other.
void readExtra(int n, ModelPageApi* page, quint64 token, BlockRequest req, int k, bool allOk)
{
    if (k == req.extra.count || !stillPolling(n)) {
        finish(n, page, token, allOk);
        return;
    }
    page->line().startBlockRead(req.extra.first + k, 1, [n, page, token, req, k, allOk](const ModCom::Result& r) {
        PollState* st = liveState(n, page, token);
        if (!st)
            return;
        noteRead(*st, r);
        const bool ok = r.ok() && r.words.size() == 1;
        st->reading.extras << (ok ? std::optional<quint16>(r.word()) : std::nullopt);
        readExtra(n, page, token, req, k + 1, allOk && ok);
    });
}

void blockDone(int n, ModelPageApi* page, quint64 token, const BlockRequest& req, const ModCom::Result& r)
{
    PollState* st = liveState(n, page, token);
    if (!st)
        return;
    noteRead(*st, r);
    const bool ok = r.ok() && r.words.size() == req.count;
    // A failed read leaves the buffer as it was.
    if (ok)
        st->reading.block = r.words;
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
    st.reading = Tick{};
    st.reading.req = req;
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
    settle(n, page, st.token);
    if (st.busy) {
        st.held = req; // a newer tick replaces an older held one
        return;
    }
    startRead(n, st, req);
}

void SettlePolledReads()
{
    int n = 0;
    ModelPageApi* page = currentPollingPage(&n);
    if (!page)
        return;
    settle(n, page, pollStateFor(n, page).token);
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
