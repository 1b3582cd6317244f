/*
 * Runs a statement through the Connection and collects the result into memory. A Reader callback
 * receives the field descriptions and rows and stores the rows in a RowStore. The cursor then
 * walks m_order, a permutation of stored row indexes. Sorting rewrites only m_order: positions
 * index m_order while bookmarks are stored row indexes, so a bookmark survives a sort and a
 * position does not. Each change of cursor or contents emits signals, unless controls are
 * disabled; then a reset is remembered and reported once by enableControls. Values are read raw
 * from the store and converted by the value:: functions.
 */
#include "db/query.h"

#include "db/connection.h"
#include "util/cp1250.h"
#include "util/error.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <mysql.h>
#include <numeric>

namespace vaha::db {
namespace {

// Blob-typed columns in this character set number read as binary Blob; blob types in any other set
// are text.
constexpr unsigned kBinaryCharset = 63;

// Maps the client library's column types onto the program's few kinds. YEAR and BIT count as
// integers, TIMESTAMP as DateTime, and any unlisted type as Other.
FieldType typeOf(const MYSQL_FIELD& f) {
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_BIT:
        return FieldType::Integer;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return FieldType::Float;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return FieldType::Decimal;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldType::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return FieldType::DateTime;
    case MYSQL_TYPE_TIME:
        return FieldType::Time;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return f.charsetnr == kBinaryCharset ? FieldType::Blob : FieldType::String;
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        return FieldType::String;
    default:
        return FieldType::Other;
    }
}

Field fieldFromServer(const MYSQL_FIELD& f) {
    Field field;
    // Names come in the session's character set, like the values.
    field.name = cp1250::decode(QByteArrayView(f.name, qsizetype(f.name_length)));
    field.type = typeOf(f);
    field.serverType = int(f.type);
    field.flags = f.flags;
    field.decimals = int(f.decimals);
    // The server gives the length in bytes of the session character set: one per character.
    field.length = qint64(f.length);
    return field;
}

} // namespace

// begin() replaces the fields and resets the store to the new column count before any row arrives.
// row() copies each row's bytes into the store, so the pointers passed in need to live only for
// the call.
class Query::Reader : public ResultReader {
public:
    explicit Reader(Query& q) : m_q(q) {}
    void begin(int fieldCount, const MYSQL_FIELD* fields) override {
        m_q.m_fields.clear();
        m_q.m_fields.reserve(std::size_t(fieldCount));
        for (int i = 0; i < fieldCount; ++i)
            m_q.m_fields.push_back(fieldFromServer(fields[i]));
        m_q.m_rows.reset(fieldCount);
    }
    void row(const char* const* values, const unsigned long* lengths) override {
        m_q.m_rows.append(values, lengths);
    }

private:
    Query& m_q;
};

Query::Query(Connection* connection, QObject* parent) : QObject(parent), m_connection(connection) {}

Query::~Query() = default;

void Query::setConnection(Connection* connection) {
    if (connection == m_connection)
        return;
    close();
    m_connection = connection;
}

// An open query returns at once without running the statement again; close() must come first. On
// failure the fields and rows are emptied, m_open stays false, and the error is passed on.
void Query::open() {
    if (m_open)
        return;
    if (!m_connection)
        throw Error(QStringLiteral("Database connection not set"));
    Reader reader(*this);
    try {
        m_connection->query(statement(), reader);
    } catch (...) {
        m_fields.clear();
        m_rows.reset(0);
        throw;
    }
    m_order.resize(std::size_t(m_rows.rowCount()));
    std::iota(m_order.begin(), m_order.end(), 0);
    m_sortField.clear();
    m_open = true;
    // An empty result leaves no current row (-1) and eof true.
    m_pos = m_order.empty() ? -1 : 0;
    m_eof = m_order.empty();
    // While controls are disabled, only the pending flag is set, and enableControls later reports
    // it as reordered rather than opened.
    if (m_disabled == 0) {
        Q_EMIT opened();
        Q_EMIT currentChanged(m_pos);
    } else {
        m_pendingReset = true;
    }
}

// Leaves any open result and cursor as they are.
void Query::execSql() {
    if (!m_connection)
        throw Error(QStringLiteral("Database connection not set"));
    m_connection->execute(statement());
}

void Query::close() {
    if (!m_open)
        return;
    m_open = false;
    m_fields.clear();
    m_rows.reset(0);
    m_order.clear();
    // Releases the order array's memory, not just its contents.
    m_order.shrink_to_fit();
    m_pos = -1;
    m_eof = true;
    m_sortField.clear();
    if (m_disabled == 0)
        Q_EMIT closed();
    else
        m_pendingReset = true;
}

int Query::fieldIndex(QStringView name) const {
    return db::fieldIndex(m_fields, name);
}

int Query::requireField(QStringView name) const {
    return db::requireField(m_fields, name);
}

// Signals only on a real change of position.
void Query::setPosition(int position) {
    if (position == m_pos)
        return;
    m_pos = position;
    if (m_disabled == 0)
        Q_EMIT currentChanged(m_pos);
}

void Query::first() {
    m_eof = m_order.empty();
    setPosition(m_order.empty() ? -1 : 0);
}

// At the last row, next() only sets eof and keeps the position, so `for (first(); !eof(); next())`
// visits each row once. With 3 rows, next() at position 2 sees 3 >= 3 and sets eof.
void Query::next() {
    if (m_pos + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_eof = false;
    setPosition(m_pos + 1);
}

// Out-of-range positions are clamped: moveTo(10) on 4 rows goes to 3. An empty result is left as
// it is.
void Query::moveTo(int position) {
    if (m_order.empty())
        return;
    position = std::clamp(position, 0, recordCount() - 1);
    m_eof = false;
    setPosition(position);
}

// Maps a cursor position through m_order to a stored row index, or -1 when out of range.
int Query::rowAt(int position) const {
    if (position < 0 || position >= recordCount())
        return -1;
    return m_order[std::size_t(position)];
}

// A missing row, a column out of range and a NULL all come back as nullopt.
std::optional<QByteArrayView> Query::rawAt(int position, int column) const {
    const int row = rowAt(position);
    return row < 0 ? std::nullopt : m_rows.value(row, column);
}

std::optional<QByteArrayView> Query::raw(int column) const {
    return rawAt(m_pos, column);
}

bool Query::isNull(int column) const {
    return !raw(column).has_value();
}

QString Query::asString(int column) const {
    return stringAt(m_pos, column);
}

QString Query::stringAt(int position, int column) const {
    const auto v = rawAt(position, column);
    return v ? value::toText(*v) : QString();
}

qint64 Query::asInt(int column) const {
    const auto v = raw(column);
    return v ? value::toInt(*v) : 0;
}

double Query::asFloat(int column) const {
    const auto v = raw(column);
    return v ? value::toFloat(*v) : 0.0;
}

DateTimeValue Query::asDateTime(int column) const {
    const auto v = raw(column);
    return v ? value::toDateTime(*v) : 0.0;
}

QString Query::displayText(int column) const {
    return displayTextAt(m_pos, column);
}

// The column is checked here because field() uses at(), which would throw.
QString Query::displayTextAt(int position, int column) const {
    if (column < 0 || column >= fieldCount())
        return {};
    return value::displayText(field(column), rawAt(position, column));
}

// The stored row index as text, so it still names the same row after a sort.
QString Query::bookmark() const {
    const int row = rowAt(m_pos);
    return row < 0 ? QString() : QString::number(row);
}

// Finds the row's current position with a linear search of m_order.
bool Query::gotoBookmark(const QString& bookmark) {
    bool ok = false;
    const int row = bookmark.toInt(&ok);
    if (!ok || row < 0 || row >= m_rows.rowCount())
        return false;
    const auto it = std::find(m_order.begin(), m_order.end(), row);
    if (it == m_order.end())
        return false;
    m_eof = false;
    setPosition(int(it - m_order.begin()));
    return true;
}

// Numeric and date fields are compared by their display text, so `value` must be in the regional
// form a grid shows. Text fields are compared decoded. A NULL matches only empty text. An unknown
// field name throws.
bool Query::locate(QStringView fieldName, const QString& value, bool caseSensitive) {
    const int column = requireField(fieldName);
    const Field& f = field(column);
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int p = 0; p < recordCount(); ++p) {
        const auto v = rawAt(p, column);
        const QString text = f.isNumeric() || f.isDateOrTime() ? value::displayText(f, v)
                             : v                               ? value::toText(*v)
                                                               : QString();
        if (text.compare(value, cs) == 0) {
            m_eof = false;
            setPosition(p);
            return true;
        }
    }
    return false;
}

void Query::sortBy(QStringView fieldName) {
    // requireField runs before the early return, so an unknown name throws even when nothing would
    // change.
    const int column = requireField(fieldName);
    if (QStringView(m_sortField).compare(fieldName, Qt::CaseInsensitive) == 0)
        return;
    const int currentRow = rowAt(m_pos);
    const Field& f = field(column);
    std::vector<int> order(std::size_t(m_rows.rowCount()));
    std::iota(order.begin(), order.end(), 0);
    // NULL sorts before every value, and two NULLs are equal, so the stable sort keeps their
    // order.
    auto nullFirst = [&](int a, int b, auto&& less) {
        const auto va = m_rows.value(a, column);
        const auto vb = m_rows.value(b, column);
        if (!va || !vb)
            return !va && vb;
        return less(*va, *vb);
    };
    if (f.isNumeric()) {
        // Each row's number is parsed once, indexed by stored row index. Unreadable values count
        // as 0.
        std::vector<double> keys(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const auto v = m_rows.value(int(i), column);
            keys[i] = v ? value::toFloat(*v) : 0.0;
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return nullFirst(
                a, b, [&](auto, auto) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
        });
    } else if (f.isDateOrTime()) {
        // Dates and times are compared as raw server text, whose fixed-width zero-padded forms
        // order the same way as the moments they hold.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return nullFirst(a, b, [](QByteArrayView x, QByteArrayView y) { return x < y; });
        });
    } else {
        // Texts in the order a Czech reader expects: č after c, ch after h, case ignored first.
        QCollator collator{QLocale()};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const auto v = m_rows.value(int(i), column);
            // Sort keys are built once per row, so the sort does not collate texts again in every
            // comparison.
            keys.push_back(collator.sortKey(v ? value::toText(*v) : QString()));
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return nullFirst(a, b, [&](auto, auto) {
                return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0;
            });
        });
    }
    m_order = std::move(order);
    m_sortField = f.name;
    const auto it = std::find(m_order.begin(), m_order.end(), currentRow);
    // The current row stays current. With no current row before the sort (-1), the cursor goes to
    // the first row, or stays at -1 when there are no rows.
    m_pos = it == m_order.end() ? (m_order.empty() ? -1 : 0) : int(it - m_order.begin());
    if (m_disabled == 0) {
        Q_EMIT reordered();
        Q_EMIT currentChanged(m_pos);
    } else {
        m_pendingReset = true;
    }
}

// An extra call without a matching disable is ignored, and only the outermost enable notifies. A
// pending open, close or sort is reported as reordered, and currentChanged is always sent.
void Query::enableControls() {
    if (m_disabled == 0)
        return;
    if (--m_disabled > 0)
        return;
    if (m_pendingReset) {
        m_pendingReset = false;
        Q_EMIT reordered();
    }
    Q_EMIT currentChanged(m_pos);
}

} // namespace vaha::db
