/*
 * Keeps one row of a table as the server's raw bytes, with a changed flag for each column, and
 * turns typed writes into server text that is checked against the column before it is stored. open
 * reads the first row and the column descriptions. edit, then the setters, then post form the
 * editing cycle: post writes only the changed columns, as an insert when there is no row and
 * otherwise as an update, while insertWholeRow writes every column. Readers look columns up by
 * name and convert the stored bytes, reading NULL as an empty or zero value.
 */
#include "db/tableeditor.h"

#include "db/connection.h"
#include "db/decimaltext.h"
#include "db/query.h"
#include "util/cp1250.h"
#include "util/error.h"
#include "util/regional.h"

#include <cmath>
#include <mysql.h>

namespace vaha::db {
namespace {

// The session runs without strict mode, where the server would cut a text that is too long
// and clip a number beyond its column to the column's limit, silently. So a value the column
// cannot hold is refused here, before it ever reaches the server. A number for a DECIMAL column
// is rounded to the column's scale first, as the server rounds it, so the row holds (and the
// form shows) the value the server will keep, and the limit applies to that value.
QByteArray fitted(const Field& f, QByteArray value) {
    // The value as given, before rounding, so the range message shows what was typed.
    const QByteArray typed = value;
    if (f.type == FieldType::Decimal) {
        // Rounding to the column's decimals here means the stored text already has the scale the
        // server will keep, and the range check below applies to that text.
        if (auto rounded = roundDecimalText(value, f.decimals))
            value = std::move(*rounded);
        else
            return value; // not a number: the server's own text of a value from the column
    }
    // Without a positive length there is no limit to check against.
    if (f.length <= 0)
        return value;
    // The comparison counts the bytes of the Windows-1250 text, one per character; the message
    // shows at most 40 characters of it, followed by an ellipsis.
    if (f.type == FieldType::String && value.size() > f.length) {
        const QString text = cp1250::decode(value);
        const QString shown = text.size() > 40 ? text.left(40) + u'…' : text;
        throw Error(QStringLiteral("Text „%1“ je delší než %2 znaků sloupce %3.")
                        .arg(shown)
                        .arg(f.length)
                        .arg(f.name.toUpper()));
    }
    if (f.type != FieldType::Decimal)
        return value;
    // The server describes DECIMAL(M,D) by its display length: M digits, the point, the sign.
    const bool isUnsigned = f.flags & UNSIGNED_FLAG;
    // Example: a signed DECIMAL(10,2) reports length 12, giving precision 12-1-1 = 10 and 8 whole
    // digits; 123456789.5 has 9 and is refused, and the message gives 99999999 followed by the
    // regional decimal point and 99 as the largest value. A precision of zero or less skips the
    // check.
    const int precision = int(f.length) - (f.decimals > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
    if (precision <= 0)
        return value;
    const bool negative = value.startsWith('-');
    if (integerDigits(value) > precision - f.decimals || (isUnsigned && negative)) {
        const int wholeDigits = precision - f.decimals;
        const QString largest =
            (wholeDigits > 0 ? QString(wholeDigits, u'9') : QStringLiteral("0")) +
            (f.decimals > 0 ? regional::locale().decimalPoint() + QString(f.decimals, u'9')
                            : QString());
        throw Error(
            QStringLiteral("Hodnota %1 je mimo rozsah sloupce %2 (nejvýše %3).")
                .arg(regional::formatFloat(value::toFloat(typed)), f.name.toUpper(), largest));
    }
    return value;
}

} // namespace

TableEditor::TableEditor(Connection* connection, QObject* parent)
    : QObject(parent), m_connection(connection) {}

void TableEditor::open() {
    if (m_open)
        return;
    Query q(m_connection);
    q.addLine(QStringLiteral("select * from ") + Connection::quoteIdentifier(m_table));
    q.open();
    m_fields.clear();
    for (int i = 0; i < q.fieldCount(); ++i)
        m_fields.push_back(q.field(i));
    // Every value starts NULL, so an empty table leaves all columns NULL and hasRow false.
    m_values.assign(m_fields.size(), std::nullopt);
    m_hasRow = !q.isEmpty();
    if (m_hasRow) {
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            const auto v = q.raw(int(i));
            if (v)
                m_values[i] = v->toByteArray();
        }
    }
    // The row as read is kept in m_original, and no flag is set, so a post on an existing row with
    // no writes sends no statement.
    m_original = m_values;
    m_changed.assign(m_fields.size(), false);
    m_open = true;
    m_editing = m_inserting = false;
    Q_EMIT stateChanged();
    for (int i = 0; i < fieldCount(); ++i)
        Q_EMIT fieldChanged(i);
}

void TableEditor::close() {
    if (!m_open)
        return;
    m_open = m_editing = m_inserting = m_hasRow = false;
    // Values are set to NULL and the signals are sent while the field list still exists, so
    // listeners can read each column as NULL; only after that are the vectors emptied.
    m_values.assign(m_fields.size(), std::nullopt);
    m_changed.assign(m_fields.size(), false);
    Q_EMIT stateChanged();
    for (int i = 0; i < fieldCount(); ++i)
        Q_EMIT fieldChanged(i);
    m_fields.clear();
    m_values.clear();
    m_original.clear();
    m_changed.clear();
}

void TableEditor::edit() {
    if (!m_open)
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_editing)
        return;
    m_editing = true;
    // With no row, edit starts an insert, and post then writes an insert instead of an update.
    m_inserting = !m_hasRow;
    Q_EMIT stateChanged();
}

void TableEditor::requireEditing() const {
    if (!m_open || !m_editing)
        throw Error(QStringLiteral("Dataset not in edit or insert mode"));
}

void TableEditor::post() {
    requireEditing();
    QStringList columns;
    QStringList values;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (!m_changed[i])
            continue;
        columns.append(Connection::quoteIdentifier(m_fields[i].name));
        values.append(m_values[i] ? m_connection->quote(cp1250::decode(*m_values[i]))
                                  : QStringLiteral("NULL"));
    }
    // An insert is sent even with no changed column, which gives a row of the columns' defaults;
    // an update with nothing changed sends no statement but still leaves edit mode.
    if (!columns.isEmpty() || m_inserting) {
        QString statement;
        if (m_inserting) {
            statement = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(Connection::quoteIdentifier(m_table), columns.join(u','),
                                 values.join(u','));
        } else {
            QStringList assignments;
            for (qsizetype i = 0; i < columns.size(); ++i)
                assignments.append(columns[i] + u'=' + values[i]);
            // The working table holds exactly one row.
            statement = QStringLiteral("update %1 set %2")
                            .arg(Connection::quoteIdentifier(m_table), assignments.join(u','));
        }
        if (!m_connection)
            throw Error(QStringLiteral("Database connection not set"));
        // When execute throws, the lines below are skipped, so the editor keeps edit mode, its
        // values and its changed flags, and can post again.
        m_connection->execute(statement);
    }
    m_original = m_values;
    m_changed.assign(m_fields.size(), false);
    m_hasRow = true;
    m_editing = m_inserting = false;
    Q_EMIT stateChanged();
}

void TableEditor::insertWholeRow() {
    if (!m_open)
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (!m_connection)
        throw Error(QStringLiteral("Database connection not set"));
    QStringList columns;
    QStringList values;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        columns.append(Connection::quoteIdentifier(m_fields[i].name));
        values.append(m_values[i] ? m_connection->quote(cp1250::decode(*m_values[i]))
                                  : QStringLiteral("NULL"));
    }
    m_connection->execute(
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(Connection::quoteIdentifier(m_table), columns.join(u','), values.join(u',')));
    m_original = m_values;
    m_changed.assign(m_fields.size(), false);
    m_hasRow = true;
    // stateChanged is emitted only when this call actually ends edit mode.
    const bool wasEditing = m_editing;
    m_editing = m_inserting = false;
    if (wasEditing)
        Q_EMIT stateChanged();
}

int TableEditor::fieldIndex(QStringView name) const {
    return db::fieldIndex(m_fields, name);
}

int TableEditor::requireField(QStringView name) const {
    return db::requireField(m_fields, name);
}

std::optional<QByteArray> TableEditor::raw(int column) const {
    // An out-of-range column reads as NULL instead of throwing; the named readers throw earlier,
    // through requireField.
    if (column < 0 || std::size_t(column) >= m_values.size())
        return std::nullopt;
    return m_values[std::size_t(column)];
}

bool TableEditor::isNull(QStringView name) const {
    return !raw(requireField(name)).has_value();
}

QString TableEditor::asString(QStringView name) const {
    const auto v = raw(requireField(name));
    return v ? value::toText(*v) : QString();
}

double TableEditor::asFloat(QStringView name) const {
    const auto v = raw(requireField(name));
    return v ? value::toFloat(*v) : 0.0;
}

qint64 TableEditor::asInt(QStringView name) const {
    const auto v = raw(requireField(name));
    return v ? value::toInt(*v) : 0;
}

DateTimeValue TableEditor::asDateTime(QStringView name) const {
    const auto v = raw(requireField(name));
    return v ? value::toDateTime(*v) : 0.0;
}

QString TableEditor::displayText(QStringView name) const {
    const int c = requireField(name);
    const auto v = raw(c);
    return v ? value::displayText(field(c), QByteArrayView(*v)) : QString();
}

void TableEditor::setRaw(int column, std::optional<QByteArray> v) {
    requireEditing();
    if (column < 0 || std::size_t(column) >= m_values.size())
        throw Error(QStringLiteral("Field index out of range"));
    // fitted may throw before anything changes, so a refused value leaves the row and its flags as
    // they were.
    if (v)
        v = fitted(m_fields[std::size_t(column)], std::move(*v));
    auto& slot = m_values[std::size_t(column)];
    // The column is marked changed even when the value is the same, so the next post still writes
    // it; only the signal is skipped.
    m_changed[std::size_t(column)] = true;
    if (slot == v)
        return;
    slot = std::move(v);
    Q_EMIT fieldChanged(column);
}

std::optional<QByteArray> TableEditor::serverValue(int c, const QString& text) const {
    const Field& f = field(c);
    // An empty text becomes NULL for number and date columns; for text columns it stays an empty
    // string.
    if ((f.isNumeric() || f.isDateOrTime()) && text.isEmpty())
        return std::nullopt;
    if (f.isNumeric() || f.isDateOrTime()) {
        // Text assigned to a number or date is taken in the server's own form when it is one
        // (values copied between tables), otherwise in the regional form.
        const QByteArray latin = text.toLatin1();
        if (f.isNumeric()) {
            bool ok = false;
            const double d = QString::fromLatin1(latin).toDouble(&ok);
            if (ok)
                return value::floatText(d);
        } else if (value::toDateTime(latin) != 0.0 || latin.startsWith("1899-12-30")) {
            return latin;
        }
        return value::fromDisplayText(f, text);
    }
    return cp1250::encode(text);
}

void TableEditor::setString(QStringView name, const QString& text) {
    const int c = requireField(name);
    setRaw(c, serverValue(c, text));
}

void TableEditor::checkString(QStringView name, const QString& text) const {
    const int c = requireField(name);
    // Runs the same conversion and fitting as setString and discards the result; an empty text for
    // a number or date column is NULL and never fails.
    if (auto v = serverValue(c, text))
        fitted(field(c), std::move(*v));
}

void TableEditor::checkFloat(QStringView name, double v) const {
    fitted(field(requireField(name)), value::floatText(v));
}

void TableEditor::setFloat(QStringView name, double v) {
    setRaw(requireField(name), value::floatText(v));
}

void TableEditor::setDateTime(QStringView name, DateTimeValue v) {
    const int c = requireField(name);
    // Date columns get date-only text; every other column gets date-and-time text.
    setRaw(c, field(c).type == FieldType::Date ? value::dateText(v) : value::dateTimeText(v));
}

void TableEditor::setNull(QStringView name) {
    setRaw(requireField(name), std::nullopt);
}

void TableEditor::setDisplayText(QStringView name, const QString& text) {
    const int c = requireField(name);
    setRaw(c, value::fromDisplayText(field(c), text));
}

} // namespace vaha::db
