/*
 * Implements the harness: memory figures come from the Linux /proc/self files, timings from
 * medians of repeated runs, and output from printf lines flushed one by one. Paired timing
 * alternates which side runs first, and pairedMedianMs only wraps void callables in a timer before
 * handing them to pairedMedianOf. Server turns the command line into connection settings and
 * client arguments, and runClient starts the mariadb client with the script fed to its standard
 * input.
 */
#include "harness.h"

#include "db/connection.h"
#include "util/cp1250.h"
#include "util/error.h"

#include <QProcess>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace vaha::bench {
namespace {

// Returns the number after `key` times 1024, since these lines give kB: "VmRSS:    5120 kB" yields
// 5242880. stoull skips the spaces and stops at " kB". Returns 0 when the file or the key is
// missing.
std::size_t statusField(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t len = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, len, key) == 0)
            return std::size_t(std::stoull(line.substr(len))) * 1024;
    }
    return 0;
}

// QString::number ignores the locale, so figures always print with a decimal point.
std::string number(double value, int decimals) {
    return QString::number(value, 'f', decimals).toStdString();
}

} // namespace

// Taken by value, so sorting leaves the caller's vector alone. For {4, 1, 3, 2}, index 2 of the
// sorted values gives 3.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Pair pairedMedianOf(const std::function<double()>& run, const std::function<double()>& anchor,
                    int repetitions, int warmup) {
    // Warm-up results are discarded.
    for (int i = 0; i < warmup; ++i) {
        run();
        anchor();
    }
    std::vector<double> a, b;
    // Which goes first changes every time: the second of a pair finds the caches the first
    // left warm.
    for (int i = 0; i < repetitions; ++i) {
        // Even rounds run first, so with 7 repetitions the run leads 4 times and the anchor 3.
        if (i % 2 == 0) {
            a.push_back(run());
            b.push_back(anchor());
        } else {
            b.push_back(anchor());
            a.push_back(run());
        }
    }
    return {median(std::move(a)), median(std::move(b))};
}

Pair pairedMedianMs(const std::function<void()>& run, const std::function<void()>& anchor,
                    int repetitions, int warmup) {
    // The closure holds `f` by reference, so it must be used only while this call lasts.
    const auto timed = [](const std::function<void()>& f) {
        return [&f] {
            QElapsedTimer t;
            t.start();
            f();
            return double(t.nsecsElapsed()) / 1e6;
        };
    };
    return pairedMedianOf(timed(run), timed(anchor), repetitions, warmup);
}

void printFigure(const std::string& name, double value, const std::string& unit, double anchor,
                 const std::string& anchorUnit, const std::string& goal) {
    // A zero or negative anchor prints ratio 0 rather than dividing by it; 13 ms against 10 ms
    // prints 1.30.
    const double ratio = anchor > 0 ? value / anchor : 0;
    std::printf("figure %s: %s %s, anchor %s %s, ratio %s, goal %s\n", name.c_str(),
                number(value, 3).c_str(), unit.c_str(), number(anchor, 3).c_str(),
                anchorUnit.c_str(), number(ratio, 2).c_str(), goal.c_str());
    std::fflush(stdout);
}

void printInfo(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

std::size_t peakResidentBytes() {
    return statusField("VmHWM:");
}

std::size_t residentBytes() {
    return statusField("VmRSS:");
}

void resetPeakResident() {
    // "5" resets the peak to the current resident size (Linux 4.0 and later).
    std::ofstream("/proc/self/clear_refs") << "5";
}

Server Server::fromArguments(const QStringList& arguments, QStringList* rest) {
    Server s;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // An option with no following value falls into `rest`, so a trailing "--port" leaves port
        // at 33316.
        if (a == QStringLiteral("--host") && hasValue)
            s.host = arguments[++i];
        else if (a == QStringLiteral("--port") && hasValue)
            s.port = arguments[++i].toInt();
        else if (a == QStringLiteral("--database") && hasValue)
            s.database = arguments[++i];
        else if (rest)
            rest->append(a);
    }
    return s;
}

QStringList Server::clientArguments() const {
    return {QStringLiteral("--no-defaults"),
            QStringLiteral("--batch"),
            QStringLiteral("--protocol=TCP"),
            QStringLiteral("-h"),
            host,
            QStringLiteral("-P"),
            QString::number(port),
            QStringLiteral("-u"),
            QStringLiteral("root"),
            QStringLiteral("--default-character-set=cp1250"),
            database};
}

void Server::connect(db::Connection& connection) const {
    connection.setHost(host);
    connection.setPort(port);
    connection.setUser(QStringLiteral("root"));
    connection.setDatabase(database);
    connection.connect();
}

// A value after `name` that is missing or not a number gives 0 from toInt, not `fallback`.
int intOption(const QStringList& arguments, const QString& name, int fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 ? arguments.value(at + 1).toInt() : fallback;
}

void runClient(const Server& server, const QString& script) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("mariadb"), server.clientArguments());
    if (!p.waitForStarted(-1))
        throw Error(QStringLiteral("mariadb client cannot start: ") + p.errorString());
    // The session is cp1250, as the program's own.
    p.write(cp1250::encode(script));
    // Closing stdin gives the client end of input, so it exits after the script.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    // A crash and a nonzero exit both throw, with the client's stderr as the message, since stdout
    // was discarded.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Error(QStringLiteral("mariadb client failed: ") +
                    QString::fromLocal8Bit(p.readAllStandardError()));
}

} // namespace vaha::bench
