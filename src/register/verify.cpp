#include "register/verify.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/query.h"
#include "register/append.h"
#include "register/canonical.h"
#include "register/numbergaps.h"
#include "register/sha256.h"
#include "util/cp1250.h"
#include "util/error.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>

namespace vaha::registr {
namespace {

QString table() {
    return QString::fromLatin1(kTable);
}

std::optional<QByteArrayView> cell(const char* const* values, const unsigned long* lengths, int i) {
    if (!values[i])
        return std::nullopt;
    return QByteArrayView(values[i], qsizetype(lengths[i]));
}

QByteArrayView text(const char* const* values, const unsigned long* lengths, int i) {
    return cell(values, lengths, i).value_or(QByteArrayView());
}

// A whole number as the server writes it; 0 for anything else, as QByteArray::toLongLong.
qint64 integer(QByteArrayView digits) {
    qint64 value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    return ec == std::errc() && ptr == end ? value : 0;
}

// "yyyy-MM-dd" as a date; invalid for anything else (NULL, the zero date).
QDate isoDate(QByteArrayView text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return {};
    const int year = int(integer(text.first(4)));
    const int month = int(integer(text.sliced(5, 2)));
    const int day = int(integer(text.sliced(8, 2)));
    return QDate(year, month, day);
}

// The ticket's date as its content gives it; invalid for none or a zero date.
QDate contentDate(QByteArrayView content) {
    static constexpr QByteArrayView kKey("\ndatum=");
    const qsizetype at = content.indexOf(kKey);
    if (at < 0)
        return {};
    const qsizetype start = at + kKey.size();
    const qsizetype end = content.indexOf('\n', start);
    return isoDate(content.sliced(start, (end < 0 ? content.size() : end) - start));
}

// What the chain says about one ticket: its last version.
struct TicketTrace {
    qint64 lastPosition = 0;
    qint64 version = 0;
    Sha256::Digest contentHash{}; // the last version's content
    qint64 number = 0;
    int year = 0;
    QDate date;
    bool seen = false; // found in vazlab
};

struct Check {
    const VerifyOptions& options;
    VerifyReport report;
    QHash<qint64, TicketTrace> tickets;
    QHash<qint64, QString> wantedHeads; // position -> hash from the head file
    QHash<qint64, QString> foundHeads;
    NumberGaps gaps;
    Sha256 sha256;
    QByteArray buffer; // the text being hashed, reused from row to row

    bool inRange(const QDate& date) const {
        if (!options.from && !options.to)
            return true;
        if (!date.isValid())
            return false;
        return (!options.from || date >= *options.from) && (!options.to || date <= *options.to);
    }
    bool yearInRange(int year) const {
        return (!options.from || year >= options.from->year()) &&
               (!options.to || year <= options.to->year());
    }
    void registerFinding(const QString& text) {
        report.findings.append({0, 0, 0, {}, {}, {}, text});
    }
};

// The register in the chain's order, one row at a time, each hashed where the server's result
// holds it: nothing of a row is kept but its ticket's trace.
class RegisterReader final : public db::ResultReader {
public:
    explicit RegisterReader(Check& check) : m_check(check) {}
    static QString statement() {
        return QStringLiteral("select poradi, idlistku, verze, cislodokla, rokdokladu, zapsano, "
                              "pracoviste, uzivatel, pocitac, duvod, prevzato, predchozi, obsah, "
                              "otisk from ") +
               table() + QStringLiteral(" order by poradi");
    }
    void begin(int, const ::st_mysql_field*) override {}
    void row(const char* const* v, const unsigned long* n) override {
        RegisterRowView r;
        r.position = integer(text(v, n, 0));
        r.ticketId = integer(text(v, n, 1));
        r.version = integer(text(v, n, 2));
        r.number = integer(text(v, n, 3));
        if (v[4])
            r.year = integer(text(v, n, 4));
        r.savedAt = text(v, n, 5);
        r.workstation = text(v, n, 6);
        r.user = text(v, n, 7);
        r.computer = text(v, n, 8);
        r.reason = text(v, n, 9);
        r.takenOver = text(v, n, 10) != "0";
        r.previous = text(v, n, 11);
        r.content = text(v, n, 12);
        take(r, text(v, n, 13));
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
        if (r.position != m_position + 1) {
            m_check.registerFinding(
                r.position > m_position + 1
                    ? QStringLiteral("Registr: chybí řádky pořadí %1 až %2 (smazány).")
                          .arg(m_position + 1)
                          .arg(r.position - 1)
                    : where() + QStringLiteral("pořadí se opakuje nebo jde zpět."));
        } else if (r.previous != QByteArrayView(m_previousHash)) {
            m_check.registerFinding(where() + QStringLiteral("neodkazuje na otisk předchozího "
                                                             "řádku (řádky vloženy, smazány nebo "
                                                             "přeházeny)."));
        }
        QByteArray& hashed = m_check.buffer;
        hashed.resize(0);
        appendHashedText(hashed, r);
        const std::array<char, 64> computed = Sha256::hex(m_check.sha256.digest(hashed));
        if (hash != QByteArrayView(computed.data(), qsizetype(computed.size()))) {
            m_check.registerFinding(where() + QStringLiteral("obsah řádku neodpovídá jeho "
                                                             "otisku, řádek byl změněn."));
        }
        m_position = r.position;
        m_previousHash.resize(hash.size());
        std::copy(hash.begin(), hash.end(), m_previousHash.begin());
        if (!m_check.wantedHeads.isEmpty() && m_check.wantedHeads.contains(r.position))
            m_check.foundHeads.insert(r.position, QString::fromLatin1(hash));

        TicketTrace& t = m_check.tickets[r.ticketId];
        if (r.version != t.version + 1) {
            m_check.registerFinding(
                where() + QStringLiteral("verze nenavazuje na předchozí verzi %1.").arg(t.version));
        }
        t.lastPosition = r.position;
        t.version = r.version;
        t.contentHash = m_check.sha256.digest(r.content);
        t.number = r.number;
        t.year = r.year ? int(*r.year) : 0;
        t.date = contentDate(r.content);
        if (r.takenOver && r.year)
            m_check.gaps.takenOver(int(*r.year), r.number);
    }

    Check& m_check;
    qint64 m_position = 0;
    QByteArray m_previousHash = genesisHash();
};

// vazlab by id, in one pass: each ticket's content made as the register makes it and compared
// with its last version's by hash; the year column first, as the register computes it.
class TicketReader final : public db::ResultReader {
public:
    TicketReader(Check& check, QList<QByteArray> names)
        : m_check(check), m_names(std::move(names)) {}
    static QString statement() {
        return QStringLiteral("select if(cislodokla = 0, null, ifnull(year(datum), 1899)), "
                              "cislodokla, datum, v.* from vazlab v order by id");
    }
    void begin(int, const ::st_mysql_field*) override {}
    void row(const char* const* v, const unsigned long* n) override {
        const qint64 id = integer(text(v, n, m_idColumn));
        const int year = v[0] ? int(integer(text(v, n, 0))) : 0;
        const qint64 number = integer(text(v, n, 1));
        const QDate date = isoDate(text(v, n, 2));
        const auto trace = m_check.tickets.find(id);
        if (trace != m_check.tickets.end())
            trace->seen = true;
        if (!m_check.inRange(date))
            return;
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
        for (int i = 0; i < m_names.size(); ++i)
            appendContentLine(content, m_names[i], cell(v, n, i + 3));
        if (m_check.sha256.digest(content) != trace->contentHash)
            changed.append({id, number, year, trace->lastPosition, content});
    }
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
};

QString shown(const std::optional<QByteArray>& value) {
    return value ? cp1250::decode(*value) : QStringLiteral("NULL");
}

// Column by column: what vazlab holds against the ticket's last register version. A column the
// version does not know (added to vazlab later) counts as equal while it is NULL.
void compareColumns(Check& check, const TicketReader::Changed& c, QByteArrayView registered) {
    QList<TicketContent::Column> now;
    QList<TicketContent::Column> then;
    TicketContent::parse(c.content, now);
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
        if (*found != column.value) {
            check.report.findings.append({c.number, c.year, c.id, QString::fromLatin1(column.name),
                                          shown(column.value), shown(*found),
                                          QStringLiteral("hodnota se liší od registru.")});
        }
        registeredValues.erase(found);
    }
    for (auto it = registeredValues.cbegin(); it != registeredValues.cend(); ++it) {
        check.report.findings.append({c.number, c.year, c.id, QString::fromLatin1(it.key()),
                                      QStringLiteral("(sloupec v tabulce není)"), shown(it.value()),
                                      QStringLiteral("hodnota se liší od registru.")});
    }
}

void compareChanged(Check& check, db::Connection& connection,
                    const QList<TicketReader::Changed>& changed) {
    constexpr qsizetype kBatch = 500;
    for (qsizetype from = 0; from < changed.size(); from += kBatch) {
        const auto batch = changed.mid(from, kBatch);
        QStringList positions;
        for (const auto& c : batch)
            positions.append(QString::number(c.position));
        db::Query q(&connection);
        q.addLine(QStringLiteral("select poradi, obsah from ") + table() +
                  QStringLiteral(" where poradi in (") + positions.join(u',') + u')');
        q.open();
        QHash<qint64, QByteArray> contents;
        for (q.first(); !q.eof(); q.next())
            contents.insert(q.asInt(0), q.raw(1).value_or(QByteArrayView()).toByteArray());
        for (const auto& c : batch)
            compareColumns(check, c, contents.value(c.position));
    }
}

} // namespace

QString Finding::line() const {
    QString where;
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
    static const QRegularExpression kHead(QStringLiteral("(\\d+)[ \\t:=]+([0-9a-fA-F]{64})\\b"));
    QList<Head> heads;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine());
        const QRegularExpressionMatch m = kHead.match(line);
        if (m.hasMatch())
            heads.append({m.captured(1).toLongLong(), m.captured(2).toLower()});
    }
    if (heads.isEmpty()) {
        throw Error(QStringLiteral("V souboru „%1“ není žádná hlava registru (řádek s pořadím a "
                                   "64 šestnáctkovými číslicemi otisku).")
                        .arg(path));
    }
    return heads;
}

VerifyReport verifyRegister(db::Connection& connection, const VerifyOptions& options) {
    Check check{options, {}, {}, {}, {}, {}, {}, {}};
    QList<Head> heads;
    if (!options.headFile.isEmpty()) {
        heads = readHeadFile(options.headFile);
        for (const Head& h : heads)
            check.wantedHeads.insert(h.position, h.hash);
    }
    RegisterReader chain(check);
    try {
        connection.query(RegisterReader::statement(), chain);
    } catch (const db::DbError& e) {
        if (isRegisterMissing(e))
            throw Error(QStringLiteral("V databázi registr vážních lístků (tabulka %1) není: "
                                       "doplní ho skript sql/migrate-register.sql.")
                            .arg(table()));
        throw;
    }
    check.report.headPosition = chain.position();
    check.report.headHash = QString::fromLatin1(chain.head());

    db::Query columns(&connection);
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

    for (auto it = check.tickets.cbegin(); it != check.tickets.cend(); ++it) {
        if (!it->seen && check.inRange(it->date)) {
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
    for (const NumberGaps::Gap& gap : check.gaps.missing()) {
        if (check.yearInRange(gap.year))
            check.report.findings.append({0, gap.year, 0, {}, {}, {}, gap.text()});
    }
    for (const NumberGaps::Gap& gap : check.gaps.takenOverGaps()) {
        if (check.yearInRange(gap.year))
            check.report.information.append(gap.text() + QStringLiteral(" (už před zavedením "
                                                                        "registru)"));
    }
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
    std::stable_sort(check.report.findings.begin(), check.report.findings.end(),
                     [](const Finding& a, const Finding& b) {
                         return std::tie(a.year, a.number) < std::tie(b.year, b.number);
                     });
    return check.report;
}

QString VerifyReport::text() const {
    QString out;
    for (const Finding& f : findings)
        out += f.line() + u'\n';
    for (const QString& i : information)
        out += QStringLiteral("Informace: ") + i + u'\n';
    out += QStringLiteral("Registr: %1 řádků, hlava %2 %3; porovnáno lístků: %4; nálezů: %5.\n")
               .arg(rows)
               .arg(headPosition)
               .arg(headHash)
               .arg(tickets)
               .arg(findings.size());
    return out;
}

} // namespace vaha::registr
