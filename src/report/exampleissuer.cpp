/*
 * Searches a report template for the example issuer's name, ignoring case. It looks in the title,
 * each variable value and each text object on every band of every page, stopping at the first hit.
 * It also builds the warning text that quotes that name.
 */
#include "report/exampleissuer.h"

namespace vaha::report {
namespace {

// A substring match, so the name also counts inside a longer text.
bool names(const QString& text) {
    return text.contains(QStringView(kExampleIssuer), Qt::CaseInsensitive);
}

} // namespace

bool holdsExampleIssuer(const ReportTemplate& report) {
    if (names(report.title))
        return true;
    for (const Variable& v : report.variables) {
        if (names(v.value))
            return true;
    }
    for (const Page& page : report.pages) {
        for (const Band& band : page.bands) {
            for (const TextObject& object : band.objects) {
                if (names(object.text))
                    return true;
            }
        }
    }
    return false;
}

QString exampleIssuerWarning() {
    return QStringLiteral("Šablona dodacího listu stále uvádí vzorového vystavovatele „%1“, "
                          "ne vaši firmu. Zapište údaje své firmy v návrháři (vahaPLX /ES), "
                          "než dodací list předáte řidiči.")
        .arg(QStringView(kExampleIssuer));
}

} // namespace vaha::report
