#pragma once

#include <QString>

// Which tickets the overview and the mass balance count, as conditions on a vazlab row. Stored
// weights are kilograms (the scale's grams divided by 1000); the figures show tonnes.
namespace vaha::overview::rules {

// Closed: gross and tare both weighed. A NULL weight is no weight, so NULL makes a ticket open.
inline QString closed() {
    return QStringLiteral("brutto<>0 and tara<>0");
}
// Receipts are tickets of type "01 …" (weighing on arrival), deliveries of type "04 …".
inline QString receipt() {
    return QStringLiteral("typdokladu like '01%'");
}
inline QString delivery() {
    return QStringLiteral("typdokladu like '04%'");
}
// A certified (sustainable) load carries a certificate number; blanks alone are none.
inline QString certified() {
    return QStringLiteral("certifikat<>''");
}

inline constexpr double kKgPerTonne = 1000;

} // namespace vaha::overview::rules
