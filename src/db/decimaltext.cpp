/*
 * Rounds a number's text to a fixed count of decimals by working on its digit characters, and
 * counts the digits before the point of such a result. Exponent forms are turned into fixed
 * notation first; after that, everything is string arithmetic done with the helpers below.
 */
#include "db/decimaltext.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace vaha::db {
namespace {

// An empty string also counts as all digits, so the caller rejects the case where both parts are
// empty itself.
bool allDigits(const std::string& s) {
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Adds one to a string of digits; "99" becomes "100".
void increment(std::string& digits) {
    // The nines at the end turn to zeros and the digit before them goes up by one.
    const auto last = std::find_if(digits.rbegin(), digits.rend(), [](char d) { return d != '9'; });
    // For "199" the two trailing nines become zeros and the 1 becomes 2, giving "200"; "99" has no
    // other digit, so a 1 is put in front.
    std::fill(digits.rbegin(), last, '0');
    if (last == digits.rend())
        digits.insert(digits.begin(), '1');
    else
        ++*last;
}

} // namespace

std::optional<QByteArray> roundDecimalText(QByteArrayView number, int scale) {
    std::string text(number.data(), std::size_t(number.size()));
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // The text is replaced by a fixed-notation rendering of the parsed double, so later steps see
    // only a sign, digits and a point; text that does not parse completely gives nullopt.
    if (text.find_first_of("eE") != std::string::npos) {
        double d = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (ec != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        char buf[400];
        const auto [last, ec2] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
        if (ec2 != std::errc())
            return std::nullopt;
        text.assign(buf, last);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.erase(text.begin());
    }
    const std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || !allDigits(whole) || !allDigits(fraction))
        return std::nullopt;
    scale = std::max(scale, 0);
    // Only the first dropped digit decides: "1.005" at scale 2 has fraction "005", whose third
    // digit is '5', so it rounds up.
    const bool roundUp =
        fraction.size() > std::size_t(scale) && fraction[std::size_t(scale)] >= '5';
    fraction.resize(std::size_t(scale), '0');
    // Whole and fraction are joined so a carry can cross the point: "9.96" at scale 1 gives digits
    // "99", which becomes "100" and splits into "10.0".
    std::string digits = whole + fraction;
    if (roundUp)
        increment(digits);
    whole = digits.substr(0, digits.size() - std::size_t(scale));
    fraction = digits.substr(digits.size() - std::size_t(scale));
    const std::size_t first = whole.find_first_not_of('0');
    whole = first == std::string::npos ? std::string("0") : whole.substr(first);
    // A value that rounds to zero loses its sign: "-0.004" at scale 2 gives "0.00".
    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero ? "-" : "") + whole;
    if (scale > 0)
        out += '.' + fraction;
    return QByteArray(out.data(), qsizetype(out.size()));
}

int integerDigits(QByteArrayView roundedText) {
    qsizetype begin = roundedText.startsWith('-') ? 1 : 0;
    qsizetype end = roundedText.indexOf('.');
    if (end < 0)
        end = roundedText.size();
    const QByteArrayView whole = roundedText.sliced(begin, end - begin);
    // A lone zero counts as no digits: "-12.50" gives 2, and "0.5" gives 0.
    return whole == "0" ? 0 : int(whole.size());
}

} // namespace vaha::db
