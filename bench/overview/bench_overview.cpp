// The intake overview on a long history: one year's overview computed by the server against the
// mariadb client running the same statements, the window shown (the current month as it opens,
// and a whole year), and the year's mass balance.
//
//   bench_overview --port P [--database DB] [--host H] [--repetitions N]
// The database must hold the reference schema with tickets (tools/bench prepares one).
#include "db/query.h"
#include "harness.h"
#include "overview/intake.h"
#include "overview/massbalance.h"
#include "overview/overviewwindow.h"
#include "site/appcontext.h"
#include "util/error.h"
#include "widgets/dateedit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

using namespace vaha;
using namespace vaha::overview;

namespace {

qint64 scalar(db::Connection& connection, const QString& statement) {
    db::Query q(&connection);
    q.addLine(statement);
    q.open();
    return q.asInt(0);
}

// The index the server reads a statement through (EXPLAIN's first row).
QString indexUsed(db::Connection& connection, const QString& statement) {
    db::Query q(&connection);
    q.addLine(QStringLiteral("explain ") + statement);
    q.open();
    return QStringLiteral("%1 (%2, %3 rows estimated)")
        .arg(q.asString(QStringLiteral("key")), q.asString(QStringLiteral("type")),
             q.asString(QStringLiteral("rows")));
}

// The statements a run of the program sends, as a script for the client: the anchor runs
// exactly what the program ran.
QString recorded(db::Connection& connection, const std::function<void()>& run) {
    QString script;
    connection.setStatementObserver([&](const QString& s) { script += s + QStringLiteral(";\n"); });
    run();
    connection.setStatementObserver({});
    return script;
}

// Milliseconds from creating the window to its first paint, the range set before it shows.
double windowShown(AppContext& context, const DateRange* range) {
    QElapsedTimer t;
    t.start();
    OverviewWindow window(context);
    if (range) {
        window.findChild<ui::DateEdit*>(QStringLiteral("OdE"))->setDate(range->from);
        window.findChild<ui::DateEdit*>(QStringLiteral("DoE"))->setDate(range->to);
    }
    window.show(); // computes the overview and fills the table and the chart
    QApplication::processEvents();
    window.repaint(); // painted, chart included
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!(window.overview().range.isValid()))
        throw Error(QStringLiteral("the window computed no overview"));
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    QStringList rest;
    const bench::Server server = bench::Server::fromArguments(app.arguments().mid(1), &rest);
    const int repetitions = bench::intOption(rest, QStringLiteral("--repetitions"), 9);
    try {
        AppContext context;
        server.connect(context.connection);

        // The last whole year: its July harvest makes it one of the busiest.
        const int year = QDate::currentDate().year() - 1;
        const DateRange range{QDate(year, 1, 1), QDate(year, 12, 31)};
        const QString between = QStringLiteral(" from vazlab where datum between '%1-01-01' and "
                                               "'%1-12-31'")
                                    .arg(year);
        bench::printInfo(
            QStringLiteral("tickets in vazlab: %1; in %2: %3")
                .arg(scalar(context.connection, QStringLiteral("select count(*) from vazlab")))
                .arg(year)
                .arg(scalar(context.connection, QStringLiteral("select count(*)") + between)));
        const QString hint = datumIndexHint(context.connection);
        bench::printInfo(QStringLiteral("the daily statement reads %1; without the hint %2")
                             .arg(indexUsed(context.connection, dailySql(range, hint)),
                                  indexUsed(context.connection, dailySql(range))));

        // One year's overview, each grouping: the daily figures (the chart, and the groups made
        // of days), for partners and warehouses their own statement.
        const double clientStart = bench::medianMs(
            [&] { bench::runClient(server, QStringLiteral("select 1;")); }, repetitions, 1);
        bench::printInfo(QStringLiteral("mariadb client start and connect alone: %1 ms")
                             .arg(clientStart, 0, 'f', 1));
        const char* names[] = {"day", "week", "month", "commodity", "partner", "warehouse"};
        for (int g = 0; g < 6; ++g) {
            const auto grouping = Grouping(g);
            const QString script = recorded(context.connection, [&] {
                loadIntakeOverview(context.connection, range, grouping);
            });
            std::size_t groups = 0;
            const bench::Pair p = bench::pairedMedianMs(
                [&] {
                    groups = loadIntakeOverview(context.connection, range, grouping).groups.size();
                },
                [&] { bench::runClient(server, script); }, repetitions);
            bench::printInfo(QStringLiteral("summary-year by %1: %2 groups, %3 ms, client %4 ms "
                                            "(without its start %5 ms)")
                                 .arg(QString::fromLatin1(names[g]))
                                 .arg(groups)
                                 .arg(p.value, 0, 'f', 1)
                                 .arg(p.anchor, 0, 'f', 1)
                                 .arg(p.anchor - clientStart, 0, 'f', 1));
            if (grouping == Grouping::Commodity) // what --summary writes
                bench::printFigure("summary-year", p.value, "ms", p.anchor,
                                   "ms (mariadb --batch, same statements)", "<= 1.3x");
        }

        // The window as it opens (the current month) and over the whole year.
        for (const bool wholeYear : {false, true}) {
            std::vector<double> program, client;
            const DateRange shown = wholeYear ? range : monthOf(QDate::currentDate());
            const QString script = recorded(context.connection, [&] {
                loadIntakeOverview(context.connection, shown, Grouping::Day);
            });
            for (int r = 0; r < repetitions + 1; ++r) {
                const double p = windowShown(context, wholeYear ? &range : nullptr);
                QElapsedTimer t;
                t.start();
                bench::runClient(server, script);
                const double c = double(t.nsecsElapsed()) / 1e6;
                if (r > 0) { // the first round warms up
                    program.push_back(p);
                    client.push_back(c);
                }
            }
            bench::printFigure(wholeYear ? "overview-window-year" : "overview-window-month",
                               bench::median(program), "ms", bench::median(client),
                               "ms (mariadb --batch, same statements)", "<= 300 ms");
        }

        // The year's mass balance by quarters: everything before the year, then the year.
        const QString balanceScript = recorded(context.connection, [&] {
            loadMassBalance(context.connection, range, BalancePeriod::Quarter);
        });
        int negative = 0;
        const bench::Pair b = bench::pairedMedianMs(
            [&] {
                negative = loadMassBalance(context.connection, range, BalancePeriod::Quarter)
                               .negativeRows();
            },
            [&] { bench::runClient(server, balanceScript); }, repetitions);
        bench::printInfo(QStringLiteral("balance-year by quarters: %1 ms, client %2 ms (%3 "
                                        "negative rows)")
                             .arg(b.value, 0, 'f', 1)
                             .arg(b.anchor, 0, 'f', 1)
                             .arg(negative));
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_overview: %s\n", e.what());
        return 1;
    }
    return 0;
}
