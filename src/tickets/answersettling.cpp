/*
 * Times how long the scale's answer file has looked the same.
 */
#include "tickets/answersettling.h"

namespace vaha::tickets {

bool AnswerSettling::settled(const AnswerSeen& seen, qint64 nowMs) {
    if (!m_seen || !(*m_seen == seen)) {
        m_seen = seen;
        m_sinceMs = nowMs;
    }
    // With a settle time of 0, the first look already settles.
    return nowMs - m_sinceMs >= m_settleMs;
}

} // namespace vaha::tickets
