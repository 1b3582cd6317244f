#pragma once

#include "tickets/scaleexchange.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace vaha::tickets {

// Which button asked: "Brutto" and "Tara" request a reading and wait for it; "Netto" takes an
// answer that is already there.
enum class ScaleButton { Gross, Tare, Net };

// One reading from the scale program, waited for with a timer, so the window keeps running
// without a nested event loop. "Brutto"/"Tara": a stale answer is removed, the request written
// (a request that cannot be written ends the reading at once), then every 500 ms one look, at
// most 20; the whole first line of the answer is taken and the answer removed. "Netto": a look
// at once; when no answer is there, none is awaited.
//
// A first line with a line break is whole. One without is taken only once it has settled (see
// AnswerSettling). An answer that is still settling at the last of the 20 looks is given its
// settle time: the looks go on until it has settled or the settle time and one more look have
// passed after the usual end; one still changing then is refused with a message, never taken
// half. An answer that first appears after the 20 looks is too late, as before.
class ScaleReading : public QObject {
    Q_OBJECT
public:
    enum class Result { Taken, NoAnswer, Abandoned, Failed };

    // `settleMs`: how long an answer without a line break must stay the same.
    ScaleReading(ScaleExchange exchange, ScaleButton button, qint64 settleMs,
                 QObject* parent = nullptr);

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
    void take(const QString& firstLine);
    // After the usual 20 looks: whether to look again for an answer still settling.
    bool waitsForSettling() const;
    void finish(Result result, const QString& text);

    ScaleExchange m_exchange;
    ScaleButton m_button;
    QTimer m_timer;
    QElapsedTimer m_clock; // since start()
    int m_looks = 0;
    AnswerSettling m_settling;
    bool m_pending = false;
};

} // namespace vaha::tickets
