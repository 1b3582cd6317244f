/*
 * Formats weights, percents and counts the Czech way, with a decimal comma and, when asked, digit
 * groups split by a non-breaking space.
 */
#include "overview/numbers.h"

#include <cmath>

namespace vaha::overview {
namespace {

// Digits before the decimal point in groups of three, from the right.
QString groupThousands(const QString& digits) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes before every digit whose remaining count is a multiple of three: "1234567"
        // becomes "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QChar(0x00A0);
        out += digits[i];
    }
    return out;
}

QString fixed(double value, int decimals, Grouped grouped) {
    // A value that rounds to zero at the shown decimals is zeroed, so -0.0004 with three decimals
    // prints "0,000".
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0; // no "-0,000"
    // The absolute value is formatted and the sign prefixed afterwards, so the minus stays in
    // front of the grouped digits.
    QString text = QString::number(std::abs(value), 'f', decimals);
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (grouped == Grouped::Yes)
        whole = groupThousands(whole);
    return (value < 0 ? QStringLiteral("-") : QString()) + whole +
           (fraction.isEmpty() ? QString() : u',' + fraction);
}

} // namespace

QString tonnesText(double kg, Grouped grouped) {
    // Kilograms to tonnes with three decimals: 1234567 kg gives "1 234,567".
    return fixed(kg / 1000, 3, grouped);
}

QString percentText(std::optional<double> value) {
    return value ? fixed(*value, 2, Grouped::No) : QString();
}

QString countText(qint64 value, Grouped grouped) {
    const QString digits = QString::number(std::abs(value));
    return (value < 0 ? QStringLiteral("-") : QString()) +
           (grouped == Grouped::Yes ? groupThousands(digits) : digits);
}

} // namespace vaha::overview
