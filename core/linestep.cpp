#include "linestep.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace kalvix {

namespace {

// Longest stretch of unasked bytes kept while it may still hold the start
// of a frame: a read reply of 125 registers and some.
constexpr qsizetype kUnaskedCap = 2 * rtu::readReplySize(rtu::MaxReadCount);

// Where a frame of the slave might start in `bytes`, and how long it would
// be: -1 when the byte at `at` cannot start one, 0 when more bytes are
// needed to tell.
int frameLengthAt(QByteArrayView bytes, qsizetype at, quint8 slave)
{
    const auto address = quint8(bytes[at]);
    if (address == 0 || (slave != 0 && address != slave))
        return -1; // a slave never answers as address 0
    if (at + 1 >= bytes.size())
        return 0;
    const auto function = quint8(bytes[at + 1]);
    if (function & rtu::ExceptionFlag)
        return rtu::exceptionReplySize();
    if (function == rtu::FnWriteSingle)
        return rtu::writeReplySize();
    if (function != rtu::FnReadHolding)
        return -1;
    if (at + 2 >= bytes.size())
        return 0;
    const int byteCount = quint8(bytes[at + 2]);
    if (byteCount == 0 || byteCount % 2 != 0)
        return -1;
    return 5 + byteCount;
}

} // namespace

std::shared_ptr<LineStep> LineStep::of(const QString& path)
{
    static QHash<QString, std::shared_ptr<LineStep>> lines;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    std::shared_ptr<LineStep>& line = lines[canonical.isEmpty() ? path : canonical];
    if (!line)
        line = std::make_shared<LineStep>();
    return line;
}

void LineStep::opened(qint64 nowUs, Timing timing)
{
    m_openedUs = nowUs;
    if (m_last.windowUs == 0)
        m_last = timing;
}

void LineStep::fallOutOfStep(qint64 windowUs)
{
    m_windowUs = m_outOfStep ? std::max(m_windowUs, windowUs) : windowUs;
    m_outOfStep = true;
}

void LineStep::slipped()
{
    ++m_slips;
    fallOutOfStep(m_last.windowUs);
}

void LineStep::sent(qint64 nowUs, qint64 frameEndUs, const rtu::Expect& expect, Timing timing)
{
    // The line was quiet for as long as the try needed: whatever is left of
    // what was heard is no frame.
    m_noiseBytes += quint64(m_unasked.size());
    m_unasked.clear();
    m_outOfStep = false;
    m_owed = 0;
    m_quietSinceUs = std::max(m_quietSinceUs, frameEndUs);
    m_lastSentUs = nowUs;
    m_last = timing;
    m_slave = expect.slave;
}

void LineStep::heardReply(qint64 nowUs) { m_quietSinceUs = std::max(m_quietSinceUs, nowUs); }

void LineStep::heard(qint64 nowUs, QByteArrayView bytes, bool ownRequest)
{
    m_quietSinceUs = std::max(m_quietSinceUs, nowUs);
    if (ownRequest) {
        // Between the tries of one request: its own late reply, or a frame
        // that makes what its next try takes doubtful (requestEnded).
        m_noiseBytes += quint64(bytes.size());
        return;
    }
    m_unasked += bytes;
    sortUnasked();
}

void LineStep::sortUnasked()
{
    qsizetype at = 0;
    while (at < m_unasked.size()) {
        const int length = frameLengthAt(m_unasked, at, m_slave);
        if (length < 0) {
            ++at;
            continue;
        }
        if (length == 0 || at + length > m_unasked.size())
            break; // the start of a frame, or not: more bytes tell
        const QByteArrayView frame = QByteArrayView(m_unasked).sliced(at, length);
        if (!rtu::crcOk(frame)) {
            ++at;
            continue;
        }
        m_noiseBytes += quint64(at);
        const bool owedReply =
            m_outOfStep && m_owed > 0 && rtu::parseReply(m_owedShape, frame).status != rtu::Status::Bad;
        if (owedReply) {
            // A reply the last request's unanswered tries were owed: it came
            // late, and the module answers late.
            --m_owed;
            m_answersLate = true;
        } else {
            slipped();
        }
        m_unasked.remove(0, at + length);
        at = 0;
    }
    // What lies before `at` can start no frame.
    m_noiseBytes += quint64(at);
    m_unasked.remove(0, at);
    if (m_unasked.size() > kUnaskedCap) {
        m_noiseBytes += quint64(m_unasked.size() - kUnaskedCap);
        m_unasked.remove(0, m_unasked.size() - kUnaskedCap);
    }
}

void LineStep::tryEnded(TryEnd how, bool firstTry)
{
    switch (how) {
    case TryEnd::Answered:
        if (firstTry)
            m_answersLate = false; // answered in time
        return;
    case TryEnd::OtherRequest:
        // The module's reply to another request: the line is out of step.
        slipped();
        return;
    case TryEnd::Unanswered:
    case TryEnd::Garbled:
        return;
    }
}

void LineStep::tryNoisy(Timing timing) { fallOutOfStep(timing.windowUs); }

void LineStep::requestEnded(const rtu::Expect& expect, Timing timing, int triesSent, int triesFailed, bool answered,
                            bool tookValue)
{
    if (triesFailed <= 0 || triesSent <= 0)
        return;
    // A try that went unanswered may still be answered: its reply must not
    // meet the next request.
    fallOutOfStep(timing.windowUs);
    m_owed = triesSent - (answered ? 1 : 0);
    m_owedShape = expect;
    m_owedCapUs = m_lastSentUs + 2 * timing.windowUs;
    // What a later try took is that try's late reply or another request's.
    if (tookValue)
        ++m_slips;
}

qint64 LineStep::quietNeededUs(qint64 gapUs) const { return m_outOfStep ? std::max(gapUs, m_windowUs) : gapUs; }

qint64 LineStep::dueUs(bool firstTry, qint64 gapUs) const
{
    const qint64 quiet = std::max(m_quietSinceUs + quietNeededUs(gapUs), m_openedUs + gapUs);
    const bool waitOwed = firstTry && m_outOfStep && m_owed > 0 && m_answersLate;
    return waitOwed ? std::max(quiet, m_owedCapUs) : quiet;
}

qint64 LineStep::tryDeadlineUs(qint64 nowUs, bool firstTry, bool afterNoisyTry, qint64 gapUs, Timing timing) const
{
    const qint64 from = afterNoisyTry ? nowUs : std::max(nowUs, dueUs(firstTry, gapUs));
    return from + timing.timeoutUs + (m_outOfStep && firstTry ? quietNeededUs(gapUs) : 0);
}

qint64 LineStep::listenUntilUs() const
{
    // A reply that came twice was taken in place of another request's,
    // whose own reply then comes within its time-out of the last byte
    // heard; out of step, as long as the next request would wait.
    const qint64 quiet = m_quietSinceUs + (m_outOfStep ? std::max(m_windowUs, m_last.timeoutUs) : m_last.timeoutUs);
    const bool waitOwed = m_outOfStep && m_owed > 0 && m_answersLate;
    return std::max({settleUs(), quiet, waitOwed ? m_owedCapUs : 0});
}

LineStep::Verdict LineStep::verdict(quint64 mark, qint64 settleUs, qint64 nowUs) const
{
    if (m_slips != mark)
        return Verdict::Slipped;
    // A frame still coming may yet be a slip; what a reply time-out of
    // quiet left unfinished is noise.
    const bool frameMayCome = !m_unasked.isEmpty() && nowUs < m_quietSinceUs + m_last.timeoutUs;
    if (nowUs < settleUs || frameMayCome)
        return Verdict::Pending;
    return Verdict::Kept;
}

} // namespace kalvix
