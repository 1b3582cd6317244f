/*
 * Runs the summary from the command line. The day range and the file's extension are both checked
 * before connecting, so a bad argument never reaches the server. The summary is loaded once from a
 * migrated database and then written in the format the extension chooses.
 */
#include "documents/summarycommand.h"

#include "db/connection.h"
#include "db/migrations.h"
#include "documents/summarydocument.h"
#include "site/logon.h"
#include "util/batchcommand.h"

namespace vaha::documents {

using namespace overview;

bool summaryDraws(const QString& file) {
    // Case is ignored, so "SOUHRN.PDF" is drawn as well.
    return file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

int runSummaryCommand(const QString& from, const QString& to, const QString& file) {
    const auto [first, last] = batch::dayRange(from, to);
    const DateRange range{first, last};
    const bool csv = file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (!csv && !summaryDraws(file)) {
        throw batch::WrongValue(
            QStringLiteral("Soubor \"%1\" musí mít příponu .csv nebo .pdf.").arg(file));
    }
    db::Connection connection;
    site::connectForCommand(connection);
    db::requireMigrations(connection);
    // Both output formats are written from this single loaded summary.
    const Summary summary = loadSummary(connection, range);
    if (csv)
        writeSummaryCsv(file, summary);
    else
        writeSummaryPdf(file, summary);
    return 0;
}

} // namespace vaha::documents
