// sql/migrate-savetoken.sql on a database without the table of save tokens: the program refuses
// to save until it ran, saves at once afterwards, and running it again changes nothing.
#include "support/programsave.h"
#include "support/testdatabase.h"
#include "support/testutil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

class TestMigrateSaveToken : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

    // Runs the script with the mariadb client, as a site would.
    static void migrate(const TestDatabase& db) {
        db.runSqlFileWithClient(QStringLiteral("migrate-savetoken.sql"), 60000);
    }

    // A new ticket saved through the program; the error text when it is refused.
    QString save(TestDatabase& db) {
        AppContext context;
        test::pointAt(context, db, QStringLiteral("8"));
        const QString dir = test::makeTempDir(m_tmp);
        return test::errorOf([&] { test::saveTicket(context, 0, {{"datum", "2031-05-06"}}, dir); });
    }

private Q_SLOTS:
    void theTableIsAddedOnceAndKept() {
        TestDatabase db(QStringLiteral("savetoken"));
        db.exec(QStringLiteral("drop table vazlabulozeni"));
        const QString refused = save(db);
        QVERIFY2(refused.contains(QStringLiteral("migrate-savetoken.sql")) &&
                     refused.contains(QStringLiteral("vahaplx-setup-database")),
                 qPrintable(refused));
        QCOMPARE(db.scalarInt(QStringLiteral("select count(*) from vazlab")), 0);

        migrate(db);
        QCOMPARE(save(db), QString());
        migrate(db); // again: the token of the first save stays
        QCOMPARE(save(db), QString());
        QCOMPARE(db.scalarInt(QStringLiteral("select count(*) from vazlab")), 2);
        QCOMPARE(db.scalarInt(QStringLiteral("select count(*) from vazlabulozeni v join vazlab t "
                                             "on t.id = v.idlistku")),
                 2);
    }
};

QTEST_MAIN(TestMigrateSaveToken)
#include "tst_migrate_savetoken.moc"
