/*
 * Converts between QDateTime and days counted from 1899-12-30 as a double, with the time of day as
 * the fraction. Invalid input converts to 0. Values that are not finite, or that lie beyond ±3e6
 * days, read back as epoch midnight. Formatting goes through fromDateTimeValue, so a value of 0
 * prints as 1899-12-30.
 */
#include "util/datetimevalue.h"

#include <cmath>

namespace vaha {
namespace {

// The day that counts as zero.
QDate epoch() {
    return {1899, 12, 30};
}
constexpr double kMsPerDay = 86400000.0;

} // namespace

DateTimeValue toDateTimeValue(QDate date) {
    return date.isValid() ? double(epoch().daysTo(date)) : 0.0;
}

DateTimeValue toDateTimeValue(const QDateTime& moment) {
    if (!moment.isValid())
        return 0.0;
    const double days = toDateTimeValue(moment.date());
    // For example, 12:00 gives 43200000 / 86400000 = 0.5.
    const double fraction = moment.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the date part counts down while the time of day still counts up.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime fromDateTimeValue(DateTimeValue value) {
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return QDateTime(epoch(), QTime(0, 0));
    double whole = std::trunc(value);
    // For example, -1.25 gives whole -1 and ms 21600000, which reads back as 1899-12-29 06:00.
    // Likewise toDateTimeValue maps that moment to -1 - 0.25.
    qint64 ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    // For example, a fraction of 0.9999999999 rounds to 86400000 ms and becomes 00:00 of the
    // following day.
    if (ms >= qint64(kMsPerDay)) { // rounding reached the next day
        ms -= qint64(kMsPerDay);
        whole += value < 0 ? -1 : 1;
    }
    return QDateTime(epoch().addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

DateTimeValue nowValue() {
    return toDateTimeValue(QDateTime::currentDateTime());
}

int yearOfDate(DateTimeValue value) {
    return fromDateTimeValue(value).date().year();
}

QString dateToSqlText(DateTimeValue value) {
    const QDate d = fromDateTimeValue(value).date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString formatMoment(const QDateTime& moment) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

QString formatMoment(DateTimeValue value) {
    return formatMoment(fromDateTimeValue(value));
}

} // namespace vaha
