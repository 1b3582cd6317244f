#pragma once

#include "util/datetimevalue.h"

#include <QDate>
#include <QLocale>
#include <QString>

// The workstation's regional formats (QLocale's default, the system's unless a test sets
// another): decimal comma on Czech workstations, no digit grouping, dates with a 4-digit year.
namespace vaha::regional {

QLocale locale();

// Fifteen significant digits without trailing zeros, so that a rounding residue never shows:
// 30.5 - 10.2 shows as "20,3".
QString formatFloat(double value);
QString formatDate(QDate date);
QString formatDate(DateTimeValue value);
QString formatDateTime(DateTimeValue value);

// A number typed in regional format; throws "'x' is not a valid floating point value".
double parseFloat(const QString& text);
// A date typed in regional format, leniently: day, month, year in the locale's order with any
// separators; a missing year is this year; two digits mean 1950..2049. Invalid when it is none.
QDate parseDate(const QString& text, QString* rest = nullptr);

// A complete date as a date field shows it: day, month and four-digit year. Invalid otherwise,
// so a half-typed date is no date.
QDate parseCompleteDate(const QString& text);

// A day given on the command line, in either form the help names whatever the regional
// settings: "2025-07-01" (also 2025-7-1) or "1.7.2025" (also "1. 7. 2025"). Invalid for anything
// else, also for a day that does not exist. Read by the same reader as a typed date.
QDate parseDayArgument(const QString& text);

} // namespace vaha::regional
