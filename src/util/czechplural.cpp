/*
 * Chooses among three noun forms by the whole count, so negative counts take the "many" form, and
 * puts the number and a space in front.
 */
#include "util/czechplural.h"

namespace vaha {

QStringView czechPluralForm(qint64 count, const CzechNoun& noun) {
    if (count == 1)
        return noun.one;
    if (count >= 2 && count <= 4)
        return noun.few;
    return noun.many;
}

QString czechCount(qint64 count, const CzechNoun& noun) {
    return QString::number(count) + u' ' + czechPluralForm(count, noun).toString();
}

} // namespace vaha
