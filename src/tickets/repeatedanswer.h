#pragma once

#include "vocabulary/ticketrules.h"

#include <QString>

namespace vaha::db {
class Connection;
}

namespace vaha::tickets {

// Which reading of a ticket: gross or tare.
using vocabulary::Weight;

// An alibi text names one weighing of the scale. An answer whose alibi is already stored with
// another weight (any ticket's gross or tare in vazlab, or the other weight of this ticket) is
// a repeated answer: the scale program wrote an old answer again, or one that belonged to a
// reading given up earlier. It is never taken as a new weight. Compared exactly (letter case
// and blanks count), whatever the columns' collation.
//
// Throws vaha::Error with the message for the operator when `alibi` is repeated for weight `w`
// of ticket `ticketId` (0: a new ticket), whose working row holds `workingOtherAlibi` as the
// other weight's alibi. An empty alibi is never repeated.
void refuseRepeatedAnswer(db::Connection& connection, const QString& alibi, Weight w, int ticketId,
                          const QString& workingOtherAlibi);

} // namespace vaha::tickets
