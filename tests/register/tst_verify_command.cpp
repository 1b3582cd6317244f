// `vahaPLX --verify` through the program itself, as an inspector runs it on a workstation: a
// generated site history (tools/generate-data, its register hashed by the program's own code)
// verifies clean; a tampering made with plain SQL exits 1 and names it; a check that cannot
// run exits 2 and says why.
#include "support/privateserver.h"
#include "support/testdatabase.h"
#include "support/testutil.h"
#include "util/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

namespace {

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// tools/generate-data into the (empty) database: `tickets` tickets over two years, their
// register filled by the build tree's vaha-register-fill.
void generate(const TestDatabase& db, int tickets) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(TestDatabase::sourceDir() + QStringLiteral("/tools/generate-data"),
            {QStringLiteral("--host"), TestDatabase::host(), QStringLiteral("--port"),
             QString::number(TestDatabase::port()), QStringLiteral("--database"), db.name(),
             QStringLiteral("--tickets"), QString::number(tickets), QStringLiteral("--partners"),
             QStringLiteral("40"), QStringLiteral("--commodities"), QStringLiteral("12"),
             QStringLiteral("--years"), QStringLiteral("2"), QStringLiteral("--build"),
             qEnvironmentVariable("VAHA_BINARY_DIR")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Error(QStringLiteral("generate-data failed: ") + QString::fromUtf8(p.readAll()));
}

} // namespace

class TestVerifyCommand : public QObject {
    Q_OBJECT
    QTemporaryDir m_place; // program/ (the installed program), work/, trivon05.ini

    // The installed program run from work/ with `arguments` and no display, logged on to `db`
    // on `port` (0: the test server's).
    Outcome run(const TestDatabase& db, const QStringList& arguments, int port = 0,
                const QByteArray& input = {}) {
        test::writeFile(m_place.filePath(QStringLiteral("trivon05.ini")), db.logonSection(port));
        QProcess p;
        p.setWorkingDirectory(m_place.filePath(QStringLiteral("work")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(m_place.filePath(QStringLiteral("program/vahaPLX")), arguments);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return {-1, {}, QStringLiteral("the program did not end by itself")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_place.isValid());
        QVERIFY(QDir(m_place.path()).mkpath(QStringLiteral("work")));
        test::installProgram(m_place.filePath(QStringLiteral("program")));
    }

    // A benchmark's data set in small: every ticket a first version, every fifth a second, one
    // chain; the program finds nothing and names the head it ends at.
    void generatedHistoryVerifiesClean() {
        TestDatabase db(QStringLiteral("generated"));
        generate(db, 2000);
        QCOMPARE(db.scalarInt("select count(*) from vazlabregistr where verze = 2"), 400);
        QCOMPARE(db.scalarInt("select count(*) from vazlabregistr where verze = 1"), 2000);
        const Outcome verify = run(db, {QStringLiteral("--verify")});
        QVERIFY2(verify.code == 0, qPrintable(verify.out + verify.err));
        QCOMPARE(verify.out,
                 QStringLiteral("Registr: 2400 řádků, hlava 2400 %1; porovnáno 2000 lístků; "
                                "0 nálezů.\n")
                     .arg(db.scalar(
                         QStringLiteral("select otisk from vazlabregistr where poradi = 2400"))));
    }

    void exitStatus_data() {
        QTest::addColumn<QStringList>("statements"); // sent to the database before the check
        QTest::addColumn<QStringList>("arguments");  // after --verify
        QTest::addColumn<bool>("serverThere");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // on standard output for 0 and 1, on errors for 2
        QTest::newRow("sound") << QStringList{} << QStringList{} << true << 0 << "; 0 nálezů.";
        QTest::newRow("weight changed")
            << QStringList{"update vazlab set brutto = 1234 where id = 7"} << QStringList{} << true
            << 1 << "sloupec brutto: uloženo „1234.0000“";
        QTest::newRow("ticket deleted")
            << QStringList{"delete from vazlab where id = 7"} << QStringList{} << true << 1
            << "v databázi chybí: smazán mimo program";
        QTest::newRow("register row changed")
            << QStringList{"drop trigger vazlabregistr_bez_zmen",
                           "update vazlabregistr set pracoviste = '9' where poradi = 10"}
            << QStringList{} << true << 1 << "Registr, pořadí 10";
        QTest::newRow("head copied elsewhere differs")
            << QStringList{} << QStringList{"--head", "heads.log"} << true << 1
            << "Hlava registru pořadí 5: v souboru otisk";
        QTest::newRow("no server")
            << QStringList{} << QStringList{} << false << 2 << "k databázi se nelze připojit";
        QTest::newRow("no register") << QStringList{"drop table vazlabregistr"} << QStringList{}
                                     << true << 2 << "registr vážních lístků";
        QTest::newRow("head file missing") << QStringList{} << QStringList{"--head", "nowhere.log"}
                                           << true << 2 << "nowhere.log“ nelze číst";
        QTest::newRow("receipt of another version")
            << QStringList{} << QStringList{"--receipt", "5:0123456789abcdef"} << true << 1
            << "Doklad 5:0123456789abcdef";
        QTest::newRow("receipt too short")
            << QStringList{} << QStringList{"--receipt", "5:0123"} << true << 2 << "použití";
        QTest::newRow("one date only")
            << QStringList{} << QStringList{"2026-01-01"} << true << 2 << "použití";
    }
    void exitStatus() {
        QFETCH(QStringList, statements);
        QFETCH(QStringList, arguments);
        QFETCH(bool, serverThere);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        TestDatabase db(QStringLiteral("exit"));
        generate(db, 100);
        for (const QString& statement : statements)
            db.exec(statement);
        test::writeFile(m_place.filePath(QStringLiteral("work/heads.log")),
                        "2026-12-13 08:01:12 register   hlava registru 5 " + QByteArray(64, 'a') +
                            "\n");
        const Outcome verify = run(db, QStringList{QStringLiteral("--verify")} + arguments,
                                   serverThere ? 0 : test::freePort());
        QVERIFY2(verify.code == exitCode, qPrintable(verify.out + verify.err));
        QVERIFY2((exitCode == 2 ? verify.err : verify.out).contains(said),
                 qPrintable(verify.out + verify.err));
        // A check that cannot run prints no report; one that runs, no reason it could not.
        QCOMPARE(verify.out.isEmpty(), exitCode == 2);
        QCOMPARE(verify.err.contains(QStringLiteral("vahaPLX --verify")), exitCode == 2);
    }

    // An inspector checks with an account that may only read, against heads from two places
    // (one of them a pipe) and a receipt; the check leaves no trace in the database.
    void inspectorChecksReadOnly() {
        TestDatabase db(QStringLiteral("inspector"));
        generate(db, 100);
        const QString inspector =
            QStringLiteral("vaha_insp_%1").arg(QCoreApplication::applicationPid());
        db.exec(QStringLiteral("drop user if exists '%1'@'%'").arg(inspector));
        db.exec(QStringLiteral("create user '%1'@'%' identified by 'jen-cist'").arg(inspector));
        db.exec(QStringLiteral("grant select on `%1`.* to '%2'@'%'").arg(db.name(), inspector));
        test::writeFile(m_place.filePath(QStringLiteral("work/inspector.pw")), "jen-cist\n");
        const QString head10 =
            QStringLiteral("10 ") +
            db.scalar(QStringLiteral("select otisk from vazlabregistr where poradi = 10"));
        test::writeFile(m_place.filePath(QStringLiteral("work/witness.log")),
                        head10.toUtf8() + '\n');
        const QString receipt = QStringLiteral("20:") +
                                db.scalar(QStringLiteral(
                                    "select left(otisk, 16) from vazlabregistr where poradi = 20"));
        const qint64 logRows = db.scalarInt("select count(*) from historiem");
        const QStringList arguments = {QStringLiteral("--verify"),
                                       QStringLiteral("--user"),
                                       inspector,
                                       QStringLiteral("--password-file"),
                                       QStringLiteral("inspector.pw"),
                                       QStringLiteral("--head"),
                                       QStringLiteral("witness.log"),
                                       QStringLiteral("--head"),
                                       QStringLiteral("/dev/stdin"),
                                       QStringLiteral("--receipt"),
                                       receipt};
        const QByteArray piped =
            "2026-12-13 08:00:00 hlava registru 30 " +
            db.scalar(QStringLiteral("select otisk from vazlabregistr where poradi = 30"))
                .toLatin1() +
            '\n';
        const Outcome sound = run(db, arguments, 0, piped);
        QVERIFY2(sound.code == 0, qPrintable(sound.out + sound.err));
        QCOMPARE(db.scalarInt("select count(*) from historiem"), logRows);
        // The piped head is read too: a wrong one is found.
        const Outcome wrong = run(db, arguments, 0, "30 " + QByteArray(64, 'b') + '\n');
        QVERIFY2(wrong.code == 1 && wrong.out.contains(QStringLiteral("Hlava registru pořadí 30")),
                 qPrintable(wrong.out + wrong.err));
        db.exec(QStringLiteral("drop user '%1'@'%'").arg(inspector));
    }
};

QTEST_GUILESS_MAIN(TestVerifyCommand)
#include "tst_verify_command.moc"
