// The register's part on the server as the set-up installs it (sql/register-server.sql) is the
// one the program makes from its ticket vocabulary, and the server keeps each trigger exactly as
// the check compares it.
#include "register/serversql.h"
#include "support/testdatabase.h"

#include <QFile>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

class TestRegisterServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scriptFileIsTheProgramsOwn() {
        QFile file(TestDatabase::sourceDir() + QStringLiteral("/sql/register-server.sql"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == registr::serverScript().toUtf8(),
                 "sql/register-server.sql is not what the program makes: run tools/register-sql");
    }

    void serverKeepsEveryTriggerAsMade() {
        TestDatabase db;
        for (const registr::ServerTrigger& t : registr::serverTriggers()) {
            QCOMPARE(db.scalar(QStringLiteral("select concat(event_object_table, ' ', "
                                              "action_timing, ' ', event_manipulation) from %1 "
                                              "where trigger_name = '%2'")
                                   .arg(registr::triggerViewName(), t.name)),
                     t.table + u' ' + t.timing + u' ' + t.event);
            QCOMPARE(db.scalar(QStringLiteral("select action_statement from %1 where "
                                              "trigger_name = '%2'")
                                   .arg(registr::triggerViewName(), t.name)),
                     t.body);
        }
    }
};

QTEST_GUILESS_MAIN(TestRegisterServer)
#include "tst_register_server.moc"
