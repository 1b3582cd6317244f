#pragma once

#include "tickets/answersettling.h"

#include <QByteArray>
#include <QString>

// The file exchange with the scale program. The scale program watches the exchange directory;
// a request is a copy of vahaPLX.ini named dejvahu.txt, the answer is aktualni.log whose first
// line carries the weight in field 2 (fields split at ';'), optionally followed by '|' and the
// scale's reference text (the alibi).
//
// The directory is shared with another program, so nothing here trusts what lies in it: a
// symbolic link is never followed, a FIFO or a directory in the answer's place is reported,
// never opened for reading, and an answer over 64 KiB is no answer.
namespace vaha::tickets {

class ScaleExchange {
public:
    // At most this many looks for the answer, one every kLookIntervalMs.
    static constexpr int kLooks = 20;
    static constexpr int kLookIntervalMs = 500;
    static constexpr qint64 kMaxAnswerBytes = qint64(64) * 1024;

    ScaleExchange(QString directory, QString programConfigPath);

    QString requestPath() const;
    QString answerPath() const;

    // An answer that is already there before a request belongs to an earlier reading (one that
    // came too late, or was left by "Netto"): it is removed so that it can never become this
    // reading's weight. Throws vaha::Error when it cannot be removed.
    void clearStaleAnswer() const;

    // Writes the request: a copy of the program configuration file with its modification time,
    // written beside the request's name and renamed into place. Throws vaha::Error with the
    // reason when the configuration cannot be read or the request cannot be written, so the
    // reading ends at once instead of waiting for an answer to a request never made.
    void sendRequest() const;

    struct Look {
        // Ended: the first line has a line break and is whole. Unended: there is an answer but
        // no line break yet; it may still be being written in place (see AnswerSettling).
        enum class State { NoAnswer, Unended, Ended };
        State state = State::NoAnswer;
        AnswerSeen seen;   // the file as read: size, modification time, bytes
        QString firstLine; // when Ended
    };
    // One look at the answer. Throws vaha::Error for an answer that is not a regular file, is
    // too large or cannot be read ("Cannot open file"), and "List index out of bounds (0)"
    // for an answer without any line.
    Look look() const;
    // The first line of an answer taken without a line break, once it has settled. Throws
    // "List index out of bounds (0)" for an empty answer.
    static QString firstLineOf(const QByteArray& bytes);

    // Removes the answer after it was taken; one the scale program still holds stays.
    void removeAnswer() const;

    // Field 2 of the answer line, the weight field: the figure, for gross and tare possibly
    // followed by '|' and the alibi text.
    static QString weightField(const QString& line);
    static bool hasAlibi(const QString& weightField);
    // Gross or tare: the figure before '|', regional format, divided by 1000.
    static double readingValue(const QString& weightField);
    // Net: the whole field, regional format, divided by 1000.
    static double netValue(const QString& weightField);

private:
    QString m_directory;
    QString m_programConfigPath;
};

} // namespace vaha::tickets
