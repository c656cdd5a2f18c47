#pragma once
// LineStep: whether the replies heard on one serial line keep step with the
// requests sent on it.
//
// A reply carries no register number: one that belongs to another request
// (late, or sent twice) passes for the one asked. This class holds the rule
// that keeps them apart, and nothing else: it is told what happened on the
// line (a try sent, bytes heard, a try or a request ended) with the time it
// happened, and answers when the next request may go and whether a run of
// requests kept step. It has no clock and no port of its own, so the rule
// can be checked with tables of line events in microseconds.
//
// The rule:
// - Out of step. A try that got no good reply may still be answered later:
//   when its request ends, the line is out of step, and the next request
//   goes out only after the line has been quiet for a whole late window of
//   that request (two reply time-outs). On a line whose module has been
//   heard answering late, the first try also waits for the replies still
//   owed (whole frames of their shape), up to two windows from the last try.
// - Slips. A frame that could carry a value (whole, good CRC, from the
//   slave last asked) that no try takes is a slip: heard while no try
//   waits, after a whole reply, or a reply of the slave to another request.
//   So is a request answered only after one of its tries went unanswered or
//   got a bad frame: what it took is either that try's late reply or
//   another request's, and nothing tells which. A slip puts the line out of
//   step and is counted; a run that counted one did not keep step.
// - Noise. Bytes that cannot be such a frame (a transceiver's 0x00 as it
//   turns round, a fragment, a CRC-bad run, another slave's frame) are
//   thrown away and counted; they only restart the quiet.
// - Settling. A run is settled once a late reply of its last try can no
//   longer come: its late window from that try's send, and the line quiet
//   for a reply time-out after the last byte heard (for a whole window, or
//   the owed replies' time, where the line is out of step).
//
// What no timing rule can catch: a reply sent twice together with a reply
// later than the late window, or with a request the module did not hear.
// The second copy then meets a request of the same shape, and that
// request's own reply comes after its window, or never; nothing heard says
// that they changed places.

#include "rtu.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace kalvix {

class LineStep {
public:
    // The step of the line the device at `path` is: a by-id link and its
    // tty are one line. The scan's master, each page's and the calibration
    // dialog's open the same device one after the other; what one of them
    // leaves on the line (replies still to come, frames nobody asked for)
    // meets the next, so the step lives with the device, not with a master.
    static std::shared_ptr<LineStep> of(const QString& path);

    // How long one request's reply may take, in microseconds.
    struct Timing {
        qint64 timeoutUs = 0; // reply time-out of one try
        qint64 windowUs = 0;  // late window: two reply time-outs
    };

    // How a try on the line ended.
    enum class TryEnd {
        Answered,     // a good reply (or an exception reply) was taken
        Unanswered,   // its reply time-out ran out
        Garbled,      // a bad frame came (CRC, another slave, cut short)
        OtherRequest, // a well-formed reply of the slave to another request
    };

    // What a run's replies were worth.
    enum class Verdict {
        Kept,    // every reply was its request's own, as far as the line tells
        Slipped, // a reply of the run may have been another request's
        Pending, // a late reply of its last try may still come
    };

    // --- events; every time is on one monotonic clock, in microseconds ---
    // A master opened the line (`timing`: a request's, used until one is sent).
    void opened(qint64 nowUs, Timing timing);
    // A try went on the line at `nowUs`; its frame ends on the wire at `frameEndUs`.
    void sent(qint64 nowUs, qint64 frameEndUs, const rtu::Expect& expect, Timing timing);
    // Bytes heard as part of the reply the waiting try reads.
    void heardReply(qint64 nowUs);
    // Noise skipped ahead of a reply (a transceiver's 0x00).
    void skippedNoise(int bytes) { m_noiseBytes += quint64(bytes); }
    // Bytes that no try takes as its reply: after a whole reply, while no
    // try waits, or thrown away before a try goes out. `ownRequest`: heard
    // between the tries of the request on the line (its own late reply, or
    // not; requestEnded() decides).
    void heard(qint64 nowUs, QByteArrayView bytes, bool ownRequest);
    void tryEnded(TryEnd how, bool firstTry);
    // A try found the line never quiet and sent nothing.
    void tryNoisy(Timing timing);
    // The request on the line ended: `tookValue` when its last try took a
    // good reply, `answered` when it took any reply (an exception too),
    // after `triesSent` tries of which `triesFailed` got no good reply.
    void requestEnded(const rtu::Expect& expect, Timing timing, int triesSent, int triesFailed, bool answered,
                      bool tookValue);

    // --- queries ---
    // The count of slips so far: taken before a run's first request.
    quint64 mark() const { return m_slips; }
    quint64 slips() const { return m_slips; }
    quint64 noiseBytes() const { return m_noiseBytes; }
    bool outOfStep() const { return m_outOfStep; }
    // How long the line must have been quiet before a try goes out.
    qint64 quietNeededUs(qint64 gapUs) const;
    // When the waiting try may go: the line quiet for as long as it needs
    // (never before `openedUs + gapUs`), and for a first try on a line whose
    // module answers late, the owed replies come or their time up.
    qint64 dueUs(bool firstTry, qint64 gapUs) const;
    // Until when a try that began to wait for a quiet line at `nowUs` may
    // wait: about one reply time-out beyond the moment the line would let
    // it go (from now, after a try that found the line never quiet). The
    // first try of a request on a line out of step gets a window more, so
    // that a late reply it waits out does not fail it. A line that talks
    // on past it is never quiet: the try sends nothing.
    qint64 tryDeadlineUs(qint64 nowUs, bool firstTry, bool afterNoisyTry, qint64 gapUs, Timing timing) const;
    // When a late reply of the last try on the line can no longer come.
    qint64 settleUs() const { return m_lastSentUs + m_last.windowUs; }
    // How long a run that ended with the last try on the line listens: until
    // it is settled and the line has been quiet long enough.
    qint64 listenUntilUs() const;
    // A run that began at `mark` and whose last try settles at `settleUs`.
    Verdict verdict(quint64 mark, qint64 settleUs, qint64 nowUs) const;
    // The last byte heard, or the end of the last frame sent.
    qint64 quietSinceUs() const { return m_quietSinceUs; }
    // A late window when no try was sent yet: the one given at opened().
    qint64 windowUs() const { return m_last.windowUs; }

private:
    void fallOutOfStep(qint64 windowUs);
    void slipped();
    // Looks for whole frames in what was heard unasked.
    void sortUnasked();

    qint64 m_openedUs = 0;
    qint64 m_quietSinceUs = 0; // last byte heard, or the end of the last frame sent
    bool m_outOfStep = false;
    qint64 m_windowUs = 0; // the quiet needed while out of step
    qint64 m_lastSentUs = 0;
    Timing m_last;       // of the last try sent (or the opening master's)
    quint8 m_slave = 0;  // the slave last asked (0: none yet, any but 0 counts)
    quint64 m_slips = 0; // slips so far
    quint64 m_noiseBytes = 0;
    QByteArray m_unasked; // heard unasked, not yet a whole frame or noise
    // The tries of the request that ended last still owed a reply, of shape
    // `m_owedShape`; on a line whose module answers late the next request
    // waits for them until `m_owedCapUs`.
    int m_owed = 0;
    rtu::Expect m_owedShape;
    qint64 m_owedCapUs = 0;
    bool m_answersLate = false;
};

} // namespace kalvix
