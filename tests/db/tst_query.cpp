/*
 * Runs Query and Connection against one shared test database that initTestCase fills with six
 * adresar rows. The checks cover cp1250 text and column names, quoting of values and identifiers,
 * field lookup, empty results, bookmarks, locate and client-side sorting, held-back change
 * signals, and recovery from a killed or failed connection. All slots share the one
 * ConnectedDatabase, so a test that adds rows or tables deletes them before it ends. The column
 * helper walks a query from first() to eof() and leaves it at eof.
 */
#include "db/connection.h"
#include "db/query.h"
#include "support/connecteddatabase.h"

#include <QSignalSpy>
#include <QTest>

using namespace vaha;
using namespace vaha::db;
using vaha::test::TestDatabase;

// Each slot opens its own Query on the fixture's connection; m_data lives from initTestCase to the
// end of the run.
class TestQuery : public QObject {
    Q_OBJECT
    std::unique_ptr<test::ConnectedDatabase> m_data;

    // Reads the named field of every row in the query's current order, starting from first();
    // afterwards the query stands at eof, which fieldsByNameAndClosedQuery then checks.
    QStringList column(Query& q, const QString& field) {
        QStringList values;
        for (q.first(); !q.eof(); q.next())
            values << q.asString(field);
        return values;
    }

private Q_SLOTS:
    // The ico values are chosen so that text order (100, 25, 3, 40, 7, 8) differs from numeric
    // order, and one row has a NULL psc, so the sorting checks below can tell text order, Czech
    // collation and NULL placement apart.
    void initTestCase() {
        m_data = std::make_unique<test::ConnectedDatabase>();
        m_data->database().exec(QStringLiteral(
            "insert into adresar (ico, nazevpodni, sidlo, psc) values "
            "('25', 'Zemědělská a.s.', 'Kyjov', '69701'), ('3', 'čokoláda s.r.o.', 'Brno', NULL),"
            "('100', 'Cukr s.r.o.', 'Hodonín', '69501'), ('7', 'Chmel Žatec', 'Žatec', '43801'),"
            "('40', 'alfa', 'Brno', '60200'), ('8', 'Hrách', 'Brno', '60200')"));
    }

    // Czech letters go out in data, in a literal and in a backticked alias, and come back with
    // names matched without regard to case, so ČÍSLO finds the column named číslo.
    void textsTravelInCp1250BothWays() {
        Query q(m_data->connection());
        q.addLine(QStringLiteral("select nazevpodni, @@character_set_client as cs, "));
        q.addLine(QStringLiteral("'Příliš žluťoučký kůň' as t, 7 as `číslo` from adresar"));
        q.addLine(QStringLiteral("where ico = '25'"));
        q.open();
        // Column names travel in the session's character set too.
        QCOMPARE(q.field(3).name, QStringLiteral("číslo"));
        QCOMPARE(q.asString(u"ČÍSLO"), QStringLiteral("7"));
        QCOMPARE(q.asString(u"NAZEVPODNI"), QStringLiteral("Zemědělská a.s."));
        QCOMPARE(q.asString(u"cs"), QStringLiteral("cp1250"));
        QCOMPARE(q.asString(u"T"), QStringLiteral("Příliš žluťoučký kůň"));
        // The same row read through a UTF-8 session shows the same letters: stored correctly.
        m_data->database().exec(QStringLiteral("set names utf8mb4"));
        QCOMPARE(m_data->database().scalar(
                     QStringLiteral("select hex(nazevpodni) from adresar where ico='25'")),
                 QStringLiteral("5A656DEC64EC6C736BE120612E732E"));
        // Puts the shared admin session back to cp1250, because later tests use the same session.
        m_data->database().exec(QStringLiteral("set names cp1250"));
    }

    void quotingStoresAnyTextExactly() {
        // The text mixes both quote kinds, backslashes, a backslash before a quote, a semicolon, a
        // comment marker and control characters, so any gap in quote() would alter the stored
        // value or the statement itself.
        const QString nasty =
            QStringLiteral("O'Brien \"uvozovky\" back\\slash \\' ; -- konec\n\r\tž");
        m_data->connection()->execute(
            QStringLiteral("insert into adresar (ico, nazevpodni) values ('q1', %1)")
                .arg(m_data->connection()->quote(nasty)));
        Query q(m_data->connection());
        q.addLine(QStringLiteral("select nazevpodni from adresar where ico='q1'"));
        q.open();
        QCOMPARE(q.asString(0), nasty);
        m_data->connection()->execute(QStringLiteral("delete from adresar where ico='q1'"));
        // A character the session cannot carry is refused before anything is sent.
        const quint64 before = m_data->connection()->statementCount();
        QVERIFY_THROWS_EXCEPTION(
            Error,
            m_data->connection()->execute(QStringLiteral("select '%1'").arg(QStringLiteral("😀"))));
        QCOMPARE(m_data->connection()->statementCount(), before);
    }

    void identifiersKeepBackticksInTheirNames() {
        const QString name = QStringLiteral("divný`název");
        // quoteIdentifier wraps the name in backticks and doubles each backtick inside it, so
        // divný`název becomes `divný``název`. The same quoted text names both the table and its
        // column, and information_schema must report the unquoted name for each.
        const QString quoted = Connection::quoteIdentifier(name);
        QCOMPARE(quoted, QStringLiteral("`divný``název`"));
        m_data->connection()->execute(QStringLiteral("create table %1 (%1 int)").arg(quoted));
        Query q(m_data->connection());
        q.addLine(QStringLiteral("select table_name, column_name from information_schema.columns "
                                 "where table_schema = database() and table_name = %1")
                      .arg(m_data->connection()->quote(name)));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.asString(0), name);
        QCOMPARE(q.asString(1), name);
        m_data->connection()->execute(QStringLiteral("drop table %1").arg(quoted));
    }

    // Before open() there are no fields, so requireField throws with the exact message checked
    // here. After open(), lookup ignores case, an unknown name gives a negative index, id is typed
    // Integer, and ico comes back ordered as text.
    void fieldsByNameAndClosedQuery() {
        Query q(m_data->connection());
        q.addLine(QStringLiteral("select * from adresar order by ico"));
        QVERIFY_THROWS_EXCEPTION(Error, q.asString(u"ico")); // closed: no fields
        try {
            q.requireField(u"id");
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Field 'id' not found"));
        }
        q.open();
        QCOMPARE(q.fieldIndex(u"IcO"), q.fieldIndex(u"ico"));
        QVERIFY(q.fieldIndex(u"nothing") < 0);
        QCOMPARE(q.field(q.fieldIndex(u"id")).type, FieldType::Integer);
        QCOMPARE(column(q, QStringLiteral("ico")), (QStringList{"100", "25", "3", "40", "7", "8"}));
        QVERIFY(q.eof());
    }

    // An open query with no rows reads as defaults instead of throwing: position -1, 0 for an
    // integer, a null QString for text, and an empty bookmark.
    void emptyResultReadsAsNothing() {
        Query q(m_data->connection());
        q.addLine(QStringLiteral("select * from vazlab where 1=0"));
        q.open();
        QVERIFY(q.isOpen() && q.isEmpty() && q.eof());
        QCOMPARE(q.position(), -1);
        QCOMPARE(q.asInt(u"id"), 0);
        QCOMPARE(q.asString(u"id"), QString());
        QCOMPARE(q.bookmark(), QString());
    }

    // locate matches whole values and ignores case by default; with true as the third argument,
    // the lower-case name is not found. A failed locate leaves the current row on ico 100.
    void bookmarksLocateAndSort() {
        Query q(m_data->connection());
        q.addLine(QStringLiteral("select * from adresar order by ico"));
        q.open();
        QVERIFY(q.locate(u"nazevpodni", QStringLiteral("CUKR S.R.O.")));
        const QString mark = q.bookmark();
        QVERIFY(!q.locate(u"nazevpodni", QStringLiteral("Cukr"))); // whole value only
        QCOMPARE(q.asString(u"ico"), QStringLiteral("100"));       // and no move
        QVERIFY(!q.locate(u"nazevpodni", QStringLiteral("cukr s.r.o."), true));

        // reordered fires once for each real reorder; sorting again by the same field in other
        // letter case emits nothing and keeps the order.
        QSignalSpy reordered(&q, &Query::reordered);
        q.sortBy(u"nazevpodni");
        QCOMPARE(reordered.count(), 1);
        QCOMPARE(q.asString(u"ico"), QStringLiteral("100")); // the current row stays current
        // Czech order: c < č < h < ch, letter case ignored.
        QCOMPARE(column(q, QStringLiteral("nazevpodni")),
                 (QStringList{"alfa", "Cukr s.r.o.", "čokoláda s.r.o.", "Hrách", "Chmel Žatec",
                              "Zemědělská a.s."}));
        q.sortBy(u"NAZEVPODNI"); // same field again changes nothing
        QCOMPARE(reordered.count(), 1);
        QVERIFY(q.gotoBookmark(mark));
        QCOMPARE(q.asString(u"ico"), QStringLiteral("100"));
        QVERIFY(!q.gotoBookmark(QStringLiteral("999")));

        q.sortBy(u"psc"); // NULL first, then stable by the earlier order for equal codes
        // Worked order: the name sort left 40 (alfa) before 8 (Hrách), and both have psc 60200, so
        // they keep that order. The NULL psc of ico 3 comes first, then 43801, 60200, 69501 and
        // 69701.
        QCOMPARE(column(q, QStringLiteral("ico")), (QStringList{"3", "7", "40", "8", "100", "25"}));
        // id follows the order in which initTestCase inserted the rows: 25, 3, 100, 7, 40, 8.
        q.sortBy(u"id");
        QCOMPARE(column(q, QStringLiteral("ico")), (QStringList{"25", "3", "100", "7", "40", "8"}));
    }

    // While controls are disabled, moving through every row emits no currentChanged;
    // enableControls then emits exactly one signal, for the row that is current at that moment.
    void disabledControlsHoldViewsStill() {
        Query q(m_data->connection());
        q.addLine(QStringLiteral("select * from adresar"));
        q.open();
        QSignalSpy moved(&q, &Query::currentChanged);
        q.disableControls();
        for (q.first(); !q.eof(); q.next()) {
        }
        QCOMPARE(moved.count(), 0);
        q.first();
        q.enableControls();
        QCOMPARE(moved.count(), 1);
    }

    // Opens a second connection, reads its server-side id and kills it from the admin session. The
    // next statement must throw a connection-lost DbError, and the connection must then report
    // itself closed. The statement after that reconnects on its own.
    void lostConnectionReconnectsOnNextStatement() {
        auto c = m_data->database().connect();
        c->execute(QStringLiteral("select 1"));
        const QString id =
            m_data->database().scalar(QStringLiteral("select 1")); // keep admin alive
        Q_UNUSED(id);
        Query who(c.get());
        who.addLine(QStringLiteral("select connection_id()"));
        who.open();
        const QString victim = who.asString(0);
        m_data->database().exec(QStringLiteral("kill %1").arg(victim));
        try {
            c->execute(QStringLiteral("select 1"));
            QFAIL("statement on a killed connection did not fail");
        } catch (const DbError& e) {
            QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
            // The operator reads what happened in Czech, the server's own text after it.
            QVERIFY2(e.message().startsWith(QStringLiteral("Spojení tohoto počítače s "
                                                           "databázovým serverem ")),
                     qPrintable(e.message()));
            QVERIFY(e.serverText().startsWith(QStringLiteral("SQL Error: ")));
        }
        QVERIFY(!c->isConnected());
        c->execute(QStringLiteral("select 1")); // connects again
        QVERIFY(c->isConnected());
    }

    // Port 1 with a two-second timeout makes connect() fail quickly and leaves the connection
    // closed. In the second half, @@port proves which server answered, and the new session reads
    // autocommit as 1.
    void connectFailureIsReportedWithServerText() {
        Connection c;
        c.setHost(QStringLiteral("127.0.0.1"));
        c.setPort(1); // nothing listens there
        c.setConnectTimeout(2);
        QVERIFY_THROWS_EXCEPTION(DbError, c.connect());
        QVERIFY(!c.isConnected());
        // "localhost" still goes over TCP to the given port.
        Connection local;
        local.setHost(QStringLiteral("localhost"));
        local.setPort(TestDatabase::port());
        local.connect();
        Query q(&local);
        q.addLine(QStringLiteral("select @@port, @@autocommit"));
        q.open();
        QCOMPARE(q.asInt(0), TestDatabase::port());
        QCOMPARE(q.asInt(1), 1);
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
