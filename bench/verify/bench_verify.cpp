// `vahaPLX --verify` over a whole site history with its register (tools/generate-data: 200 000
// tickets, 1.2 versions each), against the mariadb client in batch mode reading the same rows
// with the same statements, its output going to /dev/null. Both run as processes, in turns.
//
//   bench_verify --port P [--database DB] [--host H] [--repetitions N] [--program PATH]
//
// The program is the real one (--program: another build of it), started in a site directory
// of its own (../trivon05.ini naming the server). The statements the client gets are those the
// verification sent, recorded from its connection in a first run inside this process, which
// also measures the verification's peak memory. The data set must verify clean.
#include "db/connection.h"
#include "db/query.h"
#include "harness.h"
#include "register/verify.h"
#include "util/error.h"
#include "util/fileutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace vaha;

namespace {

// Processor seconds of the children waited for so far.
double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs `program --verify` from `directory`; throws unless it finds the register sound.
void runVerify(const QString& program, const QString& directory) {
    QProcess p;
    p.setWorkingDirectory(directory);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, {QStringLiteral("--verify")});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        throw Error(QStringLiteral("%1 --verify ended with %2: %3")
                        .arg(program)
                        .arg(p.exitCode())
                        .arg(QString::fromLocal8Bit(p.readAllStandardError())));
    }
}

// The mariadb client with `script` on its standard input, output to /dev/null.
void runClient(const bench::Server& server, const QString& options, const QString& script) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments = server.clientArguments();
    arguments.insert(1, options); // after --no-defaults, which must come first
    p.start(QStringLiteral("mariadb"), arguments);
    if (!p.waitForStarted(-1))
        throw Error(QStringLiteral("mariadb client cannot start: ") + p.errorString());
    p.write(script.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Error(QStringLiteral("mariadb client failed: ") +
                    QString::fromLocal8Bit(p.readAllStandardError()));
}

double mib(double bytes) {
    return bytes / 1024.0 / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList rest;
    const bench::Server server = bench::Server::fromArguments(app.arguments().mid(1), &rest);
    const int repetitions = bench::intOption(rest, QStringLiteral("--repetitions"), 5);
    const qsizetype programAt = rest.indexOf(QStringLiteral("--program"));
    const QString program =
        programAt >= 0 ? rest.value(programAt + 1) : QStringLiteral(VAHA_PROGRAM);
    try {
        // The verification inside this process: its statements and its memory.
        db::Connection connection;
        server.connect(connection);
        db::Query size(&connection);
        size.addLine(QStringLiteral("select count(*), coalesce(sum(length(obsah)), 0) from "
                                    "vazlabregistr"));
        size.open();
        const qint64 rows = size.asInt(0);
        const double contentBytes = size.asFloat(1);
        QStringList sent;
        connection.setStatementObserver([&](const QString& s) { sent.append(s); });
        const std::size_t residentBefore = bench::residentBytes();
        bench::resetPeakResident();
        const registr::VerifyReport report = registr::verifyRegister(connection, {});
        const auto peakGrowth = double(bench::peakResidentBytes() - residentBefore);
        connection.setStatementObserver({});
        if (!report.sound()) {
            throw Error(QStringLiteral("the data set does not verify clean (%1 findings; made "
                                       "by tools/generate-data?): %2")
                            .arg(report.findings.size())
                            .arg(report.findings.first().line()));
        }
        bench::printInfo(QStringLiteral("verify: %1 register rows (%2 MiB of content), %3 "
                                        "tickets, %4 statements; peak memory growth %5 MiB")
                             .arg(rows)
                             .arg(mib(contentBytes), 0, 'f', 1)
                             .arg(report.tickets)
                             .arg(sent.size())
                             .arg(mib(peakGrowth), 0, 'f', 1));
        QString script;
        for (const QString& s : db::Connection::defaultSessionStatements() + sent)
            script += s + QStringLiteral(";\n");

        QTemporaryDir site;
        const QString work = site.filePath(QStringLiteral("work"));
        QDir().mkpath(work);
        writeLinesCp1250(site.filePath(QStringLiteral("trivon05.ini")),
                         {QStringLiteral("[LogON]"), QStringLiteral("IP=") + server.host,
                          QStringLiteral("User=root"), QStringLiteral("Password="),
                          QStringLiteral("Database=") + server.database,
                          QStringLiteral("SQLport=") + QString::number(server.port),
                          QStringLiteral("CisloPC=1")});
        // The program reads ../trivon05.ini from its own directory, as an office has it.
        const QString vaha = work + QStringLiteral("/vahaPLX");
        if (!QFile::copy(program, vaha))
            throw Error(QStringLiteral("Cannot copy %1 into %2").arg(program, work));

        // Processor time of each side, to tell the program's own work from the server's.
        double programCpu = 0;
        double clientCpu = 0;
        const auto counted = [](double& cpu, const std::function<void()>& run) {
            const double before = childCpuSeconds();
            run();
            cpu += childCpuSeconds() - before;
        };
        const bench::Pair batch = bench::pairedMedianMs(
            [&] { counted(programCpu, [&] { runVerify(vaha, work); }); },
            [&] {
                counted(clientCpu, [&] { runClient(server, QStringLiteral("--batch"), script); });
            },
            repetitions, 1);
        // The client without its result buffer (--quick reads each row as it comes, as the
        // program does): the least a client can do.
        const bench::Pair quick = bench::pairedMedianMs(
            [&] { runVerify(vaha, work); },
            [&] { runClient(server, QStringLiteral("--quick"), script); }, repetitions, 0);
        bench::printInfo(QStringLiteral("verify: processor time per run: vahaPLX %1 s, mariadb "
                                        "--batch %2 s; mariadb --batch --quick %3 ms "
                                        "(vahaPLX %4 ms, ratio %5)")
                             .arg(programCpu / (repetitions + 1), 0, 'f', 2)
                             .arg(clientCpu / (repetitions + 1), 0, 'f', 2)
                             .arg(quick.anchor, 0, 'f', 0)
                             .arg(quick.value, 0, 'f', 0)
                             .arg(quick.value / quick.anchor, 0, 'f', 2));
        bench::printFigure("verify", batch.value, "ms", batch.anchor,
                           "ms (mariadb --batch, the same statements, to /dev/null)",
                           "<= 1.5x and < 10000 ms");
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_verify: %s\n", e.what());
        return 1;
    }
    return 0;
}
