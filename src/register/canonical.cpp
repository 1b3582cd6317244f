/*
 * Writes and reads the register's canonical text and computes each register row's hash.
 * appendCanonicalValue escapes backslash, line feed and carriage return and writes NULL as \N, and
 * TicketContent::parse reverses that for the content's lines. appendHashedText writes the row's
 * columns as such lines in a fixed order and then appends the content, and rowHash is the SHA-256
 * hex digest of that text. Changing any column name, the order or an escape changes every hash, so
 * rows already stored would no longer match.
 */
#include "register/canonical.h"

#include "register/sha256.h"

#include <array>
#include <charconv>

namespace vaha::registr {

// 64 characters, the length of a hex SHA-256 digest, so the first row's previous hash has the same
// form as every other.
QByteArray genesisHash() {
    return QByteArray(64, '0');
}

QByteArray canonicalValue(std::optional<QByteArrayView> value) {
    QByteArray out;
    appendCanonicalValue(out, value);
    return out;
}

void appendCanonicalValue(QByteArray& out, std::optional<QByteArrayView> value) {
    // A value that is literally \N is written as \\N, since its backslash is escaped, so it never
    // reads back as NULL.
    if (!value) {
        out += "\\N";
        return;
    }
    // Runs without a character to escape go in whole.
    const char* run = value->data();
    const char* const end = run + value->size();
    // Example: "a\nb" copies the run "a", then the two characters \n, then moves run past the line
    // feed, and the final append writes "b".
    for (const char* c = run; c != end; ++c) {
        const char* escaped = *c == '\\'   ? "\\\\"
                              : *c == '\n' ? "\\n"
                              : *c == '\r' ? "\\r"
                                           : nullptr;
        if (!escaped)
            continue;
        out.append(run, c - run);
        out.append(escaped, 2);
        run = c + 1;
    }
    out.append(run, end - run);
}

void appendContentLine(QByteArray& out, QByteArrayView column,
                       std::optional<QByteArrayView> value) {
    out += column;
    out += '=';
    appendCanonicalValue(out, value);
    out += '\n';
}

void TicketContent::add(QByteArrayView column, std::optional<QByteArrayView> value) {
    appendContentLine(m_text, column, value);
}

// An empty text yields true with no columns.
bool TicketContent::parse(QByteArrayView text, QList<Column>& columns) {
    columns.clear();
    qsizetype start = 0;
    while (start < text.size()) {
        // A last line without its line feed makes the whole text invalid.
        const qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            return false;
        const QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        const qsizetype eq = line.indexOf('=');
        // The name runs up to the first '=', so a missing '=' or an empty name fails, while later
        // '=' characters belong to the value.
        if (eq <= 0)
            return false;
        Column column{line.first(eq).toByteArray(), std::nullopt};
        const QByteArrayView raw = line.sliced(eq + 1);
        // Only the exact text \N is NULL; escapes are decoded for everything else.
        if (raw != QByteArrayView("\\N")) {
            QByteArray value;
            value.reserve(raw.size());
            for (qsizetype i = 0; i < raw.size(); ++i) {
                if (raw[i] != '\\') {
                    value += raw[i];
                    continue;
                }
                // A lone backslash at the end of the value is not canonical.
                if (++i >= raw.size())
                    return false;
                switch (raw[i]) {
                case '\\':
                    value += '\\';
                    break;
                case 'n':
                    value += '\n';
                    break;
                case 'r':
                    value += '\r';
                    break;
                // Any escape other than \\, \n and \r rejects the text.
                default:
                    return false;
                }
            }
            column.value = std::move(value);
        }
        columns.append(std::move(column));
    }
    return true;
}

namespace {

void line(QByteArray& out, QByteArrayView column, QByteArrayView value) {
    appendContentLine(out, column, value);
}

// Decimal digits written with std::to_chars; 24 characters are more than the 20 that any qint64,
// sign included, needs.
void line(QByteArray& out, QByteArrayView column, qint64 value) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    line(out, column, QByteArrayView(digits.data(), end - digits.data()));
}

} // namespace

RegisterRowView viewOf(const RegisterRow& row) {
    return {row.position,  row.ticketId,    row.version, row.number,   row.year,
            row.savedAt,   row.workstation, row.user,    row.computer, row.reason,
            row.takenOver, row.previous,    row.content};
}

void appendHashedText(QByteArray& out, const RegisterRowView& row) {
    line(out, "poradi", row.position);
    line(out, "idlistku", row.ticketId);
    line(out, "verze", row.version);
    line(out, "cislodokla", row.number);
    // A ticket without a year is written as \N, the same form a NULL column takes in the content.
    if (row.year)
        line(out, "rokdokladu", *row.year);
    else
        appendContentLine(out, "rokdokladu", std::nullopt);
    line(out, "zapsano", row.savedAt);
    line(out, "pracoviste", row.workstation);
    line(out, "uzivatel", row.user);
    line(out, "pocitac", row.computer);
    line(out, "duvod", row.reason);
    line(out, "prevzato", row.takenOver ? "1" : "0");
    line(out, "predchozi", row.previous);
    // The content is appended without escaping, because it is already canonical lines that each
    // end in a line feed.
    out += row.content;
}

QByteArray hashedText(const RegisterRow& row) {
    QByteArray out;
    // The 400 extra bytes leave room for the row's own lines before the content.
    out.reserve(row.content.size() + 400);
    appendHashedText(out, viewOf(row));
    return out;
}

QByteArray rowHash(const RegisterRow& row) {
    return Sha256().hexDigest(hashedText(row));
}

} // namespace vaha::registr
