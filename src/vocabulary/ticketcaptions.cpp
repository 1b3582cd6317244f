/*
 * Gives every ticket column a Czech caption, tried in three steps. First comes the list's own
 * caption from the column table. Next come this file's captions, for columns the list names by the
 * server's name or does not show. Last comes the column's database name.
 */
#include "vocabulary/ticketcaptions.h"

#include <array>
#include <utility>

namespace vaha::vocabulary {
namespace {

using C = TicketColumn;

// The columns the list shows under the name the server reports, or does not show at all.
constexpr std::array kCaptions{
    std::pair{C::Id, "Id"},
    std::pair{C::Ico, "IČO"},
    std::pair{C::Dic, "DIČ"},
    std::pair{C::PartnerName, "Název partnera"},
    std::pair{C::Town, "Sídlo"},
    std::pair{C::Street, "Ulice"},
    std::pair{C::PostCode, "PSČ"},
    std::pair{C::PostOffice, "Pošta"},
    std::pair{C::Plate, "SPZ"},
    std::pair{C::Trailer, "Vlek"},
    std::pair{C::Driver, "Řidič"},
    std::pair{C::Gross, "Brutto"},
    std::pair{C::Tare, "Tara"},
    std::pair{C::Net, "Netto"},
    std::pair{C::Unit, "MJ"},
    std::pair{C::MoistureDeduction, "Srážka za vlhkost"},
    std::pair{C::VolumeWeight, "Objemová hmotnost"},
    std::pair{C::Nitrogen, "Obsah N"},
    std::pair{C::Impurities, "Nečistoty"},
    std::pair{C::ImpurityDeduction, "Srážka za nečistoty"},
    std::pair{C::Drying, "Sušení"},
    std::pair{C::Cleaning, "Čištění"},
    std::pair{C::Certificate, "Certifikát"},
    std::pair{C::Deductions1, "Srážky 1"},
    std::pair{C::Deductions2, "Srážky 2"},
    std::pair{C::Contract, "Kontrakt"},
    std::pair{C::GrossMoment, "Čas brutto"},
    std::pair{C::TareMoment, "Čas tara"},
    std::pair{C::NetMoment, "Čas netto"},
    std::pair{C::Plxdl, "PLXDL"},
    std::pair{C::ContractNumber, "Číslo smlouvy"},
    std::pair{C::Disposition, "Dispozice"},
    std::pair{C::DeliveryNote, "Dodací list"},
    std::pair{C::Note, "Poznámka"},
    std::pair{C::Signature, "Podpis"},
    std::pair{C::GrossAlibi, "Alibi brutto"},
    std::pair{C::TareAlibi, "Alibi tara"},
    std::pair{C::GrossSource, "Zdroj brutto"},
    std::pair{C::TareSource, "Zdroj tara"},
    std::pair{C::NumberYear, "Rok dokladu"},
};

} // namespace

QString fullCaption(TicketColumn column) {
    // A column with a list caption, such as Number's "Číslo dokl.", returns here, so a pair below
    // for such a column would never be read.
    QString listed = caption(column);
    if (!listed.isEmpty())
        return listed;
    // The pairs are searched one by one, so their order does not matter; a column missing from
    // them falls through to the last step.
    for (const auto& [c, text] : kCaptions) {
        // The literals hold accented letters as UTF-8 bytes, hence fromUtf8.
        if (c == column)
            return QString::fromUtf8(text);
    }
    // The last resort is the database name; every row of the column table has a non-empty one, so
    // the caption is never empty.
    return columnName(column);
}

} // namespace vaha::vocabulary
