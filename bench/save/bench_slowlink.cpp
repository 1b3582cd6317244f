// Saving over a slow link: the program's connection runs through a loopback proxy that holds
// every packet for half the added round trip in each direction, at 0, 50 and 100 ms added.
//
//   bench_slowlink --port P [--database DB] [--host H] [--saves K]
//
// Figures: save-round-trips (the statements one new ticket's "Uložit" sends, each a round
// trip; anchor: the statements of the save's script file, which the save must send at least),
// save-link-50-ms and save-link-100-ms (the median "Uložit" of K new tickets; anchor: the same
// at 0 ms added). Also printed: how often the save ran its transaction (1 without another
// workstation). The tickets the benchmark adds are removed again with their register rows.
#include "benchticket.h"
#include "db/query.h"
#include "harness.h"
#include "site/appcontext.h"
#include "support/breakingproxy.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"
#include "util/error.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace vaha;

namespace {

struct LinkFigures {
    double medianMs = 0;
    quint64 statements = 0; // of the last save
    int mostAttempts = 0;
};

LinkFigures measure(const bench::Server& server, int addedRoundTripMs, int saves,
                    const QString& scriptFile) {
    test::BreakingProxy proxy(server.port);
    proxy.setOneWayDelay(addedRoundTripMs / 2);
    bench::Server through = server;
    through.port = proxy.port();
    AppContext context;
    context.workstation = QStringLiteral("98");
    through.connect(context.connection);
    context.claim.require(context.workstation);
    tickets::TicketEditor editor(context);
    tickets::TicketSave save(editor);
    save.setScriptFile(scriptFile);
    LinkFigures figures;
    std::vector<double> times;
    for (int i = 0; i < saves; ++i) {
        editor.setTicketId(0);
        editor.open();
        bench::fillNewTicket(editor, i);
        const quint64 before = context.connection.statementCount();
        QElapsedTimer clock;
        clock.start();
        save.run();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        figures.statements = context.connection.statementCount() - before;
        figures.mostAttempts = std::max(figures.mostAttempts, save.attempts());
        editor.close();
    }
    context.connection.execute(QStringLiteral("drop table if exists ") + context.workingTable());
    figures.medianMs = bench::median(times);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList rest;
    const bench::Server server = bench::Server::fromArguments(app.arguments().mid(1), &rest);
    const int saves = bench::intOption(rest, QStringLiteral("--saves"), 7);
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("aa.txt"));

    db::Connection direct;
    bench::SavedBefore before;
    int status = 0;
    try {
        server.connect(direct);
        before = bench::readSavedBefore(direct);

        const LinkFigures local = measure(server, 0, saves, script);
        const LinkFigures at50 = measure(server, 50, saves, script);
        const LinkFigures at100 = measure(server, 100, saves, script);
        bench::printFigure("save-round-trips", double(local.statements), "statements", 4,
                           "statements (BEGIN, insert, commit, the posted row's check)",
                           "fewest that keeps every check");
        bench::printFigure("save-link-50-ms", at50.medianMs, "ms", local.medianMs,
                           "ms (0 ms added)", "<= 2000 ms");
        bench::printFigure("save-link-100-ms", at100.medianMs, "ms", local.medianMs,
                           "ms (0 ms added)", "<= 2000 ms");
        bench::printInfo(QStringLiteral("transaction runs per save, most: %1 / %2 / %3 "
                                        "(0 / 50 / 100 ms added)")
                             .arg(local.mostAttempts)
                             .arg(at50.mostAttempts)
                             .arg(at100.mostAttempts));
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_slowlink: %s\n", qPrintable(e.message()));
        status = 1;
    }
    try {
        bench::removeSavedAfter(direct, before);
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_slowlink: clean-up failed: %s\n", qPrintable(e.message()));
        status = 1;
    }
    return status;
}
