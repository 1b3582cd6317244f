#pragma once

#include "vocabulary/ticketcolumns.h"

#include <QString>

// Fixed texts of a weighing ticket as the database and the other workstations know them, and
// the conditions on a vazlab row that say which tickets the overview and the balance count.
namespace vaha::vocabulary {

// The two stored ticket types: 30 characters each, cut as the column has always held them
// (the sixth letter of "VÁŽENl" is a lower-case l).
QString typeArrivalStored();
QString typeDepartureStored();
// What the type choice shows; a new working row starts with the first of them.
QString typeArrivalShown();
QString typeDepartureShown();

// The sustainability certificate number that the "Certifikát" box fills in when the site's
// vahaPLX.ini names none (key Certifikat of section VAHA).
QString siteCertificate();
// What the entry form and the overview say while siteCertificate() stands in for the site's own
// number: the box would stamp another site's certificate, and the ISCC balance count it.
QString builtInCertificateWarning();

enum class Weight { Gross, Tare };

// Weight column, moment column and alibi column of a gross or tare reading.
TicketColumn weightColumn(Weight w);
TicketColumn stampColumn(Weight w);
TicketColumn alibiColumn(Weight w);
// Where the weight came from: the scale or typed by hand; NULL when nobody recorded it.
TicketColumn sourceColumn(Weight w);
QString sourceScale(); // "V"
QString sourceTyped(); // "R"
// What the delivery note and the windows show beside a weight typed by hand.
QString typedWeightMark();

// Closed: gross and tare both weighed. A NULL weight is no weight, so NULL makes a ticket open.
QString closedCondition();
// Receipts are tickets of type "01 …" (weighing on arrival), deliveries of type "04 …".
QString receiptCondition();
QString deliveryCondition();
// A certified (sustainable) load carries a certificate number; blanks alone are none.
QString certifiedCondition();

// Stored weights are kilograms (the scale's grams divided by 1000); the figures show tonnes.
inline constexpr double kKgPerTonne = 1000;

} // namespace vaha::vocabulary
