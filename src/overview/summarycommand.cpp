/*
 * Runs the summary from the command line. Arguments are checked in order (count, both dates,
 * range, file extension) before any connection is made, and each problem exits with status 2. Then
 * it connects, loads the summary and writes it as CSV or PDF. Any std::exception from that point
 * on is reported and gives status 1.
 */
#include "overview/summarycommand.h"

#include "db/connection.h"
#include "overview/summary.h"
#include "site/logon.h"
#include "util/error.h"

#include <cstdio>
#include <cstring>

namespace vaha::overview {
namespace {

void printError(const QString& text) {
    std::fputs(QStringLiteral("vahaPLX --summary: %1\n").arg(text).toUtf8().constData(), stderr);
}

} // namespace

int runSummaryCommand(const QStringList& arguments) {
    // Exactly four arguments are accepted: the flag, two dates and a file.
    if (arguments.size() != 4 || arguments.value(0) != QStringLiteral("--summary")) {
        printError(QStringLiteral("použití: vahaPLX --summary OD DO SOUBOR.csv|SOUBOR.pdf "
                                  "(data jako 2025-07-01 nebo 1.7.2025)"));
        return 2;
    }
    DateRange range;
    // The loop fills range.from from argument 1 and range.to from argument 2.
    for (int i : {1, 2}) {
        const std::optional<QDate> day = parseDate(arguments[i]);
        if (!day) {
            printError(
                QStringLiteral("\"%1\" není datum (RRRR-MM-DD nebo D.M.RRRR).").arg(arguments[i]));
            return 2;
        }
        (i == 1 ? range.from : range.to) = *day;
    }
    // A start after the end fails here, before the server is contacted.
    if (!range.isValid()) {
        printError(QStringLiteral("Začátek období %1 je po jeho konci.").arg(rangeText(range)));
        return 2;
    }
    const QString file = arguments[3];
    // The extension is case-insensitive, so "Q3.PDF" produces a PDF.
    const bool csv = file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    const bool pdf = file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    if (!csv && !pdf) {
        printError(QStringLiteral("Soubor \"%1\" musí mít příponu .csv nebo .pdf.").arg(file));
        return 2;
    }
    try {
        // This covers connection failures as well as a missing template or an unwritable file.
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

} // namespace vaha::overview
