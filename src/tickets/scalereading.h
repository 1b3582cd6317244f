#pragma once

#include "tickets/scaleexchange.h"

#include <QObject>
#include <QTimer>
#include <optional>

namespace vaha::tickets {

// Which button asked: "Brutto" and "Tara" request a reading and wait for it; "Netto" takes an
// answer that is already there.
enum class ScaleButton { Gross, Tare, Net };

// One reading from the scale program, waited for with a timer, so the window keeps running
// without a nested event loop. "Brutto"/"Tara": a stale answer is removed, the request written,
// then every 500 ms one look, at most 20; the complete first line of the answer is taken and
// the answer removed. "Netto": a look at once; when no answer is there, none is awaited.
class ScaleReading : public QObject {
    Q_OBJECT
public:
    enum class Result { Taken, NoAnswer, Abandoned, Failed };

    ScaleReading(ScaleExchange exchange, ScaleButton button, QObject* parent = nullptr);

    ScaleButton button() const { return m_button; }
    bool isPending() const { return m_pending; }

    // Starts the reading; finished() may come before start() returns ("Netto").
    void start();
    // Ends a pending reading without taking anything (the ticket was closed).
    void abandon();

Q_SIGNALS:
    // `text`: the answer's first line when Taken, the reason when Failed.
    void finished(vaha::tickets::ScaleReading::Result result, const QString& text);

private:
    void lookOnce();
    void finish(Result result, const QString& text);

    ScaleExchange m_exchange;
    ScaleButton m_button;
    QTimer m_timer;
    int m_looks = 0;
    std::optional<QByteArray> m_previous;
    bool m_pending = false;
};

} // namespace vaha::tickets
