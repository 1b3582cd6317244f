#pragma once

#include "register/tickettable.h"
#include "vocabulary/ticketcolumns.h"

#include <QString>
#include <QStringView>

// What the overview's statements share: the ticket table's column names and the names its
// statements give what they compute.
namespace vaha::overview::statement {

inline QString column(vocabulary::TicketColumn c) {
    return registr::ticketColumnName(c);
}

inline constexpr QStringView kCode = u"kod", kName = u"nazev", kReceived = u"prijem",
                             kDelivered = u"vydej";

} // namespace vaha::overview::statement
