// What one "Uložit" sends: the working table is read once, right after the post, when the
// transaction runs once; the ticket it holds is the one stored.
#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using namespace vaha::tickets;
using vaha::test::TicketFixture;

class TestSaveStatements : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_dir;

private Q_SLOTS:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        m_dir = test::makeTempDir(m_tmp);
    }

    void workingTableReadOnce_data() {
        QTest::addColumn<int>("ticketId");
        QTest::newRow("new ticket") << 0;
        QTest::newRow("ticket 57") << 57;
    }
    void workingTableReadOnce() {
        QFETCH(int, ticketId);
        TicketFixture f;
        f.insertTicket("2031-01-02", 4, "id", "57");
        TicketEditor e(f.context());
        e.setTicketId(ticketId);
        e.open();
        e.workingRow().setString(u"datum", "2031-02-03");
        e.workingRow().setString(u"poznamka", "jednou");
        f.statements.clear();
        TicketSave save(e);
        save.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        save.run();

        QCOMPARE(save.outcome(), TicketSave::Outcome::Saved);
        QCOMPARE(save.attempts(), 1);
        const QString read = QStringLiteral("select * from `tmp3vaha`");
        QCOMPARE(f.statements.count(read), 1);
        // Before the transaction, which runs at once.
        QVERIFY(f.statements.indexOf(read) >= 0);
        QVERIFY(f.statements.indexOf(read) < f.statements.indexOf(QStringLiteral("BEGIN")));
        QCOMPARE(f.ticket(save.ticketId(), "poznamka"), QStringLiteral("jednou"));
    }
};

QTEST_MAIN(TestSaveStatements)
#include "tst_save_statements.moc"
