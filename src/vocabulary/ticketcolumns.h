#pragma once

#include <QString>
#include <QStringView>
#include <Qt>
#include <initializer_list>
#include <optional>
#include <span>

// The columns of a weighing ticket (table vazlab), described once: the database's Czech name,
// the kind of value it holds and how the ticket list shows it.
namespace vaha::vocabulary {

// In the order of the table; the list shows its columns in this order too.
enum class TicketColumn {
    Id,                // id
    Number,            // cislodokla: number within the year of the date
    Date,              // datum
    Type,              // typdokladu: "01 …" arrival, "04 …" departure
    Warehouse,         // sklad: code, blank, name
    Dealer,            // dealer
    PartnerCode,       // kodpar
    Ico,               // ico: partner company number
    Dic,               // dic: partner tax number
    PartnerName,       // nazevpodni
    Town,              // sidlo
    Street,            // ulice
    PostCode,          // psc
    PostOffice,        // posta
    Plate,             // spz: lorry plate
    Trailer,           // vlek
    Driver,            // ridic
    Commodity,         // komodita: commodity code
    GoodsCode,         // nomenkla
    GoodsName,         // nazevosiva
    Gross,             // brutto, kg
    Tare,              // tara, kg
    Net,               // netto, kg
    Unit,              // mj
    Moisture,          // vlhkost, %
    MoistureDeduction, // srazka_vlh
    VolumeWeight,      // objem_hmot
    SieveShare,        // podil_sito
    Nitrogen,          // obsah_n
    Impurities,        // necistoty
    ImpurityDeduction, // srazka_neci
    Purchase,          // vykup
    Drying,            // suseni
    Cleaning,          // cisteni
    Certificate,       // certifikat: sustainability certificate number
    Changed,           // datcasvst: moment of the last change
    DeliveryDate,      // dat_dodavky
    DeliveredNet,      // dodanonetto
    DeliveredMoisture, // dodavhlkost
    Deductions1,       // srazky1
    Deductions2,       // srazky2
    BuyerDocument,     // dokladodbe
    Contract,          // kontrakt
    GrossMoment,       // datbrutto
    TareMoment,        // dattara
    NetMoment,         // datnetto
    Plxdl,             // PLXDL
    ContractNumber,    // certifikat3: "Smlouva"
    Disposition,       // dispozice
    DeliveryNote,      // dodacilist: number of the note brought with the load
    Note,              // poznamka
    Signature,         // podpis
    GrossAlibi,        // alibibrutt: the scale's weight field of the gross reading
    TareAlibi,         // alibitara
    NumberYear,        // rokdokladu: the year the number counts in, computed by the server
};

enum class ColumnKind { Integer, Text, Decimal, Date, DateTime };

struct TicketColumnInfo {
    TicketColumn column;
    QStringView name; // as the database knows it
    ColumnKind kind;
    int size = 0;  // characters of a text, digits of a decimal
    int scale = 0; // decimals of a decimal
    bool listed = false;
    const char* caption = ""; // UTF-8; empty: the list shows the name the server reports
    std::optional<Qt::Alignment> cellAlignment = {};  // empty: numbers right, the rest left
    std::optional<Qt::Alignment> titleAlignment = {}; // empty: left
    int listWidth = -1;                               // pixels; -1: the grid's default
};

QString ticketTable(); // "vazlab"
std::span<const TicketColumnInfo> ticketColumns();
const TicketColumnInfo& columnInfo(TicketColumn column);

// The database name of a column, and of several joined for a statement ("id,cislodokla").
QString columnName(TicketColumn column);
QString columnNames(std::initializer_list<TicketColumn> columns, QStringView separator = u",");
// The column's caption in the list; empty where the list shows the name the server reports.
QString caption(TicketColumn column);

} // namespace vaha::vocabulary
