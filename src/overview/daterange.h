#pragma once

#include <QDate>
#include <QString>
#include <vector>

// Ranges of days, both ends included, and the calendar periods the overview and the mass
// balance are made of.
namespace vaha::overview {

struct DateRange {
    QDate from;
    QDate to;

    bool isValid() const { return from.isValid() && to.isValid() && from <= to; }
    bool contains(QDate day) const { return day >= from && day <= to; }
    qint64 days() const { return isValid() ? from.daysTo(to) + 1 : 0; }
    bool operator==(const DateRange&) const = default;
};

DateRange monthOf(QDate day);
DateRange quarterOf(QDate day);
DateRange yearOf(QDate day);

// "1.7.2025 – 31.7.2025" as the office writes a range.
QString rangeText(const DateRange& range);
// "01.07.2025": dates in tables and files.
QString dateText(QDate day);
// A date as SQL takes it: '2025-07-01'.
QString sqlDate(QDate day);
// "datum between '…' and '…'": the tickets of the range.
QString rangeCondition(const DateRange& range);
// Throws vaha::Error, in the user's words, for a range without both dates or ending before it
// begins.
void requireValidRange(const DateRange& range);

// The ISO week of a YEARWEEK(datum, 3) key (yyyyww): its Monday to Sunday.
DateRange isoWeek(int yearWeek);

} // namespace vaha::overview
