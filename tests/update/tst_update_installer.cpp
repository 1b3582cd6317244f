// The installer keeps the site's template through any number of updates, and tools/publish
// signs only what the workstations will accept.
#include "support/testutil.h"
#include "update/signature.h"
#include "update/versionfile.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha::test;

namespace {

// The bytes of a file, or nothing when it is not there.
QByteArray contentOf(const QString& path) {
    // Opening fails when the file does not exist, so a missing file comes back as an empty array
    // rather than as an error.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "name=content;…" for every file under `dir`, sorted, hidden ones included.
QString listing(const QString& dir) {
    // Names are sorted and hidden files are included, so the joined text has a fixed order and can
    // be compared verbatim. For example, vaha1.fr3 holding S and vaha1.fr3.new holding T3 give
    // "vaha1.fr3=S;vaha1.fr3.new=T3".
    QStringList entries;
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        entries << name + '=' + QString::fromUtf8(readFile(d.filePath(name)));
    return entries.join(';');
}

} // namespace

class TestInstaller : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Counts the builds made so far in this test object, so each installer is packed in a
    // directory of its own under m_tmp.
    int m_builds = 0;

    // An installer of a program and the template `templateText`, with build counter `counter`.
    QString makeInstaller(const QByteArray& templateText, int counter = 1) {
        // The pre-increment makes the first call use build1/. A third call writes build3/ and a
        // program whose second line reads "# build 3", so successive installs differ.
        const QString build = m_tmp.path() + QString("/build%1/").arg(++m_builds);
        writeFile(build + "vahaPLX", "#!/bin/sh\n# build " + QByteArray::number(m_builds) + '\n');
        writeFile(build + "fr3/vaha1.fr3", templateText);
        // makeinstaller packs the program and the whole fr3 directory into setupvahaplx.run,
        // stamped with the given build counter.
        const ToolRun made =
            runTool(sourceTool("installer/makeinstaller"),
                    {"--output", build + "setupvahaplx.run", "--program", build + "vahaPLX",
                     "--files", build + "fr3", "--build-counter", QString::number(counter)});
        // A failed run yields an empty path, which callers test with isEmpty before using the
        // installer.
        return made.exitCode == 0 ? build + "setupvahaplx.run" : QString();
    }

private Q_SLOTS:
    // Steps: "install T" installs a build whose template reads T; "write F=T" is the site
    // writing file F of fr3/. Afterwards fr3/ holds exactly `files`.
    void siteTemplateSurvivesUpdates_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("files");
        QTest::newRow("first installation") << "install T1"
                                            << "vaha1.fr3=T1";
        QTest::newRow("unchanged template replaced") << "install T1; install T2; install T3"
                                                     << "vaha1.fr3=T3";
        QTest::newRow("same build twice") << "install T1; install T1"
                                          << "vaha1.fr3=T1";
        // Once the site has its own vaha1.fr3, every later install keeps it and puts the shipped
        // template beside it as vaha1.fr3.new. After T3 the .new file holds T3, not T2.
        QTest::newRow("site's template kept through two updates")
            << "install T1; write vaha1.fr3=S; install T2; install T3"
            << "vaha1.fr3=S;vaha1.fr3.new=T3";
        // Here the site copies T2 into vaha1.fr3, which is the template the last install shipped.
        // The next install may therefore overwrite it, and no .new file remains.
        QTest::newRow("template adopted from .new is replaced again")
            << "install T1; write vaha1.fr3=S; install T2; write vaha1.fr3=T2; install T3"
            << "vaha1.fr3=T3";
        QTest::newRow("site went back to the shipped template")
            << "install T1; write vaha1.fr3=S; write vaha1.fr3=T1; install T2"
            << "vaha1.fr3=T2";
        // There was no earlier install to compare X with, so X is kept and T1 goes to .new. The
        // .bak file that was already there is not touched.
        QTest::newRow("installation from before the record: kept, old backup untouched")
            << "write vaha1.fr3=X; write vaha1.fr3.bak=OLD; install T1"
            << "vaha1.fr3=X;vaha1.fr3.bak=OLD;vaha1.fr3.new=T1";
        // Each time the site's edit of .new would be overwritten, it is saved first. E1 becomes
        // .new.bak, and E2 gets .new.bak.1 so that E1 is not lost.
        QTest::newRow("site's edits of .new backed up, each under its own name")
            << "install T1; write vaha1.fr3=S; install T2; write vaha1.fr3.new=E1; install T3; "
               "write vaha1.fr3.new=E2; install T4"
            << "vaha1.fr3=S;vaha1.fr3.new=T4;vaha1.fr3.new.bak=E1;vaha1.fr3.new.bak.1=E2";
    }
    void siteTemplateSurvivesUpdates() {
        QFETCH(QString, steps);
        QFETCH(QString, files);
        QTemporaryDir prog;
        // For an install step, the text after the 8-character prefix "install " is the template:
        // "install T2" builds with "T2".
        for (const QString& step : steps.split(';', Qt::SkipEmptyParts)) {
            const QString s = step.trimmed();
            if (s.startsWith("install ")) {
                const QString installer = makeInstaller(s.mid(8).toUtf8());
                QVERIFY(!installer.isEmpty());
                const ToolRun installed =
                    runTool(installer, {"/DIR=" + prog.path() + '/', "/NOSTART"});
                QVERIFY2(installed.exitCode == 0, installed.errors.constData());
            } else {
                QVERIFY(s.startsWith("write "));
                // For "write vaha1.fr3=S", mid(6) gives "vaha1.fr3=S" and its part before '='
                // names the file. The content comes from the whole step after the first '=', here
                // "S".
                const QString file = s.mid(6).section('=', 0, 0);
                writeFile(prog.path() + "/fr3/" + file, s.section('=', 1).toUtf8());
            }
        }
        QCOMPARE(listing(prog.path() + "/fr3"), files);
        // The program is replaced every time; nothing of the installation is left over.
        QVERIFY(readFile(prog.path() + "/vahaPLX").startsWith("#!/bin/sh\n# build "));
        // Lists every entry of the program directory, hidden ones included, so any leftover
        // working file whose name contains ".setupvahaplx" fails the check and is printed.
        const QStringList hidden =
            QDir(prog.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(hidden.filter(".setupvahaplx").isEmpty(), qPrintable(hidden.join(' ')));
    }

    // tools/publish signs only an installer that workstations would take.
    void publishRefuses_data() {
        QTest::addColumn<int>("publishedCounter"); // 0: nothing published yet
        QTest::addColumn<int>("counter");
        QTest::addColumn<bool>("sameInstaller");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("first publication") << 0 << 3 << false << 0;
        QTest::newRow("a newer build") << 3 << 4 << false << 0;
        QTest::newRow("the same installer again (renewal)") << 3 << 3 << true << 0;
        // A counter of 0 builds an installer without a counter, which publish refuses even when
        // nothing was published before.
        QTest::newRow("an installer without a counter") << 0 << 0 << false << 1;
        QTest::newRow("an older build") << 3 << 2 << false << 1;
        // The counter equals the published one, but the installer is freshly built and its program
        // text differs. Only the very same installer may be published again under an existing
        // counter.
        QTest::newRow("another installer with the same counter") << 3 << 3 << false << 1;
    }
    void publishRefuses() {
        QFETCH(int, publishedCounter);
        QFETCH(int, counter);
        QFETCH(bool, sameInstaller);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        const QString keys = dir.path() + "/keys/";
        const QString served = dir.path() + "/www/";
        QCOMPARE(runTool(sourceTool("update-key"), {"new", keys}).exitCode, 0);
        QString installer;
        // When a first publication is wanted, it is made with a 5-day validity. Its version file
        // is then captured as `before`, so a refusal can be shown to leave it byte for byte.
        if (publishedCounter > 0) {
            installer = makeInstaller("T", publishedCounter);
            QCOMPARE(runTool(sourceTool("publish"),
                             {"--key", keys + "update.key", "--valid-days", "5", installer, served})
                         .exitCode,
                     0);
        }
        const QByteArray before = contentOf(served + "setupvahaplx.ver");
        // For the renewal row, `installer` still names the file already published, so the
        // identical bytes are offered again.
        if (!sameInstaller)
            installer = makeInstaller("T", counter);

        const ToolRun published =
            runTool(sourceTool("publish"), {"--key", keys + "update.key", installer, served});
        QVERIFY2(published.exitCode == exitCode, published.errors.constData());
        const QByteArray after = contentOf(served + "setupvahaplx.ver");
        if (exitCode != 0) {
            QCOMPARE(after, before); // nothing published
            return;
        }
        // The version file must open with the public half of the key that update-key generated.
        // Its signed text is split on CRLF to read back the counter and the length.
        const auto key = vaha::update::parsePublicKey(readFile(keys + "update.pub"));
        QVERIFY(key);
        const auto opened = vaha::update::openSignedFile(after, *key);
        QCOMPARE(opened.status, vaha::update::SignatureStatus::Valid);
        QString problem;
        const auto build = vaha::update::parsePublishedBuild(
            QString::fromLatin1(opened.text).split("\r\n"), u"setupvahaplx.run", &problem);
        QVERIFY2(build, qPrintable(problem));
        QCOMPARE(build->buildCounter, counter);
        QCOMPARE(build->installerLength, readFile(installer).size());
        QCOMPARE(readFile(served + "setupvahaplx.run"), readFile(installer));
        // One day either side of 90 is allowed, because daysTo counts whole days between moments
        // taken at slightly different times.
        QVERIFY(qAbs(QDateTime::currentDateTimeUtc().daysTo(build->expires) - 90) <= 1);
    }

    void publishNeedsTheKey() {
        const QString installer = makeInstaller("T", 1);
        QTemporaryDir served;
        // Without --key, publish exits with 2, which is distinct from the refusal code 1. The
        // served directory stays empty, hidden files included.
        QCOMPARE(runTool(sourceTool("publish"), {installer, served.path()}).exitCode, 2);
        QCOMPARE(QDir(served.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestInstaller)
#include "tst_update_installer.moc"
