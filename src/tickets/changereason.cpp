#include "tickets/changereason.h"

#include "db/field.h"
#include "tickets/ticketcolumns.h"

namespace vaha::tickets {

bool isClosedTicket(const RowSnapshot& opened) {
    for (const Weight w : {Weight::Gross, Weight::Tare}) {
        const int i = opened.indexOf(weightColumn(w));
        if (i < 0 || !opened.values[std::size_t(i)] ||
            db::value::toFloat(*opened.values[std::size_t(i)]) == 0)
            return false;
    }
    return true;
}

} // namespace vaha::tickets
