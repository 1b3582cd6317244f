/*
 * Exercises the file helpers against real files in one temporary directory that every slot shares:
 * copying with the modification time kept, reading file dates, locating the program and the export
 * folder, reading and writing cp1250 lines, error texts, splitting command lines and starting
 * programs. Each slot writes its inputs with the test support helpers, calls the function under
 * test, then reads the results back from disk. The directory is not cleared between slots, so each
 * slot uses its own file names. The export-folder slot points HOME and XDG_CONFIG_HOME at a
 * scratch directory and puts them back right after the call, before its comparisons.
 */
#include "support/testutil.h"
#include "util/error.h"
#include "util/fileutil.h"
#include "util/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace vaha;
using vaha::test::readFile;
using vaha::test::setMtime;
using vaha::test::writeFile;

class TestFileUtil : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Joins a bare name onto the temporary directory; names containing slashes, such as
    // no/such/dir/x, point into subdirectories the tests never create.
    QString path(const QString& name) const { return m_tmp.path() + u'/' + name; }

private Q_SLOTS:
    void copyKeepsContentAndEvenSecondsTime() {
        QByteArray content;
        // char(i * 7) wraps every 256 steps, and because 7 is odd each cycle visits every byte
        // value, zero included, so the copy cannot rely on text-only data.
        for (int i = 0; i < 40000; ++i) // more than two buffers
            content.append(char(i * 7));
        writeFile(path("src.ini"), content);
        setMtime(path("src.ini"), 1700000001);               // odd second
        writeFile(path("dst.txt"), QByteArray(100000, 'x')); // longer file is overwritten
        QVERIFY(copyFileKeepDate(path("src.ini"), path("dst.txt")));
        // Comparing the whole content proves the 100000-byte target was cut down to 40000 bytes,
        // not just overwritten at its start.
        QCOMPARE(readFile(path("dst.txt")), content);
        // The source says 1700000001 and the copy 1700000000: the odd second is rounded down to
        // the even one below it.
        QCOMPARE(QFileInfo(path("dst.txt")).lastModified().toSecsSinceEpoch(), 1700000000);
        // fileAgeDate must agree with the file system's time once fromDateTimeValue converts its
        // date value back.
        QCOMPARE(fromDateTimeValue(fileAgeDate(path("dst.txt"))),
                 QDateTime::fromSecsSinceEpoch(1700000000));
    }

    void copyEmptyAndMissingSource() {
        writeFile(path("empty"), QByteArray());
        // Zero bytes read still counts as success and yields an empty destination file.
        QVERIFY(copyFileKeepDate(path("empty"), path("empty.copy")));
        QCOMPARE(QFileInfo(path("empty.copy")).size(), 0);
        // A missing source returns false and must leave no destination file behind.
        QVERIFY(!copyFileKeepDate(path("missing"), path("never")));
        QVERIFY(!QFile::exists(path("never")));
        // Directories on the destination path are not created, so the copy fails.
        QVERIFY(!copyFileKeepDate(path("empty"), path("no/such/dir/x")));
    }

    void fileDatesOfDirectoriesAndMissingPaths() {
        QDir(m_tmp.path()).mkdir(QStringLiteral("sub"));
        // An even second, so no rounding can hide a wrong result.
        setMtime(path("sub"), 1600000002);
        QCOMPARE(fromDateTimeValue(findFileDate(path("sub"))),
                 QDateTime::fromSecsSinceEpoch(1600000002));
        // fileAgeDate gives 0.0 for a directory, the same value both functions give for a missing
        // path, while findFileDate does date directories.
        QCOMPARE(fileAgeDate(path("sub")), 0.0);
        QCOMPARE(findFileDate(path("nothing")), 0.0);
        QCOMPARE(fileAgeDate(path("nothing")), 0.0);
    }

    void programDirectoryEndsWithSeparator() {
        // Callers append a file name directly to the result, as the next check does with the
        // program's own file name.
        QVERIFY(programDirectory().endsWith(u'/'));
        QVERIFY(QFileInfo(programDirectory() + QFileInfo(programFilePath()).fileName()).isFile());
    }

    // An export proposes a folder that exists: the documents folder where there is one, else
    // home; never the current directory (the program's).
    void exportDirectoryExists_data() {
        QTest::addColumn<bool>("documentsFolder");
        QTest::newRow("documents folder") << true;
        QTest::newRow("no documents folder") << false;
    }
    void exportDirectoryExists() {
        QFETCH(bool, documentsFolder);
        QTemporaryDir home;
        // Both variables are saved because Qt looks up the documents folder from the user's
        // configuration directory and HOME; pointing both into a fresh directory keeps the real
        // user's folders out of the result.
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        if (documentsFolder)
            QVERIFY(QDir(home.path()).mkpath("Documents"));
        // The variables are restored immediately after this call, before any check can end the
        // slot.
        const QString proposed = userExportDirectory();
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        // Without a Documents folder the home folder itself is expected, never a Documents path
        // that does not exist.
        QCOMPARE(proposed, documentsFolder ? home.filePath("Documents") : home.path());
        QVERIFY(QFileInfo(proposed).isDir());
    }

    void linesReadAndWrittenInCp1250() {
        // The input mixes CR LF, a bare LF, an empty line and a bare CR; each kind of break must
        // end a line.
        writeFile(path("lines.txt"), QByteArray("A;Sklad \xe8. 1\r\nB\n\nC\rD\r\n"));
        // The final CR LF ends line D without adding an empty sixth entry, while the empty line
        // between B and C is kept.
        QCOMPARE(readLinesCp1250(path("lines.txt")),
                 (QStringList{"A;Sklad č. 1", "B", "", "C", "D"}));
        writeLinesCp1250(path("out.txt"), {QStringLiteral("BEGIN;"), QStringLiteral("Váha")});
        // Writing ends every line, the last included, with CR LF and stores á as one byte.
        QCOMPARE(readFile(path("out.txt")), QByteArray("BEGIN;\r\nV\xe1ha\r\n"));
        // Written again, shorter: nothing of the longer text is left behind.
        writeLinesCp1250(path("out.txt"), {QStringLiteral("A")});
        QCOMPARE(readFile(path("out.txt")), QByteArray("A\r\n"));
    }

    void fileErrorsCarryThePlatformTexts() {
        try {
            readLinesCp1250(path("missing.txt"));
            // QFAIL is reached only if nothing was thrown.
            QFAIL("no error");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Cannot open file \"")),
                     qPrintable(e.message()));
            // The reason as the C library words it in the regional settings (the tests run
            // in Czech): Qt would give its own English text.
            QVERIFY2(e.message().endsWith(QString::fromLocal8Bit(std::strerror(ENOENT))),
                     qPrintable(e.message()));
            QVERIFY2(!e.message().contains(QStringLiteral("No such file")),
                     qPrintable(e.message()));
        }
        try {
            // A path inside a missing directory fails when the file is created, giving the create
            // wording rather than the open wording.
            writeLinesCp1250(path("no/dir/aa.txt"), {QStringLiteral("x")});
            QFAIL("no error");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Cannot create file \"")),
                     qPrintable(e.message()));
        }
        // A line that cp1250 cannot hold is refused before the file is touched.
        writeFile(path("keep.txt"), "old");
        // The emoji has no cp1250 byte, so the call throws before the file is opened; "old"
        // surviving shows the file was never truncated.
        QVERIFY_THROWS_EXCEPTION(Error, writeLinesCp1250(path("keep.txt"), {QStringLiteral("😀")}));
        QCOMPARE(readFile(path("keep.txt")), QByteArray("old"));
    }

    void commandLinesSplitLikeTheInstallerExpects() {
        // Quotes group text containing spaces and are removed, even when they open in the middle
        // of a token such as /DIR=.
        QCOMPARE(splitCommandLine(QStringLiteral("setupvahaplx.run /DIR=\"/opt/váha plx/\"")),
                 (QStringList{"setupvahaplx.run", "/DIR=/opt/váha plx/"}));
        // Runs of spaces count as one separator, leading and trailing spaces give nothing, and two
        // quotes with nothing between them give an empty argument.
        QCOMPARE(splitCommandLine(QStringLiteral("  a   \"\"  b ")), (QStringList{"a", "", "b"}));
    }

    void startProgramRunsAndReportsMissing() {
        const QString script = path("hello.sh");
        // The script writes its first argument into the file named by its second, so the output
        // shows whether the quoted "a b" arrived as a single argument.
        writeFile(script, "#!/bin/sh\necho \"$1\" > \"$2\"\n");
        // The script is started directly, so it needs the owner's execute bit.
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        QVERIFY(startProgram(QStringLiteral("\"%1\" \"a b\" \"%2\"").arg(script, path("out")),
                             false, true));
        // The output is read as soon as startProgram returns, so this check relies on the script
        // having finished by then.
        QCOMPARE(readFile(path("out")), QByteArray("a b\n"));
        // A program that cannot be found gives false rather than throwing.
        QVERIFY(!startProgram(QStringLiteral("no-such-program-anywhere"), true, false));
        // An empty command line also gives false.
        QVERIFY(!startProgram(QString(), false, false));
    }
};

QTEST_GUILESS_MAIN(TestFileUtil)
#include "tst_fileutil.moc"
