/*
 * Drives one reading as a small state machine on a QTimer: start() resets the counters and either
 * looks once (Net) or clears the stale answer, sends the request and starts the timer; each
 * timeout calls lookOnce(), which takes a whole first line, feeds the settling check, or gives up.
 * Every end passes through finish(), which stops the timer, clears m_pending and emits finished().
 * m_pending makes a late timeout or abandon() after the end do nothing.
 */
#include "tickets/scalereading.h"

#include "util/error.h"

#include <QFileInfo>
#include <optional>

namespace vaha::tickets {

ScaleReading::ScaleReading(ScaleExchange exchange, ScaleButton button, qint64 settleMs,
                           QObject* parent)
    : QObject(parent), m_exchange(std::move(exchange)), m_button(button), m_settling(settleMs) {
    m_timer.setInterval(ScaleExchange::kLookIntervalMs);
    // Never early: the settle time is measured between looks.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ScaleReading::lookOnce);
}

void ScaleReading::start() {
    // Everything from an earlier reading is cleared here, so the same object can be started again;
    // m_clock starts before the first look, so settle times count from the request.
    m_pending = true;
    m_looks = 0;
    m_settling.reset();
    m_clock.start();
    if (m_button == ScaleButton::Net) {
        lookOnce();
        return;
    }
    try {
        m_exchange.clearStaleAnswer();
        m_exchange.sendRequest();
    } catch (const Error& e) {
        finish(Result::Failed, e.message());
        return;
    }
    m_timer.start();
}

void ScaleReading::abandon() {
    if (m_pending)
        finish(Result::Abandoned, QString());
}

void ScaleReading::lookOnce() {
    if (!m_pending)
        return;
    ++m_looks;
    std::optional<QString> firstLine; // the line to take, once whole
    bool answerThere = true;
    try {
        const ScaleExchange::Look look = m_exchange.look();
        switch (look.state) {
        case ScaleExchange::Look::State::Ended:
            firstLine = look.firstLine;
            break;
        case ScaleExchange::Look::State::Unended:
            // The settling check gets each look's file state and the time since start; it is reset
            // whenever the answer is gone, so an answer removed and written anew starts its settle
            // time again.
            if (m_settling.settled(look.seen, m_clock.elapsed()))
                firstLine = ScaleExchange::firstLineOf(look.seen.bytes);
            break;
        case ScaleExchange::Look::State::NoAnswer:
            answerThere = false;
            m_settling.reset();
            break;
        }
    } catch (const Error& e) {
        finish(Result::Failed, e.message());
        return;
    }
    if (firstLine) {
        take(*firstLine);
        return;
    }
    // "Netto" takes only an answer that is there already.
    if (!answerThere && m_button == ScaleButton::Net) {
        finish(Result::NoAnswer, QString());
        return;
    }
    // Example: with 20 looks 500 ms apart and a settle time of 1000 ms, an answer still settling
    // at the 20th look (about 10 s) keeps being looked at until 10000 + 1000 + 500 = 11500 ms;
    // then waitsForSettling() turns false and the reading fails with the message.
    if (m_looks >= ScaleExchange::kLooks && !waitsForSettling()) {
        if (m_settling.isSettling()) {
            finish(Result::Failed,
                   QStringLiteral("Váha do konce čekání nedopsala odpověď „%1“: její první "
                                  "řádek nemá konec řádku a stále se měnil. Vážení nebylo "
                                  "převzato; zvažte znovu.")
                       .arg(QFileInfo(m_exchange.answerPath()).absoluteFilePath()));
        } else {
            finish(Result::NoAnswer, QString());
        }
        return;
    }
    // A Net look that found an unended answer reaches here with the timer stopped, so it goes on
    // looking on the timer like the other buttons.
    if (!m_timer.isActive())
        m_timer.start();
}

bool ScaleReading::waitsForSettling() const {
    const qint64 usualEnd = qint64(ScaleExchange::kLooks) * ScaleExchange::kLookIntervalMs;
    return m_settling.isSettling() &&
           m_clock.elapsed() < usualEnd + m_settling.settleMs() + ScaleExchange::kLookIntervalMs;
}

void ScaleReading::take(const QString& firstLine) {
    // Net leaves the answer where it found it.
    if (m_button != ScaleButton::Net)
        m_exchange.removeAnswer();
    finish(Result::Taken, firstLine);
}

void ScaleReading::finish(Result result, const QString& text) {
    m_timer.stop();
    m_pending = false;
    Q_EMIT finished(result, text);
}

} // namespace vaha::tickets
