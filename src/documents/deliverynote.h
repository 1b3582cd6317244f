#pragma once

#include <QString>
#include <QStringList>

namespace vaha::db {
class Query;
}

// The delivery note: its data set name, its query and where its template lives, and the one
// place that loads the note of a ticket, for "Náhled" and for --pdf.
namespace vaha::report {
class ReportDocument;
}

namespace vaha::documents {

// The name through which the template reaches the ticket: [frxDBDataset1."NETTO"].
QString deliveryNoteDataSet();

// The template beside the program: the program directory (ending in a separator) followed by
// "/fr3/vaha1.fr3"; the doubled separator does no harm.
QString deliveryNoteTemplatePath();

// Where the note's receipt line (column REGISTR, "Registr / Register: 1234 · 9f0c1a2b3c4d5e6f":
// the position and the first 16 hexadecimal digits of the hash of the ticket's last register
// version) comes from.
enum class Receipt {
    FromRegister, // the register; "Registr / Register: —" for a ticket without a version
    NoRegister,   // the database has no register: "—" without asking it
};

// The two lines of the note's query (one statement) for a ticket id given as text.
QStringList deliveryNoteSql(const QString& idText, Receipt receipt = Receipt::FromRegister);

// What loading does when the id names no ticket.
enum class MissingTicket {
    Shown,   // the note is made with empty fields ("Náhled")
    Refused, // raises "Vážní list s id N neexistuje." before the template is read (--pdf)
};

// Loads the delivery note of one ticket into `document`: `query` is closed, given the note's
// statement for `idText` and opened, and becomes the note's data set; then the template beside
// the program is read. False when the template file is missing: the document is empty then.
// A database without the register (not migrated yet) still gets its note, with "—" as the
// receipt. Raises when the query fails otherwise (an empty id: the server refuses " where id=")
// or the template cannot be read; the query stays open after a failed template.
bool loadDeliveryNote(report::ReportDocument& document, db::Query& query, const QString& idText,
                      MissingTicket missing);

} // namespace vaha::documents
