#pragma once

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
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;

    ScaleExchange(QString directory, QString programConfigPath);

    QString requestPath() const;
    QString answerPath() const;

    // An answer that is already there before a request belongs to an earlier reading (one that
    // came too late, or was left by "Netto"): it is removed so that it can never become this
    // reading's weight. Throws vaha::Error when it cannot be removed.
    void clearStaleAnswer() const;

    // Writes the request: a copy of the program configuration file with its modification time,
    // written beside the request's name and renamed into place. A failed request is not
    // reported: the wait then simply gets no answer.
    void sendRequest() const;

    struct Look {
        enum class State { NoAnswer, Incomplete, Complete };
        State state = State::NoAnswer;
        QByteArray bytes;  // the file as read
        QString firstLine; // when Complete
    };
    // One look at the answer. Its first line counts only when it is complete: ended by a line
    // break, or the file did not change since `previous` (the bytes of the last look), so that
    // an answer still being written in place is never taken half. Throws vaha::Error for an
    // answer that is not a regular file, is too large or cannot be read ("Cannot open file"),
    // and "List index out of bounds (0)" for a complete answer without any line.
    Look look(const QByteArray* previous) const;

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
