// How the one command-line parser reads the program's arguments: which action they ask for,
// which batch command with which values, and the reason given for a wrong call; and how the one
// runner says what a batch command could not do.
#include "app/commandline.h"
#include "db/migrations.h"
#include "util/batchcommand.h"

#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using namespace vaha::app;

// Registered as a metatype so that QTest data columns can carry the action; Throws below likewise.
Q_DECLARE_METATYPE(vaha::app::CommandAction)

namespace {

// What a test command does when run: returns 0, or throws.
enum class Throws { Nothing, WrongValue, OlderDatabase, Error, OtherException };
// runTestCommand receives only the arguments, so each runnerSaysWhatFailed row passes its choice
// through this global, which it sets before the run.
Throws g_throws = Throws::Nothing;

// Each case throws one kind of failure the runner tells apart; only Nothing reaches the return of
// 0.
int runTestCommand(const BatchArguments& /*arguments*/) {
    switch (g_throws) {
    case Throws::Nothing:
        break;
    case Throws::WrongValue:
        throw vaha::batch::WrongValue(QStringLiteral("\"x\" není datum."));
    case Throws::OlderDatabase:
        throw vaha::db::OutdatedDatabase({QStringLiteral("migrate-savetoken.sql")});
    case Throws::Error:
        throw vaha::Error(QStringLiteral("Server neodpovídá."));
    case Throws::OtherException:
        throw std::runtime_error("unexpected");
    }
    return 0;
}

// Standard error of the process while `run` runs.
template <typename Run> QString standardErrorOf(Run run) {
    // Standard error is redirected at descriptor level, so anything written to descriptor 2 during
    // run, by any means, lands in this temporary file.
    QTemporaryFile file;
    if (!file.open())
        return QStringLiteral("cannot capture standard error");
    // Flushed before the switch so that earlier output stays out of the file, and again after run
    // so that all of run's output gets in.
    std::fflush(stderr);
    // A duplicate of the real descriptor 2 puts it back afterwards; closing the duplicate then
    // keeps each row from leaving one descriptor open.
    const int saved = ::dup(2);
    ::dup2(file.handle(), 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Writes through descriptor 2 moved the shared file position to the end, so it is rewound
    // before reading.
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

} // namespace

Q_DECLARE_METATYPE(Throws)

class TestCommandLineParse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the arguments after the program name, the expected action and, for batch
    // calls, the command's name, values and --head files; a wrong call gives the start of its
    // error text.
    void actions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandAction>("action");
        QTest::addColumn<QString>("command"); // the batch command the first argument names
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("error"); // the start of the reason for a wrong call
        QTest::addColumn<QString>("head");  // the value of --verify's own option --head

        // pdfUsage is a full line with its newline; the summary and verify usages are only
        // prefixes, which startsWith below accepts.
        const QString pdfUsage = "vahaPLX --pdf: použití: vahaPLX --pdf ID|ČÍSLO/ROK SOUBOR.pdf\n";
        const QString summaryUsage = "vahaPLX --summary: použití: vahaPLX --summary OD DO ";
        auto row = [](const char* name, const QStringList& arguments, CommandAction action,
                      const QString& command = {}, const QStringList& values = {},
                      const QString& error = {}, const QString& head = {}) {
            QTest::newRow(name) << arguments << action << command << values << error << head;
        };
        const QString verifyUsage = "vahaPLX --verify: použití: vahaPLX --verify [OD DO] [--head ";
        // Without a command as the first argument the windows start, also beside /ES or Qt's own
        // options.
        row("nothing", {}, CommandAction::Windows);
        row("/ES", {"/ES"}, CommandAction::Windows);
        row("Qt's own option", {"-platform", "xcb"}, CommandAction::Windows);
        // A command is recognised only in first place; later it does not change the action.
        row("a command not first", {"/ES", "--pdf", "61", "a.pdf"}, CommandAction::Windows);
        row("--help", {"--help"}, CommandAction::Help);
        row("-h", {"-h"}, CommandAction::Help);
        row("--version", {"--version"}, CommandAction::Version);
        row("-v after /ES", {"/ES", "-v"}, CommandAction::Version);
        // --version wins over --help even when written after it.
        row("version before help", {"--help", "--version"}, CommandAction::Version);
        // An unknown option makes the call wrong even beside --help, with no command named.
        row("unknown beside help", {"--help", "--no-such-option"}, CommandAction::Wrong, {}, {},
            "vahaPLX: Unknown option 'no-such-option'");
        row("--pdf", {"--pdf", "61", "a.pdf"}, CommandAction::Batch, "pdf", {"61", "a.pdf"});
        // The first value may be attached to the command with "=".
        row("--pdf=", {"--pdf=276/2026", "a.pdf"}, CommandAction::Batch, "pdf",
            {"276/2026", "a.pdf"});
        // Once the first argument names a command, every wrong call reports that command's usage:
        // too few or too many values, a second command or --pdf, --help, --version or an unknown
        // option after it.
        row("--pdf without file", {"--pdf", "61"}, CommandAction::Wrong, "pdf", {}, pdfUsage);
        row("--pdf alone", {"--pdf"}, CommandAction::Wrong, "pdf", {}, pdfUsage);
        row("--pdf --help", {"--pdf", "--help"}, CommandAction::Wrong, "pdf", {}, pdfUsage);
        row("--pdf, then --version", {"--pdf", "61", "a.pdf", "--version"}, CommandAction::Wrong,
            "pdf", {}, pdfUsage);
        row("--pdf, then --summary", {"--pdf", "61", "a.pdf", "--summary", "x"},
            CommandAction::Wrong, "pdf", {}, pdfUsage);
        row("--pdf twice", {"--pdf", "61", "--pdf", "62"}, CommandAction::Wrong, "pdf", {},
            pdfUsage);
        row("--pdf with a value too many", {"--pdf", "61", "a.pdf", "b.pdf"}, CommandAction::Wrong,
            "pdf", {}, pdfUsage);
        row("--pdf with an unknown option", {"--pdf", "61", "a.pdf", "--no-such-option"},
            CommandAction::Wrong, "pdf", {}, pdfUsage);
        // Values pass on as written; the parser does not read the dates.
        row("--summary", {"--summary", "1.3.2025", "31.3.2025", "p.csv"}, CommandAction::Batch,
            "summary", {"1.3.2025", "31.3.2025", "p.csv"});
        row("--summary without file", {"--summary", "1.3.2025", "31.3.2025"}, CommandAction::Wrong,
            "summary", {}, summaryUsage);
        row("--verify", {"--verify"}, CommandAction::Batch, "verify");
        row("--verify with days", {"--verify", "1.3.2025", "31.3.2025"}, CommandAction::Batch,
            "verify", {"1.3.2025", "31.3.2025"});
        // --head is an option of --verify and goes into options, not values.
        row("--verify --head", {"--verify", "--head", "h.log"}, CommandAction::Batch, "verify", {},
            {}, "h.log");
        row("--verify, days and --head=", {"--verify", "1.3.2025", "31.3.2025", "--head=h.log"},
            CommandAction::Batch, "verify", {"1.3.2025", "31.3.2025"}, {}, "h.log");
        row("--verify --head without file", {"--verify", "--head"}, CommandAction::Wrong, "verify",
            {}, verifyUsage);
        // Repeated --head keeps every file in order; the test joins them with "|" to compare.
        row("--verify, two --head files kept in order",
            {"--verify", "--head", "a.log", "--head", "/dev/fd/63"}, CommandAction::Batch, "verify",
            {}, {}, "a.log|/dev/fd/63");
        row("--verify with three values", {"--verify", "1.3.2025", "2.3.2025", "3.3.2025"},
            CommandAction::Wrong, "verify", {}, verifyUsage);
        // --head belongs only to --verify; after --pdf it makes the call wrong with the pdf usage.
        row("--head without --verify", {"--pdf", "61", "a.pdf", "--head", "h.log"},
            CommandAction::Wrong, "pdf", {}, pdfUsage);
    }
    void actions() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandAction, action);
        QFETCH(QString, command);
        QFETCH(QStringList, values);
        QFETCH(QString, error);
        QFETCH(QString, head);

        // The program name is put first, as argv[0] would be.
        const CommandLine line(QStringList{"vahaPLX"} + arguments);
        QCOMPARE(line.action(), action);
        // command() is null when no command was named; an empty name is expected then.
        QCOMPARE(line.command() ? line.command()->name.toString() : QString(), command);
        if (action == CommandAction::Batch) {
            QCOMPARE(line.batchArguments().values, values);
            // Options map each name to a list; the size check makes --head the only option that
            // ever appears.
            QCOMPARE(line.batchArguments().options.value(QStringLiteral("head")).join(u'|'), head);
            QCOMPARE(line.batchArguments().options.size(), head.isEmpty() ? 0 : 1);
        }
        // An empty expected error passes startsWith for any text, so the next line separately
        // demands that exactly the wrong calls carry an error text.
        QVERIFY2(line.errorText().startsWith(error), qPrintable(line.errorText()));
        QCOMPARE(line.errorText().isEmpty(), action != CommandAction::Wrong);
    }

    // Every command's row is complete: the help shows its values, a wrong call its usage, and
    // its output file is one of its values.
    void everyCommandComplete() {
        for (const BatchCommand& command : batchCommands()) {
            QVERIFY(!command.name.isEmpty() && !command.description.isEmpty());
            QVERIFY(!command.usage.isEmpty());
            QVERIFY(command.minValues <= command.maxValues);
            // fileValue indexes one of the values and so must lie below maxValues; -1, as in the
            // test command below, passes this check too.
            QVERIFY(command.fileValue < command.maxValues);
            QVERIFY(command.run);
            QVERIFY(command.minValues == 0 || !command.valueNames.isEmpty());
            // Besides success, a command may end only with 1 or 2.
            QVERIFY(command.failureStatus == 1 || command.failureStatus == 2);
            // The usage line is built from the command's name and usage text, with the program
            // name in front.
            QCOMPARE(usageText(command), QStringLiteral("použití: vahaPLX --") +
                                             command.name.toString() + u' ' +
                                             command.usage.toString());
        }
    }

    // Which commands draw (and so get fonts and the offscreen platform): the note always, the
    // summary into a PDF, the check never.
    void commandsThatDraw_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("draws");
        // For --summary drawing follows the output file's extension regardless of case: "p.PDF"
        // draws, "p.csv" does not.
        QTest::newRow("--pdf") << QStringList{"--pdf", "61", "a.pdf"} << true;
        QTest::newRow("--summary into CSV")
            << QStringList{"--summary", "1.3.2025", "31.3.2025", "p.csv"} << false;
        QTest::newRow("--summary into PDF")
            << QStringList{"--summary", "1.3.2025", "31.3.2025", "p.PDF"} << true;
        // --verify does not draw even when its --head file ends in .pdf.
        QTest::newRow("--verify") << QStringList{"--verify", "--head", "h.pdf"} << false;
    }
    void commandsThatDraw() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, draws);
        const CommandLine line(QStringList{"vahaPLX"} + arguments);
        QCOMPARE(line.action(), CommandAction::Batch);
        const BatchCommand& command = *line.command();
        // A null draws means the command never draws; otherwise the function decides from the
        // arguments.
        QCOMPARE(command.draws != nullptr && command.draws(line.batchArguments()), draws);
    }

    // "/ES" opens the designer from "Náhled" only as the first argument, exactly so written.
    void designerSwitch_data() {
        QTest::addColumn<QStringList>("arguments"); // after Qt took its own
        QTest::addColumn<bool>("designer");
        // Only this exact case, and only in first place, opens the designer.
        QTest::newRow("/ES") << QStringList{"/ES"} << true;
        QTest::newRow("/es") << QStringList{"/es"} << false;
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("/ES second") << QStringList{"x", "/ES"} << false;
    }
    void designerSwitch() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, designer);
        QCOMPARE(opensDesignerOnPreview(QStringList{"vahaPLX"} + arguments), designer);
    }

    // The one runner says on standard error what a command could not do, in the command's name,
    // and ends with its status: a wrong value with the usage and 2, a database older than the
    // program with 2, anything else with the command's own failure status.
    void runnerSaysWhatFailed_data() {
        QTest::addColumn<Throws>("throws");
        QTest::addColumn<int>("failureStatus");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // The usage line the runner adds after a wrong value, built from the test command's name
        // and usage.
        const QString usage = "vahaPLX --test: použití: vahaPLX --test OD SOUBOR\n";
        // Each row gives what the command throws, its failure status, the expected exit status and
        // the exact standard error.
        QTest::newRow("done") << Throws::Nothing << 1 << 0 << "";
        QTest::newRow("wrong value")
            << Throws::WrongValue << 1 << 2 << "vahaPLX --test: \"x\" není datum.\n" + usage;
        QTest::newRow("older database")
            << Throws::OlderDatabase << 1 << 2
            << vaha::batch::messageLine(u"test", vaha::db::outdatedDatabaseText(
                                                     {QStringLiteral("migrate-savetoken.sql")}));
        QTest::newRow("cannot be done")
            << Throws::Error << 1 << 1 << "vahaPLX --test: Server neodpovídá.\n";
        // With failure status 2 a plain error ends with 2 instead of 1, as the command asks.
        QTest::newRow("check cannot run")
            << Throws::Error << 2 << 2 << "vahaPLX --test: Server neodpovídá.\n";
        // An exception of no program type is still caught and reported with its what() text.
        QTest::newRow("other exception")
            << Throws::OtherException << 1 << 1 << "vahaPLX --test: unexpected\n";
    }
    void runnerSaysWhatFailed() {
        QFETCH(Throws, throws);
        QFETCH(int, failureStatus);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        // A minimal command: its name gives "--test" in messages, it takes no options and no file
        // value, and it never draws.
        const BatchCommand command{.name = u"test",
                                   .valueNames = u"OD SOUBOR",
                                   .usage = u"OD SOUBOR",
                                   .description = u"Zkouška.",
                                   .minValues = 0,
                                   .maxValues = 2,
                                   .fileValue = -1,
                                   .options = {},
                                   .run = runTestCommand,
                                   .failureStatus = failureStatus,
                                   .draws = nullptr};
        // Set per row because the global outlives every row.
        g_throws = throws;
        int status = -1;
        const QString errors =
            standardErrorOf([&] { status = runBatchCommand(command, {}, QStringLiteral("/tmp")); });
        QCOMPARE(status, exitCode);
        QCOMPARE(errors, said);
    }
};

QTEST_GUILESS_MAIN(TestCommandLineParse)
#include "tst_command_line_parse.moc"
