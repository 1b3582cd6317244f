// Where the program finds its files: it works in its program directory whatever directory it
// is started from (the /usr/bin link invites a start from a home directory), a batch command's
// file still means the caller's directory, and a shared configuration file that is missing or
// that the user may not read is named with its full path instead of a log-on to the defaults.
#include "support/testdatabase.h"
#include "support/testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace vaha;
using vaha::test::TestDatabase;

namespace {

// A Unix user in none of the site's groups; made once on this machine.
constexpr char kOutsider[] = "vahaplx-outsider";

bool ensureOutsider() {
    if (QProcess::execute(QStringLiteral("id"), {QStringLiteral("-u"), kOutsider}) == 0)
        return true;
    return QProcess::execute(QStringLiteral("useradd"),
                             {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                              QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                              kOutsider}) == 0;
}

struct Answer {
    int exitCode = -1;
    QString errors;
};

// Runs `command` in `directory` with no display; `asUser` runs it as that user.
Answer run(const QString& directory, QStringList command, const QString& asUser = {}) {
    if (!asUser.isEmpty())
        command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), asUser,
                              QStringLiteral("--")} +
                  command;
    QProcess process;
    process.setWorkingDirectory(directory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(command.takeFirst(), command);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, QStringLiteral("the program did not end by itself")};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestStartDirectory : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase() {
        m_db = std::make_unique<TestDatabase>();
        m_db->exec(QStringLiteral(
            "insert into vazlab (id, cislodokla, datum, komodita, nazevosiva, nazevpodni, "
            "brutto, tara, netto) values (61, 15, '2025-03-03', 'PSE', 'Pšenice', "
            "'Farma Žeravice s.r.o.', 30000, 9700, 20300)"));
    }

    // Started from another directory with a relative file: the program finds
    // ../trivon05.ini and its templates beside itself, and writes the file where the caller is.
    void batchCommandsFromAnotherDirectory_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--pdf") << QStringList{"--pdf", "61", "list 61.pdf"};
        QTest::newRow("--summary")
            << QStringList{"--summary", "2025-03-01", "2025-03-31", "přehled.csv"};
    }
    void batchCommandsFromAnotherDirectory() {
        QFETCH(QStringList, arguments);
        QTemporaryDir place;
        const QString program = test::installProgram(place.filePath(QStringLiteral("program")));
        test::writeFile(place.filePath(QStringLiteral("trivon05.ini")), m_db->logonSection());
        const QString home = place.filePath(QStringLiteral("home/jana"));
        QVERIFY(QDir().mkpath(home));

        const Answer answer = run(home, QStringList{program} + arguments);
        QVERIFY2(answer.exitCode == 0, qPrintable(answer.errors));
        QVERIFY(QFile::exists(home + u'/' + arguments.last()));
        QVERIFY(!QFile::exists(place.filePath(QStringLiteral("program/")) + arguments.last()));
    }

    // The message names the file by its full path; nothing is written.
    void sharedConfigurationMissingOrUnreadable_data() {
        QTest::addColumn<QString>("state"); // "missing", "outsider"
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing"
                                 << "/trivon05.ini neexistuje.";
        QTest::newRow("user outside the group")
            << "outsider"
            << QStringLiteral("/trivon05.ini nelze číst: uživatel „%1“ není ve skupině „root“")
                   .arg(QString::fromLatin1(kOutsider));
    }
    void sharedConfigurationMissingOrUnreadable() {
        QFETCH(QString, state);
        QFETCH(QString, message);
        QString user;
        if (state == u"outsider") {
            if (::geteuid() != 0)
                QSKIP("a user outside the group needs root to be made (useradd)");
            QVERIFY(ensureOutsider());
            user = QString::fromLatin1(kOutsider);
        }
        QTemporaryDir place;
        const QString program = test::installProgram(place.filePath(QStringLiteral("program")));
        const QString ini = place.filePath(QStringLiteral("trivon05.ini"));
        if (state == u"outsider") {
            // As an installation has it: only the owner and the group may read the file.
            test::writeFile(ini, m_db->logonSection());
            QVERIFY(QFile::setPermissions(ini,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
            QVERIFY(::chown(QFile::encodeName(ini).constData(), 0, 0) == 0);
        }
        const QString caller = place.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(caller));
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        for (const QString& dir : {place.path(), place.filePath(QStringLiteral("program")),
                                   place.filePath(QStringLiteral("program/fr3")), caller})
            QVERIFY(QFile::setPermissions(dir, open));

        const Answer answer = run(
            caller,
            {program, QStringLiteral("--pdf"), QStringLiteral("61"), QStringLiteral("list.pdf")},
            user);
        QVERIFY2(answer.exitCode == 1, qPrintable(answer.errors));
        const QString expected = QStringLiteral("vahaPLX --pdf: Soubor s nastavením přihlášení k "
                                                "databázi ") +
                                 QDir(place.path()).canonicalPath() + message;
        QVERIFY2(answer.errors.contains(expected), qPrintable(answer.errors));
        QVERIFY(!QFile::exists(caller + QStringLiteral("/list.pdf")));
    }
};

QTEST_GUILESS_MAIN(TestStartDirectory)
#include "tst_start_directory.moc"
