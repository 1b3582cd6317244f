// vahaPLX's command line: --help and --version answer without a display, a window or a
// connection; --pdf still parses its own arguments.
#include "support/testutil.h"
#include "update/signature.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using vaha::test::writeFile;

namespace {

// exitCode stays −1 when run() times out or the program does not exit normally, and any comparison
// with 0 or 2 then fails.
struct Answer {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
    QTemporaryDir m_site;
    // It listens on a free localhost port. Both ports in the ini point here, so any connection the
    // program tries would be queued on this listener.
    QTcpServer m_database; // where ../trivon05.ini points: nothing may connect here

    // Runs the program in a site's working directory with no display.
    Answer run(const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM, the program has no display to open
        // a window on, so an answer that needs one shows up here.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        p.setProcessEnvironment(env);
        // From this directory, ../trivon05.ini and sklady.txt (both written in initTestCase) are
        // the ones the program finds.
        p.setWorkingDirectory(m_site.path() + "/program");
        p.start(VAHA_TEST_PROGRAM, arguments);
        // On timeout the default Answer is returned, with empty out and err.
        if (!p.waitForFinished(30000))
            return {};
        // A crash counts as −1, whatever exit code the process left behind.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // The key the build was configured with (VAHA_UPDATE_PUBLIC_KEY): its id, marked and
    // warned of when it is the development key; "žádný" without one.
    QString versionAnswer() const {
        QString key = "žádný (aktualizace nejsou nastaveny)";
        QString warning;
        const QString configured = VAHA_TEST_UPDATE_PUBLIC_KEY;
        // With no key configured, the key text stays as the default and no warning is added.
        if (!configured.isEmpty()) {
            const QByteArray file = vaha::test::readFile(configured);
            key = vaha::update::keyIdText(vaha::update::parsePublicKey(file)->keyId);
            // The development key is recognised by its file's exact bytes. On a match the id is
            // marked and the warning follows all four lines.
            if (file == vaha::test::readFile(VAHA_TEST_SOURCE_DIR "/keys/development.pub")) {
                key += " (vývojový klíč)";
                warning = "Varování: program důvěřuje vývojovému klíči, jehož tajná část je "
                          "veřejně v repozitáři. Aktualizaci tak může podepsat kdokoli; toto "
                          "sestavení nepatří na pracoviště.\n";
            }
        }
        // The program file's own SHA-256, as an inspector compares it with the published one.
        const QString sha256 =
            QString::fromLatin1(QCryptographicHash::hash(vaha::test::readFile(VAHA_TEST_PROGRAM),
                                                         QCryptographicHash::Sha256)
                                    .toHex());
        // The comparison is exact, so every line, including its trailing newline, has to match.
        return QString("vahaPLX %1, sestavení %2\nKlíč aktualizací: %3\nSHA-256 programu: %4\n")
                   .arg(VAHA_TEST_VERSION)
                   .arg(VAHA_TEST_BUILD_COUNTER)
                   .arg(key, sha256) +
               warning;
    }

private Q_SLOTS:
    void initTestCase() {
        // Port 0 lets the system pick a free port.
        QVERIFY(m_database.listen(QHostAddress::LocalHost, 0));
        const QByteArray port = QByteArray::number(m_database.serverPort());
        writeFile(m_site.path() + "/trivon05.ini",
                  "[LogON]\r\nIP=127.0.0.1\r\nSQLport=" + port + "\r\nOPENport=" + port + "\r\n");
        writeFile(m_site.path() + "/program/sklady.txt", "1;Sklad\r\n");
    }

    void information_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("version");
        QTest::newRow("--version") << QStringList{"--version"} << true;
        QTest::newRow("-v") << QStringList{"-v"} << true;
        // A leading /ES still lets --version answer.
        QTest::newRow("after /ES") << QStringList{"/ES", "--version"} << true;
        QTest::newRow("--help") << QStringList{"--help"} << false;
        QTest::newRow("-h") << QStringList{"-h"} << false;
    }
    void information() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, version);
        const Answer answer = run(arguments);
        QCOMPARE(answer.exitCode, 0);
        QCOMPARE(answer.err, QString());
        if (version) {
            QCOMPARE(answer.out, versionAnswer());
        } else {
            // The help text is only checked for these fragments: each option has to be listed.
            for (const char* part : {"[/ES]", "--pdf <ID SOUBOR>", "-v, --version", "-h, --help"})
                QVERIFY2(answer.out.contains(part), qPrintable(answer.out));
        }
        QVERIFY(!m_database.waitForNewConnection(0)); // nothing connected anywhere
    }

    // An unknown option beside --help gives no help. The program exits with 2, puts its prefix and
    // the option's name on stderr, and writes nothing to stdout.
    void unknownOptionBesideHelp() {
        const Answer answer = run({"--help", "--no-such-option"});
        QCOMPARE(answer.exitCode, 2);
        QVERIFY2(answer.err.startsWith("vahaPLX: ") && answer.err.contains("no-such-option"),
                 qPrintable(answer.err));
        QCOMPARE(answer.out, QString());
    }

    // --pdf takes its arguments as before, also "--help" after it.
    void pdfParsesItsOwnArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("without file") << QStringList{"--pdf", "5"};
        QTest::newRow("help after --pdf") << QStringList{"--pdf", "--help"};
        QTest::newRow("id that is no number") << QStringList{"--pdf", "x", "out.pdf"};
    }
    void pdfParsesItsOwnArguments() {
        QFETCH(QStringList, arguments);
        const Answer answer = run(arguments);
        // Exit code 2 with the "vahaPLX --pdf: " prefix shows that --pdf's own parser rejected the
        // arguments. In the second row, --help is taken as --pdf's argument rather than printing
        // help.
        QCOMPARE(answer.exitCode, 2);
        QVERIFY2(answer.err.contains("vahaPLX --pdf: "), qPrintable(answer.err));
        QCOMPARE(answer.out, QString());
        QVERIFY(!m_database.waitForNewConnection(0));
    }
};

// A guiless main means the test runner itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
