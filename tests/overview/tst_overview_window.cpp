// The window "Přehled příjmu a výdeje" offscreen on the demo data: opened from the main menu,
// the current month with its chart and table, the grouping, the balance of the current quarter
// with the demo's one uncovered delivery a double click away, the CSV export, the preview and
// the designer of its template.
#include "app/ticketlistwindow.h"
#include "documents/summarydocument.h"
#include "overview/overviewwindow.h"
#include "report/previewwindow.h"
#include "site/appcontext.h"
#include "support/childbyname.h"
#include "support/testdatabase.h"
#include "support/testutil.h"
#include "util/fileutil.h"
#include "vocabulary/ticketrules.h"
#include "widgets/dateedit.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace vaha;
using namespace vaha::overview;
using vaha::test::child;
using vaha::test::TestDatabase;

namespace {

// A double click as a user makes it: the first click, then the second.
void doubleClick(QTableView* view, const QModelIndex& index) {
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

QString templatePath() {
    return documents::summaryTemplatePath();
}

} // namespace

class TestOverviewWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    AppContext m_context;

    qint64 count(const QString& statement) { return m_db->scalarInt(statement); }

private Q_SLOTS:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        m_db = std::make_unique<TestDatabase>();
        m_db->loadDemoData();
        m_context.connection.setHost(TestDatabase::host());
        m_context.connection.setPort(TestDatabase::port());
        m_context.connection.setUser(QStringLiteral("root"));
        m_context.connection.setDatabase(m_db->name());
        m_context.connection.connect(); // prepares the session as every connect does
    }

    // Every test starts from the supplied template beside the program.
    void init() {
        QDir().mkpath(programDirectory() + QStringLiteral("fr3"));
        QFile::remove(templatePath());
        QVERIFY(QFile::copy(TestDatabase::sourceDir() + QStringLiteral("/fr3/prehled.fr3"),
                            templatePath()));
        m_context.designerOnPreview = false;
    }

    void openedFromTheMainMenu() {
        app::TicketListWindow main(m_context);
        auto* item = child<QAction>(&main, "Prehled1");
        QCOMPARE(item->text(), QStringLiteral("Přehled příjmu a výdeje"));
        QVERIFY(child<QMenu>(&main, "Servis1")->actions().contains(item));
        QVERIFY(!main.overviewWindow());
        item->trigger();
        OverviewWindow* window = main.overviewWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Přehled příjmu a výdeje"));
        item->trigger(); // the same window again
        QCOMPARE(main.overviewWindow(), window);
    }

    // While vahaPLX.ini names no certificate of the site's own, a banner says that the balance
    // counts the built-in number; it goes once the site's number is there.
    void theBuiltInCertificateIsSaid() {
        QTemporaryDir dir;
        OverviewWindow window(m_context);
        auto* warning = child<QLabel>(&window, "BuiltInCertificateWarning");
        window.loadSettings(dir.path() + u'/');
        QVERIFY(warning->isVisibleTo(&window));
        QVERIFY(warning->text().contains(vocabulary::siteCertificate()));
        test::writeFile(dir.path() + QStringLiteral("/vahaPLX.ini"),
                        "[VAHA]\r\nCertifikat=EU-ISCC-1\r\n");
        window.loadSettings(dir.path() + u'/');
        QVERIFY(!warning->isVisibleTo(&window));
    }

    // At first the current month, by day: a row per day with tickets and the total; the chart
    // shows the commodities received; the open tickets only as a count.
    void currentMonthByDay() {
        OverviewWindow window(m_context);
        window.show();
        const DateRange month = monthOf(QDate::currentDate());
        QCOMPARE(window.overview().range, month);
        QCOMPARE(window.overview().grouping, Grouping::Day);
        const QString between = QStringLiteral(" from vazlab where datum between %1 and %2")
                                    .arg(sqlDate(month.from), sqlDate(month.to));
        auto* grid = child<QTableView>(&window, "PrehledGrid");
        QCOMPARE(grid->model()->rowCount(),
                 count(QStringLiteral("select count(distinct datum)") + between) + 1);
        QCOMPARE(grid->model()->index(grid->model()->rowCount() - 1, 0).data().toString(),
                 QStringLiteral("Celkem"));
        const qint64 commodities =
            count(QStringLiteral("select count(distinct komodita)") + between +
                  QStringLiteral(" and brutto<>0 and tara<>0 and "
                                 "typdokladu like '01%'"));
        QCOMPARE(window.intakeChart()->seriesCount(), int(std::min<qint64>(commodities, 8)));
        const qint64 open = count(QStringLiteral("select count(*)") + between +
                                  QStringLiteral(" and not coalesce(brutto<>0 and tara<>0, 0)"));
        QVERIFY(open > 0);
        QCOMPARE(
            child<QLabel>(&window, "NeuzavreneL")->text(),
            QStringLiteral("Neuzavřené vážní listy v období: %1 (nejsou započteny)").arg(open));

        child<QComboBox>(&window, "SeskupitCB")->setCurrentIndex(int(Grouping::Commodity));
        QCOMPARE(window.overview().grouping, Grouping::Commodity);
        QCOMPARE(grid->model()->index(0, 0).data().toString(),
                 window.overview().groups.front().keyText);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Komodita"));
    }

    // Changes of the settings compute the figures again: the server is asked for the date index
    // once per window, and the chart is drawn anew only when its figures change (the grouping
    // changes the table alone).
    void settingsChangedAskLittle() {
        QStringList sent;
        m_context.connection.setStatementObserver([&](const QString& s) { sent.append(s); });
        const auto stopRecording =
            qScopeGuard([this] { m_context.connection.setStatementObserver({}); });
        OverviewWindow window(m_context);
        window.show();
        auto* view = child<QChartView>(&window, "Graf");
        const QPointer<QChart> drawn = view->chart();
        QVERIFY(drawn);
        auto* grouping = child<QComboBox>(&window, "SeskupitCB");
        for (const Grouping g : {Grouping::Week, Grouping::Partner, Grouping::Day}) {
            grouping->setCurrentIndex(int(g));
            QCOMPARE(window.overview().grouping, g);
        }
        child<QPushButton>(&window, "ObnovitB")->click(); // the same figures again
        QCOMPARE(view->chart(), drawn.data());

        const DateRange month = monthOf(QDate::currentDate());
        child<ui::DateEdit>(&window, "OdE")->setDate(month.from.addMonths(-1));
        child<QPushButton>(&window, "ObnovitB")->click();
        QCOMPARE(window.overview().range.from, month.from.addMonths(-1));
        QVERIFY(!drawn); // replaced by the chart of the longer range
        QVERIFY(view->chart());

        child<QTabWidget>(&window, "ZalozkyPC")->setCurrentIndex(1);
        QVERIFY(window.balance());
        QCOMPARE(sent.filter(QStringLiteral("show index"), Qt::CaseInsensitive).size(), 1);
    }

    // The balance of the current quarter: the demo's rapeseed delivered today is not covered;
    // a double click on its row explains it, a double click on the delivery asks for the ticket.
    void uncoveredDeliveryOneDoubleClickAway() {
        OverviewWindow window(m_context);
        window.show();
        QVERIFY(!window.balance()); // computed when its tab is first shown
        child<QTabWidget>(&window, "ZalozkyPC")->setCurrentIndex(1);
        QVERIFY(window.balance());
        const MassBalance& balance = *window.balance();
        QCOMPARE(balance.range, quarterOf(QDate::currentDate()));
        QCOMPARE(balance.negativeRows(), 1);
        QCOMPARE(balance.uncovered.size(), std::size_t(1));
        const qint64 id = count(QStringLiteral("select id from vazlab where dodacilist='DL01055'"));
        QCOMPARE(balance.uncovered[0].id, id);

        auto* grid = child<QTableView>(&window, "BilanceGrid");
        int row = 0;
        while (row < int(balance.rows.size()) && !balance.rows[std::size_t(row)].negative())
            ++row;
        QCOMPARE(balance.rows.at(std::size_t(row)).commodity, QStringLiteral("RPK"));
        const QModelIndex cell = grid->model()->index(row, 0);
        grid->scrollTo(cell);
        doubleClick(grid, cell);
        const QString explanation = child<QPlainTextEdit>(&window, "VysvetleniM")->toPlainText();
        QVERIFY2(explanation.contains(QStringLiteral("BETA zemědělská s.r.o.: 26,840 t, z toho "
                                                     "nekryto 3,560 t (zůstatek po dodávce "
                                                     "-3,560 t)")),
                 qPrintable(explanation));

        auto* deliveries = child<QTableView>(&window, "NekryteGrid");
        QCOMPARE(deliveries->model()->rowCount(), 1);
        QSignalSpy asked(&window, &OverviewWindow::ticketRequested);
        const QModelIndex delivery = deliveries->model()->index(0, 3);
        doubleClick(deliveries, delivery);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0][0].toInt(), id);
    }

    void csvExport() {
        OverviewWindow window(m_context);
        window.show();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("přehled.csv"));
        ui::ModalRecorder interceptor;
        QString offered;
        interceptor.onSaveFileName = [&](const QString&, const QString& suggested) {
            offered = suggested;
            return suggested.endsWith(QStringLiteral(".csv")) ? path : QString();
        };
        ui::ModalRecorder boxes;
        child<QPushButton>(&window, "ExportCsvB")->click();
        // Proposed in the user's folder, which exists, not in the program directory.
        QCOMPARE(QFileInfo(offered).absolutePath(), userExportDirectory());
        QVERIFY(QFileInfo(offered).absoluteDir().exists());
        // Named in the style of every export: words, then the range.
        static const QRegularExpression style(
            QStringLiteral("^prehled-\\d{4}-\\d\\d-\\d\\d(-\\d{4}-\\d\\d-\\d\\d)?\\.csv$"));
        QVERIFY2(style.match(QFileInfo(offered).fileName()).hasMatch(), qPrintable(offered));
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes()[0].kind, ui::BoxKind::Information);
        QVERIFY(boxes.boxes()[0].text.contains(path));
        const QByteArray bytes = test::readFile(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes);
        QVERIFY(text.contains(QStringLiteral("Řepka olejka")));
        QVERIFY(text.contains(QStringLiteral("ZÁPORNÝ ZŮSTATEK")));
    }

    // "Náhled a tisk…" prepares the template's pages in the preview; after "/ES" the designer
    // opens with the summary's data sets; without a template the window says so.
    void previewDesignerAndMissingTemplate() {
        OverviewWindow window(m_context);
        window.show();
        int pages = 0;
        QStringList dataSets;
        ui::ModalRecorder interceptor;
        interceptor.onDialog = [&](QDialog& dialog) {
            if (auto* preview = qobject_cast<report::PreviewWindow*>(&dialog))
                pages = preview->pageCount();
            if (auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("DataTree"))) {
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    dataSets << tree->topLevelItem(i)->text(0);
            }
            return int(QDialog::Accepted);
        };
        ui::ModalRecorder boxes;
        auto* button = child<QPushButton>(&window, "NahledB");
        button->click();
        QCOMPARE(interceptor.dialogs, QList<QString>{QStringLiteral("frxPreviewForm")});
        QVERIFY(pages >= 1);
        QVERIFY(boxes.boxes().isEmpty());

        m_context.designerOnPreview = true;
        button->click();
        QCOMPARE(interceptor.dialogs.last(), QStringLiteral("frxDesignerForm"));
        for (const char* name : {"Prehled", "Bilance", "Nekryte", "Souhrn"})
            QVERIFY2(dataSets.contains(QString::fromLatin1(name)), qPrintable(dataSets.join(u',')));

        m_context.designerOnPreview = false;
        QVERIFY(QFile::remove(templatePath()));
        button->click();
        QCOMPARE(interceptor.dialogs.size(), 2);
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes()[0].kind, ui::BoxKind::Stop);
        QVERIFY(boxes.boxes()[0].text.contains(QStringLiteral("prehled.fr3 chybí")));
    }
};

QTEST_MAIN(TestOverviewWindow)
#include "tst_overview_window.moc"
