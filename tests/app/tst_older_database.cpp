// A site that installed the new program but has not run vahaplx-setup-database yet: its
// database is at the previous schema. The program says so once, naming each missing migration
// and the command that adds them: as it starts (the windows that need them stay closed with the
// same message, the others open) and in each batch command (exit status 2, nothing written).
// A current database hears nothing of it.
#include "app/ticketlistwindow.h"
#include "db/migrations.h"
#include "overview/overviewwindow.h"
#include "site/appcontext.h"
#include "support/childbyname.h"
#include "support/previousschema.h"
#include "support/testdatabase.h"
#include "support/testutil.h"
#include "util/batchcommand.h"
#include "widgets/afterfirstpaint.h"
#include "widgets/modal.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vaha;
using vaha::test::child;
using vaha::test::TestDatabase;

namespace {

// The message for the previous schema.
QString previousSchemaMessage() {
    return db::outdatedDatabaseText(test::previousSchemaMissing());
}

// A ticket of today, open (no tare): the list shows it at the start.
void addTodaysTicket(TestDatabase& db) {
    db.exec(QStringLiteral("insert into vazlab (id, cislodokla, datum, brutto, tara, netto, "
                           "nazevpodni) values (61, 1, CURDATE(), 30000, 0, 0, 'Farma "
                           "Žeravice s.r.o.')"));
}

// The main window started as the program starts it, from a working directory whose parent
// holds trivon05.ini, with every box and modal window recorded.
struct Started {
    QTemporaryDir place;
    QString previous = QDir::currentPath();
    AppContext context;
    ui::ModalRecorder modal;
    std::unique_ptr<app::TicketListWindow> window;

    explicit Started(const TestDatabase& db) {
        QDir(place.path()).mkpath(QStringLiteral("work"));
        test::writeFile(place.filePath(QStringLiteral("trivon05.ini")),
                        db.logonSection(0, "CisloPC=4\r\n"));
        QDir::setCurrent(place.filePath(QStringLiteral("work")));
        modal.onDialog = [this](QDialog& dialog) {
            modal.dialogs.append(dialog.objectName());
            return 0;
        };
        window = std::make_unique<app::TicketListWindow>(context);
        window->show(); // the show sequence: log-on, the first list
    }
    ~Started() { QDir::setCurrent(previous); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    Started(Started&&) = delete;
    Started& operator=(Started&&) = delete;
};

// A window's command as the operator gives it: a button of the main window or an item of its
// menu.
void give(app::TicketListWindow& window, const QString& command) {
    if (command.startsWith(u"Button"))
        test::childNamed<QPushButton>(&window, command)->click();
    else
        test::childNamed<QAction>(&window, command)->trigger();
}

// Waits until the work the window queued behind the first paint of its list has run: this
// watch sees the same paint and queues its end behind that work.
void waitForStartUpWork(app::TicketListWindow& window) {
    bool done = false;
    QWidget* const viewport = child<QAbstractScrollArea>(&window, "suiDBGrid1")->viewport();
    ui::runAfterFirstPaint(
        viewport, [viewport, &done] { QTimer::singleShot(0, viewport, [&done] { done = true; }); });
    QTRY_VERIFY(done);
}

} // namespace

class TestOlderDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir m_place; // program/ (the installed program), work/, trivon05.ini

    std::pair<int, QString> runProgram(const TestDatabase& db, const QStringList& arguments) {
        test::writeFile(m_place.filePath(QStringLiteral("trivon05.ini")), db.logonSection());
        return test::runWithoutDisplay(m_place.filePath(QStringLiteral("program/vahaPLX")),
                                       m_place.filePath(QStringLiteral("work")), arguments);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_place.isValid());
        QVERIFY(QDir(m_place.path()).mkpath(QStringLiteral("work")));
        test::installProgram(m_place.filePath(QStringLiteral("program")));
    }

    // At the start: one box, once the first list is on the screen, naming what is missing and the
    // command.
    void theStartSaysItOnce_data() {
        QTest::addColumn<bool>("recorded"); // the set-up's record kept, or a database by hand
        QTest::newRow("set-up's record") << true;
        QTest::newRow("made by hand") << false;
    }
    void theStartSaysItOnce() {
        QFETCH(bool, recorded);
        TestDatabase db(QStringLiteral("older_start"));
        test::takeBackToPreviousSchema(db, recorded);
        addTodaysTicket(db);
        Started s(db);
        // The list works: it needs nothing the database lacks, and it is not kept waiting.
        QCOMPARE(s.window->list().query().recordCount(), 1);
        QVERIFY(s.modal.boxes().isEmpty());
        waitForStartUpWork(*s.window);
        QCOMPARE(s.modal.boxes().size(), 1);
        QCOMPARE(s.modal.boxes()[0].kind, ui::BoxKind::Stop);
        QCOMPARE(s.modal.boxes()[0].text, previousSchemaMessage());
    }

    // A window asked for before the first list reached the screen is held all the same, and
    // the start says nothing more.
    void aWindowAskedForFirstIsHeld() {
        TestDatabase db(QStringLiteral("older_first"));
        test::takeBackToPreviousSchema(db);
        addTodaysTicket(db);
        Started s(db);
        give(*s.window, QStringLiteral("Button1"));
        QCOMPARE(s.modal.boxes().size(), 1);
        QCOMPARE(s.modal.boxes()[0].kind, ui::BoxKind::Error);
        QCOMPARE(s.modal.boxes()[0].text, previousSchemaMessage());
        waitForStartUpWork(*s.window);
        QCOMPARE(s.modal.boxes().size(), 1);
        QVERIFY(s.modal.dialogs.isEmpty());
    }

    // Each window that needs a missing migration stays closed with the same message; the
    // others open.
    void windowsThatNeedThemStayClosed_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("refused");
        QTest::newRow("Nový") << "Button1" << true;
        QTest::newRow("Oprava") << "Button3" << true;
        QTest::newRow("Náhled") << "Button4" << true;
        QTest::newRow("Historie lístku") << "Historie1" << true;
        QTest::newRow("Kontrola záznamů") << "Kontrolazaznamu1" << true;
        QTest::newRow("Přehled příjmu a výdeje") << "Prehled1" << false;
    }
    void windowsThatNeedThemStayClosed() {
        QFETCH(QString, command);
        QFETCH(bool, refused);
        TestDatabase db(QStringLiteral("older_windows"));
        test::takeBackToPreviousSchema(db);
        addTodaysTicket(db);
        Started s(db);
        waitForStartUpWork(*s.window);
        QCOMPARE(s.modal.take().size(), 1); // the start's
        give(*s.window, command);
        if (refused) {
            QCOMPARE(s.modal.boxes().size(), 1);
            QCOMPARE(s.modal.boxes()[0].kind, ui::BoxKind::Error);
            QCOMPARE(s.modal.boxes()[0].text, previousSchemaMessage());
            QVERIFY2(s.modal.dialogs.isEmpty(), qPrintable(s.modal.dialogs.join(u',')));
        } else {
            QVERIFY(s.modal.boxes().isEmpty());
            QVERIFY(s.window->overviewWindow() && s.window->overviewWindow()->isVisible());
        }
    }

    // A current database: no box at the start, and the delivery note opens.
    void aCurrentDatabaseHearsNothing() {
        TestDatabase db(QStringLiteral("current_start"));
        addTodaysTicket(db);
        Started s(db);
        waitForStartUpWork(*s.window);
        QVERIFY(s.modal.boxes().isEmpty());
        give(*s.window, QStringLiteral("Button4"));
        QVERIFY(s.modal.boxes().isEmpty());
        QVERIFY2(s.modal.dialogs.contains(QStringLiteral("frxPreviewForm")),
                 qPrintable(s.modal.dialogs.join(u',')));
    }

    // Each batch command ends with 2 and the message, before it writes anything; on a current
    // database the same command does its work and says nothing of migrations.
    void batchCommandsEndWithTwo_data() {
        QTest::addColumn<QStringList>("arguments"); // "OUT" stands for the output file
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<int>("doneCode"); // on a current database
        struct Command {
            const char* name;
            QStringList arguments;
            int doneCode;
        };
        const Command commands[] = {
            {"--pdf", {"--pdf", "61", "OUT.pdf"}, 0},
            {"--summary into CSV", {"--summary", "2020-01-01", "2040-12-31", "OUT.csv"}, 0},
            {"--summary into PDF", {"--summary", "1.1.2020", "31.12.2040", "OUT.pdf"}, 0},
            // The check runs and finds the ticket the test saved without the program.
            {"--verify", {"--verify"}, 1},
        };
        for (const Command& c : commands) {
            for (const bool recorded : {true, false}) {
                QTest::addRow("%s, %s", c.name, recorded ? "set-up's record" : "made by hand")
                    << c.arguments << recorded << c.doneCode;
            }
        }
    }
    void batchCommandsEndWithTwo() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, recorded);
        QFETCH(int, doneCode);
        const QString command = arguments[0].mid(2);
        const QString out = m_place.filePath(QStringLiteral("work/older"));
        for (QString& argument : arguments)
            argument.replace(QStringLiteral("OUT"), out);
        const QString file = arguments.size() > 1 ? arguments.last() : QString();
        if (!file.isEmpty())
            QFile::remove(file);

        TestDatabase older(QStringLiteral("older_batch"));
        test::takeBackToPreviousSchema(older, recorded);
        addTodaysTicket(older);
        const auto [code, errors] = runProgram(older, arguments);
        QVERIFY2(code == 2, qPrintable(errors));
        QVERIFY2(errors.contains(batch::messageLine(command, previousSchemaMessage())),
                 qPrintable(errors));
        QVERIFY(file.isEmpty() || !QFile::exists(file));

        TestDatabase current(QStringLiteral("current_batch"));
        addTodaysTicket(current);
        const auto [currentCode, currentErrors] = runProgram(current, arguments);
        QVERIFY2(currentCode == doneCode, qPrintable(currentErrors));
        QVERIFY2(!currentErrors.contains(db::kSetupCommand), qPrintable(currentErrors));
        QVERIFY(file.isEmpty() || QFile::exists(file));
    }
};

QTEST_MAIN(TestOlderDatabase)
#include "tst_older_database.moc"
