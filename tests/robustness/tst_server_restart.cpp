// The database server is restarted while a ticket is open, now with a hostile global SQL mode
// and READ-COMMITTED as its default isolation. The program's next session is its own again:
// backslashes and quotes in a note are stored exactly, the double-quoted literal of a new
// working row and the commodity list work, and the numbering runs under REPEATABLE READ.
// Runs a private server of its own (tools/dbserver), since the shared one must not restart.
#include "db/query.h"
#include "site/appcontext.h"
#include "support/privateserver.h"
#include "support/testdatabase.h"
#include "support/testutil.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using namespace vaha::tickets;
using vaha::test::freePort;
using vaha::test::runDbServer;

class TestServerRestart : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_port;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_port = QString::number(freePort());
        runDbServer({QStringLiteral("start"), m_dir.path(), m_port});
        runDbServer({QStringLiteral("load"), m_dir.path(), m_port, QStringLiteral("trivon"),
                     test::TestDatabase::sourceDir() + QStringLiteral("/sql/schema.sql"),
                     test::TestDatabase::sourceDir() + QStringLiteral("/sql/register-server.sql")});
    }
    void cleanupTestCase() { runDbServer({QStringLiteral("stop"), m_dir.path()}); }

    void aHostileServerRestartChangesNothingOfTheSession() {
        AppContext context;
        context.connection.setHost(QStringLiteral("127.0.0.1"));
        context.connection.setPort(m_port.toInt());
        context.connection.setDatabase(QStringLiteral("trivon"));
        context.connection.setConnectTimeout(3);
        context.workstation = QStringLiteral("3");
        context.connection.execute(
            QStringLiteral("insert into vazlabcenik (komodita, nazev) values ('PS', 'Pšenice'), "
                           "('PS', 'Pšenice 2'), ('RE', 'Řepka')"));
        TicketEditor editor(context);
        editor.setTicketId(0);
        editor.open();

        runDbServer({QStringLiteral("stop"), m_dir.path()});
        runDbServer(
            {QStringLiteral("start"), m_dir.path(), m_port},
            "--sql-mode=NO_BACKSLASH_ESCAPES,ANSI_QUOTES,ONLY_FULL_GROUP_BY,STRICT_ALL_TABLES "
            "--transaction-isolation=READ-COMMITTED");

        const QString note = QStringLiteral("C:\\váhy\\ O'Hara \"Ž\" \\' \\\" \\\\");
        editor.workingRow().setString(u"poznamka", note);
        editor.workingRow().setString(u"datum", QStringLiteral("2031-05-06"));
        TicketSave save(editor);
        save.setScriptFile(m_dir.path() + QStringLiteral("/aa.txt"));
        // The first statement finds the old session gone and reports it; nothing is saved.
        QVERIFY_THROWS_EXCEPTION(db::DbError, save.run());
        save.run();
        QCOMPARE(save.outcome(), TicketSave::Outcome::Saved);

        db::Query q(&context.connection);
        q.addLine(QStringLiteral("select poznamka, cislodokla, @@global.sql_mode, "
                                 "@@session.sql_mode, @@session.tx_isolation from vazlab"));
        q.open();
        QCOMPARE(q.asString(0), note);
        QCOMPARE(q.asInt(1), qint64(1));
        QVERIFY(q.asString(2).contains(QStringLiteral("ANSI_QUOTES"))); // the server is hostile
        QCOMPARE(q.asString(3), QString());                             // the session is not
        QCOMPARE(q.asString(4), QStringLiteral("REPEATABLE-READ"));

        // A new working row (its double-quoted literal) and the commodity list (grouped by one
        // column) work in the new session.
        editor.close();
        editor.open();
        QCOMPARE(editor.workingRow().asString(u"typdokladu"), QStringLiteral("01  příjem"));
        QCOMPARE(editor.commodityList().recordCount(), 2);
        editor.close();
    }
};

QTEST_GUILESS_MAIN(TestServerRestart)
#include "tst_server_restart.moc"
