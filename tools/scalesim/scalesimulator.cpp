/*
 * Stands in for the scale program over an exchange directory, driven entirely by Qt timers. After
 * start(), a poll timer looks every pollMs for the request file dejvahu.txt, takes it away, gives
 * the request the next number and schedules answer() after delayMs. answer() writes the line
 * either atomically (writeAnswer: temp file then rename) or in two parts (writeAnswerInPlace), and
 * can repeat it later. answerLine builds the text and answerBytes encodes it. The counters
 * m_requests, m_pending and m_answered, shared by poll and the timer callbacks, decide when
 * finished() is emitted: after `count` answers, or after the idle time with nothing pending.
 */
#include "scalesimulator.h"

#include "util/cp1250.h"
#include "util/fileutil.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

// m_startedAt is fixed once here, so every %t in one run expands to the same text. The poll timer
// gets its interval now but only runs once start() is called.
ScaleSimulator::ScaleSimulator(Settings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)),
      m_startedAt(QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"))) {
    m_poll.setInterval(m_settings.pollMs);
    connect(&m_poll, &QTimer::timeout, this, &ScaleSimulator::poll);
}

void ScaleSimulator::start() {
    m_idle.start();
    m_poll.start();
}

// With weights {38000000,14000000}, alibi "W%n" and field0 "1", answer 3 takes index (3-1)%2=0 and
// gives "1;<moment>;38000000|W3". A non-empty `line` overrides everything, alibi included.
QString ScaleSimulator::answerLine(int n) const {
    if (!m_settings.line.isEmpty())
        return m_settings.line;
    // The modulo needs a non-empty weight list. Numbering from 1 makes answer 1 take the first
    // weight.
    const QString weight = m_settings.weights.value((n - 1) % m_settings.weights.size());
    QString field = weight;
    if (!m_settings.alibi.isEmpty()) {
        QString alibi = m_settings.alibi;
        alibi.replace(QStringLiteral("%n"), QString::number(n));
        alibi.replace(QStringLiteral("%t"), m_startedAt);
        field += u'|' + alibi;
    }
    const QString field1 =
        m_settings.field1.isEmpty()
            ? QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
            : m_settings.field1;
    return m_settings.field0 + u';' + field1 + u';' + field;
}

QByteArray ScaleSimulator::answerBytes(int n) const {
    return vaha::cp1250::encode(answerLine(n)) + (m_settings.unended ? "" : "\r\n");
}

void ScaleSimulator::writeAnswer(int n) {
    const QString target = m_settings.directory + QStringLiteral("/aktualni.log");
    const QString temporary = m_settings.directory + QStringLiteral("/aktualni.tmp");
    const QString line = answerLine(n);
    // Written beside and renamed, so the program never reads half a file.
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(answerBytes(n)) < 0 ||
        !file.flush())
        throw std::runtime_error("cannot write " + temporary.toStdString());
    file.close();
    // The old answer is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(target);
    QFile::rename(temporary, target);
    log(QStringLiteral("answer %1: %2").arg(n).arg(line));
}

void ScaleSimulator::writeAnswerInPlace(int n, int restMs) {
    const QString target = m_settings.directory + QStringLiteral("/aktualni.log");
    const QByteArray line = answerBytes(n);
    // Cut in the middle of the weight field: "1;moment;305" now, "00000|A1\r\n" later.
    const qsizetype weightAt = line.indexOf(';', line.indexOf(';') + 1) + 1;
    // Continuing the example: cut = min(14-2, 4+3) = 7, so "1;T;305" is written now and
    // "00000\r\n" later. The min always leaves at least the line break (or the last byte when
    // unended) for the second write.
    const qsizetype cut =
        std::min<qsizetype>(line.size() - (m_settings.unended ? 1 : 2), weightAt + 3);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + target.toStdString());
    file.write(line.left(cut));
    file.close();
    log(QStringLiteral("answer %1 begun in place: %2")
            .arg(n)
            .arg(QString::fromLatin1(line.left(cut))));
    // line and cut are captured by value because this function has returned by the time the rest
    // is appended.
    QTimer::singleShot(restMs, Qt::PreciseTimer, this, [this, target, line, cut, n] {
        QFile rest(target);
        if (rest.open(QIODevice::Append)) {
            rest.write(line.mid(cut));
            rest.close();
        }
        log(QStringLiteral("answer %1 completed in place").arg(n));
    });
}

void ScaleSimulator::log(const QString& what) {
    std::printf("%s %s\n",
                qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"))),
                what.toUtf8().constData());
    std::fflush(stdout);
}

// A second copy always goes through writeAnswer, so even in in-place mode it replaces the whole
// file in one step.
void ScaleSimulator::answer(int n) {
    if (m_settings.inPlaceMs > 0)
        writeAnswerInPlace(n, m_settings.inPlaceMs);
    else
        writeAnswer(n);
    if (m_settings.againMs > 0) {
        // The exception is caught here because this runs from the event loop, where an escaping
        // exception would end the program.
        QTimer::singleShot(m_settings.againMs, Qt::PreciseTimer, this, [this, n] {
            try {
                writeAnswer(n);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "vaha-scale-sim: %s\n", e.what());
            }
        });
    }
}

void ScaleSimulator::poll() {
    const QString request = m_settings.directory + QStringLiteral("/dejvahu.txt");
    if (QFileInfo::exists(request)) {
        // The request is taken away, so that the next one shows as a new file.
        QFile::remove(request);
        m_idle.restart();
        // The number is taken when the request is seen, so answers keep request order even when
        // their delays overlap.
        const int n = ++m_requests;
        // m_pending rises now and falls only after the answer and any second copy are done, so the
        // idle exit below cannot fire while an answer is still scheduled.
        ++m_pending;
        log(QStringLiteral("request %1").arg(n));
        QTimer::singleShot(m_settings.delayMs, Qt::PreciseTimer, this, [this, n] {
            try {
                answer(n);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "vaha-scale-sim: %s\n", e.what());
            }
            // Done once the answer is whole and any second copy written.
            const int finishing = std::max(m_settings.inPlaceMs, m_settings.againMs);
            // The answer counts as done 50 ms after the later of the in-place completion and the
            // second copy. With inPlaceMs 700 and againMs 300, that is 750 ms after answer().
            QTimer::singleShot(finishing > 0 ? finishing + 50 : 0, this, [this] {
                --m_pending;
                ++m_answered;
                if (m_settings.count > 0 && m_answered >= m_settings.count)
                    Q_EMIT finished();
            });
        });
        return;
    }
    // m_idle is restarted on every request, so this measures the time since the last request.
    if (m_pending == 0 && m_settings.idleExitSeconds > 0 &&
        m_idle.elapsed() >= qint64(m_settings.idleExitSeconds) * 1000) {
        std::printf("no request for %d s, ending\n", m_settings.idleExitSeconds);
        Q_EMIT finished();
    }
}
