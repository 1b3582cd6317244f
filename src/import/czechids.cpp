/*
 * Checks the shape of Czech IČO and DIČ strings without any lookup.
 */
#include "import/czechids.h"

#include <algorithm>

namespace vaha::import {

namespace {
bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
} // namespace

bool isValidIco(QStringView ico) {
    if (ico.size() != 8 || !allDigits(ico))
        return false;
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (ico.at(i).unicode() - u'0') * (8 - i);
    // Example: 1234567 weighs 8+14+18+20+20+18+14 = 112, 112 mod 11 = 2 and (11-2) mod 10 = 9, so
    // 12345679 passes.
    const int check = (11 - sum % 11) % 10;
    return ico.at(7).unicode() - u'0' == check;
}

bool isValidDic(QStringView dic) {
    return dic.size() >= 10 && dic.size() <= 12 && dic.startsWith(u"CZ") &&
           allDigits(dic.sliced(2));
}

} // namespace vaha::import
