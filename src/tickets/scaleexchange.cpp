/*
 * Carries one weighing between this program and the scale program through files in a shared
 * directory: clearStaleAnswer removes a leftover answer, sendRequest writes the request, look
 * reads the answer once per call, and the static helpers split a taken line into the weight figure
 * and the alibi. The only state is the two paths given at construction, so every call reads the
 * directory afresh. A failure that would leave the weighing undecided is thrown as vaha::Error
 * with a message for the operator, so the caller can end the reading and show it.
 */
#include "tickets/scaleexchange.h"

#include "util/cp1250.h"
#include "util/error.h"
#include "util/exchangefile.h"
#include "util/fileutil.h"
#include "util/regional.h"
#include "util/textutil.h"

#include <QFile>
#include <QFileInfo>

namespace vaha::tickets {

ScaleExchange::ScaleExchange(QString directory, QString programConfigPath)
    : m_directory(std::move(directory)), m_programConfigPath(std::move(programConfigPath)) {}

QString ScaleExchange::requestPath() const {
    return m_directory + QStringLiteral("/dejvahu.txt");
}

QString ScaleExchange::answerPath() const {
    return m_directory + QStringLiteral("/aktualni.log");
}

void ScaleExchange::clearStaleAnswer() const {
    const QString answer = answerPath();
    const FileKind kind = fileKindAt(answer);
    // A missing answer is the usual case and needs nothing; a directory in the answer's place is
    // reported rather than removed.
    if (kind == FileKind::Missing)
        return;
    if (kind == FileKind::Directory) {
        throw Error(QStringLiteral("V adresáři váhy je místo odpovědi váhy „%1“ adresář. Váha "
                                   "do něj nemůže zapsat vážení; odstraňte ho.")
                        .arg(QFileInfo(answer).absoluteFilePath()));
    }
    // A file, a link or a FIFO of that name goes: the entry itself, never what it points to.
    QString reason;
    if (!removeFileNoFollow(answer, &reason)) {
        throw Error(QStringLiteral("Starou odpověď váhy „%1“ nelze odstranit (%2). Bez toho by "
                                   "se mohla vzít za nové vážení; vážení nebylo zahájeno.")
                        .arg(QFileInfo(answer).absoluteFilePath(), reason));
    }
}

void ScaleExchange::sendRequest() const {
    // Opened read-only; when it fails, the throw comes before anything is written, so no partial
    // request appears in the directory.
    QFile config(m_programConfigPath);
    if (!config.open(QIODevice::ReadOnly)) {
        throw Error(
            QStringLiteral("Požadavek pro váhu nelze zapsat: soubor „%1“, jehož kopií "
                           "požadavek je, nelze číst (%2). Vážení nebylo zahájeno.")
                .arg(QFileInfo(m_programConfigPath).absoluteFilePath(), config.errorString()));
    }
    // The request carries the configuration's bytes and its modification time, passed through
    // evenSecondsFileTime, which replaceFileNoFollow gives to the request it writes.
    const QByteArray body = config.readAll();
    const QDateTime modified =
        evenSecondsFileTime(config.fileTime(QFileDevice::FileModificationTime));
    QString reason;
    if (!replaceFileNoFollow(requestPath(), body, modified, &reason)) {
        throw Error(QStringLiteral("Požadavek pro váhu „%1“ nelze zapsat (%2). Vážení nebylo "
                                   "zahájeno; zkontrolujte adresář výměny s váhou (cestaVaha).")
                        .arg(QFileInfo(requestPath()).absoluteFilePath(), reason));
    }
}

ScaleExchange::Look ScaleExchange::look() const {
    const QString answer = answerPath();
    // The read is capped at kMaxAnswerBytes; a larger file comes back as TooLarge with its size,
    // which the message reports.
    const SmallFile file = readSmallRegularFile(answer, kMaxAnswerBytes);
    Look result;
    switch (file.status) {
    case SmallFile::Status::Missing:
        return result;
    case SmallFile::Status::NotRegular:
        throw Error(QStringLiteral("Odpověď váhy „%1“ není obyčejný soubor (je to adresář, "
                                   "roura nebo odkaz); vážení nelze převzít. Odstraňte ji.")
                        .arg(QFileInfo(answer).absoluteFilePath()));
    case SmallFile::Status::TooLarge:
        throw Error(QStringLiteral("Odpověď váhy „%1“ je příliš velká (%2 bajtů, nejvýše %3); "
                                   "váha takovou odpověď nepíše, vážení nelze převzít.")
                        .arg(QFileInfo(answer).absoluteFilePath())
                        .arg(file.size)
                        .arg(kMaxAnswerBytes));
    case SmallFile::Status::Unreadable:
        throw Error(fileErrorText(FileFailure::Open, answer, file.reason));
    case SmallFile::Status::Read:
        break;
    }
    // seen is filled for Unended and Ended alike, so the caller can compare successive looks of an
    // answer that is still being written.
    result.seen = AnswerSeen{file.size, file.modifiedNs, file.bytes};
    // Either break counts, so a first line that ends in a lone carriage return is already Ended.
    const bool lineEnded = file.bytes.contains('\n') || file.bytes.contains('\r');
    if (!lineEnded) {
        result.state = Look::State::Unended;
        return result;
    }
    result.state = Look::State::Ended;
    result.firstLine = firstLineOf(file.bytes);
    return result;
}

QString ScaleExchange::firstLineOf(const QByteArray& bytes) {
    // The bytes are decoded as Windows-1250 before being split into lines.
    const QStringList lines = splitLines(cp1250::decode(bytes));
    if (lines.isEmpty())
        throw Error(QStringLiteral("List index out of bounds (0)"));
    return lines.first();
}

void ScaleExchange::removeAnswer() const {
    // The removal's result is not looked at, so an answer that stays does not turn a taken reading
    // into a failure.
    removeFileNoFollow(answerPath());
}

QString ScaleExchange::weightField(const QString& line) {
    return tokenAt(line, u';', 2);
}

bool ScaleExchange::hasAlibi(const QString& weightField) {
    return posFrom(u"|", weightField, 0) > 0;
}

double ScaleExchange::readingValue(const QString& weightField) {
    // The figure before '|' is in the regional number format and divided by 1000, so "12500|…"
    // yields 12.5.
    return regional::parseFloat(tokenAt(weightField, u'|', 0)) / 1000;
}

double ScaleExchange::netValue(const QString& weightField) {
    // Net carries no alibi, so the whole field is parsed: "8300" yields 8.3.
    return regional::parseFloat(weightField) / 1000;
}

} // namespace vaha::tickets
