/*
 * Returns the fixed ticket texts and builds the SQL conditions from the column table's names, so a
 * renamed column changes the conditions with it. The Weight functions pick the gross or the tare
 * counterpart of a column.
 */
#include "vocabulary/ticketrules.h"

namespace vaha::vocabulary {

QString typeArrivalStored() {
    return QStringLiteral("01 VÁŽENl PRI PRIJEZDU / EINGA");
}
QString typeDepartureStored() {
    return QStringLiteral("04 VÁŽENl PRI ODJEZDU / AUSGAN");
}
QString typeArrivalShown() {
    return QStringLiteral("01  příjem");
}
QString typeDepartureShown() {
    return QStringLiteral("04  výdej");
}

QString builtInCertificateWarning() {
    // %1 is filled from siteCertificate(), so the warning quotes the built-in number it complains
    // about.
    return QStringLiteral("Certifikát provozovny není nastaven: pole Certifikát vyplňuje "
                          "vestavěné číslo %1, které patří jiné provozovně, a bilance ISCC ho "
                          "počítá. Zapište číslo svého certifikátu do vahaPLX.ini (sekce [VAHA], "
                          "klíč Certifikat=).")
        .arg(siteCertificate());
}

QString siteCertificate() {
    return QStringLiteral("EU-ISCC-Cert-CZ208-39164502");
}

TicketColumn weightColumn(Weight w) {
    // Any value but Gross maps to the tare column; Weight has only these two values.
    return w == Weight::Gross ? TicketColumn::Gross : TicketColumn::Tare;
}
TicketColumn stampColumn(Weight w) {
    return w == Weight::Gross ? TicketColumn::GrossMoment : TicketColumn::TareMoment;
}
TicketColumn alibiColumn(Weight w) {
    return w == Weight::Gross ? TicketColumn::GrossAlibi : TicketColumn::TareAlibi;
}

TicketColumn sourceColumn(Weight w) {
    return w == Weight::Gross ? TicketColumn::GrossSource : TicketColumn::TareSource;
}

QString sourceScale() {
    return QStringLiteral("V");
}

QString sourceTyped() {
    return QStringLiteral("R");
}

QString typedWeightMark() {
    return QStringLiteral("ručně / manual");
}

QString closedCondition() {
    // Gives "brutto<>0 and tara<>0". In SQL a comparison with NULL is not true, so a ticket with a
    // NULL weight is left out.
    return QStringLiteral("%1<>0 and %2<>0")
        .arg(columnName(TicketColumn::Gross), columnName(TicketColumn::Tare));
}
QString receiptCondition() {
    // Gives "typdokladu like '01%'", matching the stored type by its first two characters only.
    return QStringLiteral("%1 like '01%'").arg(columnName(TicketColumn::Type));
}
QString deliveryCondition() {
    return QStringLiteral("%1 like '04%'").arg(columnName(TicketColumn::Type));
}
QString certifiedCondition() {
    return QStringLiteral("%1<>''").arg(columnName(TicketColumn::Certificate));
}

} // namespace vaha::vocabulary
