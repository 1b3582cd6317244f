// `vahaPLX --pdf ID FILE`: the archive copy of a ticket's note, written by the program itself
// with the office's configuration files and no display; failures exit non-zero with a reason.
#include "report/exampleissuer.h"
#include "support/pdftext.h"
#include "support/testdatabase.h"
#include "support/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

// Each test installs the program in a fresh temporary directory laid out as program/, work/ and a
// trivon05.ini beside them, runs it as a separate process, and judges only its exit code, its
// standard error and the PDF it leaves behind.
class TestPdfCommand : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

    // Runs the program installed in place/program from place/work with `arguments` and no
    // display; the exit code and standard error.
    std::pair<int, QString> run(const QTemporaryDir& place, const QStringList& arguments,
                                const QStringList& environment = {}) {
        // The program path and the working directory both come from the same temporary directory,
        // so the trivon05.ini written at its top sits one level above work/ and beside program/.
        return test::runWithoutDisplay(place.filePath(QStringLiteral("program/vahaPLX")),
                                       place.filePath(QStringLiteral("work")), arguments,
                                       environment);
    }

    // Tests that need only the default logon use this: it creates work/ and writes the shared
    // database's logon section to trivon05.ini, while installing the program is left to the
    // caller.
    void writeLogon(const QTemporaryDir& place) {
        QDir(place.path()).mkpath(QStringLiteral("work"));
        test::writeFile(place.filePath(QStringLiteral("trivon05.ini")), m_db->logonSection());
    }

private Q_SLOTS:
    void initTestCase() {
        // The database is created once for the whole class; tickets 61 and 62 share number 15 but
        // fall in 2024 and 2025, so later rows can address a ticket either by id or as
        // number/year.
        m_db = std::make_unique<TestDatabase>();
        m_db->exec(
            QStringLiteral("insert into vazlab (id, cislodokla, datum, nazevpodni, netto) values "
                           "(61, 15, '2024-05-07', 'Zemědělská společnost Čejč a.s.', 20300),"
                           "(62, 15, '2025-01-02', 'Farma Žeravice s.r.o.', 24120)"));
    }

    void archiveCopy_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("fileArgument");
        // A non-zero port goes into the logon section in place of the test server's; the row that
        // uses 1 expects the connection to fail.
        QTest::addColumn<int>("port"); // 0: the test server's
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Going by these rows, exit code 1 marks a ticket or server that cannot be reached and 2 a
        // malformed or missing argument; the message column is a fragment that standard error must
        // contain.
        QTest::newRow("note written") << "61" << true << 0 << 0 << "";
        QTest::newRow("by number and year, as the list shows it")
            << "15/2024" << true << 0 << 0 << "";
        // 15/2023 is well formed, but number 15 exists only in 2024 and 2025, so this is a failed
        // lookup (1), not a usage error (2).
        QTest::newRow("number not in that year")
            << "15/2023" << true << 0 << 1 << "Vážní list číslo 15/2023 neexistuje.";
        // A two-digit year is refused as malformed, with the expected NUMBER/YEAR form in the
        // message, rather than being read as 2024.
        QTest::newRow("year of two digits") << "15/24" << true << 0 << 2 << "ČÍSLO/ROK";
        // Text after a valid number/year must make the whole argument invalid, so nothing beyond
        // the number can reach the lookup.
        QTest::newRow("number and something else")
            << "15/2024 or 1=1" << true << 0 << 2 << "není id";
        QTest::newRow("no such ticket") << "9999" << true << 0 << 1 << "s id 9999 neexistuje";
        QTest::newRow("server missing") << "61" << true << 1 << 1 << "connect";
        QTest::newRow("id not a number") << "61 or 1=1" << true << 0 << 2 << "není id";
        // Without the FILE argument the command is a usage error, and the older copy must still be
        // untouched.
        QTest::newRow("file missing") << "61" << false << 0 << 2 << "použití";
    }
    void archiveCopy() {
        QFETCH(QString, id);
        QFETCH(bool, fileArgument);
        QFETCH(int, port);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // The office layout: the shared configuration file beside the program directory.
        QTemporaryDir place;
        QVERIFY(QDir(place.path()).mkpath(QStringLiteral("work")));
        test::installProgram(place.filePath(QStringLiteral("program")));
        test::writeFile(place.filePath(QStringLiteral("trivon05.ini")),
                        m_db->logonSection(port, "CisloPC=7\r\n"));
        // The output path contains a space, and a file already exists there so that both outcomes
        // can be checked: success overwrites it, and failure must leave these exact bytes.
        const QString pdf = place.filePath(QStringLiteral("archiv/dodaci list 61.pdf"));
        QVERIFY(QDir(place.path()).mkpath(QStringLiteral("archiv")));
        test::writeFile(pdf, "older copy"); // replaced without asking

        QStringList arguments{QStringLiteral("--pdf"), id};
        if (fileArgument)
            arguments << pdf;
        const auto [code, errors] = run(place, arguments);
        // Standard error is shown on a mismatch, so a failing row prints the program's own reason.
        QVERIFY2(code == exitCode, qPrintable(errors));
        if (exitCode == 0) {
            // The supplied template still names the example issuer: that warning, nothing else.
            QVERIFY2(errors.count(QStringLiteral("vahaPLX --pdf")) == 1 &&
                         errors.contains(QStringLiteral("vahaPLX --pdf: varování: ") +
                                         report::exampleIssuerWarning()),
                     qPrintable(errors));
            const auto words = test::pdfWords(pdf);
            // NETTO 20300 must print as 20,3 t with a decimal comma, and the customer name proves
            // the right ticket was fetched.
            QVERIFY(!test::findText(words, QStringLiteral("20,3 t")).isEmpty());
            QVERIFY(!test::findText(words, QStringLiteral("Zemědělská společnost Čejč a.s."))
                         .isEmpty());
        } else {
            QVERIFY2(errors.contains(message), qPrintable(errors));
            // Comparing with the seeded bytes shows that the failing command neither truncated nor
            // replaced the file.
            QCOMPARE(test::readFile(pdf), QByteArray("older copy")); // nothing half-written
        }
    }

    // Run from cron or over ssh the caller's locale may be C or English: the figures still have
    // the site's Czech format, as the preview shows them.
    void czechFiguresWhateverTheLocale_data() {
        QTest::addColumn<QStringList>("environment");
        // LANG=C with LC_ALL emptied, LC_ALL=C overriding everything else, and a full English
        // locale cover the ways a decimal point instead of a comma could appear.
        QTest::newRow("LANG=C") << QStringList{"LANG=C", "LC_ALL="};
        QTest::newRow("LC_ALL=C") << QStringList{"LC_ALL=C"};
        QTest::newRow("English") << QStringList{"LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8"};
    }
    void czechFiguresWhateverTheLocale() {
        QFETCH(QStringList, environment);
        QTemporaryDir place;
        writeLogon(place);
        test::installProgram(place.filePath(QStringLiteral("program")));
        const QString pdf = place.filePath(QStringLiteral("work/note.pdf"));
        // 15/2025 selects ticket 62, whose 24120 must print as 24,12 t; the final negative check
        // catches an English decimal point.
        const auto [code, errors] =
            run(place, {QStringLiteral("--pdf"), QStringLiteral("15/2025"), pdf}, environment);
        QVERIFY2(code == 0, qPrintable(errors));
        const auto words = test::pdfWords(pdf);
        QVERIFY(!test::findText(words, QStringLiteral("Farma Žeravice s.r.o.")).isEmpty());
        QVERIFY(!test::findText(words, QStringLiteral("24,12 t")).isEmpty());
        QVERIFY(test::findText(words, QStringLiteral("24.12 t")).isEmpty());
    }

    // A database not migrated to the register yet still gets its notes, the receipt a dash.
    void noteWithoutRegister() {
        // A separate database named noregister is used, so dropping vazlabregistr does not affect
        // the shared one the other tests need.
        TestDatabase unmigrated(QStringLiteral("noregister"));
        unmigrated.exec(QStringLiteral("insert into vazlab (id, cislodokla, datum, netto) values "
                                       "(63, 17, '2024-05-09', 20300)"));
        // The register table is dropped after the insert to imitate an unmigrated database; the
        // note must still print, with a dash on the register line.
        unmigrated.exec(QStringLiteral("drop table vazlabregistr"));
        QTemporaryDir place;
        QVERIFY(QDir(place.path()).mkpath(QStringLiteral("work")));
        test::writeFile(place.filePath(QStringLiteral("trivon05.ini")), unmigrated.logonSection());
        test::installProgram(place.filePath(QStringLiteral("program")));
        const QString pdf = place.filePath(QStringLiteral("note.pdf"));
        const auto [code, errors] = run(place, {QStringLiteral("--pdf"), "63", pdf});
        QVERIFY2(code == 0, qPrintable(errors));
        const auto words = test::pdfWords(pdf);
        QVERIFY(!test::findText(words, QStringLiteral("20,3 t")).isEmpty());
        QVERIFY(!test::findText(words, QStringLiteral("Registr / Register: —")).isEmpty());
    }

    // A site that wrote its own company into the template gets no warning.
    void exampleIssuerWarnsUntilTheSiteWritesItsOwn() {
        QTemporaryDir place;
        writeLogon(place);
        const QString program = place.filePath(QStringLiteral("program"));
        test::installProgram(program);
        // The layout is read from the source tree, and checking that it contains "Vzorová firma"
        // guards against the replacements silently matching nothing.
        QByteArray layout =
            test::readFile(TestDatabase::sourceDir() + QStringLiteral("/fr3/vaha1.fr3"));
        QVERIFY(layout.contains("Vzorová firma"));
        layout.replace("Vzorová firma a.s.", "Agro Kyjov a.s.");
        layout.replace("Vzorová certifikace", "Certifikace CZ");
        // The edited copy overwrites the installed program's template, which the run below reads.
        test::writeFile(program + QStringLiteral("/fr3/vaha1.fr3"), layout);

        const QString pdf = place.filePath(QStringLiteral("note.pdf"));
        const auto [code, errors] = run(place, {QStringLiteral("--pdf"), "61", pdf});
        QVERIFY2(code == 0, qPrintable(errors));
        // With both example texts replaced there must be no prefixed line at all, and the
        // replacement company must appear in the PDF.
        QVERIFY2(!errors.contains(QStringLiteral("vahaPLX --pdf")), qPrintable(errors));
        QVERIFY(!test::findText(test::pdfWords(pdf), QStringLiteral("Agro Kyjov a.s.")).isEmpty());
    }
};

QTEST_MAIN(TestPdfCommand)
#include "tst_pdf_command.moc"
