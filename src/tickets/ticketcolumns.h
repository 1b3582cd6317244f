#pragma once

#include <QString>

// Fixed texts of a weighing ticket as the database and the other workstations know them.
namespace vaha::tickets {

// The two stored ticket types: 30 characters each, cut as the column has always held them
// (the sixth letter of "VÁŽENl" is a lower-case l).
inline QString typeArrivalStored() {
    return QStringLiteral("01 VÁŽENl PRI PRIJEZDU / EINGA");
}
inline QString typeDepartureStored() {
    return QStringLiteral("04 VÁŽENl PRI ODJEZDU / AUSGAN");
}
// What the type choice shows; a new working row starts with the first of them.
inline QString typeArrivalShown() {
    return QStringLiteral("01  příjem");
}
inline QString typeDepartureShown() {
    return QStringLiteral("04  výdej");
}

// The sustainability certificate number that the "Certifikát" box fills in when the site's
// vahaPLX.ini names none (key Certifikat of section VAHA).
inline QString siteCertificate() {
    return QStringLiteral("EU-ISCC-Cert-CZ208-39164502");
}

enum class Weight { Gross, Tare };

// Weight column, moment column and alibi column of a gross or tare reading.
inline QString weightColumn(Weight w) {
    return w == Weight::Gross ? QStringLiteral("brutto") : QStringLiteral("tara");
}
inline QString stampColumn(Weight w) {
    return w == Weight::Gross ? QStringLiteral("datbrutto") : QStringLiteral("dattara");
}
inline QString alibiColumn(Weight w) {
    return w == Weight::Gross ? QStringLiteral("alibibrutt") : QStringLiteral("alibitara");
}
// Where the weight came from: the scale or typed by hand; NULL when nobody recorded it.
inline QString sourceColumn(Weight w) {
    return w == Weight::Gross ? QStringLiteral("zdrojbrutto") : QStringLiteral("zdrojtara");
}
inline QString sourceScale() {
    return QStringLiteral("V");
}
inline QString sourceTyped() {
    return QStringLiteral("R");
}
// What the delivery note and the windows show beside a weight typed by hand.
inline QString typedWeightMark() {
    return QStringLiteral("ručně / manual");
}

} // namespace vaha::tickets
