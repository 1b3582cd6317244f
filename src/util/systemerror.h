#pragma once

#include <QString>

namespace vaha {

// The text of a system error as the C library gives it in the regional settings' language
// ("Adresář nebo soubor neexistuje" under a Czech locale). Qt keeps four of them in English
// (a file that does not exist, access denied, too many open files, a full disk); `qtText` is
// such a text, or any other, which stays as it is.
QString localSystemErrorText(const QString& qtText);

} // namespace vaha
