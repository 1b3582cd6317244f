#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Answers scale requests in an exchange directory the way the scale program does: each
// request file dejvahu.txt that appears is taken away and, after a delay, answered with the
// first line of aktualni.log: field 0; field 1; weight[|alibi].
class ScaleSimulator : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString directory;
        QStringList weights{QStringLiteral("30500000")}; // one per request, cycling
        // "%n" becomes the running number of the answer, "%t" the simulator's start moment
        // (yyMMddHHmmss): a real scale never repeats an alibi, and the program refuses one
        // already stored, so a demo that runs again against the same database needs %t.
        QString alibi;
        QString field0 = QStringLiteral("1");
        QString field1; // empty: the moment of the answer
        QString line;   // a whole first line instead of the fields above
        int delayMs = 1500;
        int count = 0;           // answers before ending; 0: no limit
        int idleExitSeconds = 0; // end after this long without a request; 0: never
        int pollMs = 20;
        // Misbehaving scale programs, for the tests: write the answer in place in two steps
        // this many ms apart (0: written beside and renamed in one go); write every answer a
        // second time this many ms after the first (0: once).
        int inPlaceMs = 0;
        int againMs = 0;
        // The answer's line without its line break (CR LF), as some scale programs write it.
        bool unended = false;
    };

    explicit ScaleSimulator(Settings settings, QObject* parent = nullptr);

    void start();
    // The first line of answer number `n` (from 1).
    QString answerLine(int n) const;
    // Writes answer `n` now (Windows-1250, CR LF unless unended), replacing an earlier answer
    // file.
    void writeAnswer(int n);
    // Writes answer `n` into the answer file itself: the line cut in the middle of the weight
    // first, the rest `restMs` later, as a program that writes slowly in place would.
    void writeAnswerInPlace(int n, int restMs);

Q_SIGNALS:
    void finished();

private:
    QByteArray answerBytes(int n) const;
    void poll();
    void answer(int n);
    void log(const QString& what);

    Settings m_settings;
    QString m_startedAt; // for %t
    QTimer m_poll;
    QElapsedTimer m_idle;
    int m_requests = 0;
    int m_answered = 0;
    int m_pending = 0;
};
