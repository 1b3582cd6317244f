#pragma once

#include <QDate>
#include <QString>

// The one style of the file names an export proposes: lower-case words without accents joined
// by '-', then the day or the range, "prehled-2026-12-01-2026-12-31.csv".
namespace vaha {

// `words` ("Přehled", "Dodací list 12/2031") as the name's words: accents dropped, lower case,
// every run of other characters one '-'; "sestava" when nothing is left. A valid `from` and
// `to` follow as yyyy-MM-dd, the range's end only when it differs from its start.
QString exportFileName(const QString& words, const QString& extension, QDate from = {},
                       QDate to = {});

} // namespace vaha
