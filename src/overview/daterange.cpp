/*
 * Computes calendar periods around a day and ISO weeks from yyyyww keys, and writes dates and
 * ranges as text and as SQL conditions.
 */
#include "overview/daterange.h"

#include "util/error.h"
#include "vocabulary/ticketcolumns.h"

namespace vaha::overview {

DateRange monthOf(QDate day) {
    const QDate first(day.year(), day.month(), 1);
    // The last day is the day before the first of the next month, so February 2024 ends on 29.2.
    return {first, first.addMonths(1).addDays(-1)};
}

DateRange quarterOf(QDate day) {
    // First month of the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, so July.
    const QDate first(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
    return {first, first.addMonths(3).addDays(-1)};
}

DateRange yearOf(QDate day) {
    return {QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
}

QString rangeText(const DateRange& range) {
    return QStringLiteral("%1 – %2").arg(range.from.toString(QStringLiteral("d.M.yyyy")),
                                         range.to.toString(QStringLiteral("d.M.yyyy")));
}

QString dateText(QDate day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString sqlDate(QDate day) {
    return u'\'' + day.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
}

DateRange isoWeek(int yearWeek) {
    const int year = yearWeek / 100, week = yearWeek % 100;
    // 4 January always lies in week 1.
    const QDate fourth(year, 1, 4);
    // For 202501: 4.1.2025 is a Saturday (6), so 1 - 6 + 0 days gives Monday 30.12.2024; week 2
    // starts seven days later, on 6.1.2025.
    const QDate monday = fourth.addDays(1 - fourth.dayOfWeek() + (week - 1) * 7);
    return {monday, monday.addDays(6)};
}

QString rangeCondition(const DateRange& range) {
    return QStringLiteral("%1 between %2 and %3")
        .arg(vocabulary::columnName(vocabulary::TicketColumn::Date), sqlDate(range.from),
             sqlDate(range.to));
}

void requireValidRange(const DateRange& range) {
    // Missing dates and a start after the end are reported with the same message.
    if (!range.isValid())
        throw Error(QStringLiteral("Období musí mít platné datum od i do a začátek nesmí být po "
                                   "konci."));
}

} // namespace vaha::overview
