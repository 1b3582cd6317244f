#pragma once

#include <QByteArray>
#include <optional>

namespace vaha::tickets {

// What one look saw of the scale's answer file.
struct AnswerSeen {
    qint64 size = 0;
    qint64 modifiedNs = 0; // modification time
    QByteArray bytes;
    bool operator==(const AnswerSeen&) const = default;
};

// An answer whose first line has no line break yet may still be written in place, in steps
// with pauses of any length. It counts as whole only once its size, modification time and
// content have stayed the same for the settle time, measured on the reading's own clock (a
// shared directory's file times may come from another computer's clock).
class AnswerSettling {
public:
    explicit AnswerSettling(qint64 settleMs) : m_settleMs(settleMs) {}

    // Records what the look at `nowMs` saw; true once the same has been seen for the settle
    // time. Any change starts the time afresh.
    bool settled(const AnswerSeen& seen, qint64 nowMs);
    // A look without an answer: the next answer starts afresh.
    void reset() { m_seen.reset(); }
    // An unended answer was seen at the last look and has not settled yet.
    bool isSettling() const { return m_seen.has_value(); }
    qint64 settleMs() const { return m_settleMs; }

private:
    qint64 m_settleMs;
    std::optional<AnswerSeen> m_seen;
    qint64 m_sinceMs = 0;
};

} // namespace vaha::tickets
