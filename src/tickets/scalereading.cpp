#include "tickets/scalereading.h"

#include "util/error.h"

namespace vaha::tickets {

ScaleReading::ScaleReading(ScaleExchange exchange, ScaleButton button, QObject* parent)
    : QObject(parent), m_exchange(std::move(exchange)), m_button(button) {
    m_timer.setInterval(ScaleExchange::kLookIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ScaleReading::lookOnce);
}

void ScaleReading::start() {
    m_pending = true;
    m_looks = 0;
    m_previous.reset();
    if (m_button == ScaleButton::Net) {
        lookOnce();
        return;
    }
    try {
        m_exchange.clearStaleAnswer();
    } catch (const Error& e) {
        finish(Result::Failed, e.message());
        return;
    }
    m_exchange.sendRequest();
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
    ScaleExchange::Look look;
    try {
        look = m_exchange.look(m_previous ? &*m_previous : nullptr);
    } catch (const Error& e) {
        finish(Result::Failed, e.message());
        return;
    }
    switch (look.state) {
    case ScaleExchange::Look::State::Complete:
        if (m_button != ScaleButton::Net)
            m_exchange.removeAnswer();
        finish(Result::Taken, look.firstLine);
        return;
    case ScaleExchange::Look::State::NoAnswer:
        // "Netto" takes only an answer that is there already.
        if (m_button == ScaleButton::Net) {
            finish(Result::NoAnswer, QString());
            return;
        }
        m_previous.reset();
        break;
    case ScaleExchange::Look::State::Incomplete:
        m_previous = look.bytes; // still being written: the next look decides
        break;
    }
    if (m_looks >= ScaleExchange::kLooks) {
        finish(Result::NoAnswer, QString());
        return;
    }
    if (!m_timer.isActive())
        m_timer.start();
}

void ScaleReading::finish(Result result, const QString& text) {
    m_timer.stop();
    m_pending = false;
    Q_EMIT finished(result, text);
}

} // namespace vaha::tickets
