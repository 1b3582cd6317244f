/*
 * Holds the single table that describes every vazlab column and answers look-ups from it. Each row
 * sits at the index of its enum value, and compile-time checks enforce this, so columnInfo is a
 * plain index with no search. The name, the caption and the joined name list for statements all
 * read through columnInfo. Each row gives the kind, size and scale, whether the ticket list shows
 * the column, and its caption, alignments and width.
 */
#include "vocabulary/ticketcolumns.h"

#include <array>

namespace vaha::vocabulary {
namespace {

using C = TicketColumn;
using K = ColumnKind;
// In a row the first alignment is for the cells and the second for the title, and {} keeps the
// default. For example, Date has right-aligned cells under a centred title.
constexpr Qt::Alignment kRight = Qt::AlignRight, kCentre = Qt::AlignHCenter;

// Kinds and sizes as sql/schema.sql declares them (tst_vocabulary holds the two together).
constexpr std::array kColumns{
    TicketColumnInfo{C::Id, u"id", K::Integer},
    TicketColumnInfo{C::Number, u"cislodokla", K::Integer, 0, 0, true, "Číslo dokl."},
    TicketColumnInfo{C::Date, u"datum", K::Date, 0, 0, true, "Datum", kRight, kCentre},
    TicketColumnInfo{C::Type, u"typdokladu", K::Text, 30, 0, true, "Typ dokladu"},
    TicketColumnInfo{C::Warehouse, u"sklad", K::Text, 60, 0, true, "Sklad", kCentre, kCentre},
    TicketColumnInfo{C::Dealer, u"dealer", K::Text, 30, 0, true, "Dealer", kCentre},
    TicketColumnInfo{C::PartnerCode, u"kodpar", K::Text, 10, 0, true, "Kod partnera", {}, {}, 45},
    TicketColumnInfo{C::Ico, u"ico", K::Text, 12},
    TicketColumnInfo{C::Dic, u"dic", K::Text, 14},
    TicketColumnInfo{C::PartnerName, u"nazevpodni", K::Text, 60, 0, true},
    TicketColumnInfo{C::Town, u"sidlo", K::Text, 40, 0, true},
    TicketColumnInfo{C::Street, u"ulice", K::Text, 50, 0, true},
    TicketColumnInfo{C::PostCode, u"psc", K::Text, 6, 0, true},
    TicketColumnInfo{C::PostOffice, u"posta", K::Text, 40, 0, true},
    TicketColumnInfo{C::Plate, u"spz", K::Text, 15, 0, true},
    TicketColumnInfo{C::Trailer, u"vlek", K::Text, 15},
    TicketColumnInfo{C::Driver, u"ridic", K::Text, 40},
    TicketColumnInfo{C::Commodity, u"komodita", K::Text, 10, 0, true, "Komodita"},
    TicketColumnInfo{C::GoodsCode, u"nomenkla", K::Text, 20, 0, true, "Zboží"},
    TicketColumnInfo{C::GoodsName, u"nazevosiva", K::Text, 60, 0, true, "Název zboží"},
    TicketColumnInfo{C::Gross, u"brutto", K::Decimal, 14, 4, true, "", {}, kRight},
    TicketColumnInfo{C::Tare, u"tara", K::Decimal, 14, 4, true, "", {}, kRight},
    TicketColumnInfo{C::Net, u"netto", K::Decimal, 14, 4, true, "", {}, kRight},
    TicketColumnInfo{C::Unit, u"mj", K::Text, 5, 0, true},
    TicketColumnInfo{C::Moisture, u"vlhkost", K::Decimal, 6, 2, true, "Vlhkost", {}, kRight},
    TicketColumnInfo{C::MoistureDeduction, u"srazka_vlh", K::Decimal, 12, 3, true},
    TicketColumnInfo{C::VolumeWeight, u"objem_hmot", K::Decimal, 8, 2, true},
    TicketColumnInfo{C::SieveShare, u"podil_sito", K::Decimal, 6, 2, true, "Podíl síto", kCentre},
    TicketColumnInfo{C::Nitrogen, u"obsah_n", K::Decimal, 6, 2, true, "", {}, kRight},
    TicketColumnInfo{C::Impurities, u"necistoty", K::Decimal, 6, 2, true, "", {}, kRight},
    TicketColumnInfo{C::ImpurityDeduction, u"srazka_neci", K::Decimal, 12, 3, true},
    TicketColumnInfo{C::Purchase, u"vykup", K::Decimal, 12, 2, true, "Výkup", {}, kRight},
    TicketColumnInfo{C::Drying, u"suseni", K::Decimal, 12, 2, true, "", {}, kRight},
    TicketColumnInfo{C::Cleaning, u"cisteni", K::Decimal, 12, 2, true, "", {}, kRight},
    TicketColumnInfo{C::Certificate, u"certifikat", K::Text, 40, 0, true, "", {}, kCentre},
    TicketColumnInfo{C::Changed, u"datcasvst", K::DateTime, 0, 0, true, "Změněno", kRight, kCentre},
    TicketColumnInfo{C::DeliveryDate, u"dat_dodavky", K::Date, 0, 0, true, "Dat.dodávky"},
    TicketColumnInfo{
        C::DeliveredNet, u"dodanonetto", K::Decimal, 14, 4, true, "Doda Netto", {}, kRight},
    TicketColumnInfo{
        C::DeliveredMoisture, u"dodavhlkost", K::Decimal, 6, 2, true, "Dod Vlhk", {}, kRight},
    TicketColumnInfo{C::Deductions1, u"srazky1", K::Decimal, 12, 3, true, "", {}, kRight},
    TicketColumnInfo{C::Deductions2, u"srazky2", K::Decimal, 12, 3, true, "", {}, kRight},
    TicketColumnInfo{
        C::BuyerDocument, u"dokladodbe", K::Text, 20, 0, true, "Doklad odběratele", {}, kCentre},
    TicketColumnInfo{C::Contract, u"kontrakt", K::Text, 20, 0, true},
    TicketColumnInfo{C::GrossMoment, u"datbrutto", K::DateTime, 0, 0, true, "", {}, kCentre},
    TicketColumnInfo{C::TareMoment, u"dattara", K::DateTime, 0, 0, true, "", {}, kCentre},
    TicketColumnInfo{C::NetMoment, u"datnetto", K::DateTime, 0, 0, true, "", {}, kCentre},
    TicketColumnInfo{C::Plxdl, u"PLXDL", K::Text, 20, 0, true},
    TicketColumnInfo{C::ContractNumber, u"certifikat3", K::Text, 30, 0, true},
    TicketColumnInfo{C::Disposition, u"dispozice", K::Text, 30, 0, true},
    TicketColumnInfo{C::DeliveryNote, u"dodacilist", K::Text, 20},
    TicketColumnInfo{C::Note, u"poznamka", K::Text, 100},
    TicketColumnInfo{C::Signature, u"podpis", K::Text, 40},
    TicketColumnInfo{C::GrossAlibi, u"alibibrutt", K::Text, 60},
    TicketColumnInfo{C::TareAlibi, u"alibitara", K::Text, 60},
    TicketColumnInfo{C::NumberYear, u"rokdokladu", K::Integer},
};

// The table is indexed by the enum: each row sits at its column's place.
constexpr bool inEnumOrder() {
    // Each row's enum value must equal its index. A row left out or moved shifts every later row,
    // and the build fails here.
    for (std::size_t i = 0; i < kColumns.size(); ++i)
        if (std::size_t(kColumns[i].column) != i)
            return false;
    return true;
}
static_assert(inEnumOrder(), "kColumns must follow the order of TicketColumn");
// This also fails when the table ends early. Together with the check above, every enum value up to
// NumberYear has its own row.
static_assert(std::size_t(TicketColumn::NumberYear) + 1 == kColumns.size());

} // namespace

QString ticketTable() {
    return QStringLiteral("vazlab");
}

std::span<const TicketColumnInfo> ticketColumns() {
    // The span views the static array, so it stays valid for the whole run; callers see the rows
    // in enum order.
    return kColumns;
}

const TicketColumnInfo& columnInfo(TicketColumn column) {
    // There is no bounds check: the static asserts make every enum value a valid index.
    return kColumns[std::size_t(column)];
}

QString columnName(TicketColumn column) {
    // Turns the stored view of a literal into an owned QString.
    return columnInfo(column).name.toString();
}

QString columnNames(std::initializer_list<TicketColumn> columns, QStringView separator) {
    QString joined;
    for (const TicketColumn column : columns) {
        // The separator goes only between names: {Id, Number} gives "id,cislodokla", and an empty
        // list gives an empty text.
        if (!joined.isEmpty())
            joined += separator;
        joined += columnInfo(column).name;
    }
    return joined;
}

QString caption(TicketColumn column) {
    // A row that sets no caption keeps the default empty literal, and that comes back as an empty
    // text, which fullCaption reads as no list caption.
    return QString::fromUtf8(columnInfo(column).caption);
}

} // namespace vaha::vocabulary
