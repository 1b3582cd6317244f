// "Náhled" on the main window: the note of the selected ticket in the preview, the designer
// with "/ES", the stated failures, and the preview's and designer's own commands.
#include "app/commandline.h"
#include "app/ticketlistwindow.h"
#include "documents/deliverynote.h"
#include "report/designcanvas.h"
#include "report/designerwindow.h"
#include "report/exampleissuer.h"
#include "report/previewwindow.h"
#include "report/report.h"
#include "report/reportdocument.h"
#include "report/templatefile.h"
#include "site/appcontext.h"
#include "support/childbyname.h"
#include "support/testdatabase.h"
#include "support/testutil.h"
#include "util/fileutil.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace vaha;
using namespace vaha::documents;
using namespace vaha::report;
using vaha::test::child;
using vaha::test::TestDatabase;

namespace {

// Scans the page's texts in order and returns the first whose name matches, so a duplicate name
// yields the earlier one. It gives null for a null page or no match. The pointer points into the
// page and is only usable while that page lives.
const PreparedText* textNamed(const PreparedPage* page, const char* name) {
    if (!page)
        return nullptr;
    for (const PreparedText& t : page->texts) {
        if (t.name == QLatin1String(name))
            return &t;
    }
    return nullptr;
}

// What a run of "Náhled" showed.
struct Shown {
    // Object names of the dialogs the click opened, in the order seen; empty when nothing was
    // shown.
    QStringList dialogs;
    // -1 means no preview window was seen at all; 0 means a preview was shown but had no page.
    int pages = -1;
    QString number;  // the ticket number printed (Memo4)
    QString partner; // the partner printed (Memo12)
    bool maximized = false;
    // Stays 0 unless a preview window was seen.
    double zoom = 0;
    bool queryOpen = false; // ZQuery2 while the window is shown
    // Each entry joins a top-level tree item with one of its children, for example "frxDBDataset1"
    // and "NETTO" give "frxDBDataset1.NETTO". It is filled only for the designer.
    QStringList fields;     // the data set's columns the designer offers
};

} // namespace

// The test database is created once for all tests, while each test builds its own main window. The
// temporary directory receives exported files and is removed when the test object goes away.
class TestReportWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_dir;

    // The main window on the test database with every ticket listed (no show sequence).
    struct Main {
        // Declared before the window, which receives it by reference. Members are destroyed in
        // reverse order, so the window goes first and never outlives its context.
        AppContext context;
        std::unique_ptr<app::TicketListWindow> window;
        // Tests read its boxes() to see which message boxes the window raised and of what kind.
        ui::ModalRecorder boxes;
    };
    // Points the connection at the test server as root on the test database. The designer flag is
    // derived from the arguments with a program name put first, so {"/ES"} is judged as
    // {"vahaPLX", "/ES"}.
    std::unique_ptr<Main> mainWindow(const QStringList& arguments = {}) {
        // Built on the heap so the context keeps one address for the window that refers to it,
        // even after the pointer is returned.
        auto m = std::make_unique<Main>();
        auto& c = m->context.connection;
        c.setHost(TestDatabase::host());
        c.setPort(TestDatabase::port());
        c.setUser(QStringLiteral("root"));
        c.setDatabase(m_db->name());
        m->context.designerOnPreview =
            app::opensDesignerOnPreview(QStringList{QStringLiteral("vahaPLX")} + arguments);
        // Created only after the connection and flag are set, since it is constructed from the
        // context.
        m->window = std::make_unique<app::TicketListWindow>(m->context);
        // The order is set before the first refresh so that refresh already uses it.
        m->window->list().setOrderClause(QStringLiteral("order by id"));
        m->window->list().refresh(false, false, 0);
        return m;
    }

    static QString templatePath() { return deliveryNoteTemplatePath(); }

    // Clicks "Náhled" and records what the preview or designer showed.
    Shown preview(Main& m, const std::function<void(QDialog&)>& inside = {}) {
        Shown shown;
        ui::ModalRecorder interceptor;
        interceptor.onDialog = [&](QDialog& dialog) {
            // Taken while the dialog is up. The tests expect the query open here and closed once
            // the click returns.
            shown.queryOpen = m.window->deliveryNoteQuery().isOpen();
            // The cast gives null for the designer, so pages, zoom and texts keep their defaults
            // in that case.
            if (auto* p = qobject_cast<PreviewWindow*>(&dialog)) {
                shown.pages = p->pageCount();
                shown.maximized = p->windowState() & Qt::WindowMaximized;
                shown.zoom = p->zoom();
                // shownPage may be null when there are no pages; textNamed returns null then and
                // number stays empty.
                if (const PreparedText* t = textNamed(p->shownPage(), "Memo4"))
                    shown.number = t->text;
                if (const PreparedText* t = textNamed(p->shownPage(), "Memo12"))
                    shown.partner = t->text;
            }
            // The designer is recognised by its object name rather than by its type.
            if (dialog.objectName() == u"frxDesignerForm") {
                auto* tree = child<QTreeWidget>(&dialog, "DataTree");
                for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* top = tree->topLevelItem(i);
                    for (int k = 0; k < top->childCount(); ++k)
                        shown.fields << top->text(0) + u'.' + top->child(k)->text(0);
                }
            }
            // Runs after the snapshot, so the recorded state is the dialog as it opened, before
            // the test's own edits.
            if (inside)
                inside(dialog);
            // Accepting lets the modal call return, so the click finishes within this method.
            return int(QDialog::Accepted);
        };
        child<QPushButton>(m.window.get(), "Button4")->click();
        // Copied after the click, because the recorder collects the names during it.
        shown.dialogs = interceptor.dialogs;
        return shown;
    }

private Q_SLOTS:
    // Inserts two tickets, ids 51 and 52 with document numbers 15 and 16. The partner names carry
    // Czech diacritics so the printed text shows they pass through intact.
    void initTestCase() {
        m_db = std::make_unique<TestDatabase>();
        m_db->exec(
            QStringLiteral("insert into vazlab (id, cislodokla, datum, nazevpodni, netto) values "
                           "(51, 15, '2024-05-07', 'Zemědělská společnost Čejč a.s.', 20300),"
                           "(52, 16, '2024-05-08', 'Farma Žeravice s.r.o.', 18750)"));
    }

    // Every test starts from the supplied template beside the program.
    void init() {
        QDir().mkpath(programDirectory() + QStringLiteral("fr3"));
        // A test replaces the template with a directory of the same name. The recursive removal
        // clears that case and the file removal clears the normal one.
        QDir(templatePath()).removeRecursively();
        QFile::remove(templatePath());
        // QFile::copy does not overwrite an existing file, which is why both removals come first.
        QVERIFY(QFile::copy(TestDatabase::sourceDir() + QStringLiteral("/fr3/vaha1.fr3"),
                            templatePath()));
        // Gives the owner read and write access whatever permissions the copy carried, so tests
        // that rewrite the template can do so.
        QFile::setPermissions(templatePath(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // Two clicks with different selected rows must print different tickets. This shows each click
    // reads the current row rather than reusing the first result.
    void twoRunsShowEachTheirTicket() {
        auto m = mainWindow();
        // The list's query; locate moves its current row to the ticket with the given id.
        auto& list = m->window->list().query();
        QVERIFY(list.locate(u"id", QStringLiteral("51")));
        const Shown first = preview(*m);
        QVERIFY(list.locate(u"id", QStringLiteral("52")));
        const Shown second = preview(*m);

        QCOMPARE(first.dialogs, QStringList{QStringLiteral("frxPreviewForm")});
        QCOMPARE(first.pages, 1);
        QCOMPARE(first.number, QStringLiteral("15"));
        QCOMPARE(first.partner, QStringLiteral("Zemědělská společnost Čejč a.s."));
        QCOMPARE(second.number, QStringLiteral("16"));
        QCOMPARE(second.partner, QStringLiteral("Farma Žeravice s.r.o."));
        // Modal, maximized, 100 %; the query open while shown and closed afterwards.
        QVERIFY(first.maximized);
        QCOMPARE(first.zoom, 1.0);
        QVERIFY(first.queryOpen);
        QVERIFY(!m->window->deliveryNoteQuery().isOpen());
        // After the last run the note query's SQL is the one built for ticket 52, the row selected
        // last.
        QCOMPARE(m->window->deliveryNoteQuery().sql(), deliveryNoteSql(QStringLiteral("52")));
        QVERIFY(m->boxes.boxes().isEmpty());
    }

    // Only "/ES", exactly in that case and as the first argument after the program name, opens the
    // designer. Lower case, no argument or a later position all give the preview.
    void designerOnlyWithExactSwitch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("/ES") << QStringList{"/ES"} << "frxDesignerForm";
        QTest::newRow("/es") << QStringList{"/es"} << "frxPreviewForm";
        QTest::newRow("none") << QStringList{} << "frxPreviewForm";
        QTest::newRow("/ES second") << QStringList{"x", "/ES"} << "frxPreviewForm";
    }
    void designerOnlyWithExactSwitch() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, dialog);
        auto m = mainWindow(arguments);
        const Shown shown = preview(*m);
        QCOMPARE(shown.dialogs, QStringList{dialog});
        // The field checks apply only to the designer rows; the preview offers no data tree.
        if (dialog == u"frxDesignerForm") {
            // The selected ticket is there to design with, through frxDBDataset1.
            QVERIFY(shown.queryOpen);
            QVERIFY(shown.fields.contains(QStringLiteral("frxDBDataset1.NETTO")));
            QVERIFY(shown.fields.contains(QStringLiteral("frxDBDataset1.CISLODOKLA")));
        }
        // Every row, designer or preview, must leave the note query closed afterwards.
        QVERIFY(!m->window->deliveryNoteQuery().isOpen());
        QVERIFY(m->boxes.boxes().isEmpty());
    }

    // Without the template the preview shows no page and nothing is said; the designer starts a
    // new A4 page and its first save asks where, offering the template's place.
    void missingTemplate() {
        // init restores the template before the next test.
        QVERIFY(QFile::remove(templatePath()));
        auto m = mainWindow();
        const Shown empty = preview(*m);
        QCOMPARE(empty.dialogs, QStringList{QStringLiteral("frxPreviewForm")});
        QCOMPARE(empty.pages, 0);
        QVERIFY(m->boxes.boxes().isEmpty());

        // The flag is changed on the live context without rebuilding the window; the next click
        // follows it.
        m->context.designerOnPreview = true;
        QString offered;
        const Shown designed = preview(*m, [&](QDialog& dialog) {
            ui::ModalRecorder answers;
            // The answer returns the suggestion minus its last four characters, the ".fr3". The
            // later preview finding a page shows the save still wrote to the template path.
            answers.onSaveFileName = [&](const QString&, const QString& suggested) {
                offered = suggested;
                return QString(suggested).chopped(4); // the user drops ".fr3"; it comes back
            };
            auto& designer = static_cast<DesignerWindow&>(dialog);
            const Page& page = designer.editor().page();
            // A new page is A4 in millimetres, 210 by 297, with a 10 mm top margin.
            QCOMPARE(QSizeF(page.width, page.height), QSizeF(210, 297));
            QCOMPARE(page.marginTop, 10.0);
            // Inserts a text object, gives it a field reference, then saves, which triggers the
            // save-name question above.
            child<QAction>(&dialog, "InsertTextB")->trigger();
            child<QPlainTextEdit>(&dialog, "TextE")
                ->setPlainText(QStringLiteral("List [frxDBDataset1.\"CISLODOKLA\"]"));
            child<QAction>(&dialog, "SaveB")->trigger();
        });
        QCOMPARE(designed.dialogs, QStringList{QStringLiteral("frxDesignerForm")});
        QCOMPARE(offered, templatePath());
        QVERIFY(m->boxes.boxes().isEmpty());

        m->context.designerOnPreview = false;
        // The template now exists again, so the plain preview finds one page.
        const Shown again = preview(*m);
        QCOMPARE(again.pages, 1);
    }

    // Each row names a fault to provoke, a fragment the error text must contain, and whether the
    // note query is still open after the failure.
    void failures_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("queryOpenAfter");
        QTest::newRow("no current row") << "empty list"
                                        << "SQL syntax" << false;
        QTest::newRow("preparation") << "unknown variable"
                                     << "neznámá proměnná \"cer9\"" << false;
        QTest::newRow("unreadable template") << "unreadable"
                                             << "Cannot open file" << true;
        QTest::newRow("not a template") << "not xml"
                                        << "Šablona" << true;
    }
    void failures() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, queryOpenAfter);
        auto m = mainWindow();
        if (fault == u"empty list") {
            // Refreshing with a 1990 date leaves the list without a current row, as the row name
            // says. The error then expected mentions SQL syntax.
            m->window->list().refresh(false, true, toDateTimeValue(QDate(1990, 1, 1)));
        } else if (fault == u"unknown variable") {
            QFile file(templatePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Swaps the variable reference cer1 for cer9 in the template XML, so the expected
            // message names cer9.
            const QByteArray xml = file.readAll().replace("[cer1]", "[cer9]");
            file.close();
            test::writeFile(templatePath(), xml);
        } else if (fault == u"unreadable") {
            // There, but no file to read (permissions would not stop the tests' root user).
            QVERIFY(QFile::remove(templatePath()));
            // A directory now sits at the template path, so the path exists but cannot be read as
            // a file.
            QVERIFY(QDir().mkpath(templatePath()));
        } else {
            // Plain text that is not XML; the expected message mentions "Šablona".
            test::writeFile(templatePath(), "DODACÍ LIST");
        }
        const Shown shown = preview(*m);
        // No dialog at all, and exactly one box of kind Error carrying the row's fragment.
        QVERIFY(shown.dialogs.isEmpty()); // nothing shown
        QCOMPARE(m->boxes.boxes().size(), 1);
        QCOMPARE(m->boxes.boxes()[0].kind, ui::BoxKind::Error);
        // On failure the actual box text is printed.
        QVERIFY2(m->boxes.boxes()[0].text.contains(message), qPrintable(m->boxes.boxes()[0].text));
        QCOMPARE(m->window->deliveryNoteQuery().isOpen(), queryOpenAfter);
    }

    // The designer moves an object with the keys and the mouse and places it exactly; what it
    // saves loads again as the same report, and the next preview shows the object moved.
    void designerEditSavedAndShown() {
        // The designer opens on ticket 51, whose netto of 20300 feeds the text set further down.
        auto m = mainWindow({QStringLiteral("/ES")});
        QVERIFY(m->window->list().query().locate(u"id", QStringLiteral("51")));
        ReportTemplate edited;
        preview(*m, [&](QDialog& dialog) {
            auto& designer = static_cast<DesignerWindow&>(dialog);
            DesignCanvas& canvas = designer.canvas();
            // Click the quantity (band at the 10 mm margin; object at 111, 127).
            QTest::mouseClick(&canvas, Qt::LeftButton, {},
                              canvas.toWidget({10 + 115, 10 + 129}).toPoint());
            QVERIFY(designer.editor().selectedObject());
            QCOMPARE(designer.editor().selectedObject()->name, QStringLiteral("Memo23"));
            // Trace: left 111 + 3 = 114, top 127 + 0.1 = 127.1, width +1 gives 26. The drag below
            // then adds 5 mm, so top becomes 132.1.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(&canvas, Qt::Key_Right);                 // 1 mm each
            QTest::keyClick(&canvas, Qt::Key_Down, Qt::ControlModifier); // 0.1 mm
            QTest::keyClick(&canvas, Qt::Key_Right, Qt::ShiftModifier);  // 1 mm wider
            // Starts the drag inside the moved object: 118 is 4 mm right of 114, and 129.6 is 2.5
            // mm below 127.1.
            const QPoint from = canvas.toWidget({10 + 118, 10 + 129.6}).toPoint();
            // Five millimetres turned into whole pixels at the canvas's current scale.
            const QPoint to = from + QPoint(0, qRound(5 * canvas.pixelsPerMm()));
            QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
            QTest::mouseMove(&canvas, to);
            QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
            const TextObject* o = designer.editor().selectedObject();
            // QCOMPARE on doubles is a fuzzy compare, so 127.1 + 5 matches 132.1 despite rounding.
            QCOMPARE(o->left, 114.0);
            QCOMPARE(o->top, 132.1);
            QCOMPARE(o->width, 26.0);
            // The exact position typed in millimetres.
            auto* top = child<QDoubleSpinBox>(&dialog, "TopE");
            // The spin box value reaches the object at once, with no separate apply step.
            top->setValue(133.25);
            QCOMPARE(o->top, 133.25);
            child<QPlainTextEdit>(&dialog, "TextE")
                ->setPlainText(QStringLiteral("[frxDBDataset1.\"NETTO\" / 1000] tun"));
            child<QAction>(&dialog, "SaveB")->trigger();
            // A copy taken after saving, compared below with the template as read back from disk.
            edited = designer.editor().report();
        });
        QCOMPARE(m->boxes.boxes().size(), 0);
        QVERIFY(readTemplateFile(templatePath()) == edited);

        m->context.designerOnPreview = false;
        PreparedText quantity;
        preview(*m, [&](QDialog& dialog) {
            // Dereferenced without a check; the test relies on Memo23 being on the shown page.
            quantity = *textNamed(static_cast<PreviewWindow&>(dialog).shownPage(), "Memo23");
        });
        // Left and top are the 10 mm margin plus the designer's 114 and 133.25. The width is the
        // widened 26, and the height of 5 is untouched by the edits.
        QCOMPARE(quantity.rect, QRectF(10 + 114, 10 + 133.25, 26, 5));
        // 20.3 is printed with a decimal comma.
        QCOMPARE(quantity.text, QStringLiteral("20,3 tun"));
    }

    // The supplied template's example issuer is named above the note until the site writes
    // in its own company; the note itself stays as the template prints it.
    void previewNamesTheExampleIssuer_data() {
        // One row keeps the supplied template; the other writes another company over the example
        // issuer's name.
        QTest::addColumn<bool>("ownCompany");
        QTest::newRow("supplied template") << false;
        QTest::newRow("the site's own company") << true;
    }
    void previewNamesTheExampleIssuer() {
        QFETCH(bool, ownCompany);
        if (ownCompany) {
            // A plain byte replacement in the template file, done before the window is built.
            QByteArray layout = test::readFile(templatePath());
            layout.replace("Vzorová firma a.s.", "Agro Kyjov a.s.");
            test::writeFile(templatePath(), layout);
        }
        auto m = mainWindow();
        bool shown = false;
        QString text;
        QString issuer;
        preview(*m, [&](QDialog& dialog) {
            // The label may be absent; then shown stays false and text stays empty.
            if (auto* warning = dialog.findChild<QLabel*>(QStringLiteral("ExampleIssuerWarning"))) {
                shown = !warning->isHidden();
                text = warning->text();
            }
            // Memo3 is the note text checked for the issuer's name.
            issuer = textNamed(static_cast<PreviewWindow&>(dialog).shownPage(), "Memo3")->text;
        });
        QCOMPARE(shown, !ownCompany);
        if (!ownCompany)
            QCOMPARE(text, exampleIssuerWarning());
        // The note prints whatever name the template holds: the example name in one row, the
        // replacement in the other.
        QCOMPARE(issuer.contains(QStringLiteral("Vzorová firma a.s.")), !ownCompany);
    }

    // The preview's own commands: zoom, export to PDF replacing a file without asking, print
    // through the print dialog.
    void previewCommands() {
        auto m = mainWindow();
        // The PDF target already exists with "old" in it, so the export must overwrite it without
        // a question.
        const QString pdf = m_dir.filePath(QStringLiteral("note.pdf"));
        const QString printed = m_dir.filePath(QStringLiteral("printed.pdf"));
        test::writeFile(pdf, "old");
        QStringList asked;
        QStringList inner;
        preview(*m, [&](QDialog& dialog) {
            auto& preview = static_cast<PreviewWindow&>(dialog);
            // Trace from the preview's 1.0: zoom in gives 1.5, then two zoom-outs give 0.75.
            child<QAction>(&dialog, "ZoomInB")->trigger();
            QCOMPARE(preview.zoom(), 1.5);
            child<QAction>(&dialog, "ZoomOutB")->trigger();
            child<QAction>(&dialog, "ZoomOutB")->trigger();
            QCOMPARE(preview.zoom(), 0.75);
            // With a single page, Next keeps the current page at 0.
            child<QAction>(&dialog, "NextB")->trigger(); // one page: stays
            QCOMPARE(preview.currentPage(), 0);

            // Answers the print dialog by sending output to a PDF file, so no printer is needed.
            ui::ModalRecorder printing;
            printing.onDialog = [&](QDialog& d) {
                inner << d.objectName();
                auto& print = static_cast<QPrintDialog&>(d);
                print.printer()->setOutputFormat(QPrinter::PdfFormat);
                print.printer()->setOutputFileName(printed);
                return int(QDialog::Accepted);
            };
            printing.onSaveFileName = [&](const QString& caption, const QString&) {
                asked << caption;
                return QString(pdf); // a copy: the name stays the test's
            };
            child<QAction>(&dialog, "PdfB")->trigger();
            child<QAction>(&dialog, "PrintB")->trigger();
        });
        // One save question only; with no boxes recorded, no overwrite confirmation was raised
        // either.
        QCOMPARE(asked, QStringList{QStringLiteral("Export do PDF")});
        QCOMPARE(inner, QStringList{QStringLiteral("PrintDialog")});
        // Both files must begin with the PDF header.
        QVERIFY(test::readFile(pdf).startsWith("%PDF"));
        QVERIFY(test::readFile(printed).startsWith("%PDF"));
        QVERIFY(m->boxes.boxes().isEmpty());
    }

    // A PDF export proposes the user's folder, which exists. One that cannot write its file
    // says why in Czech, leaves no hourglass behind and asks again with the path chosen, so
    // the operator can pick another place.
    void failedExportSaysWhyAndAsksAgain() {
        auto m = mainWindow();
        // The "missing" folder is never created, so writing there fails.
        const QString missing = m_dir.filePath(QStringLiteral("missing/note.pdf"));
        const QString good = m_dir.filePath(QStringLiteral("again.pdf"));
        QStringList offered;
        preview(*m, [&](QDialog& dialog) {
            ui::ModalRecorder answers;
            answers.onSaveFileName = [&](const QString&, const QString& suggested) {
                offered << suggested;
                // The first answer is the failing path; every later one is the good path.
                return offered.size() == 1 ? missing : good;
            };
            child<QAction>(&dialog, "PdfB")->trigger();
            // Checked after the failed attempt and the retry: no override cursor is left set.
            QVERIFY(!QApplication::overrideCursor());
        });
        QCOMPARE(offered.size(), 2);
        QCOMPARE(QFileInfo(offered[0]).absolutePath(), userExportDirectory());
        QVERIFY(QFileInfo(offered[0]).absoluteDir().exists());
        // The second suggestion is exactly the path that just failed.
        QCOMPARE(offered[1], missing);
        QCOMPARE(m->boxes.boxes().size(), 1);
        QCOMPARE(m->boxes.boxes()[0].kind, ui::BoxKind::Stop);
        // The message names the file and its missing folder, built from the same temporary
        // directory.
        QCOMPARE(m->boxes.boxes()[0].text,
                 QStringLiteral("Soubor %1 nelze uložit: složka %2 neexistuje.\nVyberte jiné místo "
                                "nebo jiný název.")
                     .arg(missing, m_dir.filePath(QStringLiteral("missing"))));
        QVERIFY(test::readFile(good).startsWith("%PDF"));
    }

    // The designer's preview shows the template as edited; one that cannot be prepared says why
    // and shows no preview.
    void designerPreview() {
        // Runs inside the designer; the nested recorder counts the previews it opens.
        auto m = mainWindow({QStringLiteral("/ES")});
        QStringList inner;
        preview(*m, [&](QDialog& dialog) {
            auto& designer = static_cast<DesignerWindow&>(dialog);
            ui::ModalRecorder previews;
            previews.onDialog = [&](QDialog& d) {
                inner << d.objectName();
                return int(QDialog::Accepted);
            };
            QVERIFY(designer.editor().selectByName(QStringLiteral("Memo23")));
            auto* text = child<QPlainTextEdit>(&dialog, "TextE");
            // An unknown variable makes preparation fail, so the first preview attempt raises an
            // error and opens no dialog.
            text->setPlainText(QStringLiteral("[cer9]"));
            child<QAction>(&dialog, "PreviewB")->trigger();
            // Proves the failed attempt opened no preview.
            QVERIFY(inner.isEmpty());
            // Back to a known variable; the second attempt must open the preview.
            text->setPlainText(QStringLiteral("[cer1]"));
            child<QAction>(&dialog, "PreviewB")->trigger();
        });
        QCOMPARE(inner, QStringList{QStringLiteral("frxPreviewForm")});
        // Only the first, failed attempt raised a box.
        QCOMPARE(m->boxes.boxes().size(), 1);
        QCOMPARE(m->boxes.boxes()[0].kind, ui::BoxKind::Error);
        QVERIFY2(m->boxes.boxes()[0].text.startsWith(QStringLiteral("Sestavu nelze připravit:")),
                 qPrintable(m->boxes.boxes()[0].text));
        QVERIFY(m->boxes.boxes()[0].text.contains(QStringLiteral("neznámá proměnná \"cer9\"")));
    }

    // "Stránka…": a standard paper brings its size (turned for landscape) and locks the size
    // edits; a custom paper takes the typed size; cancelling changes nothing.
    void pageSettings_data() {
        // Each row gives a paper name, orientation, typed size, whether the dialog is accepted,
        // and the expected paper number and size.
        QTest::addColumn<QString>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSizeF>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("paperNumber");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("A5 landscape")
            << "A5" << true << QSizeF(100, 50) << true << paper::A5 << QSizeF(210, 148);
        QTest::newRow("A3 portrait")
            << "A3" << false << QSizeF(100, 50) << true << paper::A3 << QSizeF(297, 420);
        QTest::newRow("custom") << "vlastní" << false << QSizeF(100, 50) << true << paper::Custom
                                << QSizeF(100, 50);
        // Cancelling keeps the new report's A4 page and its 10 mm margins.
        QTest::newRow("cancelled")
            << "A3" << true << QSizeF(100, 50) << false << paper::A4 << QSizeF(210, 297);
    }
    void pageSettings() {
        QFETCH(QString, paper);
        QFETCH(bool, landscape);
        QFETCH(QSizeF, typed);
        QFETCH(bool, accepted);
        QFETCH(int, paperNumber);
        QFETCH(QSizeF, size);
        // A standalone designer on an empty document and an empty path, with no main window
        // involved.
        ReportDocument document;
        DesignerWindow designer(document, QString());
        ui::ModalRecorder answers;
        bool sizeLocked = false;
        answers.onDialog = [&](QDialog& dialog) {
            auto* paperBox = child<QComboBox>(&dialog, "PaperCB");
            // Chooses the paper by its shown text, so "vlastní" selects the custom entry.
            paperBox->setCurrentIndex(paperBox->findText(paper));
            child<QComboBox>(&dialog, "OrientationCB")->setCurrentIndex(landscape ? 1 : 0);
            auto* width = child<QDoubleSpinBox>(&dialog, "PageWidthE");
            auto* height = child<QDoubleSpinBox>(&dialog, "PageHeightE");
            // Locked means both size edits are disabled; typed sizes are entered only when they
            // are editable.
            sizeLocked = !width->isEnabled() && !height->isEnabled();
            if (!sizeLocked) {
                width->setValue(typed.width());
                height->setValue(typed.height());
            }
            child<QDoubleSpinBox>(&dialog, "MarginLeftE")->setValue(5);
            child<QDoubleSpinBox>(&dialog, "MarginTopE")->setValue(6.25);
            child<QDoubleSpinBox>(&dialog, "MarginRightE")->setValue(7);
            child<QDoubleSpinBox>(&dialog, "MarginBottomE")->setValue(8);
            // The cancelled row rejects, so none of the choices above may take effect.
            return int(accepted ? QDialog::Accepted : QDialog::Rejected);
        };
        child<QAction>(&designer, "PageSetupB")->trigger();
        QCOMPARE(answers.dialogs, QStringList{QStringLiteral("PageSetupForm")});
        // The size edits are locked for every standard paper and free only for the custom one.
        QCOMPARE(sizeLocked, paper != QStringLiteral("vlastní"));
        const Page& page = designer.editor().page();
        QCOMPARE(page.paper, paperNumber);
        QCOMPARE(QSizeF(page.width, page.height), size);
        QCOMPARE(page.orientation,
                 accepted && landscape ? Orientation::Landscape : Orientation::Portrait);
        const QMarginsF margins(page.marginLeft, page.marginTop, page.marginRight,
                                page.marginBottom);
        // Unless accepted, the margins stay at the default 10 on every side.
        QCOMPARE(margins, accepted ? QMarginsF(5, 6.25, 7, 8) : QMarginsF(10, 10, 10, 10));
        // Only an accepted dialog marks the report as modified.
        QCOMPARE(designer.editor().isModified(), accepted);
    }

    void cleanupTestCase() {
        // Several tests rewrite, replace or remove the template, so it is restored once more at
        // the end.
        init(); // leave the supplied template in place
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order, with init before
// each test.
QTEST_MAIN(TestReportWindows)
#include "tst_report_windows.moc"
