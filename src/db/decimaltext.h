#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace vaha::db {

// A number's text as a DECIMAL column of `scale` decimals keeps it: rounded on its decimal
// digits, half away from zero ("1.005" becomes "1.01", "-1.005" "-1.01"), never through a
// binary double, and written as the server writes it back (exactly `scale` decimals, no
// leading zeros, no sign on zero). A text in exponent form ("1e-07") is read as a double first.
// std::nullopt when the text is not a number.
std::optional<QByteArray> roundDecimalText(QByteArrayView number, int scale);

// The digits before the decimal point of a text that roundDecimalText wrote ("0" counts none).
int integerDigits(QByteArrayView roundedText);

} // namespace vaha::db
