/*
 * Gives the Czech labels of the Grouping values in the enumeration's order, so a label's index is
 * its value.
 */
#include "overview/grouping.h"

namespace vaha::overview {

QStringList groupingChoices() {
    return {QStringLiteral("dne"),      QStringLiteral("týdne"),    QStringLiteral("měsíce"),
            QStringLiteral("komodity"), QStringLiteral("partnera"), QStringLiteral("skladu")};
}

} // namespace vaha::overview
