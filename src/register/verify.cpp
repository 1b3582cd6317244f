/*
 * Checks the register's hash chain against itself and against the current ticket table, all within
 * one read-only snapshot. verifyRegister gathers expected heads from files and receipt positions
 * from its options. It then streams the register through RegisterReader, which re-hashes each row,
 * checks sequence, links, order and version numbering, and leaves each ticket's last version in
 * the shared Check. TicketReader then streams vazlab, rebuilds each ticket's content and compares
 * its hash, collecting changed tickets that compareChanged diffs column by column against register
 * rows fetched in batches. Deleted tickets, number gaps, heads and receipts are checked last, and
 * findings are sorted by year and number.
 */
#include "register/verify.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/tabledefinition.h"
#include "register/append.h"
#include "register/canonical.h"
#include "register/definitioncheck.h"
#include "register/numbergaps.h"
#include "register/registerrow.h"
#include "register/sha256.h"
#include "util/cp1250.h"
#include "util/czechplural.h"
#include "util/error.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <unordered_map>

namespace vaha::registr {
namespace {

// A NULL cell arrives as a null pointer and stays distinct from an empty value. Otherwise the
// length array gives the size, so values are not cut at zero bytes.
std::optional<QByteArrayView> cell(const char* const* values, const unsigned long* lengths, int i) {
    if (!values[i])
        return std::nullopt;
    return QByteArrayView(values[i], qsizetype(lengths[i]));
}

// Collapses NULL to an empty view, for callers that treat NULL and empty alike.
QByteArrayView text(const char* const* values, const unsigned long* lengths, int i) {
    return cell(values, lengths, i).value_or(QByteArrayView());
}

// "yyyy-MM-dd" as a date; invalid for anything else (NULL, the zero date).
QDate isoDate(QByteArrayView text) {
    // Anything not shaped like yyyy-MM-dd fails here, including the empty view that stands for
    // NULL. A zero date such as 0000-00-00 passes the shape test, but QDate rejects month 0.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return {};
    const int year = int(registerInteger(text.first(4)));
    const int month = int(registerInteger(text.sliced(5, 2)));
    const int day = int(registerInteger(text.sliced(8, 2)));
    // QDate gives an invalid date for impossible parts, e.g. 2023-02-30.
    return QDate(year, month, day);
}

// The value of `column` in a register content; none for a column the content does not have.
// NULL (\N) comes back as the two characters.
std::optional<QByteArrayView> contentValue(QByteArrayView content, QByteArrayView column) {
    // The first line has no newline before it, so it is matched at the content's start. Requiring
    // '=' right after the name keeps column "id" from matching a line "idx=…".
    qsizetype start = -1;
    if (content.startsWith(column) && content.size() > column.size() &&
        content[column.size()] == '=') {
        start = column.size() + 1;
    } else {
        // Later lines are found by newline, name and '='. This way "id" does not match inside
        // "\nxid=" or within a value.
        QByteArray key;
        key.reserve(column.size() + 2);
        key += '\n';
        key += column;
        key += '=';
        const qsizetype at = content.indexOf(key);
        if (at < 0)
            return std::nullopt;
        start = at + key.size();
    }
    // The value runs to the next newline or, on the last line, to the end of the content.
    const qsizetype end = content.indexOf('\n', start);
    return content.sliced(start, (end < 0 ? content.size() : end) - start);
}

// The ticket's date as its content gives it; invalid for none or a zero date.
QDate contentDate(QByteArrayView content) {
    return isoDate(contentValue(content, "datum").value_or(QByteArrayView()));
}

bool isNullText(QByteArrayView value) {
    return value == QByteArrayView("\\N");
}

// A weight of a content is set: not NULL, and some digit of it not zero.
bool weightSet(QByteArrayView content, QByteArrayView column) {
    const auto value = contentValue(content, column);
    if (!value || isNullText(*value))
        return false;
    // Only a digit 1–9 counts, so "0.000" is unset and "0.500" is set; signs and decimal points
    // never decide.
    return std::any_of(value->begin(), value->end(), [](char c) { return c >= '1' && c <= '9'; });
}

// What the chain says about one ticket: its last version.
struct TicketTrace {
    // Position of the ticket's last version, used afterwards to fetch that version's content.
    qint64 lastPosition = 0;
    // Zero until the first version is read, so a ticket's first row must carry version 1.
    qint64 version = 0;
    Sha256::Digest contentHash{}; // the last version's content
    qint64 number = 0;
    int year = 0;
    QDate date;
    bool closed = false;            // the last version had both weights
    bool registeredInRange = false; // a version was saved on a day of the range
    bool seen = false;              // found in vazlab
};

// State shared by both readers and the final checks: the options, the growing report and
// per-ticket traces keyed by ticket id. It also holds the heads and receipts wanted from the
// inputs and those found in the chain, the number-gap tracker, and one hasher and one buffer
// reused for every row.
struct Check {
    const VerifyOptions& options;
    VerifyReport report;
    QHash<qint64, TicketTrace> tickets;
    QHash<qint64, QString> wantedHeads; // position -> hash from the head files
    QHash<qint64, QString> foundHeads;
    QSet<qint64> wantedReceipts; // positions of the receipts
    QHash<qint64, QString> foundReceipts;
    NumberGaps gaps;
    Sha256 sha256;
    QByteArray buffer; // the text being hashed, reused from row to row

    // With no bound set, every date counts, even an invalid one; with any bound, an invalid date
    // is outside.
    bool inRange(const QDate& date) const {
        if (!options.from && !options.to)
            return true;
        if (!date.isValid())
            return false;
        return (!options.from || date >= *options.from) && (!options.to || date <= *options.to);
    }
    // Takes the date part, the first ten characters, of a server timestamp. A shorter value fails
    // isoDate and so counts as outside when bounds are set.
    bool dayInRange(QByteArrayView moment) const {
        if (!options.from && !options.to)
            return true;
        return inRange(isoDate(moment.first(std::min<qsizetype>(10, moment.size()))));
    }
    // Compares years only, so a range starting 2023-06-01 includes the whole of 2023 for gap
    // findings.
    bool yearInRange(int year) const {
        return (!options.from || year >= options.from->year()) &&
               (!options.to || year <= options.to->year());
    }
    // A finding with zero number, year and id prints without a ticket prefix and sorts ahead of
    // ticket findings.
    void registerFinding(const QString& text) {
        report.findings.append({0, 0, 0, {}, {}, {}, text});
    }
};

// The register in the chain's order, one row at a time, each hashed where the server's result
// holds it: nothing of a row is kept but its ticket's trace.
class RegisterReader final : public db::ResultReader {
public:
    explicit RegisterReader(Check& check) : m_check(check) {}
    // The whole register, unfiltered, ordered by its position column.
    static QString statement() {
        const db::TableDefinition& t = registerTableDefinition();
        return t.selectSql({}, t.column(RegisterColumns::inTableOrder().position).name);
    }
    void begin(int, const ::st_mysql_field*) override {}
    void row(const char* const* v, const unsigned long* n) override {
        // The cells are views into the server's current row, valid only during this call.
        const RegisterCells c = readRegisterCells([v, n](int i) { return cell(v, n, i); });
        take(c.row, c.hash);
    }
    QByteArray head() const { return m_previousHash; }
    qint64 position() const { return m_position; }

private:
    void take(const RegisterRowView& r, QByteArrayView hash) {
        VerifyReport& report = m_check.report;
        ++report.rows;
        const auto where = [&r] {
            return QStringLiteral("Registr, pořadí %1 (lístek id %2, verze %3): ")
                .arg(r.position)
                .arg(r.ticketId)
                .arg(r.version);
        };
        // Positions must run 1, 2, 3… After position 5, a row at 8 reports 6 to 7 missing, while a
        // row at 5 or lower reports repetition. A position jump skips the link check for that row.
        if (r.position != m_position + 1) {
            m_check.registerFinding(
                r.position > m_position + 1
                    ? QStringLiteral("Registr: chybí řádky pořadí %1 až %2 (smazány).")
                          .arg(m_position + 1)
                          .arg(r.position - 1)
                    : where() + QStringLiteral("pořadí se opakuje nebo jde zpět."));
        } else if (r.previous != QByteArrayView(m_previousHash)) {
            // The link is compared with the previous row's stored hash, not its recomputed one. A
            // row whose content alone was altered is therefore reported once, by its own hash, and
            // does not also break the next row's link.
            m_check.registerFinding(where() + QStringLiteral("neodkazuje na otisk předchozího "
                                                             "řádku (řádky vloženy, smazány nebo "
                                                             "přeházeny)."));
        }
        // The hashed text is rebuilt into the shared buffer; resize(0) keeps its capacity, so rows
        // after the first rarely allocate.
        QByteArray& hashed = m_check.buffer;
        hashed.resize(0);
        appendHashedText(hashed, r);
        const std::array<char, 64> computed = Sha256::hex(m_check.sha256.digest(hashed));
        if (hash != QByteArrayView(computed.data(), qsizetype(computed.size()))) {
            m_check.registerFinding(where() + QStringLiteral("obsah řádku neodpovídá jeho "
                                                             "otisku, řádek byl změněn."));
        }
        // Position and previous hash advance even after a finding, so one bad row does not cause
        // findings for every later row.
        m_position = r.position;
        // Copied because the hash view points into the server row that the next call replaces.
        m_previousHash.resize(hash.size());
        std::copy(hash.begin(), hash.end(), m_previousHash.begin());
        // The isEmpty tests skip the lookups when no head files or receipts were given.
        if (!m_check.wantedHeads.isEmpty() && m_check.wantedHeads.contains(r.position))
            m_check.foundHeads.insert(r.position, QString::fromLatin1(hash));
        if (!m_check.wantedReceipts.isEmpty() && m_check.wantedReceipts.contains(r.position))
            m_check.foundReceipts.insert(r.position, QString::fromLatin1(hash));
        checkOwnColumns(r, where);
        checkOrder(r, where);

        // operator[] creates an all-zero trace for a ticket's first row, which makes version 1 the
        // expected one.
        TicketTrace& t = m_check.tickets[r.ticketId];
        if (r.version != t.version + 1) {
            m_check.registerFinding(
                where() + QStringLiteral("verze nenavazuje na předchozí verzi %1.").arg(t.version));
        }
        if (!r.takenOver && r.workstation.isEmpty()) {
            // The program always says its workstation; a version without one was written by
            // a statement of someone's own.
            m_check.report.findings.append(
                {r.number,
                 r.year ? int(*r.year) : 0,
                 r.ticketId,
                 {},
                 {},
                 {},
                 QStringLiteral("verze %1 (pořadí %2) je uložena bez čísla pracoviště: lístek "
                                "%3 mimo program.")
                     .arg(r.version)
                     .arg(r.position)
                     .arg(r.version == 1 ? QStringLiteral("vložen do databáze")
                                         : QStringLiteral("změněn"))});
        }
        // Only the content's digest is kept, not the content itself, so memory grows by one trace
        // per ticket, not per row.
        const Sha256::Digest contentHash = m_check.sha256.digest(r.content);
        // A closed ticket may change only with a reason; re-saving identical content without one
        // is not reported.
        if (t.version > 0 && t.closed && contentHash != t.contentHash && r.reason.isEmpty()) {
            m_check.registerFinding(where() + QStringLiteral("uzavřený lístek (obě váhy) byl "
                                                             "změněn bez uvedení důvodu."));
        }
        t.lastPosition = r.position;
        t.version = r.version;
        t.contentHash = contentHash;
        t.number = r.number;
        t.year = r.year ? int(*r.year) : 0;
        t.date = contentDate(r.content);
        t.closed = weightSet(r.content, "brutto") && weightSet(r.content, "tara");
        // Sticky: once any version was saved on a day of the range, the ticket stays in scope even
        // when its own date lies outside.
        t.registeredInRange = t.registeredInRange || m_check.dayInRange(r.savedAt);
        // Taken-over numbers go to the gap tracker separately, so gaps that predate the register
        // end up as information rather than findings.
        if (r.takenOver && r.year)
            m_check.gaps.takenOver(int(*r.year), r.number);
    }

    // The row's id, number and year are copies of its content: a row whose copies differ
    // would list the ticket under another number than the one hashed.
    template <typename Where> void checkOwnColumns(const RegisterRowView& r, const Where& where) {
        const auto id = contentValue(r.content, "id");
        const auto number = contentValue(r.content, "cislodokla");
        const auto date = contentValue(r.content, "datum");
        std::optional<qint64> year;
        // Repeats the year rule of TicketReader's statement: no year for number 0, 1899 for a NULL
        // date, and otherwise the date's first four digits. For example, datum 2024-03-05 gives
        // 2024.
        if (number && registerInteger(*number) != 0)
            year = !date || isNullText(*date) ? 1899 : registerInteger(date->first(4));
        // A content lacking the id or number column is itself a mismatch.
        if (!id || registerInteger(*id) != r.ticketId || !number ||
            registerInteger(*number) != r.number || year != r.year) {
            m_check.registerFinding(where() + QStringLiteral("id, číslo nebo rok řádku "
                                                             "neodpovídají obsahu lístku v "
                                                             "řádku."));
        }
    }
    // Taken-over rows only at the chain's start, and the server's time never going back.
    template <typename Where> void checkOrder(const RegisterRowView& r, const Where& where) {
        // Once any row not taken over has been seen, every later taken-over row is out of place.
        if (r.takenOver && m_ownRowSeen) {
            m_check.registerFinding(where() + QStringLiteral("řádek je označen jako převzatý při "
                                                             "zavedení registru, ale leží za "
                                                             "řádky uložení."));
        }
        m_ownRowSeen = m_ownRowSeen || !r.takenOver;
        // Compared byte by byte; the first row compares against the empty initial value and cannot
        // fail.
        if (r.savedAt < QByteArrayView(m_lastSavedAt)) {
            m_check.registerFinding(where() + QStringLiteral("čas zápisu %1 je dřívější než u "
                                                             "předchozího řádku (%2).")
                                                  .arg(QString::fromLatin1(r.savedAt),
                                                       QString::fromLatin1(m_lastSavedAt)));
        }
        // Copied because savedAt views the current server row.
        m_lastSavedAt = r.savedAt.toByteArray();
    }

    Check& m_check;
    qint64 m_position = 0;
    // The first row's previous link must equal the genesis hash.
    QByteArray m_previousHash = genesisHash();
    bool m_ownRowSeen = false;
    QByteArray m_lastSavedAt;
};

// vazlab by id, in one pass: each ticket's content made as the register makes it and compared
// with its last version's by hash; the year column first, as the register computes it.
class TicketReader final : public db::ResultReader {
public:
    TicketReader(Check& check, QList<QByteArray> names)
        : m_check(check), m_names(std::move(names)) {}
    static QString statement() {
        // Three computed columns precede v.*, so vazlab's column i is result column i+3. The first
        // computed column repeats the register's year rule: NULL for number 0, 1899 for a NULL
        // date. Ordering by id lets a duplicate id be found by comparing with the row before.
        return QStringLiteral("select if(cislodokla = 0, null, ifnull(year(datum), 1899)), "
                              "cislodokla, datum, v.* from vazlab v order by id");
    }
    void begin(int, const ::st_mysql_field*) override {}
    void row(const char* const* v, const unsigned long* n) override {
        const qint64 id = registerInteger(text(v, n, m_idColumn));
        // A NULL year (number 0) becomes 0, which the number and gap checks below skip.
        const int year = v[0] ? int(registerInteger(text(v, n, 0))) : 0;
        const qint64 number = registerInteger(text(v, n, 1));
        const QDate date = isoDate(text(v, n, 2));
        const auto trace = m_check.tickets.find(id);
        // Rows come ordered by id, so a duplicated id always follows its twin directly.
        const bool doubled = m_any && id == m_lastId;
        m_any = true;
        m_lastId = id;
        // Marked seen before the range test, so a ticket skipped here is not later reported as
        // deleted.
        if (trace != m_check.tickets.end())
            trace->seen = true;
        // Skipped only when the current date is outside the range and no register version was
        // saved within it.
        if (!m_check.inRange(date) && (trace == m_check.tickets.end() || !trace->registeredInRange))
            return;
        if (doubled) {
            m_check.report.findings.append(
                {number,
                 year,
                 id,
                 {},
                 {},
                 {},
                 QStringLiteral("id lístku je v databázi vícekrát: lístek vložen mimo program "
                                "(a započítán vícekrát).")});
        }
        if (number != 0 && year != 0) {
            // The key puts the year above bit 40 and the number below, e.g. year 2024 and number
            // 17 give 2024·2^40 + 17. The first id to take a key keeps it.
            const auto [at, fresh] = m_numbers.try_emplace((qint64(year) << 40) | number, id);
            // The same id twice is already reported as doubled, so only a different id counts
            // here.
            if (!fresh && at->second != id) {
                m_check.report.findings.append(
                    {number,
                     year,
                     id,
                     {},
                     {},
                     {},
                     QStringLiteral("číslo %1/%2 má i lístek id %3: číslo je v roce dvakrát.")
                         .arg(number)
                         .arg(year)
                         .arg(at->second)});
            }
        }
        // Every ticket with a year feeds the gap tracker, including tickets the register does not
        // know.
        if (year != 0)
            m_check.gaps.current(year, number);
        ++m_check.report.tickets;
        if (trace == m_check.tickets.end()) {
            m_check.report.findings.append(
                {number,
                 year,
                 id,
                 {},
                 {},
                 {},
                 QStringLiteral("lístek v registru není: vložen do databáze mimo program.")});
            return;
        }
        QByteArray& content = m_check.buffer;
        content.resize(0);
        // Rebuilds the content from every vazlab column in table order, passing NULL through cell.
        // Its hash equals the register's only if each column and value is the same.
        for (int i = 0; i < m_names.size(); ++i)
            appendContentLine(content, m_names[i], cell(v, n, i + 3));
        // Only changed tickets keep their content, for the column comparison run once the whole
        // table has been read.
        if (m_check.sha256.digest(content) != trace->contentHash)
            changed.append({id, number, year, trace->lastPosition, content});
    }
    // Offset past the three leading computed columns.
    void setIdColumn(int index) { m_idColumn = index + 3; }

    struct Changed {
        qint64 id;
        qint64 number;
        int year;
        qint64 position;
        QByteArray content;
    };
    QList<Changed> changed;

private:
    Check& m_check;
    QList<QByteArray> m_names;
    int m_idColumn = 3;
    bool m_any = false;
    qint64 m_lastId = 0;
    std::unordered_map<qint64, qint64> m_numbers; // (year << 40 | number) -> the first id
};

QString shown(const std::optional<QByteArray>& value) {
    // Decoded from cp1250 for display; NULL shows as the word.
    return value ? cp1250::decode(*value) : QStringLiteral("NULL");
}

// Column by column: what vazlab holds against the ticket's last register version. A column the
// version does not know (added to vazlab later) counts as equal while it is NULL.
void compareColumns(Check& check, const TicketReader::Changed& c, QByteArrayView registered) {
    QList<TicketContent::Column> now;
    QList<TicketContent::Column> then;
    TicketContent::parse(c.content, now);
    // A register content that cannot be parsed yields one finding for the ticket and no column
    // comparison.
    if (!TicketContent::parse(registered, then)) {
        check.report.findings.append({c.number,
                                      c.year,
                                      c.id,
                                      {},
                                      {},
                                      {},
                                      QStringLiteral("obsah v registru nelze přečíst.")});
        return;
    }
    // Register values by column name. Each matched column is erased, so whatever remains
    // afterwards exists only in the register.
    QHash<QByteArray, std::optional<QByteArray>> registeredValues;
    for (const auto& column : then)
        registeredValues.insert(column.name, column.value);
    for (const auto& column : now) {
        const auto found = registeredValues.constFind(column.name);
        if (found == registeredValues.cend()) {
            if (column.value) {
                check.report.findings.append({c.number, c.year, c.id,
                                              QString::fromLatin1(column.name), shown(column.value),
                                              QStringLiteral("(sloupec v registru není)"),
                                              QStringLiteral("hodnota se liší od registru.")});
            }
            continue;
        }
        // Compared as optionals, so NULL and an empty string differ.
        if (*found != column.value) {
            check.report.findings.append({c.number, c.year, c.id, QString::fromLatin1(column.name),
                                          shown(column.value), shown(*found),
                                          QStringLiteral("hodnota se liší od registru.")});
        }
        registeredValues.erase(found);
    }
    // Leftover register columns come out in QHash order, which is arbitrary; the final sort does
    // not order findings within one ticket.
    for (auto it = registeredValues.cbegin(); it != registeredValues.cend(); ++it) {
        check.report.findings.append({c.number, c.year, c.id, QString::fromLatin1(it.key()),
                                      QStringLiteral("(sloupec v tabulce není)"), shown(it.value()),
                                      QStringLiteral("hodnota se liší od registru.")});
    }
}

void compareChanged(Check& check, db::Connection& connection,
                    const QList<TicketReader::Changed>& changed) {
    // Fetches register contents 500 positions per statement to keep each IN list bounded: 1,200
    // changed tickets take queries of 500, 500 and 200.
    constexpr qsizetype kBatch = 500;
    const db::TableDefinition& t = registerTableDefinition();
    const RegisterColumns& at = RegisterColumns::inTableOrder();
    const QString position = t.column(at.position).name, content = t.column(at.content).name;
    for (qsizetype from = 0; from < changed.size(); from += kBatch) {
        const auto batch = changed.mid(from, kBatch);
        QStringList positions;
        for (const auto& c : batch)
            positions.append(QString::number(c.position));
        db::Query q(&connection);
        q.addLine(
            QStringLiteral("select %1, %2 from %3 where %1 in (%4)")
                .arg(position, content, registerTableDefinition().name(), positions.join(u',')));
        q.open();
        const int positionField = q.requireField(position), contentField = q.requireField(content);
        QHash<qint64, QByteArray> contents;
        for (q.first(); !q.eof(); q.next()) {
            // A NULL content is stored as empty.
            contents.insert(q.asInt(positionField),
                            q.raw(contentField).value_or(QByteArrayView()).toByteArray());
        }
        for (const auto& c : batch)
            compareColumns(check, c, contents.value(c.position));
    }
}

} // namespace

QString Finding::line() const {
    QString where;
    // The ticket prefix only when a ticket id is set; chain findings carry id 0 and print bare
    // text.
    if (ticketId != 0) {
        where = QStringLiteral("Lístek %1/%2 (id %3): ").arg(number).arg(year).arg(ticketId);
    }
    if (column.isEmpty())
        return where + text;
    return where + QStringLiteral("sloupec %1: uloženo „%2“, v registru „%3“.")
                       .arg(column, stored, registered);
}

QList<Head> readHeadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("Soubor s hlavami registru „%1“ nelze číst: %2")
                        .arg(path, file.errorString()));
    }
    // A head line is a position, then spaces, tabs, colons or equals signs, then 64 hexadecimal
    // digits. Other lines, such as notes, are skipped, and only the first match on a line counts.
    static const QRegularExpression kHead(QStringLiteral("(\\d+)[ \\t:=]+([0-9a-fA-F]{64})\\b"));
    QList<Head> heads;
    const QByteArray all = file.readAll();
    for (const QByteArray& bytes : all.split('\n')) {
        const QString line = QString::fromLatin1(bytes);
        const QRegularExpressionMatch m = kHead.match(line);
        if (m.hasMatch())
            heads.append({m.captured(1).toLongLong(), m.captured(2).toLower()});
    }
    // A file without any head is an error rather than a check with nothing to compare.
    if (heads.isEmpty()) {
        throw Error(QStringLiteral("V souboru „%1“ není žádná hlava registru (řádek s pořadím a "
                                   "64 šestnáctkovými číslicemi otisku).")
                        .arg(path));
    }
    return heads;
}

namespace {

// One consistent read-only snapshot for everything the check reads: a save that commits while
// the check runs is either wholly in it or not at all. Ended with the check, whatever happens.
class Snapshot {
public:
    explicit Snapshot(db::Connection& connection) : m_connection(connection) {
        // Set before the transaction starts, so the next transaction runs at this level.
        m_connection.execute(QStringLiteral("set transaction isolation level repeatable read"));
        // A read-only snapshot locks nothing; the check may take its time between statements
        // over a long register without the server ending it as an idle transaction.
        try {
            m_connection.execute(QStringLiteral("set session idle_transaction_timeout = 0"));
        } catch (const db::DbError& e) {
            // Only a lost connection aborts; any other error here is taken to mean the server
            // lacks the variable.
            if (e.isConnectionLost())
                throw;
            // A server without the limit (MySQL) ends no idle transaction either.
        }
        m_connection.execute(
            QStringLiteral("start transaction with consistent snapshot, read only"));
    }
    ~Snapshot() {
        try {
            // Rollback ends the read-only transaction. Errors are swallowed so the destructor does
            // not throw, possibly while an exception is already unwinding.
            m_connection.execute(QStringLiteral("rollback"));
        } catch (const Error&) {
            // A session that is gone has no transaction left.
        }
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    db::Connection& m_connection;
};

void checkHeads(Check& check, const QList<Head>& heads) {
    // A head at a position beyond the chain's end is absent from foundHeads. A differing hash
    // means the chain at that position was rewritten.
    for (const Head& h : heads) {
        const auto found = check.foundHeads.constFind(h.position);
        if (found == check.foundHeads.cend()) {
            check.registerFinding(QStringLiteral("Hlava registru pořadí %1 ze souboru v registru "
                                                 "není (registr končí pořadím %2): řádky byly "
                                                 "smazány.")
                                      .arg(h.position)
                                      .arg(check.report.headPosition));
        } else if (*found != h.hash) {
            check.registerFinding(QStringLiteral("Hlava registru pořadí %1: v souboru otisk %2, "
                                                 "v registru %3. Řetěz byl přepsán.")
                                      .arg(h.position)
                                      .arg(h.hash, *found));
        }
    }
}

void checkReceipts(Check& check) {
    // A receipt carries only a prefix of the hash, matched with startsWith.
    for (const Receipt& r : check.options.receipts) {
        const auto found = check.foundReceipts.constFind(r.position);
        if (found == check.foundReceipts.cend()) {
            check.registerFinding(QStringLiteral("Doklad %1:%2: pořadí %1 v registru není "
                                                 "(registr končí pořadím %3).")
                                      .arg(r.position)
                                      .arg(r.hashPrefix)
                                      .arg(check.report.headPosition));
        } else if (!found->startsWith(r.hashPrefix)) {
            check.registerFinding(QStringLiteral("Doklad %1:%2: v registru je na pořadí %1 otisk "
                                                 "%3. Verze lístku z dokladu v registru není, "
                                                 "řetěz byl přepsán.")
                                      .arg(r.position)
                                      .arg(r.hashPrefix, *found));
        }
    }
}

} // namespace

VerifyReport verifyRegister(db::Connection& connection, const VerifyOptions& options) {
    // Check holds a reference to the caller's options, which outlive it within this call.
    Check check{options, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    QList<Head> heads;
    // Heads from all files are gathered. A position repeated across files keeps only the last hash
    // in wantedHeads, but every listed head is still compared in checkHeads.
    for (const QString& file : options.headFiles) {
        const QList<Head> read = readHeadFile(file);
        for (const Head& h : read) {
            check.wantedHeads.insert(h.position, h.hash);
            heads.append(h);
        }
    }
    for (const Receipt& r : options.receipts)
        check.wantedReceipts.insert(r.position);

    // Everything after this reads the same snapshot; it is rolled back when verifyRegister returns
    // or throws.
    const Snapshot snapshot(connection);
    for (const QString& finding : checkDefinitions(connection))
        check.registerFinding(finding);
    RegisterReader chain(check);
    try {
        // The register is read before vazlab because TicketReader needs every ticket's trace.
        connection.query(RegisterReader::statement(), chain);
    } catch (const db::DbError& e) {
        if (isRegisterMissing(e))
            throw Error(QStringLiteral("V databázi registr vážních lístků (tabulka %1) není: "
                                       "doplní ho příkaz vahaplx-setup-database.")
                            .arg(registerTableDefinition().name()));
        throw;
    }
    // For an empty register, position 0 and the genesis hash.
    check.report.headPosition = chain.position();
    check.report.headHash = QString::fromLatin1(chain.head());

    db::Query columns(&connection);
    // limit 0 returns only column names, in the order v.* yields them within the same snapshot.
    columns.addLine(QStringLiteral("select * from vazlab limit 0"));
    columns.open();
    QList<QByteArray> names;
    int idColumn = -1;
    for (int i = 0; i < columns.fieldCount(); ++i) {
        names.append(columns.field(i).name.toLatin1());
        if (columns.field(i).name.compare(u"id", Qt::CaseInsensitive) == 0)
            idColumn = i;
    }
    if (idColumn < 0)
        throw Error(QStringLiteral("Tabulka vazlab nemá sloupec id."));
    TicketReader current(check, names);
    current.setIdColumn(idColumn);
    connection.query(TicketReader::statement(), current);
    compareChanged(check, connection, current.changed);

    // A ticket in the chain that vazlab no longer has was deleted. It is reported when its last
    // registered date is in range or a version was saved in range.
    for (auto it = check.tickets.cbegin(); it != check.tickets.cend(); ++it) {
        if (!it->seen && (check.inRange(it->date) || it->registeredInRange)) {
            check.report.findings.append(
                {it->number,
                 it->year,
                 it.key(),
                 {},
                 {},
                 {},
                 QStringLiteral("lístek je v registru (verze %1), v databázi chybí: smazán mimo "
                                "program.")
                     .arg(it->version)});
        }
    }
    // Gaps among current numbers are findings; gaps that predate the register are only
    // information.
    for (const NumberGaps::Gap& gap : check.gaps.missing()) {
        if (check.yearInRange(gap.year))
            check.report.findings.append({0, gap.year, 0, {}, {}, {}, gap.text()});
    }
    for (const NumberGaps::Gap& gap : check.gaps.takenOverGaps()) {
        if (check.yearInRange(gap.year))
            check.report.information.append(gap.text() + QStringLiteral(" (už před zavedením "
                                                                        "registru)"));
    }
    checkHeads(check, heads);
    checkReceipts(check);
    // The stable sort keeps discovery order within a year and number; chain findings with year and
    // number 0 come first.
    std::stable_sort(check.report.findings.begin(), check.report.findings.end(),
                     [](const Finding& a, const Finding& b) {
                         return std::tie(a.year, a.number) < std::tie(b.year, b.number);
                     });
    return check.report;
}

QString VerifyReport::text() const {
    QString out;
    // Findings, then information, then one summary line with counts and the head.
    for (const Finding& f : findings)
        out += f.line() + u'\n';
    for (const QString& i : information)
        out += QStringLiteral("Informace: ") + i + u'\n';
    out += QStringLiteral("Registr: %1, hlava %2 %3; porovnáno %4; %5.\n")
               .arg(czechCount(rows, kRows), QString::number(headPosition), headHash,
                    czechCount(tickets, kTickets), czechCount(findings.size(), kFindings));
    return out;
}

} // namespace vaha::registr
