// The ticket's vocabulary against the reference schema on the test server: every column with
// its kind and size, in the table's order, and the conditions counting the right tickets.
#include "db/query.h"
#include "support/testdatabase.h"
#include "vocabulary/ticketrules.h"
#include "vocabulary/ticketvalue.h"

#include <QTest>
#include <memory>

using namespace vaha;
using namespace vaha::vocabulary;
using vaha::test::TestDatabase;

// Lets QTest::addColumn and QFETCH carry TicketColumn values in the rows of the data-driven schema
// test.
Q_DECLARE_METATYPE(vaha::vocabulary::TicketColumn)

namespace {

// How information_schema names the types each kind may be stored as.
QStringList serverTypes(ColumnKind kind) {
    // Each kind maps to the data_type spellings the schema check accepts; Integer allows two, so a
    // column stored at either width passes.
    switch (kind) {
    case ColumnKind::Integer:
        return {QStringLiteral("int"), QStringLiteral("smallint")};
    case ColumnKind::Text:
        return {QStringLiteral("varchar")};
    case ColumnKind::Decimal:
        return {QStringLiteral("decimal")};
    case ColumnKind::Date:
        return {QStringLiteral("date")};
    case ColumnKind::DateTime:
        return {QStringLiteral("datetime")};
    }
    // Reached only for a value outside the listed kinds; the empty list then makes the type check
    // in columnMatchesSchema fail for that column.
    return {};
}

} // namespace

// The slots share one TestDatabase, created in initTestCase and dropped in cleanupTestCase;
// conditionsCountTheirTickets opens its own database, named conditions, for the tickets it
// inserts.
class TestVocabulary : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

    // The row of information_schema.columns describing `column` of vazlab, as one line.
    QString describe(const QString& column) {
        // Five fields are joined with '|': position, data type, character length or an empty
        // string, then precision and scale for decimals only. A text column reads like
        // "3|varchar|40||" and a decimal like "7|decimal||10|3", so both split into five parts.
        return m_db->scalar(
            QStringLiteral("select concat_ws('|', ordinal_position, data_type, "
                           "coalesce(character_maximum_length, ''), "
                           "if(data_type = 'decimal', numeric_precision, ''), "
                           "if(data_type = 'decimal', numeric_scale, '')) "
                           "from information_schema.columns where table_schema = '%1' "
                           "and table_name = '%2' and column_name = '%3'")
                .arg(m_db->name(), ticketTable(), column));
    }

private Q_SLOTS:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }
    void cleanupTestCase() { m_db.reset(); }

    // One row per entry of ticketColumns(), named after the column, so a failing row shows which
    // column disagrees with the server.
    void columnMatchesSchema_data() {
        QTest::addColumn<TicketColumn>("column");
        for (const TicketColumnInfo& c : ticketColumns())
            QTest::newRow(c.name.toUtf8().constData()) << c.column;
    }
    void columnMatchesSchema() {
        QFETCH(TicketColumn, column);
        const TicketColumnInfo& info = columnInfo(column);
        // columnInfo must hand back the entry for the very enum value it was asked for.
        QCOMPARE(info.column, column);
        const QStringList found = describe(columnName(column)).split(u'|');
        // Anything other than the five joined fields means the server returned no such row for
        // this column name.
        QVERIFY2(found.size() == 5, "the column is missing from vazlab");
        // The enum follows the table's order, so the list shows the columns as the table has them.
        QCOMPARE(found[0].toInt(), int(column) + 1);
        QVERIFY2(serverTypes(info.kind).contains(found[1]), qPrintable(found[1]));
        // Only text columns have a character length to compare, and only decimals a precision and
        // scale; other kinds are checked by their type alone.
        if (info.kind == ColumnKind::Text)
            QCOMPARE(found[2].toInt(), info.size);
        if (info.kind == ColumnKind::Decimal) {
            QCOMPARE(found[3].toInt(), info.size);
            QCOMPARE(found[4].toInt(), info.scale);
        }
    }

    void everyColumnOfTheTableIsNamed() {
        const qint64 inTable =
            m_db->scalarInt(QStringLiteral("select count(*) from information_schema.columns where "
                                           "table_schema = '%1' and table_name = '%2'")
                                .arg(m_db->name(), ticketTable()));
        // Along with the per-column rows, equal counts mean the table has no column that the
        // vocabulary leaves out.
        QCOMPARE(inTable, qint64(ticketColumns().size()));
    }

    void namesJoinForStatements() {
        // With no separator given the names join with a bare comma; the second call passes ", "
        // instead.
        QCOMPARE(columnNames({TicketColumn::Id, TicketColumn::Number, TicketColumn::Date}),
                 QStringLiteral("id,cislodokla,datum"));
        QCOMPARE(columnNames({TicketColumn::GrossAlibi, TicketColumn::TareAlibi}, u", "),
                 QStringLiteral("alibibrutt, alibitara"));
        // weightColumn, stampColumn and alibiColumn each pick the column belonging to one Weight,
        // checked here through the column's name.
        QCOMPARE(columnName(weightColumn(Weight::Tare)), QStringLiteral("tara"));
        QCOMPARE(columnName(stampColumn(Weight::Gross)), QStringLiteral("datbrutto"));
        QCOMPARE(columnName(alibiColumn(Weight::Gross)), QStringLiteral("alibibrutt"));
    }

    // The stored types fit their column and fall under the receipt and delivery conditions; a
    // ticket counts as closed and certified exactly as the conditions say.
    void conditionsCountTheirTickets() {
        // A database of its own, so the counts below are taken over the five tickets added here.
        TestDatabase db(QStringLiteral("conditions"));
        const QString insert = QStringLiteral(
            "insert into vazlab (cislodokla, datum, typdokladu, brutto, tara, certifikat) "
            "values (%1, '2025-03-03', %2, %3, %4, %5)");
        auto add = [&](int number, const QString& type, const char* gross, const char* tare,
                       const char* certificate) {
            // The type is quoted through the admin connection, while gross, tare and certificate
            // are pasted in as SQL literals, so a row can pass null, a bare number or a quoted
            // string such as "'   '".
            db.exec(insert.arg(number).arg(db.admin().quote(type), QString::fromLatin1(gross),
                                           QString::fromLatin1(tare),
                                           QString::fromLatin1(certificate)));
        };
        // Tickets 1 to 3 are arrivals and 4 and 5 departures; the tare and certificate values vary
        // what the closed and certified conditions see.
        add(1, typeArrivalStored(), "30000", "12000", "'EU-1'");
        add(2, typeArrivalStored(), "30000", "0", "'EU-1'");
        add(3, typeArrivalStored(), "30000", "null", "'   '");
        add(4, typeDepartureStored(), "25000", "11000", "null");
        add(5, typeDepartureStored(), "25000", "11000", "''");

        auto count = [&](const QString& condition) {
            return db.scalarInt(QStringLiteral("select count(*) from vazlab where ") + condition);
        };
        // The expected counts pin the conditions down: closed takes tickets 1, 4 and 5, so a zero
        // or null tare leaves a ticket open; certified takes only 1 and 2, so a null, empty or
        // blank certificate does not count.
        QCOMPARE(count(receiptCondition()), qint64(3));
        QCOMPARE(count(deliveryCondition()), qint64(2));
        QCOMPARE(count(closedCondition()), qint64(3));
        QCOMPARE(count(certifiedCondition()), qint64(2));
        // Only ticket 1 is closed, an arrival and certified at once; the conditions are joined by
        // a plain " and ", so each must hold as one term in such a chain.
        QCOMPARE(count(closedCondition() + QStringLiteral(" and ") + receiptCondition() +
                       QStringLiteral(" and ") + certifiedCondition()),
                 qint64(1));

        db::Query q(&db.admin());
        q.setSql({QStringLiteral("select * from vazlab order by cislodokla")});
        q.open();
        // The first row, ordered by cislodokla, is ticket 1; its gross of 30000 divided by
        // kKgPerTonne must read 30.0.
        QCOMPARE(textOf(q, TicketColumn::Type), typeArrivalStored());
        QCOMPARE(integerOf(q, TicketColumn::Number), qint64(1));
        QCOMPARE(numberOf(q, TicketColumn::Gross) / kKgPerTonne, 30.0);
        QCOMPARE(momentOf(q, TicketColumn::Date), toDateTimeValue(QDate(2025, 3, 3)));
    }
};

QTEST_GUILESS_MAIN(TestVocabulary)
#include "tst_vocabulary.moc"
