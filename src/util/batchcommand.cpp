/*
 * Shared helpers of the batch commands: console output in the locale's encoding with an immediate
 * flush, the "vahaPLX --command: text" line form, and parsing of day arguments that throws
 * WrongValue.
 */
#include "util/batchcommand.h"

#include "util/regional.h"

namespace vaha::batch {

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    // Without the flush, buffered output on a pipe could appear after later output or be lost if
    // the process ends abnormally.
    std::fflush(stream); // a line said before the command goes on, also into a pipe
}

QString messageLine(QStringView command, const QString& text) {
    // Example: command "pdf" and text "chyba" give "vahaPLX --pdf: chyba\n".
    const QString name = command.isEmpty() ? QStringLiteral("vahaPLX")
                                           : QStringLiteral("vahaPLX --") + command.toString();
    return name + QStringLiteral(": ") + text + u'\n';
}

void printMessage(QStringView command, const QString& text, FILE* stream) {
    print(stream, messageLine(command, text));
}

QDate dayValue(const QString& text) {
    const QDate day = regional::parseDayArgument(text);
    if (!day.isValid())
        throw WrongValue(QStringLiteral("\"%1\" není datum (RRRR-MM-DD nebo D.M.RRRR).").arg(text));
    return day;
}

std::pair<QDate, QDate> dayRange(const QString& from, const QString& to) {
    // FROM is parsed before TO, so a bad FROM is reported even when TO is bad too; equal days
    // pass, as a one-day period.
    const QDate first = dayValue(from);
    const QDate last = dayValue(to);
    if (first > last) {
        throw WrongValue(QStringLiteral("Začátek období %1 je po jeho konci %2.")
                             .arg(first.toString(QStringLiteral("d.M.yyyy")),
                                  last.toString(QStringLiteral("d.M.yyyy"))));
    }
    return {first, last};
}

} // namespace vaha::batch
