// Two Unix users of the site's group save in turn in one program directory (set-group-id, owned
// by the group, as the package makes it): each one writes aa.txt, vahaPLX.log and verze.log
// after the other. Runs as root: it makes the group and the users, and runs this program again
// as each of them (`--member-saves`), which saves as the program does.
#include "site/appcontext.h"
#include "support/programsave.h"
#include "support/testdatabase.h"
#include "util/fileutil.h"
#include "util/log.h"
#include "util/sharedfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vaha;
using vaha::test::TestDatabase;

// The fixed names below are Qt values made once at load; no static depends on another.
// clazy:excludeall=non-pod-global-static
namespace {

const QString kGroup = QStringLiteral("vahatestgrp");
const QStringList kUsers = {QStringLiteral("vahatest1"), QStringLiteral("vahatest2")};
const QStringList kSharedFiles = {QStringLiteral("aa.txt"), QStringLiteral("vahaPLX.log"),
                                  QStringLiteral("verze.log")};

// As a member of the group: what the program does at its start and at a save, in DIR, on
// database DB: the mask, the site log, a new ticket saved through aa.txt, verze.log written as
// the update check writes it. Exit code 0 when the save and verze.log worked; the log drops a
// line it cannot write without a word, so the caller reads the log.
int memberSaves(const QString& dir, const QString& database, const QString& plate) {
    shareNewFilesWithGroup();
    log::installFileLog(dir + QStringLiteral("/vahaPLX.log"));
    try {
        log::programStarted();
        AppContext context;
        context.connection.setHost(TestDatabase::host());
        context.connection.setPort(TestDatabase::port());
        context.connection.setDatabase(database);
        context.workstation = QStringLiteral("8");
        test::saveTicket(context, 0, {{"datum", "2026-06-01"}, {"spz", plate}}, dir);
        writeLinesCp1250(dir + QStringLiteral("/verze.log"),
                         {QStringLiteral("Verze programu: ") + plate});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "member save failed: %s\n", e.what());
        return 1;
    }
    return 0;
}

void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw Error(program + u' ' + arguments.join(u' ') + QStringLiteral(" failed: ") +
                    QString::fromLocal8Bit(process.readAll()));
}

// Runs `command` (a shell line) as `user`, with that user's groups; its exit code and output.
std::pair<int, QString> runAs(const QString& user, const QString& command) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("runuser"), {QStringLiteral("-u"), user, QStringLiteral("--"),
                                              QStringLiteral("sh"), QStringLiteral("-c"), command});
    if (!process.waitForFinished(120000))
        throw Error(QStringLiteral("runuser did not end"));
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

QString quoted(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

} // namespace

class TestGroupFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(::geteuid(), uid_t(0)); // makes users and a group: run as root
        if (!::getgrnam(kGroup.toLocal8Bit().constData()))
            run(QStringLiteral("groupadd"), {kGroup});
        for (const QString& user : kUsers) {
            if (QProcess::execute(QStringLiteral("id"), {QStringLiteral("-u"), user}) != 0)
                run(QStringLiteral("useradd"),
                    {QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                     QStringLiteral("/usr/sbin/nologin"), QStringLiteral("--no-user-group"),
                     QStringLiteral("--gid"), QStringLiteral("users"), user});
            run(QStringLiteral("usermod"),
                {QStringLiteral("-a"), QStringLiteral("-G"), kGroup, user});
        }
    }

    void membersSaveInTurn_data() {
        QTest::addColumn<QString>("callerMask");
        QTest::addColumn<bool>("olderFiles");
        QTest::newRow("a fresh directory") << QStringLiteral("022") << false;
        QTest::newRow("a user whose mask shuts out the group") << QStringLiteral("077") << false;
        QTest::newRow("files an older build left rw-r--r--") << QStringLiteral("022") << true;
    }
    void membersSaveInTurn() {
        QFETCH(QString, callerMask);
        QFETCH(bool, olderFiles);
        TestDatabase db(QStringLiteral("group_files"));
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(::chmod(tmp.path().toLocal8Bit().constData(), 0755) == 0);
        const QString dir = tmp.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkdir(dir));
        run(QStringLiteral("chgrp"), {kGroup, dir});
        QVERIFY(::chmod(dir.toLocal8Bit().constData(), 02775) == 0);
        if (olderFiles) {
            const auto [code, output] = runAs(
                kUsers[0], QStringLiteral("umask 022; cd %1 && : >aa.txt && : >vahaPLX.log && "
                                          ": >verze.log")
                               .arg(quoted(dir)));
            QVERIFY2(code == 0, qPrintable(output));
        }
        const QString self = QCoreApplication::applicationFilePath();
        for (int turn = 0; turn < 4; ++turn) {
            const QString& user = kUsers[turn % 2];
            const QString plate = QStringLiteral("SPZ%1").arg(turn);
            const auto [code, output] =
                runAs(user, QStringLiteral("umask %1; exec %2 --member-saves %3 %4 %5")
                                .arg(callerMask, quoted(self), quoted(dir), db.name(), plate));
            QVERIFY2(code == 0, qPrintable(user + QStringLiteral(": ") + output));
        }
        QCOMPARE(db.scalar(QStringLiteral("select group_concat(concat(cislodokla, ' ', spz) order "
                                          "by id) from vazlab")),
                 QStringLiteral("1 SPZ0,2 SPZ1,3 SPZ2,4 SPZ3"));
        for (const QString& name : kSharedFiles) {
            const QFileInfo file(dir + u'/' + name);
            QVERIFY2(file.exists(), qPrintable(name));
            QCOMPARE(file.group(), kGroup);
            QVERIFY2(file.permissions().testFlags(QFile::ReadGroup | QFile::WriteGroup),
                     qPrintable(name));
        }
        const QString logText = readTextCp1250(dir + QStringLiteral("/vahaPLX.log"));
        for (int turn = 0; turn < 4; ++turn)
            QVERIFY2(logText.contains(QStringLiteral("číslo %1/2026: uložen").arg(turn + 1)),
                     qPrintable(logText));
        QCOMPARE(readTextCp1250(dir + QStringLiteral("/verze.log")),
                 QStringLiteral("Verze programu: SPZ3\r\n"));
    }
};

int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], "--member-saves") == 0) {
        QCoreApplication app(argc, argv);
        return memberSaves(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    TestGroupFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_group_files.moc"
