// Shows the window "Přehled příjmu a výdeje" over a database and saves what the display shows:
// the documentation's pictures of the intake overview (the current month by day, with its
// chart) and of the mass balance (the current quarter, its negative row explained). Run under
// Xvfb (tools/screenshots/overview).
//
//   vaha-overview-screenshot --port P [--database DB] [--balance] OUT.png
#include "overview/overviewwindow.h"
#include "site/appcontext.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <cstdio>

using namespace vaha;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));

    QString database = QStringLiteral("trivon"), out;
    int port = 33306;
    bool balance = false;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--port") && i + 1 < args.size())
            port = args[++i].toInt();
        else if (args[i] == QStringLiteral("--database") && i + 1 < args.size())
            database = args[++i];
        else if (args[i] == QStringLiteral("--balance"))
            balance = true;
        else
            out = args[i];
    }
    if (out.isEmpty()) {
        std::fputs("usage: vaha-overview-screenshot --port P [--database DB] [--balance] OUT.png\n",
                   stderr);
        return 2;
    }

    AppContext context;
    context.connection.setHost(QStringLiteral("127.0.0.1"));
    context.connection.setPort(port);
    context.connection.setDatabase(database);
    context.connection.connect(); // prepares the session as every connect does
    overview::OverviewWindow window(context);
    window.move(0, 0);
    window.show();

    int result = 1;
    QTimer::singleShot(600, &window, [&] {
        if (balance) {
            window.findChild<QTabWidget*>(QStringLiteral("ZalozkyPC"))->setCurrentIndex(1);
            // The first negative row explained, as a double click explains it.
            const auto& rows = window.balance()->rows;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].negative()) {
                    auto* grid = window.findChild<QTableView*>(QStringLiteral("BilanceGrid"));
                    Q_EMIT grid->doubleClicked(grid->model()->index(int(i), 0));
                    break;
                }
            }
        }
        QTimer::singleShot(700, &window, [&] {
            const QPixmap shot =
                QGuiApplication::primaryScreen()->grabWindow(0).copy(window.frameGeometry());
            result = shot.save(out) ? 0 : 1;
            window.close();
            QApplication::quit();
        });
    });
    QApplication::exec();
    if (result != 0)
        std::fprintf(stderr, "vaha-overview-screenshot: no picture written to %s\n",
                     qPrintable(out));
    return result;
}
