// sql/migrate-numbering.sql on a site's existing ticket table: it reports the numbers that
// tickets of one year already share, never deletes or renumbers a ticket, and adds the key that
// keeps every later number unique; the program's save uses it at once.
#include "support/programsave.h"
#include "support/testdatabase.h"
#include "support/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

namespace {

QString numberingScript() {
    return TestDatabase::sourceDir() + QStringLiteral("/sql/migrate-numbering.sql");
}

QByteArray scriptText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read ") + path);
    return file.readAll();
}

QString migrate(const TestDatabase& db) {
    QString report = db.runWithClient(scriptText(numberingScript()));
    // The set-up installs the register's triggers after the migrations, for the table as it is.
    db.installRegisterServer();
    return report;
}

// Where each top-level statement of a client script ends (offsets just past its delimiter,
// DELIMITER lines followed): the script cut at each of them is the script stopped there.
QList<qsizetype> statementEnds(const QByteArray& script) {
    QList<qsizetype> ends;
    QByteArray delimiter = ";";
    qsizetype lineStart = 0;
    while (lineStart < script.size()) {
        qsizetype lineEnd = script.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = script.size();
        const QByteArray line = script.mid(lineStart, lineEnd - lineStart).trimmed();
        if (line.startsWith("DELIMITER "))
            delimiter = line.mid(10).trimmed();
        else if (!line.startsWith("--") && line.endsWith(delimiter))
            ends.append(lineEnd);
        lineStart = lineEnd + 1;
    }
    return ends;
}

QStringList migrationScripts() {
    QStringList paths;
    const QDir dir(TestDatabase::sourceDir() + QStringLiteral("/sql"));
    for (const QString& name :
         dir.entryList({QStringLiteral("migrate-*.sql")}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

// A site's table as it was before the numbering key.
std::unique_ptr<TestDatabase> oldSite() {
    auto db = std::make_unique<TestDatabase>(QStringLiteral("migration"));
    db->exec(QStringLiteral("alter table vazlab drop key vazlab_cislo, drop column rokdokladu"));
    db->installRegisterServer();
    return db;
}

void ticket(TestDatabase& db, const QString& datum, int number, const QString& plate) {
    db.exec(QStringLiteral("insert into vazlab (datum, cislodokla, spz) values (%1, %2, '%3')")
                .arg(datum.isEmpty() ? QStringLiteral("NULL") : u'\'' + datum + u'\'')
                .arg(number)
                .arg(plate));
}

QString everyTicket(TestDatabase& db) {
    return db.scalar(QStringLiteral("select group_concat(concat_ws(':', id, ifnull(datum, '-'), "
                                    "cislodokla, spz) order by id) from vazlab"));
}

// Saves ticket `id` (0: a new one) through the program, with the date and plate given.
int saveTicket(TestDatabase& db, int id, const QString& datum, const QString& plate,
               const QString& dir) {
    AppContext context;
    test::pointAt(context, db, QStringLiteral("8"));
    return test::saveTicket(context, id, {{"datum", datum}, {"spz", plate}}, dir);
}

} // namespace

class TestMigration : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void aTableWithoutDuplicatesGetsTheKey() {
        auto db = oldSite();
        ticket(*db, "2025-03-01", 1, "A");
        ticket(*db, "2025-03-02", 2, "B");
        ticket(*db, "2026-01-02", 1, "C");
        ticket(*db, "", 1, "bez data");
        db->exec(QStringLiteral("insert into vazlab (datum, cislodokla) values ('2025-05-05', 0), "
                                "('2025-05-06', 0)")); // rows without a number
        const QString before = everyTicket(*db);
        const QString report = migrate(*db);
        QVERIFY2(report.contains(QStringLiteral("Pojistka číslování je na místě")),
                 qPrintable(report));
        QCOMPARE(everyTicket(*db), before);
        QCOMPARE(db->scalar(QStringLiteral("select group_concat(rokdokladu order by id) from "
                                           "vazlab")),
                 QStringLiteral("2025,2025,2026,1899"));
        QCOMPARE(db->scalarInt(QStringLiteral("select count(*) from information_schema.columns "
                                              "where table_schema = database() and "
                                              "column_name = 'cislodup'")),
                 0);
        QCOMPARE(
            saveTicket(*db, 0, QStringLiteral("2025-07-01"), QStringLiteral("N"), m_tmp.path()), 3);
        // Run again: nothing changes.
        const QString after = everyTicket(*db);
        QVERIFY(migrate(*db).contains(QStringLiteral("Pojistka číslování je na místě")));
        QCOMPARE(everyTicket(*db), after);
    }

    void sharedNumbersAreReportedKeptAndMarked() {
        auto db = oldSite();
        ticket(*db, "2025-03-01", 5, "první");
        ticket(*db, "2025-03-02", 5, "druhý");
        ticket(*db, "2025-04-01", 7, "x");
        ticket(*db, "2025-04-02", 7, "y");
        ticket(*db, "2025-04-03", 7, "z");
        ticket(*db, "2026-04-03", 7, "jiný rok");
        const QString before = everyTicket(*db);
        const QString report = migrate(*db);
        // The report lists each shared number with its tickets.
        const QStringList ids =
            db->scalar(QStringLiteral("select group_concat(id order by id) from vazlab"))
                .split(u',');
        QVERIFY2(report.contains(QStringLiteral("2025\t5\t2\t%1,%2").arg(ids[0], ids[1])),
                 qPrintable(report));
        QVERIFY2(
            report.contains(QStringLiteral("2025\t7\t3\t%1,%2,%3").arg(ids[2], ids[3], ids[4])),
            qPrintable(report));
        QVERIFY(!report.contains(QStringLiteral("2026\t7")));
        QVERIFY(report.contains(QStringLiteral("Pojistka číslování je na místě")));
        // Nothing deleted, nothing renumbered; all but the oldest of a group are marked.
        QCOMPARE(everyTicket(*db), before);
        QCOMPARE(db->scalar(QStringLiteral("select group_concat(cislodup order by id) from "
                                           "vazlab")),
                 QStringLiteral("0,1,0,1,2,0"));
        // The key holds from now on, and the program numbers past the shared ones.
        QVERIFY_THROWS_EXCEPTION(db::DbError, ticket(*db, "2025-09-09", 5, "nový"));
        QCOMPARE(
            saveTicket(*db, 0, QStringLiteral("2025-10-01"), QStringLiteral("N"), m_tmp.path()), 8);
        // A marked ticket is edited like any other and keeps its number and marker.
        QCOMPARE(saveTicket(*db, ids[1].toInt(), QStringLiteral("2025-03-03"),
                            QStringLiteral("opraven"), m_tmp.path()),
                 5);
        QCOMPARE(db->scalar(QStringLiteral("select concat_ws(':', cislodokla, cislodup, spz) "
                                           "from vazlab where id = ") +
                            ids[1]),
                 QStringLiteral("5:1:opraven"));
    }

    // Stopped after any statement (a lost connection, a closed terminal) and run again: the
    // second run finishes the work, with or without shared numbers, and changes no ticket.
    void numberingRerunsAfterStoppingAtAnyStatement_data() {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("stoppedWith");
        const int statements = int(statementEnds(scriptText(numberingScript())).size());
        for (int cut = 1; cut < statements; ++cut) {
            QTest::addRow("shared numbers, stopped after statement %d", cut)
                << true << cut << QString();
            QTest::addRow("no shared numbers, stopped after statement %d", cut)
                << false << cut << QString();
        }
        // What a run stopped between the marker column and the key leaves, however the script
        // was cut into statements then.
        QTest::addRow("shared numbers, marker column added, no markers")
            << true << 0
            << QStringLiteral("alter table vazlab add column cislodup smallint not null default 0");
    }
    void numberingRerunsAfterStoppingAtAnyStatement() {
        QFETCH(bool, shared);
        QFETCH(int, cut);
        QFETCH(QString, stoppedWith);
        auto db = oldSite();
        ticket(*db, "2025-03-01", 5, "první");
        ticket(*db, "2025-03-02", shared ? 5 : 6, "druhý");
        ticket(*db, "2025-04-01", 7, "x");
        ticket(*db, "2025-04-02", shared ? 7 : 8, "y");
        const QString before = everyTicket(*db);
        const QByteArray script = scriptText(numberingScript());
        if (cut > 0)
            db->runWithClient(script.left(statementEnds(script).at(cut - 1)));
        if (!stoppedWith.isEmpty())
            db->exec(stoppedWith);
        QVERIFY(migrate(*db).contains(QStringLiteral("Pojistka číslování je na místě")));
        QVERIFY(migrate(*db).contains(QStringLiteral("Pojistka číslování je na místě")));
        QCOMPARE(everyTicket(*db), before);
        const bool hasMarkers = db->scalarInt(QStringLiteral(
                                    "select count(*) from information_schema.columns where "
                                    "table_schema = database() and column_name = 'cislodup'")) > 0;
        QCOMPARE(hasMarkers, shared);
        if (shared)
            QCOMPARE(db->scalar(QStringLiteral("select group_concat(cislodup order by id) from "
                                               "vazlab")),
                     QStringLiteral("0,1,0,1"));
    }

    // Every migration script, on a database that already has what it adds (the reference
    // schema), stopped after each statement and run again, then run whole twice: it never fails.
    void everyMigrationRerunsOnACurrentDatabase() {
        const QStringList scripts = migrationScripts();
        QVERIFY(!scripts.isEmpty());
        for (const QString& path : scripts) {
            const QByteArray script = scriptText(path);
            const QList<qsizetype> ends = statementEnds(script);
            QVERIFY2(!ends.isEmpty(), qPrintable(path));
            TestDatabase db(QStringLiteral("migration"));
            ticket(db, "2025-03-01", 1, "A");
            const QString before = everyTicket(db);
            for (const qsizetype end : ends)
                db.runWithClient(script.left(end));
            db.runWithClient(script);
            QCOMPARE(everyTicket(db), before);
        }
    }
};

QTEST_GUILESS_MAIN(TestMigration)
#include "tst_migration.moc"
