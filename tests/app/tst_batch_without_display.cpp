// The batch commands need no window system: run from cron or over ssh there is no display and
// no QT_QPA_PLATFORM. One that draws nothing (the check, a summary into CSV) loads no platform
// at all, so even a platform that does not exist is no matter to it; one that draws (the note,
// a summary into PDF) draws offscreen, also beside a display it could not reach.
#include "support/testdatabase.h"
#include "support/testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

class TestBatchWithoutDisplay : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_place; // program/ (the installed program), work/, trivon05.ini

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_place.isValid());
        QVERIFY(QDir(m_place.path()).mkpath(QStringLiteral("work")));
        test::installProgram(m_place.filePath(QStringLiteral("program")));
        m_db = std::make_unique<TestDatabase>();
        m_db->exec(QStringLiteral(
            "insert into vazlab (id, cislodokla, datum, komodita, nazevpodni, brutto, tara, "
            "netto) values (61, 1, '2025-03-03', 'PSE', 'Farma Žeravice s.r.o.', 30000, 9700, "
            "20300)"));
        test::writeFile(m_place.filePath(QStringLiteral("trivon05.ini")), m_db->logonSection());
    }

    void commandsRun_data() {
        QTest::addColumn<QStringList>("arguments"); // "OUT" stands for the output file
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("exitCode");
        struct Command {
            const char* name;
            QStringList arguments;
            bool draws;
            int exitCode; // the check finds the ticket the test saved without the program
        };
        const Command commands[] = {
            {"--verify", {"--verify"}, false, 1},
            {"--summary into CSV", {"--summary", "2025-03-01", "2025-03-31", "OUT.csv"}, false, 0},
            {"--summary into PDF", {"--summary", "2025-03-01", "2025-03-31", "OUT.pdf"}, true, 0},
            {"--pdf", {"--pdf", "61", "OUT.pdf"}, true, 0},
        };
        for (const Command& c : commands) {
            // runWithoutDisplay leaves out DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM.
            QTest::addRow("%s, no display", c.name) << c.arguments << QStringList{} << c.exitCode;
            QTest::addRow("%s, a display it cannot reach", c.name)
                << c.arguments << QStringList{"DISPLAY=:97"} << c.exitCode;
            if (!c.draws) {
                QTest::addRow("%s, a platform that does not exist", c.name)
                    << c.arguments << QStringList{"QT_QPA_PLATFORM=no-such-platform"} << c.exitCode;
            }
        }
    }
    void commandsRun() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(int, exitCode);
        const QString out = m_place.filePath(QStringLiteral("work/out"));
        for (QString& argument : arguments)
            argument.replace(QStringLiteral("OUT"), out);
        const QString file = arguments.size() > 1 ? arguments.last() : QString();
        if (!file.isEmpty())
            QFile::remove(file);
        const auto [code, errors] = test::runWithoutDisplay(
            m_place.filePath(QStringLiteral("program/vahaPLX")),
            m_place.filePath(QStringLiteral("work")), arguments, environment);
        QVERIFY2(code == exitCode, qPrintable(errors));
        QVERIFY(file.isEmpty() || QFile(file).size() > 0);
        for (const QString& windowSystem :
             {QStringLiteral("qt.qpa"), QStringLiteral("platform plugin"),
              QStringLiteral("display"), QStringLiteral("xcb")})
            QVERIFY2(!errors.contains(windowSystem, Qt::CaseInsensitive), qPrintable(errors));
    }

    // The help speaks Czech, Qt's own words of the command line too.
    void helpInCzech() {
        QProcess program;
        program.setWorkingDirectory(m_place.filePath(QStringLiteral("work")));
        program.start(m_place.filePath(QStringLiteral("program/vahaPLX")),
                      {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        const QString help = QString::fromUtf8(program.readAllStandardOutput());
        for (const QString& word : {QStringLiteral("Použití:"), QStringLiteral("Volby:"),
                                    QStringLiteral("Vypíše tuto nápovědu")})
            QVERIFY2(help.contains(word), qPrintable(help));
        QVERIFY2(!help.contains(QStringLiteral("Usage:")), qPrintable(help));
    }
};

QTEST_GUILESS_MAIN(TestBatchWithoutDisplay)
#include "tst_batch_without_display.moc"
