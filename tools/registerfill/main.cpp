// vaha-register-fill: gives the tickets of a generated site history (tools/generate-data) their
// register, as the program would have written it while the tickets were saved: every ticket a
// first version, every Nth ticket a second one (the first is the ticket before its tare was
// weighed, the second the ticket as it stands), one chain over the whole site in the order the
// tickets were weighed. The content, the hashed text and the hash come from the register's own
// code (register/canonical.h), so a filled data set verifies clean.
//
//   vaha-register-fill --port P [--host H] --database DB [--second-every 5]
//
// Tickets that already have a version are left alone; the others continue the chain from its
// head. The last line on standard output:
//   register: R rows for T tickets, head POSITION HASH
#include "db/connection.h"
#include "db/query.h"
#include "register/canonical.h"
#include "util/error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <cstdio>
#include <deque>

using namespace vaha;
using registr::RegisterRow;
using registr::TicketContent;

namespace {

// Columns of vazlab a second version changes: the first is the ticket before its tare.
struct TareColumns {
    int tare = -1;
    int net = -1;
    int tareMoment = -1;
    int tareAlibi = -1;
    int tareSource = -1;
    int changedAt = -1;
    int grossMoment = -1;
};

// "12080.0000" becomes "0.0000": a zero as the server writes the same column.
QByteArray zeroLike(QByteArrayView value) {
    QByteArray zero("0");
    const qsizetype point = value.indexOf('.');
    if (point >= 0)
        zero += '.' + QByteArray(value.size() - point - 1, '0');
    return zero;
}

QByteArray hexLiteral(const QByteArray& bytes) {
    return bytes.isEmpty() ? QByteArray("''") : "X'" + bytes.toHex() + '\'';
}

// Writes register rows in multi-row inserts of about a megabyte each.
constexpr qsizetype kStatementBytes = qsizetype(1) << 20;
class RowWriter {
public:
    explicit RowWriter(db::Connection& connection) : m_connection(connection) {}
    void add(const RegisterRow& row) {
        m_values += m_values.isEmpty() ? "(" : ",(";
        m_values += QByteArray::number(row.position) + ',' + QByteArray::number(row.ticketId) +
                    ',' + QByteArray::number(row.version) + ',' + QByteArray::number(row.number) +
                    ',' + (row.year ? QByteArray::number(*row.year) : QByteArray("null")) + ",'" +
                    row.savedAt + "'," + hexLiteral(row.workstation) + ',' + hexLiteral(row.user) +
                    ',' + hexLiteral(row.computer) + ',' + hexLiteral(row.reason) + ",0,'" +
                    row.previous + "'," + hexLiteral(row.content) + ",'" + row.hash + "')";
        if (m_values.size() > kStatementBytes)
            flush();
    }
    void flush() {
        if (m_values.isEmpty())
            return;
        m_connection.execute(QStringLiteral("insert into ") + QLatin1String(registr::kTable) +
                             QStringLiteral(" (poradi, idlistku, verze, cislodokla, rokdokladu, "
                                            "zapsano, pracoviste, uzivatel, pocitac, duvod, "
                                            "prevzato, predchozi, obsah, otisk) values ") +
                             QString::fromLatin1(m_values));
        m_values.clear();
    }

private:
    db::Connection& m_connection;
    QByteArray m_values;
};

// Reads the tickets in the order they were weighed and appends their versions to the chain.
class Filler final : public db::ResultReader {
public:
    Filler(RowWriter& writer, int secondEvery) : m_writer(writer), m_secondEvery(secondEvery) {}

    static QString statement() {
        // The year a number counts in, as the save computes it, then every column.
        return QStringLiteral("select if(cislodokla = 0, null, ifnull(year(datum), 1899)), "
                              "v.* from vazlab v where not exists (select 1 from ") +
               QLatin1String(registr::kTable) +
               QStringLiteral(" r where r.idlistku = v.id) order by datum, cislodokla, id");
    }

    // The columns of vazlab in the table's order, as the statement's second column on.
    void setColumns(QList<QByteArray> names) {
        m_names = std::move(names);
        const auto index = [this](const char* name) {
            const int at = int(m_names.indexOf(QByteArray(name)));
            if (at < 0)
                throw Error(
                    QStringLiteral("Tabulka vazlab nemá sloupec %1.").arg(QLatin1String(name)));
            return at;
        };
        m_id = index("id");
        m_number = index("cislodokla");
        m_tare = {index("tara"),      index("netto"),     index("dattara"),  index("alibitara"),
                  index("zdrojtara"), index("datcasvst"), index("datbrutto")};
    }

    void begin(int, const ::st_mysql_field*) override {}

    void row(const char* const* values, const unsigned long* lengths) override {
        const auto cell = [&](int column) -> std::optional<QByteArrayView> {
            if (!values[column + 1])
                return std::nullopt;
            return QByteArrayView(values[column + 1], qsizetype(lengths[column + 1]));
        };
        ++m_tickets;
        RegisterRow first;
        first.ticketId = cell(m_id).value_or("0").toByteArray().toLongLong();
        first.version = 1;
        first.number = cell(m_number).value_or("0").toByteArray().toLongLong();
        if (values[0])
            first.year = QByteArray(values[0], qsizetype(lengths[0])).toLongLong();
        const QByteArray station = QByteArray::number(1 + first.ticketId % 3);
        first.workstation = station;
        first.user = "vaha";
        first.computer = "vaha-pc" + station;
        const QByteArray grossAt = cell(m_tare.grossMoment).value_or("").toByteArray();
        const QByteArray lastAt = cell(m_tare.tareMoment)
                                      .value_or(cell(m_tare.changedAt).value_or(grossAt))
                                      .toByteArray();

        const bool twice = m_secondEvery > 0 && m_tickets % m_secondEvery == 0;
        TicketContent now;
        TicketContent before;
        for (int i = 0; i < m_names.size(); ++i) {
            const std::optional<QByteArrayView> value = cell(i);
            now.add(m_names[i], value);
            if (!twice)
                continue;
            if (i == m_tare.tare || i == m_tare.net)
                before.add(m_names[i],
                           value ? std::optional<QByteArrayView>(zeroLike(*value)) : std::nullopt);
            else if (i == m_tare.tareMoment || i == m_tare.tareAlibi || i == m_tare.tareSource)
                before.add(m_names[i], std::nullopt);
            else if (i == m_tare.changedAt)
                before.add(m_names[i], cell(m_tare.grossMoment));
            else
                before.add(m_names[i], value);
        }
        if (!twice) {
            first.savedAt = lastAt;
            first.content = now.text();
            append(first);
        } else {
            first.savedAt = grossAt.isEmpty() ? lastAt : grossAt;
            first.content = before.text();
            append(first);
            // The tare comes a few lorries later.
            RegisterRow second = first;
            second.version = 2;
            second.savedAt = lastAt;
            second.content = now.text();
            m_later.push_back(std::move(second));
        }
        if (m_later.size() > 3) {
            append(m_later.front());
            m_later.pop_front();
        }
    }

    void end() override {
        for (const RegisterRow& row : m_later)
            append(row);
        m_later.clear();
    }

    // The chain goes on from its head.
    void setHead(qint64 position, const QByteArray& hash, const QByteArray& savedAt) {
        m_position = position;
        m_head = hash;
        m_lastSavedAt = savedAt;
    }

    qint64 tickets() const { return m_tickets; }
    qint64 rows() const { return m_rows; }
    qint64 headPosition() const { return m_position; }
    const QByteArray& head() const { return m_head; }

private:
    void append(RegisterRow row) {
        ++m_rows;
        row.position = ++m_position;
        row.previous = m_head;
        // The server's time of a save never goes back along the chain.
        if (row.savedAt < m_lastSavedAt)
            row.savedAt = m_lastSavedAt;
        m_lastSavedAt = row.savedAt;
        row.hash = registr::rowHash(row);
        m_head = row.hash;
        m_writer.add(row);
    }

    RowWriter& m_writer;
    int m_secondEvery;
    QList<QByteArray> m_names;
    int m_id = -1;
    int m_number = -1;
    TareColumns m_tare;
    qint64 m_tickets = 0;
    qint64 m_rows = 0;
    qint64 m_position = 0;
    QByteArray m_head = registr::genesisHash();
    QByteArray m_lastSavedAt;
    std::deque<RegisterRow> m_later;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fills the weighing register of a generated site history."));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Server address."),
                                  QStringLiteral("H"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Server port."),
                                  QStringLiteral("P"), QStringLiteral("3306"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Database."),
                                      QStringLiteral("DB"));
    const QCommandLineOption secondEvery(QStringLiteral("second-every"),
                                         QStringLiteral("Every Nth ticket gets a second version "
                                                        "(0: none)."),
                                         QStringLiteral("N"), QStringLiteral("5"));
    parser.addOptions({host, port, database, secondEvery});
    parser.process(app);
    if (!parser.isSet(database)) {
        std::fprintf(stderr, "vaha-register-fill: --database is required\n");
        return 2;
    }

    // One connection streams the tickets, the other writes the register meanwhile.
    db::Connection reading;
    db::Connection writing;
    for (db::Connection* c : {&reading, &writing}) {
        c->setHost(parser.value(host));
        c->setPort(parser.value(port).toInt());
        c->setUser(QStringLiteral("root"));
        c->setDatabase(parser.value(database));
    }
    try {
        RowWriter writer(writing);
        Filler filler(writer, parser.value(secondEvery).toInt());
        db::Query head(&writing);
        head.addLine(QStringLiteral("select poradi, otisk, zapsano from ") +
                     QLatin1String(registr::kTable) +
                     QStringLiteral(" order by poradi desc limit 1"));
        head.open();
        if (!head.isEmpty())
            filler.setHead(head.asInt(0), head.raw(1).value_or("").toByteArray(),
                           head.raw(2).value_or("").toByteArray());
        db::Query columns(&writing);
        columns.addLine(QStringLiteral("select * from vazlab limit 0"));
        columns.open();
        QList<QByteArray> names;
        for (int i = 0; i < columns.fieldCount(); ++i)
            names.append(columns.field(i).name.toLatin1());
        filler.setColumns(names);
        reading.query(Filler::statement(), filler);
        writer.flush();
        std::printf("register: %lld rows for %lld tickets, head %lld %s\n", filler.rows(),
                    filler.tickets(), filler.headPosition(), filler.head().constData());
    } catch (const Error& e) {
        std::fprintf(stderr, "vaha-register-fill: %s\n", e.what());
        return 1;
    }
    return 0;
}
