#include "documents/summarycommand.h"

#include "db/connection.h"
#include "documents/summarydocument.h"
#include "site/logon.h"
#include "util/error.h"

#include <cstdio>
#include <cstring>

namespace vaha::documents {

using namespace overview;

namespace {

void printError(const QString& text) {
    std::fputs(QStringLiteral("vahaPLX --summary: %1\n").arg(text).toUtf8().constData(), stderr);
}

} // namespace

int runSummaryCommand(const QString& from, const QString& to, const QString& file) {
    DateRange range;
    for (const QString* text : {&from, &to}) {
        const std::optional<QDate> day = parseDate(*text);
        if (!day) {
            printError(QStringLiteral("\"%1\" není datum (RRRR-MM-DD nebo D.M.RRRR).").arg(*text));
            return 2;
        }
        (text == &from ? range.from : range.to) = *day;
    }
    if (!range.isValid()) {
        printError(QStringLiteral("Začátek období %1 je po jeho konci.").arg(rangeText(range)));
        return 2;
    }
    const bool csv = file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    const bool pdf = file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    if (!csv && !pdf) {
        printError(QStringLiteral("Soubor \"%1\" musí mít příponu .csv nebo .pdf.").arg(file));
        return 2;
    }
    try {
        db::Connection connection;
        site::connectForCommand(connection);
        const Summary summary = loadSummary(connection, range);
        if (csv)
            writeSummaryCsv(file, summary);
        else
            writeSummaryPdf(file, summary);
        return 0;
    } catch (const std::exception& e) {
        printError(errorText(e));
        return 1;
    }
}

} // namespace vaha::documents
