// The register as the save writes it: the version is the ticket as stored, one chain over
// workstations saving at the same moment, the head in the site log, and the migration that
// takes a database's tickets in without changing them.
#include "db/query.h"
#include "register/canonical.h"
#include "register/verify.h"
#include "registerfixture.h"
#include "support/testutil.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"
#include "util/cp1250.h"
#include "util/error.h"

#include <QDateTime>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace vaha;
using vaha::test::findingsText;
using vaha::test::TestDatabase;
using vaha::test::TicketFixture;

namespace {

// The log lines written while a test captures them.
QStringList& capturedMessages() {
    static QStringList messages;
    return messages;
}
void capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
    capturedMessages().append(QString::fromLatin1(context.category) + u' ' + text);
}

} // namespace

class TestRegisterSave : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

    void saveNew(TicketFixture& f, tickets::TicketSave*& last,
                 std::unique_ptr<tickets::TicketSave>& keep,
                 std::unique_ptr<tickets::TicketEditor>& editor) {
        editor = std::make_unique<tickets::TicketEditor>(f.context());
        editor->setTicketId(0);
        editor->open();
        editor->workingRow().setString(u"datum", "2031-05-06");
        editor->workingRow().setFloat(u"brutto", 12345.5);
        keep = std::make_unique<tickets::TicketSave>(*editor);
        keep->setScriptFile(m_tmp.path() + QStringLiteral("/aa.txt"));
        keep->run();
        last = keep.get();
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia)); }

    // The version is the ticket exactly as vazlab holds it after the save, and its head goes to
    // the site log.
    void versionIsTheStoredTicket() {
        TicketFixture f;
        tickets::TicketSave* save = nullptr;
        std::unique_ptr<tickets::TicketSave> keep;
        std::unique_ptr<tickets::TicketEditor> editor;
        capturedMessages().clear();
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        saveNew(f, save, keep, editor);
        qInstallMessageHandler(previous);
        const registr::RegisterRow& row = save->registered();
        QCOMPARE(row.position, 1);
        QCOMPARE(row.version, 1);
        QCOMPARE(row.previous, registr::genesisHash());
        QCOMPARE(row.ticketId, save->ticketId());
        QCOMPARE(row.number, 1);
        QCOMPARE(row.year, 2031);

        db::Query q(&f.db().admin());
        q.addLine(QStringLiteral("select * from vazlab where id = %1").arg(save->ticketId()));
        q.open();
        registr::TicketContent stored;
        for (int i = 0; i < q.fieldCount(); ++i)
            stored.add(q.field(i).name.toLatin1(), q.raw(i));
        QCOMPARE(cp1250::encode(f.db().scalar("select obsah from vazlabregistr where poradi = 1")),
                 stored.text());
        QVERIFY(stored.text().contains("\nbrutto=12345.5000\n"));
        QCOMPARE(f.db().scalar("select otisk from vazlabregistr where poradi = 1").toLatin1(),
                 row.hash);
        QCOMPARE(registr::rowHash(row), row.hash);
        QVERIFY2(capturedMessages().contains(QStringLiteral("vaha.register hlava registru 1 ") +
                                             QString::fromLatin1(row.hash)),
                 qPrintable(capturedMessages().join(u'\n')));
    }

    // A database without the register, or without the triggers that write it, saves nothing
    // and names the set-up command; the operator keeps the ticket.
    void missingRegisterRefusesTheSave_data() {
        QTest::addColumn<QString>("statement");
        QTest::newRow("no register table") << "drop table vazlabregistr";
        QTest::newRow("no register trigger") << "drop trigger vazlab_registr_vlozeni";
    }
    void missingRegisterRefusesTheSave() {
        QFETCH(QString, statement);
        TicketFixture f;
        f.db().exec(statement);
        tickets::TicketSave* save = nullptr;
        std::unique_ptr<tickets::TicketSave> keep;
        std::unique_ptr<tickets::TicketEditor> editor;
        try {
            saveNew(f, save, keep, editor);
            QFAIL("saved without a register");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("vahaplx-setup-database")),
                     qPrintable(e.message()));
        }
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), 0);
        QVERIFY(editor->workingRow().isEditing()); // the operator keeps the ticket
    }

    // Workstations saving at one moment append to one chain: no two rows link to one head. The
    // check run meanwhile, again and again, reads one consistent state: never a finding.
    void concurrentSavesKeepOneChain() {
        const int workstations = 4;
        const int saves = 40;
        TicketFixture f;
        f.seedLookups();
        const QString tool = test::toolPath(QStringLiteral("vaha-stress-save"));
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 1500;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int w = 11; w < 11 + workstations; ++w) {
            auto p = std::make_unique<QProcess>();
            p->start(tool, {"--host", TestDatabase::host(), "--port",
                            QString::number(TestDatabase::port()), "--database", f.db().name(),
                            "--workstation", QString::number(w), "--saves", QString::number(saves),
                            "--dates", "2030-06-15,2031-01-02", "--start-at",
                            QString::number(startAt), "--dir", m_tmp.path()});
            processes.push_back(std::move(p));
        }
        const auto running = [&processes] {
            return std::any_of(processes.begin(), processes.end(),
                               [](const auto& p) { return p->state() != QProcess::NotRunning; });
        };
        auto checker = f.db().connect();
        int checksWhileSaving = 0;
        while (QDateTime::currentMSecsSinceEpoch() < startAt)
            QTest::qWait(50);
        while (running()) {
            const qint64 rowsBefore = f.db().scalarInt("select count(*) from vazlabregistr");
            const registr::VerifyReport during =
                registr::verifyRegister(*checker, registr::VerifyOptions{});
            QVERIFY2(during.sound(), qPrintable(findingsText(during)));
            if (rowsBefore > 0 && running())
                ++checksWhileSaving;
            QTest::qWait(20);
        }
        QVERIFY2(checksWhileSaving >= 5, qPrintable(QString::number(checksWhileSaving)));
        for (auto& p : processes) {
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QVERIFY2(p->exitCode() == 0, qPrintable(p->readAllStandardError()));
        }
        const int total = workstations * saves;
        QCOMPARE(f.db().scalarInt("select count(*) from vazlabregistr"), total);
        QCOMPARE(f.db().scalar("select concat(min(poradi), '-', max(poradi)) from vazlabregistr"),
                 QStringLiteral("1-%1").arg(total));
        const registr::VerifyReport report =
            registr::verifyRegister(f.context().connection, registr::VerifyOptions{});
        QVERIFY2(report.sound(), qPrintable(findingsText(report)));
        QCOMPARE(report.rows, total);
    }

    // The migration takes every ticket in as its first version and changes none of them; run
    // again, it takes nothing in twice. What it wrote verifies clean: the server's hashes and
    // the program's agree, texts with diacritics, NULLs, decimals and dates included.
    void migrationTakesTicketsInUnchanged() {
        TestDatabase db;
        db.loadDemoData();
        db.exec(QStringLiteral("drop table vazlabregistr"));
        const auto everyValue = [&db] {
            db::Query q(&db.admin());
            q.addLine(QStringLiteral("select * from vazlab order by id"));
            q.open();
            QByteArray all;
            for (q.first(); !q.eof(); q.next()) {
                for (int i = 0; i < q.fieldCount(); ++i)
                    all += q.raw(i).value_or(QByteArrayView("\\N")).toByteArray() + '|';
                all += '\n';
            }
            return all;
        };
        const QByteArray before = everyValue();
        const qint64 tickets = db.scalarInt("select count(*) from vazlab");
        QVERIFY(tickets > 100);

        test::migrateRegister(db);
        QCOMPARE(everyValue(), before);
        QCOMPARE(db.scalarInt("select count(*) from vazlabregistr where prevzato = 1 and "
                              "verze = 1"),
                 tickets);
        test::migrateRegister(db);
        QCOMPARE(db.scalarInt("select count(*) from vazlabregistr"), tickets);

        auto connection = db.connect();
        const registr::VerifyReport report =
            registr::verifyRegister(*connection, registr::VerifyOptions{});
        QVERIFY2(report.sound(), qPrintable(findingsText(report)));
        QCOMPARE(report.tickets, tickets);
    }
};

QTEST_GUILESS_MAIN(TestRegisterSave)
#include "tst_register_save.moc"
