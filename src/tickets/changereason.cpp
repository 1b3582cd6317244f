/*
 * Tells whether an opened ticket row is closed, meaning its gross and tare weights are both
 * nonzero.
 */
#include "tickets/changereason.h"

#include "db/field.h"
#include "vocabulary/ticketrules.h"

namespace vaha::tickets {

bool isClosedTicket(const RowSnapshot& opened) {
    for (const auto w : {vocabulary::Weight::Gross, vocabulary::Weight::Tare}) {
        const int i = opened.indexOf(vocabulary::columnName(vocabulary::weightColumn(w)));
        // A missing weight column or a null value counts as unweighed, so the ticket is not
        // closed.
        if (i < 0 || !opened.values[std::size_t(i)] ||
            db::value::toFloat(*opened.values[std::size_t(i)]) == 0)
            return false;
    }
    return true;
}

} // namespace vaha::tickets
