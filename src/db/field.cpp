/*
 * Converts column values between the raw bytes held for a result row and the text, numbers and
 * date values the program works with. It also turns what a user types back into bytes for a
 * statement. Raw text is decoded and encoded as cp1250, numbers are read with from_chars, and
 * server dates are read by fixed character positions. displayText and fromDisplayText form a pair:
 * the first formats a value through the regional settings, and the second parses regional input
 * and writes the server's form. Field lookup by name ignores letter case and returns the first
 * match.
 */
#include "db/field.h"

#include "util/cp1250.h"
#include "util/error.h"
#include "util/regional.h"

#include <QDate>
#include <QLocale>
#include <charconv>
#include <cmath>

namespace vaha::db {
namespace {

std::string_view view(QByteArrayView raw) {
    return {raw.data(), size_t(raw.size())};
}

// from_chars accepts neither leading spaces nor a plus sign, so both are skipped first. The parse
// succeeds when at least one character is read, and trailing text is allowed: " +12.5kg" gives
// 12.5 and true.
bool parseDouble(QByteArrayView raw, double& out) {
    std::string_view s = view(raw);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr != s.data();
}

QDateTime parseServerMoment(QByteArrayView raw) {
    // "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss[.ffffff]" or "hh:mm:ss"
    const QString text = QString::fromLatin1(raw.data(), raw.size());
    // A text of at least ten characters with a dash at index 4 is a date form. Year, month and day
    // are read from characters 0–3, 5–6 and 8–9.
    if (text.size() >= 10 && text[4] == u'-') {
        const QDate d(QStringView(text).mid(0, 4).toInt(), QStringView(text).mid(5, 2).toInt(),
                      QStringView(text).mid(8, 2).toInt());
        // An impossible date such as "0000-00-00" or month 13 yields a null QDateTime, which
        // callers read as the zero date or as empty text.
        if (!d.isValid())
            return {};
        QTime t(0, 0);
        // The time is read only when there are 19 or more characters, so fractional seconds after
        // index 19 are ignored.
        if (text.size() >= 19)
            t = QTime(QStringView(text).mid(11, 2).toInt(), QStringView(text).mid(14, 2).toInt(),
                      QStringView(text).mid(17, 2).toInt());
        // An unreadable time keeps the date at midnight rather than rejecting the whole value.
        return QDateTime(d, t.isValid() ? t : QTime(0, 0));
    }
    // Any other text is tried as "HH:mm:ss" on its first eight characters only, and the time is
    // placed on the fixed base day given here.
    const QTime t = QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss"));
    return t.isValid() ? QDateTime(QDate(1899, 12, 30), t) : QDateTime();
}

Error conversionError(const QString& text, const char* kind) {
    return Error(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(kind)));
}

} // namespace

// Filters single typed characters, not the whole text. The decimal point comes from the regional
// locale, so under a comma locale ',' is accepted and '.' is not. Any type not listed accepts
// every character.
bool Field::acceptsCharacter(QChar c) const {
    switch (type) {
    case FieldType::Integer:
        return c.isDigit() || c == u'-' || c == u'+';
    case FieldType::Float:
    case FieldType::Decimal:
        return c.isDigit() || c == u'-' || c == u'+' || c == u'e' || c == u'E' ||
               c == regional::locale().decimalPoint().front();
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time:
        return c.isDigit() || c == u'.' || c == u'/' || c == u'-' || c == u':' || c == u' ';
    default:
        return true;
    }
}

// Linear scan that ignores letter case. When two fields share a name, the first one wins.
int fieldIndex(const std::vector<Field>& fields, QStringView name) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (QStringView(fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int requireField(const std::vector<Field>& fields, QStringView name) {
    const int i = fieldIndex(fields, name);
    if (i < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

namespace value {

QString toText(QByteArrayView raw) {
    return cp1250::decode(raw);
}

// An exact integer parse is tried first. Text with leftovers or out of qint64 range is then read
// as a double and rounded to the nearest integer: "12.6" stops at '.', so it becomes 12.6 and then
// 13. Unreadable text gives 0.
qint64 toInt(QByteArrayView raw) {
    double d = 0;
    if (raw.isEmpty())
        return 0;
    qint64 v = 0;
    std::string_view s = view(raw);
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc() && ptr == s.data() + s.size())
        return v;
    return parseDouble(raw, d) ? qint64(std::llround(d)) : 0;
}

// Unreadable text gives 0.0, the same value a NULL reads as.
double toFloat(QByteArrayView raw) {
    double d = 0;
    return parseDouble(raw, d) ? d : 0.0;
}

// An unreadable moment gives 0.0, the zero date.
DateTimeValue toDateTime(QByteArrayView raw) {
    const QDateTime m = parseServerMoment(raw);
    return m.isValid() ? toDateTimeValue(m) : 0.0;
}

// A NULL (nullopt) shows as empty text. Numbers that cannot be parsed show their raw text, and
// unreadable dates show empty. Time and every other type show the decoded text as it is.
QString displayText(const Field& field, std::optional<QByteArrayView> raw) {
    if (!raw)
        return {};
    switch (field.type) {
    case FieldType::Float:
    case FieldType::Decimal: {
        double d = 0;
        return parseDouble(*raw, d) ? regional::formatFloat(d) : toText(*raw);
    }
    case FieldType::Date: {
        const QDateTime m = parseServerMoment(*raw);
        return m.isValid() ? regional::formatDate(m.date()) : QString();
    }
    case FieldType::DateTime: {
        const QDateTime m = parseServerMoment(*raw);
        return m.isValid() ? regional::formatDateTime(toDateTimeValue(m)) : QString();
    }
    default:
        return toText(*raw);
    }
}

// to_chars writes the shortest form that reads back to the same double, always with '.', whatever
// the regional settings.
QByteArray floatText(double v) {
    char buf[64];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    Q_UNUSED(ec);
    return QByteArray(buf, ptr - buf);
}

QByteArray dateText(DateTimeValue v) {
    return dateToSqlText(v).toLatin1();
}

QByteArray dateTimeText(DateTimeValue v) {
    return formatMoment(v).toLatin1();
}

// Empty input, once trimmed, means no value (nullopt) for numeric and date types. Bad numbers or
// dates throw an Error quoting the text as typed.
std::optional<QByteArray> fromDisplayText(const Field& field, const QString& text) {
    const QString trimmed = text.trimmed();
    switch (field.type) {
    case FieldType::Integer: {
        if (trimmed.isEmpty())
            return std::nullopt;
        bool ok = false;
        // The integer is read in the regional form, then written back in plain digits for the
        // server.
        const qlonglong v = regional::locale().toLongLong(trimmed, &ok);
        if (!ok)
            throw conversionError(text, "integer value");
        return QByteArray::number(v);
    }
    case FieldType::Float:
    case FieldType::Decimal:
        if (trimmed.isEmpty())
            return std::nullopt;
        return floatText(regional::parseFloat(trimmed));
    case FieldType::Date:
    case FieldType::DateTime: {
        if (trimmed.isEmpty())
            return std::nullopt;
        QString rest;
        // parseDate hands back in `rest` whatever follows the date.
        const QDate d = regional::parseDate(trimmed, &rest);
        if (!d.isValid())
            throw conversionError(text, "date");
        QTime t(0, 0);
        // Only DateTime fields read a time, and it needs at least hours and minutes. "8:30" gives
        // 08:30:00, while "8" alone throws even though QTime(8,0,0) is valid. Date fields ignore
        // anything after the date.
        if (field.type == FieldType::DateTime && !rest.trimmed().isEmpty()) {
            const QStringList hms = rest.trimmed().split(u':');
            t = QTime(hms.value(0).toInt(), hms.value(1).toInt(), hms.value(2).toInt());
            if (!t.isValid() || hms.size() < 2)
                throw conversionError(text, "date and time");
        }
        const DateTimeValue v = toDateTimeValue(QDateTime(d, t));
        return field.type == FieldType::Date ? dateText(v) : dateTimeText(v);
    }
    default:
        // Other types keep the untrimmed text, so surrounding spaces are stored, and empty text
        // becomes an empty value rather than no value.
        return cp1250::encode(text);
    }
}

} // namespace value
} // namespace vaha::db
