// vaha-fault-proxy: stands between workstations and a MariaDB server on the loopback and
// breaks their connections as a bad network does, one connection at a time:
//
//   vaha-fault-proxy --listen-port P --server-port S [--every-ms 2000] [--seed N] [--log FILE]
//       [--delay-ms D] [--stop-file F] [--faults cut,halfopen,...]
//
// Every --every-ms (jittered by half either way) one live connection, past its login, gets one
// fault, picked at random:
//   cut              both sides closed at once
//   halfopen         the program's side closed; the server's side kept open and silent, so
//                    the server keeps the session and its open transaction
//   freeze           nothing passes either way for 1-8 s, then everything goes on
//   commit-halfopen  at the connection's next COMMIT: not forwarded, the program's side
//                    closed, the server's side kept silent
//   commit-late      at the next COMMIT: the program's side closed at once, the COMMIT
//                    forwarded 0.5-3 s later, its answer dropped
//   answer-lost      at the next COMMIT: forwarded, the server's answer read and dropped, both
//                    sides closed
// --delay-ms: each forwarded chunk waits 0..D ms first (a slow link). The server's sides of
// half-open connections stay open until the proxy ends. --log gets one line per fault
// ("fault <kind> conn=<n> ms=<since start>"), one per armed fault that met its COMMIT
// ("fired ..."), and per connection its login ("login conn=<n> ms=<t> thread=<the server's
// session number>", as the program's log names it) and its end ("close ... by=<who or what>").
// On SIGTERM, SIGINT or when the stop file appears the proxy ends and prints
//   faults: <total> (cut a, halfopen b, ...); <c> commits met; <n> connections
#include "faultproxy.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>

using vaha::faultproxy::Fault;

namespace {

volatile std::sig_atomic_t g_signalled = 0;

void onSignal(int) {
    g_signalled = 1;
}

int number(const QCommandLineParser& parser, const QCommandLineOption& option, bool& ok) {
    bool read = false;
    const int value = parser.value(option).toInt(&read);
    ok = ok && read && value >= 0;
    return value;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vaha-fault-proxy"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Forwards 127.0.0.1:P to a MariaDB server at 127.0.0.1:S and breaks the "
                       "connections as a bad network does."));
    parser.addHelpOption();
    const QCommandLineOption listenPort(QStringLiteral("listen-port"),
                                        QStringLiteral("Port to listen on (127.0.0.1)."),
                                        QStringLiteral("P"));
    const QCommandLineOption serverPort(QStringLiteral("server-port"),
                                        QStringLiteral("The server's port (127.0.0.1)."),
                                        QStringLiteral("S"));
    const QCommandLineOption everyMs(QStringLiteral("every-ms"),
                                     QStringLiteral("Mean time between faults (default 2000)."),
                                     QStringLiteral("MS"), QStringLiteral("2000"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the random choices (default: random)."),
                                  QStringLiteral("N"));
    const QCommandLineOption logFile(QStringLiteral("log"),
                                     QStringLiteral("Appends one line per fault to this file."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption delayMs(
        QStringLiteral("delay-ms"),
        QStringLiteral("Each forwarded chunk waits up to this long (default 0)."),
        QStringLiteral("D"), QStringLiteral("0"));
    const QCommandLineOption stopFile(QStringLiteral("stop-file"),
                                      QStringLiteral("Ends the proxy when it appears."),
                                      QStringLiteral("F"));
    const QCommandLineOption faults(
        QStringLiteral("faults"),
        QStringLiteral("The kinds of fault to pick from, comma-separated (default: all)."),
        QStringLiteral("LIST"));
    parser.addOptions({listenPort, serverPort, everyMs, seed, logFile, delayMs, stopFile, faults});
    parser.process(app);

    vaha::faultproxy::Options options;
    bool ok = parser.isSet(listenPort) && parser.isSet(serverPort);
    options.listenPort = number(parser, listenPort, ok);
    options.serverPort = number(parser, serverPort, ok);
    options.everyMs = number(parser, everyMs, ok);
    options.delayMs = number(parser, delayMs, ok);
    if (!ok || options.everyMs < 2) {
        std::fprintf(stderr, "vaha-fault-proxy: --listen-port and --server-port are needed; "
                             "ports and times are whole numbers (see --help)\n");
        return 2;
    }
    if (parser.isSet(seed)) {
        options.seed = parser.value(seed).toULongLong(&ok);
        if (!ok) {
            std::fprintf(stderr, "vaha-fault-proxy: --seed is a whole number\n");
            return 2;
        }
    } else {
        options.seed = std::random_device()();
    }
    if (parser.isSet(faults)) {
        options.kinds.clear();
        for (const QString& name : parser.value(faults).split(u',', Qt::SkipEmptyParts)) {
            const auto fault = vaha::faultproxy::faultFromName(name.toStdString());
            if (!fault) {
                std::fprintf(stderr, "vaha-fault-proxy: no fault called %s\n", qPrintable(name));
                return 2;
            }
            options.kinds.push_back(*fault);
        }
    }
    options.logPath = parser.value(logFile).toStdString();
    const QString stopPath = parser.value(stopFile);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a closed peer is an error of the write, not the end

    vaha::faultproxy::FaultProxy proxy(options);
    try {
        proxy.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vaha-fault-proxy: %s\n", e.what());
        return 1;
    }
    while (!g_signalled && (stopPath.isEmpty() || !QFile::exists(stopPath)))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    proxy.stop();
    std::printf("%s\n", proxy.summary().c_str());
    return 0;
}
