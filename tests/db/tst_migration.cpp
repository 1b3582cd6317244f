// sql/migrate-numbering.sql on a site's existing ticket table: it reports the numbers that
// tickets of one year already share, never deletes or renumbers a ticket, and adds the key that
// keeps every later number unique; the program's save uses it at once.
#include "site/appcontext.h"
#include "support/testdatabase.h"
#include "support/testutil.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

namespace {

// Runs the migration with the mariadb client, as a site would; its output.
QString migrate(const TestDatabase& db) {
    QProcess client;
    client.setStandardInputFile(TestDatabase::sourceDir() +
                                QStringLiteral("/sql/migrate-numbering.sql"));
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                  QStringLiteral("-h"), TestDatabase::host(), QStringLiteral("-P"),
                  QString::number(TestDatabase::port()), QStringLiteral("-uroot"),
                  QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("--batch"),
                  db.name()});
    if (!client.waitForFinished(60000) || client.exitCode() != 0)
        throw Error(QStringLiteral("the migration failed: ") + QString::fromUtf8(client.readAll()));
    return QString::fromUtf8(client.readAll());
}

// A site's table as it was before the numbering key.
std::unique_ptr<TestDatabase> oldSite() {
    auto db = std::make_unique<TestDatabase>(QStringLiteral("migration"));
    db->exec(QStringLiteral("alter table vazlab drop key vazlab_cislo, drop column rokdokladu"));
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
    context.connection.setHost(TestDatabase::host());
    context.connection.setPort(TestDatabase::port());
    context.connection.setDatabase(db.name());
    context.workstation = QStringLiteral("8");
    tickets::TicketEditor editor(context);
    editor.setTicketId(id);
    editor.open();
    editor.workingRow().setString(u"datum", datum);
    editor.workingRow().setString(u"spz", plate);
    tickets::TicketSave save(editor);
    save.setScriptFile(dir + QStringLiteral("/aa.txt"));
    save.run();
    return save.number();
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
};

QTEST_GUILESS_MAIN(TestMigration)
#include "tst_migration.moc"
