#pragma once

#include <QStringView>

// The identification numbers of a Czech business partner.
namespace vaha::import {

// IČO: eight digits, the last the check digit of the first seven (weights 8 to 2,
// (11 - sum mod 11) mod 10).
bool isValidIco(QStringView ico);

// DIČ of a Czech partner: "CZ" and 8 to 10 digits.
bool isValidDic(QStringView dic);

} // namespace vaha::import
