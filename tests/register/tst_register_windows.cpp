// The register in the windows: the "ručně" marks of a typed weight in the entry form and the
// list, "Historie" from the form and from the list, and "Kontrola záznamů" with its findings,
// all over a register written by the program's own saves on the test server.
#include "app/busywindow.h"
#include "app/registercontroller.h"
#include "app/ticketlistwindow.h"
#include "documents/summarydocument.h"
#include "overview/overviewwindow.h"
#include "overview/summary.h"
#include "register/checkresultdialog.h"
#include "register/verify.h"
#include "registerfixture.h"
#include "report/report.h"
#include "report/reportdocument.h"
#include "support/childbyname.h"
#include "support/pdftext.h"
#include "support/testdatabase.h"
#include "support/testutil.h"
#include "tickets/ticketentryform.h"
#include "util/fileutil.h"
#include "widgets/datagrid.h"
#include "widgets/modal.h"
#include "widgets/querymodel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::child;
using vaha::test::RegisterSite;

namespace {

// What a dialog showed, read while the recorder holds it.
struct Shown {
    // objectName of the dialog, which tells HistoryDialog from CheckResultDialog.
    QString name;
    // If a dialog had both labels, LabelVerdict would win, because it is read last.
    QString label;           // LabelTicket or LabelVerdict
    QStringList lines;       // the findings' list
    bool tableShown = false; // TableVersions
    // Number of versions, taken as the table's column count.
    int versions = 0;
    QStringList rowCaptions;
    QList<QStringList> cells;  // per row, per version
    QList<QList<bool>> marked; // per row, per version: highlighted as changed
};

// Looks up children by object name. A part the dialog lacks stays at its default, such as an empty
// label or no table.
Shown read(QDialog& dialog) {
    Shown s;
    s.name = dialog.objectName();
    if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("LabelTicket")))
        s.label = label->text();
    if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("LabelVerdict")))
        s.label = label->text();
    if (auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ListFindings"))) {
        for (int i = 0; i < list->count(); ++i)
            s.lines << list->item(i)->text();
    }
    if (auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("TableVersions"))) {
        // Whether the table was hidden, not whether it was on screen, so the reading also holds
        // for a dialog that was rejected at once.
        s.tableShown = !table->isHidden();
        s.versions = table->columnCount();
        for (int r = 0; r < table->rowCount(); ++r) {
            s.rowCaptions << table->verticalHeaderItem(r)->text();
            QStringList row;
            QList<bool> marks;
            for (int v = 0; v < table->columnCount(); ++v) {
                row << table->item(r, v)->text();
                // A bold font is what "highlighted as changed" means here.
                marks << table->item(r, v)->font().bold();
            }
            s.cells << row;
            s.marked << marks;
        }
    }
    return s;
}

} // namespace

// initTestCase builds m_site, m_form and m_list once, and the later slots share them. Slot order
// therefore matters: checkRecordsNamesEachFinding raises a weight and headOnTheOverviewPdf saves a
// ticket on m_site.
class TestRegisterWindows : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    std::unique_ptr<RegisterSite> m_site;
    std::unique_ptr<tickets::TicketEntryForm> m_form;
    std::unique_ptr<app::TicketListWindow> m_list;
    // Maps the source pair text, such as "R V", to the id of the ticket inserted with those
    // sources.
    QHash<QString, int> m_sourced; // tickets with stored weight sources, by "gross tare"

    AppContext& context() { return m_site->fixture().context(); }

    // Runs `action` with a recorder that reads the first modal dialog shown.
    template <typename Action> std::optional<Shown> dialogOf(Action action) {
        ui::ModalRecorder modal;
        std::optional<Shown> shown;
        modal.onDialog = [&](QDialog& dialog) {
            if (!shown)
                shown = read(dialog);
            return int(QDialog::Rejected);
        };
        action(modal);
        return shown;
    }

    // "Kontrola záznamů" from the list's menu: the busy window comes at once, the event loop
    // goes on, and the findings' dialog comes when the check has read the register.
    void checkFromMenu(app::TicketListWindow& window, ui::ModalRecorder& modal,
                       std::optional<Shown>& shown) {
        modal.onDialog = [&](QDialog& dialog) {
            shown = read(dialog);
            return int(QDialog::Rejected);
        };
        child<QAction>(&window, "Kontrolazaznamu1")->trigger();
        auto* busy = window.findChild<app::BusyWindow*>();
        if (!busy || !busy->isVisible())
            qFatal("no busy window while the check runs");
        QTRY_VERIFY_WITH_TIMEOUT(shown.has_value() || !modal.boxes().isEmpty(), 120000);
        QVERIFY(!window.findChild<app::BusyWindow*>());
    }

    static QStringList expectedReportLines(AppContext& context) {
        // The text --verify prints, split into non-empty lines, is what the findings' list must
        // hold line for line.
        return registr::verifyRegister(context.connection, {})
            .text()
            .split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase() {
        // Sets up the program folder this test runs in; its path is later given to the form's
        // settings.
        const QString dir =
            test::enterProgramFolder(m_tmp, "[VAHA]\r\ncestaVaha=\r\n", "01;Sklad\r\n");
        m_site = std::make_unique<RegisterSite>();
        // Tickets the register does not know: inserted while its trigger was away, as only an
        // administrator can.
        m_site->db().exec(QStringLiteral("drop trigger vazlab_registr_vlozeni"));
        int number = 50;
        // "R" marks a weight as typed and "V" as not. "-" becomes SQL NULL, as value() shows;
        // anything else is quoted as a string.
        for (const char* sources : {"R V", "V R", "R R", "- -"}) {
            const QStringList s = QString::fromLatin1(sources).split(u' ');
            const auto value = [](const QString& v) {
                return v == u"-" ? QStringLiteral("NULL") : u'\'' + v + u'\'';
            };
            m_sourced.insert(
                QString::fromLatin1(sources),
                m_site->fixture().insertTicket(
                    QStringLiteral("2031-05-01"), number++,
                    QStringLiteral("brutto, tara, zdrojbrutto, zdrojtara"),
                    QStringLiteral("30000, 10000, %1, %2").arg(value(s[0]), value(s[1]))));
        }
        m_site->db().installRegisterServer();
        m_form = std::make_unique<tickets::TicketEntryForm>(context());
        m_form->loadSettings(dir + u'/');
        // The list is sorted and refreshed after the inserts, so its query holds the hand-inserted
        // tickets that listMarksATypedWeight looks up.
        m_list = std::make_unique<app::TicketListWindow>(context());
        m_list->list().setOrderClause(tickets::TicketList::defaultOrderClause());
        m_list->list().refresh(false, false, {});
    }

    // Only "R" shows a mark: "R V" marks gross alone, "V R" tare alone, and NULL sources mark
    // nothing.
    void formMarksATypedWeight_data() {
        QTest::addColumn<QString>("sources"); // stored zdrojbrutto zdrojtara
        QTest::addColumn<bool>("gross");
        QTest::addColumn<bool>("tare");
        QTest::newRow("gross typed") << "R V" << true << false;
        QTest::newRow("tare typed") << "V R" << false << true;
        QTest::newRow("both typed") << "R R" << true << true;
        QTest::newRow("not recorded") << "- -" << false << false;
    }
    void formMarksATypedWeight() {
        QFETCH(QString, sources);
        QFETCH(bool, gross);
        QFETCH(bool, tare);
        m_form->setTicketId(m_sourced.value(sources));
        m_form->show();
        auto* grossMark = child<QLabel>(m_form.get(), "LabelRucneBrutto");
        auto* tareMark = child<QLabel>(m_form.get(), "LabelRucneTara");
        QCOMPARE(grossMark->isVisible(), gross);
        QCOMPARE(tareMark->isVisible(), tare);
        QCOMPARE(grossMark->text(), QStringLiteral("ručně"));
        QCOMPARE(grossMark->toolTip(), QStringLiteral("zadáno ručně"));
        // Typing a weight marks it at once, without any other action.
        auto* edit = child<QLineEdit>(m_form.get(), "EditTara");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("9000"));
        QVERIFY(tareMark->isVisible());
        QCOMPARE(grossMark->isVisible(), gross);
        // Rejecting the form hides both marks, so the next row starts unmarked.
        m_form->reject();
        QVERIFY(!grossMark->isVisible() && !tareMark->isVisible());
    }

    // The marks line up with their edits' left edges. Neither they nor the history button overlap
    // another direct child of the form, Qt's own qt_ widgets aside.
    void marksSitInFreeSpaceUnderTheirWeights() {
        const QRect gross = child<QLabel>(m_form.get(), "LabelRucneBrutto")->geometry();
        QCOMPARE(gross.left(), child<QLineEdit>(m_form.get(), "EditBrutto")->geometry().left());
        QCOMPARE(child<QLabel>(m_form.get(), "LabelRucneTara")->geometry().left(),
                 child<QLineEdit>(m_form.get(), "EditTara")->geometry().left());
        const QWidget* history = child<QPushButton>(m_form.get(), "ButtonHistorie");
        for (const QWidget* other : m_form->findChildren<QWidget*>()) {
            if (other->parentWidget() != m_form.get() || other->objectName().startsWith(u"qt_"))
                continue;
            for (const QWidget* mine :
                 {static_cast<const QWidget*>(child<QLabel>(m_form.get(), "LabelRucneBrutto")),
                  static_cast<const QWidget*>(child<QLabel>(m_form.get(), "LabelRucneTara")),
                  history}) {
                if (other != mine)
                    QVERIFY2(!mine->geometry().intersects(other->geometry()),
                             qPrintable(mine->objectName() + u' ' + other->objectName()));
            }
        }
        // The form keeps a fixed size of 944×561, so the marks fit without growing it.
        QCOMPARE(m_form->size(), QSize(944, 561));
    }

    // Same source pairs and expectations as the form.
    void listMarksATypedWeight_data() { formMarksATypedWeight_data(); }
    void listMarksATypedWeight() {
        QFETCH(QString, sources);
        QFETCH(bool, gross);
        QFETCH(bool, tare);
        const ui::QueryModel* model = child<ui::DataGrid>(m_list.get(), "suiDBGrid1")->queryModel();
        int grossColumn = -1, tareColumn = -1, idRow = -1;
        // Columns are found by field name, and the row by the query's id, so the order of the
        // grid's columns and rows does not matter.
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString field = model->columns()[c].fieldName;
            if (field == u"BRUTTO")
                grossColumn = c;
            else if (field == u"TARA")
                tareColumn = c;
        }
        db::Query& q = m_list->list().query();
        const int id = m_sourced.value(sources);
        for (int r = 0; r < model->rowCount(); ++r) {
            if (q.stringAt(r, q.fieldIndex(u"id")) == QString::number(id))
                idRow = r;
        }
        QVERIFY(grossColumn >= 0 && tareColumn >= 0 && idRow >= 0);
        // A typed weight is italic, carries the tooltip and has a foreground colour. An untyped
        // one has none of these, and its value is always displayed.
        for (const auto& [column, typed] : {std::pair{grossColumn, gross}, {tareColumn, tare}}) {
            const QModelIndex cell = model->index(idRow, column);
            QCOMPARE(cell.data(Qt::FontRole).value<QFont>().italic(), typed);
            QCOMPARE(cell.data(Qt::ToolTipRole).toString(),
                     typed ? QStringLiteral("zadáno ručně") : QString());
            QCOMPARE(cell.data(Qt::ForegroundRole).isValid(), typed);
            QCOMPARE(cell.data(Qt::DisplayRole).toString().isEmpty(), false);
        }
        // Other columns are never marked.
        QVERIFY(!model->index(idRow, 0).data(Qt::ToolTipRole).isValid());
    }

    void historyFromTheForm() {
        // Ticket 2/2031 was changed once, so it has two versions.
        const int id = m_site->ticketId(2031, 2);
        m_form->setTicketId(id);
        const auto shown = dialogOf([&](ui::ModalRecorder&) {
            m_form->show();
            QTest::mouseClick(child<QPushButton>(m_form.get(), "ButtonHistorie"), Qt::LeftButton);
        });
        m_form->reject();
        QVERIFY(shown);
        QCOMPARE(shown->name, QStringLiteral("HistoryDialog"));
        QCOMPARE(shown->label, QStringLiteral("Lístek 2/2031 (id %1): verzí v registru 2").arg(id));
        QVERIFY(shown->tableShown);
        QCOMPARE(shown->versions, 2);
        // Who, when, why and taken over, then the ticket's columns; only the note changed.
        const QStringList facts{"Zapsáno",          "Pracoviště",  "Uživatel",
                                "Počítač",          "Důvod změny", "Převzato do registru",
                                "Pořadí v registru"};
        // The first seven rows are the facts of each version; the ticket's columns follow.
        QCOMPARE(shown->rowCaptions.mid(0, facts.size()), facts);
        const auto row = [&](const QString& caption) {
            return shown->rowCaptions.indexOf(caption);
        };
        QCOMPARE(shown->cells[row("Důvod změny")], (QStringList{"", "řidič nahlásil jinou SPZ"}));
        QCOMPARE(shown->cells[row("Pracoviště")], (QStringList{"3", "3"}));
        QCOMPARE(shown->cells[row("Převzato do registru")], (QStringList{"ne", "ne"}));
        QVERIFY(!shown->cells[row("Zapsáno")][1].isEmpty());
        QCOMPARE(shown->cells[row("Poznámka")], (QStringList{"", "oprava SPZ"}));
        QCOMPARE(shown->cells[row("Číslo dokl.")], (QStringList{"2", "2"}));
        // Czech dates and numbers, Czech captions on every row.
        static const QRegularExpression czechMoment(
            QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d$"));
        QVERIFY2(czechMoment.match(shown->cells[row("Zapsáno")][1]).hasMatch(),
                 qPrintable(shown->cells[row("Zapsáno")][1]));
        QCOMPARE(shown->cells[row("Datum")], (QStringList{"05.03.2031", "05.03.2031"}));
        QCOMPARE(shown->cells[row("Brutto")], (QStringList{"28000", "28000"}));
        // Rows are captioned in Czech, not with raw column names such as srazka_vlh.
        QVERIFY(!shown->rowCaptions.contains("srazka_vlh"));
        QVERIFY(shown->rowCaptions.contains("Srážka za vlhkost"));
        // Version 1 is never bold, since nothing precedes it. In version 2, only Poznámka, the one
        // changed column, is bold.
        for (int r = 0; r < shown->cells.size(); ++r) {
            QVERIFY(!shown->marked[r][0]);
            QCOMPARE(shown->marked[r][1], r == row("Poznámka"));
        }
    }

    void historyIsOffForANewTicket() {
        // Id 0 is a ticket not yet saved; it has no history to show, so the button is disabled.
        m_form->setTicketId(0);
        m_form->show();
        QVERIFY(!child<QPushButton>(m_form.get(), "ButtonHistorie")->isEnabled());
        m_form->reject();
    }

    void historyFromTheList_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("versions");
        QTest::newRow("taken over")
            << 2024 << 4 << "Lístek 4/2024 (id %1): verzí v registru 1" << 1;
        QTest::newRow("changed") << 2031 << 2 << "Lístek 2/2031 (id %1): verzí v registru 2" << 2;
        // Ticket 50/2031 was inserted while the insert trigger was away, so the dialog says it has
        // no version and hides the table.
        QTest::newRow("inserted by hand")
            << 2031 << 50 << "Lístek id %1 nemá v registru žádnou verzi." << 0;
    }
    void historyFromTheList() {
        QFETCH(int, year);
        QFETCH(int, number);
        QFETCH(QString, label);
        QFETCH(int, versions);
        const int id = m_site->ticketId(year, number);
        // locate moves the list's current row to the ticket, which the Historie1 action then uses.
        QVERIFY(m_list->list().query().locate(u"id", QString::number(id)));
        const auto shown = dialogOf([&](ui::ModalRecorder& modal) {
            child<QAction>(m_list.get(), "Historie1")->trigger();
            QVERIFY(modal.boxes().isEmpty());
        });
        QVERIFY(shown);
        QCOMPARE(shown->name, QStringLiteral("HistoryDialog"));
        QCOMPARE(shown->label, label.arg(id));
        QCOMPARE(shown->tableShown, versions > 0);
        if (versions > 0)
            QCOMPARE(shown->versions, versions);
    }

    void checkRecordsOfASoundRegister() {
        // A site of its own: the tickets this test inserted by hand are findings.
        RegisterSite sound;
        app::TicketListWindow window(sound.fixture().context());
        ui::ModalRecorder modal;
        std::optional<Shown> shown;
        checkFromMenu(window, modal, shown);
        QVERIFY2(modal.boxes().isEmpty(), qPrintable(modal.boxes().value(0).text));
        QVERIFY(shown);
        QCOMPARE(shown->name, QStringLiteral("CheckResultDialog"));
        QCOMPARE(shown->label, QStringLiteral("Záznamy jsou v pořádku."));
        // The lines the command prints, the summary last.
        QCOMPARE(shown->lines, expectedReportLines(sound.fixture().context()));
        // The summary line comes last in the list.
        QVERIFY(shown->lines.constLast().startsWith(u"Registr: "));
    }

    // The summary line of --verify and the verdict of "Kontrola záznamů" count in Czech grammar.
    void countsInCzech_data() {
        // One number fills the rows, tickets, head position and findings, so one row checks every
        // counted noun at once.
        QTest::addColumn<int>("count"); // rows, tickets and findings alike
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("verdict");
        const QString rest = QStringLiteral(". Každý nález je níže na samostatném řádku.");
        QTest::newRow("0") << 0 << "Registr: 0 řádků, hlava 0 H; porovnáno 0 lístků; 0 nálezů."
                           << "Záznamy jsou v pořádku.";
        // Only 1 takes the singular. 2 to 4 take one plural, while 0, 5, 11, 21, 22 and 25 all
        // take the other.
        QTest::newRow("1") << 1 << "Registr: 1 řádek, hlava 1 H; porovnáno 1 lístek; 1 nález."
                           << "Záznamy nejsou v pořádku: 1 nález" + rest;
        QTest::newRow("2") << 2 << "Registr: 2 řádky, hlava 2 H; porovnáno 2 lístky; 2 nálezy."
                           << "Záznamy nejsou v pořádku: 2 nálezy" + rest;
        QTest::newRow("4") << 4 << "Registr: 4 řádky, hlava 4 H; porovnáno 4 lístky; 4 nálezy."
                           << "Záznamy nejsou v pořádku: 4 nálezy" + rest;
        QTest::newRow("5") << 5 << "Registr: 5 řádků, hlava 5 H; porovnáno 5 lístků; 5 nálezů."
                           << "Záznamy nejsou v pořádku: 5 nálezů" + rest;
        QTest::newRow("11") << 11
                            << "Registr: 11 řádků, hlava 11 H; porovnáno 11 lístků; 11 nálezů."
                            << "Záznamy nejsou v pořádku: 11 nálezů" + rest;
        QTest::newRow("21") << 21
                            << "Registr: 21 řádků, hlava 21 H; porovnáno 21 lístků; 21 nálezů."
                            << "Záznamy nejsou v pořádku: 21 nálezů" + rest;
        QTest::newRow("22") << 22
                            << "Registr: 22 řádků, hlava 22 H; porovnáno 22 lístků; 22 nálezů."
                            << "Záznamy nejsou v pořádku: 22 nálezů" + rest;
        QTest::newRow("25") << 25
                            << "Registr: 25 řádků, hlava 25 H; porovnáno 25 lístků; 25 nálezů."
                            << "Záznamy nejsou v pořádku: 25 nálezů" + rest;
    }
    void countsInCzech() {
        QFETCH(int, count);
        QFETCH(QString, summary);
        QFETCH(QString, verdict);
        registr::VerifyReport report;
        report.rows = count;
        report.tickets = count;
        report.headPosition = count;
        report.headHash = QStringLiteral("H");
        // Each finding is empty apart from its text, since only the count enters the summary and
        // the verdict.
        for (int i = 0; i < count; ++i)
            report.findings.append({0, 0, 0, {}, {}, {}, QStringLiteral("nález")});
        // The summary is the last non-empty line of the report's text.
        QCOMPARE(report.text().split(u'\n', Qt::SkipEmptyParts).constLast(), summary);
        QCOMPARE(registr::CheckResultDialog::verdict(report), verdict);
    }

    void checkRecordsNamesEachFinding() {
        const int id = m_site->ticketId(2031, 1);
        // This raised weight stays on m_site for the slots that follow.
        m_site->db().exec(QStringLiteral("update vazlab set brutto = 31500 where id = %1").arg(id));
        ui::ModalRecorder modal;
        std::optional<Shown> shown;
        checkFromMenu(*m_list, modal, shown);
        QVERIFY(modal.boxes().isEmpty());
        QVERIFY(shown);
        QCOMPARE(shown->lines, expectedReportLines(context()));
        QVERIFY(shown->label.startsWith(QStringLiteral("Záznamy nejsou v pořádku: ")));
        // A ticket finding is one line: ticket number/year and id, the column, stored against
        // registered value, ending with a full stop.
        QVERIFY2(
            shown->lines.contains(QStringLiteral("Lístek 1/2031 (id %1): sloupec brutto: uloženo "
                                                 "„31500.0000“, v registru „30500.0000“.")
                                      .arg(id)),
            qPrintable(shown->lines.join(u'\n')));
    }

    void checkThatCannotRunSaysWhy() {
        // A bare ticket fixture without the register table: the check cannot run.
        test::TicketFixture bare;
        bare.db().exec(QStringLiteral("drop table vazlabregistr"));
        app::TicketListWindow window(bare.context());
        ui::ModalRecorder modal;
        std::optional<Shown> shown;
        checkFromMenu(window, modal, shown);
        QVERIFY(!shown);
        // Instead of the findings' dialog, exactly one message box comes, and it gives the reason.
        QCOMPARE(modal.boxes().size(), 1);
        QVERIFY2(modal.boxes()[0].text.startsWith(u"Kontrolu záznamů nelze provést: "),
                 qPrintable(modal.boxes()[0].text));
    }

    // The overview's printed summary carries the register's head as it is when the document is
    // made, whole, so that a printed copy can be checked with --head: through the overview
    // window's preview and through `vahaPLX --summary`.
    void headOnTheOverviewPdf_data() {
        QTest::addColumn<bool>("window");
        QTest::newRow("overview window") << true;
        QTest::newRow("summary command") << false;
    }
    void headOnTheOverviewPdf() {
        QFETCH(bool, window);
        // The report layout is copied next to the program, replacing any earlier copy, so the
        // window's preview finds it.
        const QString beside = programDirectory() + QStringLiteral("fr3/prehled.fr3");
        QDir().mkpath(programDirectory() + QStringLiteral("fr3"));
        QFile::remove(beside);
        QVERIFY(QFile::copy(test::TestDatabase::sourceDir() + QStringLiteral("/fr3/prehled.fr3"),
                            beside));
        const overview::DateRange range{QDate(2031, 1, 1), QDate(2031, 12, 31)};
        const QString pdf = m_tmp.filePath(QStringLiteral("prehled.pdf"));
        // Round 1 saves a ticket first. The head then moves, and each document must show the head
        // as it was when that document was made.
        for (int round = 0; round < 2; ++round) {
            // A save between two documents: the second one shows the new head.
            if (round == 1)
                m_site->saveNew(QStringLiteral("2031-06-01"), 25000, 9000);
            QFile::remove(pdf);
            if (window) {
                overview::OverviewWindow overviewWindow(context());
                overviewWindow.show();
                ui::ModalRecorder modal;
                modal.onDialog = [](QDialog&) {
                    return int(QDialog::Accepted);
                };
                // The preview dialog is accepted so the report stays built for the export that
                // follows.
                child<QPushButton>(&overviewWindow, "NahledB")->click();
                QCOMPARE(modal.dialogs, QList<QString>{QStringLiteral("frxPreviewForm")});
                child<report::Report>(&overviewWindow, "frxReport2")->document().exportPdf(pdf);
            } else {
                documents::writeSummaryPdf(pdf, overview::loadSummary(context().connection, range));
            }
            // The printed line: position, then the full 64-character hash.
            const QString line = QStringLiteral("Hlava registru (pořadí a otisk): %1 %2")
                                     .arg(m_site->headPosition())
                                     .arg(m_site->headHash());
            QCOMPARE(m_site->headHash().size(), 64);
            const auto words = test::pdfWords(pdf);
            QVERIFY2(!test::findText(words, line, 1).isEmpty(), qPrintable(line));
            // The line copied from the paper is a head file that --verify reads.
            const QString copy = m_tmp.filePath(QStringLiteral("hlava.txt"));
            // The line copied off the paper, written as a file, must read back as exactly one head
            // with the same position and hash.
            test::writeFile(copy, line.toUtf8() + "\n");
            const QList<registr::Head> heads = registr::readHeadFile(copy);
            QCOMPARE(heads.size(), 1);
            QCOMPARE(heads[0].position, m_site->headPosition());
            QCOMPARE(heads[0].hash, m_site->headHash());
        }
    }

    void cleanupTestCase() {
        // Destroys the form, then the list, inside the test run, before m_site goes with the test
        // object.
        m_form.reset();
        m_list.reset();
    }
};

int main(int argc, char** argv) {
    // Widgets are shown, so a QApplication is needed. The test object is built after it and so
    // destroyed before it.
    QApplication application(argc, argv);
    TestRegisterWindows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_register_windows.moc"
