// The update check against a local HTTP server: the published time against the program file's
// time, verze.log, the installer download and its promised length and hash, the signature and
// the other refusals, and the cases without a version file. The check is driven through its
// signals, as the main window drives it. Each check's log line names the installed version.
#include "installedprogram.h"
#include "localhttpserver.h"
#include "signedversion.h"
#include "support/testutil.h"
#include "update/selfupdate.h"
#include "update/trustedkey.h"
#include "update/updatecheck.h"
#include "util/cp1250.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using namespace vaha::test;
using namespace vaha::update;

// The test data below are Qt values made once at load; no static depends on another.
// clazy:excludeall=non-pod-global-static
namespace {

// "{LOCAL}" is the program file's time as text, "{LOCAL+1}" one second later, "{LOCAL16}"
// its first 16 characters.
QString expand(QString text) {
    // The three tokens never overlap: "{LOCAL}" needs the closing brace right after LOCAL, so it
    // cannot match inside "{LOCAL+1}" or "{LOCAL16}", and the order of the replacements does not
    // change the result.
    text.replace("{LOCAL+1}", localText(kInstalledTime + 1));
    text.replace("{LOCAL16}", localText(kInstalledTime).left(16));
    text.replace("{LOCAL}", localText(kInstalledTime));
    return text;
}

// A program directory with the installed program file.
struct Installation {
    // The program directory lives only as long as the Installation, so each test row gets a fresh,
    // empty directory.
    QTemporaryDir tmp;
    // The directory ends in '/', so path() simply appends a file name, and settings() passes it
    // with that slash as the program directory.
    QString dir() const { return tmp.path() + '/'; }
    QString path(const QString& name) const { return dir() + name; }
    // Passing false leaves the directory without vahaPLX, for the row where a missing program file
    // must count as 1899-12-30.
    explicit Installation(bool withProgram = true) {
        if (withProgram)
            writeInstalledProgram(path("vahaPLX"), "installed program");
    }
};

// The installer's bytes go into every Promise, so its length and SHA-256 are what the signed
// version files promise.
const QByteArray kInstaller = "#!/bin/sh\necho new build\n";

// A version file whose text is `text` with the third line replaced by `hashLines`.
QByteArray withHashLines(const Promise& p, const QByteArray& hashLines) {
    // Splitting on '\n' leaves each line but the last ending in '\r', so index 2 is the hash line
    // after "[vahaPLX]" and the second line. Adding '\r' restores the CRLF ending. hashLines may
    // itself hold "\r\n" and so stand for several lines. The result is signed again, so the
    // signature is valid and only the hash lines are under test.
    QList<QByteArray> lines = versionText(p).split('\n');
    lines[2] = hashLines + '\r';
    return signedWith(lines.join('\n'));
}

// Result letters: the three the menu knows, U for no version file obtained, S for updates not
// set up (no key), R for refused and F for failed.
QString letter(const CheckOutcome& outcome) {
    // Connection maps to "E", the letter the installer rows expect when the download fails, breaks
    // off or does not match the promise.
    switch (outcome.result) {
    case CheckResult::Newer:
        return "A";
    case CheckResult::NotNewer:
        return "N";
    case CheckResult::Unreachable:
        return "U";
    case CheckResult::NotSetUp:
        return "S";
    case CheckResult::Connection:
        return "E";
    case CheckResult::Refused:
        return "R";
    case CheckResult::Failed:
        return "F";
    }
    // A result outside the listed cases gives "?", which matches no expected letter, so the
    // comparison fails visibly.
    return "?";
}

// The update log lines written while a check runs.
QStringList& updateLogLines() {
    // Filled by captureUpdateLog while a check runs and cleared by check() before each run, so it
    // holds only the current check's lines.
    static QStringList lines;
    return lines;
}
void captureUpdateLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // Only the "vaha.update" category is kept. Other messages are dropped while this handler is
    // installed, because they are not passed on to the previous handler.
    if (QByteArrayView(context.category) == "vaha.update")
        updateLogLines().append(message);
}

} // namespace

// One local server serves every test function. init() removes both served files, so each row sees
// only what it sets itself.
class TestCheckNewVersion : public QObject {
    Q_OBJECT
    LocalHttpServer m_server;

    // Points the check at the temporary installation and the local server, trusts the tests' own
    // public key and reports kInstalledBuild as installed. That is build 7, as the refusal texts
    // show, so the Promise default Build=8 counts as newer.
    CheckSettings settings(const Installation& inst, bool download) const {
        CheckSettings s;
        s.programDirectory = inst.dir();
        s.baseUrl = m_server.baseUrl();
        s.baseName = "setupvahaplx";
        s.programFileName = "vahaPLX";
        s.download = download;
        s.trustedKey = testKeys().publicKey;
        s.installedBuild = kInstalledBuild;
        return s;
    }

    // Runs a check to its end; false when it does not end in time.
    static bool run(UpdateCheck& check) {
        // The spy exists before start(), so a finished signal emitted inside start() is caught.
        // Such a synchronous finish counts as a failure, because the check must report later,
        // through the event loop.
        QSignalSpy finished(&check, &UpdateCheck::finished);
        check.start();
        if (!finished.isEmpty())
            return false; // never from inside start()
        // Waits up to 30 s for exactly one finished signal, and then requires that the check no
        // longer calls itself running.
        return QTest::qWaitFor([&] { return finished.size() == 1; }, 30000) && !check.isRunning();
    }

    CheckOutcome m_outcome;
    // Installs the capturing handler only for the duration of the run and restores the previous
    // one afterwards. The outcome is stored in m_outcome even when the check did not end in time.
    bool check(const CheckSettings& s) {
        UpdateCheck check(s);
        updateLogLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureUpdateLog);
        const bool ended = run(check);
        qInstallMessageHandler(previous);
        m_outcome = check.outcome();
        return ended;
    }
    // The check's one log line names the installed program's version.
    static bool loggedInstalledVersion() {
        // Exactly one vaha.update line is expected, and it must contain ": nainstalována "
        // followed by the program file's time as text.
        return updateLogLines().size() == 1 &&
               updateLogLines()[0].contains(": nainstalována " + localText(kInstalledTime) + ", ");
    }
    bool check(const Installation& inst, bool download) { return check(settings(inst, download)); }

private Q_SLOTS:
    // selfUpdateEnvironment() is shared, process-wide state. Resetting it after every test keeps
    // settingsOfTheProgram's overrides from reaching later tests.
    void cleanup() { selfUpdateEnvironment() = {}; }

    // Runs before every row, so a row that sets no version file or installer finds the server
    // answering without them.
    void init() {
        m_server.remove("/soubory/setupvahaplx.ver");
        m_server.remove("/soubory/setupvahaplx.run");
    }

    // Without downloading the installer: the texts, the comparison and the report.
    void versionTexts_data() {
        // secondLine becomes the version file's second line after expand(). remote and local are
        // the texts expected in verze.log, and result is the expected letter.
        QTest::addColumn<QString>("secondLine");
        QTest::addColumn<bool>("programInstalled");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("local");
        QTest::newRow("equal texts") << "vahaPLX {LOCAL}.000" << true << "N"
                                     << "{LOCAL}"
                                     << "{LOCAL}";
        // The remote text is the second line with the program name and the ".000" tail stripped,
        // here one second later than the local text, so it is newer.
        QTest::newRow("one second later") << "vahaPLX {LOCAL+1}.000" << true << "A"
                                          << "{LOCAL+1}"
                                          << "{LOCAL}";
        // The program name is matched regardless of case.
        QTest::newRow("program name in another case marks too")
            << "VAHAplx {LOCAL+1}.000" << true << "A"
            << "{LOCAL+1}"
            << "{LOCAL}";
        // Blanks and tabs around the name, the time and ".000" are trimmed away, leaving exactly
        // the local text, so the result is "not newer".
        QTest::newRow("blanks and tabs around the parts")
            << " vahaPLX \t{LOCAL} .000 \t" << true << "N"
            << "{LOCAL}"
            << "{LOCAL}";
        // Without the program name at the start, the remote text is empty. An empty text is not
        // greater than the local one, so the result is N.
        QTest::newRow("without the program name the text is empty")
            << "{LOCAL+1}.000" << true << "N"
            << ""
            << "{LOCAL}";
        // "x.000 2099-01-01 00:00:00": the part after the first ".000", trimmed, becomes the
        // remote text, and it is greater than the local text.
        QTest::newRow("without the program name: what follows the first .000")
            << "x.000 2099-01-01 00:00:00" << true << "A"
            << "2099-01-01 00:00:00"
            << "{LOCAL}";
        QTest::newRow("missing program file counts as 1899-12-30")
            << "vahaPLX 2000-01-01 00:00:00.000" << false << "A"
            << "2000-01-01 00:00:00"
            << "1899-12-30 00:00:00";
        // The remote text is not parsed as a date. "2024-5-1 00:00:00" is compared character by
        // character with the local text, and the row expects it to count as newer.
        QTest::newRow("compared as text, not as a date")
            << "vahaPLX 2024-5-1 00:00:00.000" << true << "A"
            << "2024-5-1 00:00:00"
            << "{LOCAL}";
        // The first 16 characters of the local text are a proper prefix of it, and a prefix sorts
        // before the full text, so the result is N.
        QTest::newRow("a prefix is smaller") << "vahaPLX {LOCAL16}.000" << true << "N"
                                             << "{LOCAL16}"
                                             << "{LOCAL}";
        // After "vahaPLX " and ".000" are stripped, "verze č. 2" remains. 'v' sorts after the
        // local text's leading digit, so the result is A. The "č" must survive the Windows-1250
        // round trip into verze.log.
        QTest::newRow("Windows-1250 text in the report") << "vahaPLX verze č. 2.000" << true << "A"
                                                         << "verze č. 2"
                                                         << "{LOCAL}";
    }
    void versionTexts() {
        QFETCH(QString, secondLine);
        QFETCH(bool, programInstalled);
        QFETCH(QString, result);
        QFETCH(QString, remote);
        QFETCH(QString, local);
        // Every other Promise field keeps its default (Build 8 against 7, expiry 30 days ahead),
        // so only the text comparison decides the result.
        Installation inst(programInstalled);
        m_server.setFile("/soubory/setupvahaplx.ver",
                         signedVersionFile({expand(secondLine), kInstaller}));

        // With the download flag cleared, even an "A" result must leave no installer behind.
        QVERIFY(check(inst, false));
        QCOMPARE(letter(m_outcome), result);
        // verze.log is written in Windows-1250 with CRLF line ends: the local text first, then the
        // remote text.
        QCOMPARE(readFile(inst.path("verze.log")),
                 cp1250::encode("Verze programu: " + expand(local) +
                                "\r\nVerze internet: " + expand(remote) + "\r\n"));
        QVERIFY(!QFile::exists(inst.path("setupvahaplx.run")));
    }

    // A newer build with the download flag: the installer and what makes it unusable.
    void installer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("breakOffAfter");
        // breakOffAfter is -1 in every row but the broken-off one, where the reply stops after 10
        // bytes.
        QTest::addColumn<QByteArray>("served");    // the installer the server sends
        QTest::addColumn<QByteArray>("hashLines"); // in place of the third line; "" as published
        QTest::addColumn<QString>("result");
        QTest::addColumn<QByteArray>("installerAfter"); // null: no installer file
        const QByteArray stale = "stale installer";
        const QByteArray good = sha256Hex(kInstaller);
        const QByteArray wrong = sha256Hex("something else");
        QByteArray flipped = kInstaller;
        // Flipping one bit keeps the length as promised, so only the hash comparison can reject
        // the file.
        flipped[3] = char(flipped[3] ^ 0x01);
        // An empty hashLines means the version file exactly as published, with the hash line
        // "<hex>  setupvahaplx.run".
        QTest::newRow("fetched") << 200 << -1 << kInstaller << QByteArray() << "A" << kInstaller;
        // A bare hash without a file name is accepted, and the hexadecimal digits may be in
        // capitals.
        QTest::newRow("bare hash in capitals")
            << 200 << -1 << kInstaller << good.toUpper() << "A" << kInstaller;
        // A hash line naming setupvahaplx.exe is skipped, and the bare correct hash on the
        // following line is used.
        QTest::newRow("hash of another file ignored")
            << 200 << -1 << kInstaller << wrong + "  setupvahaplx.exe\r\n" + good << "A"
            << kInstaller;
        // A wrong hash for setupvahaplx.run means the downloaded file is rejected, and no
        // installer file remains at all.
        QTest::newRow("hash differs") << 200 << -1 << kInstaller << wrong + "  setupvahaplx.run"
                                      << "E" << QByteArray();
        QTest::newRow("one byte flipped")
            << 200 << -1 << flipped << QByteArray() << "E" << QByteArray();
        QTest::newRow("longer than promised")
            << 200 << -1 << kInstaller + "x" << QByteArray() << "E" << QByteArray();
        QTest::newRow("shorter than promised")
            << 200 << -1 << kInstaller.chopped(1) << QByteArray() << "E" << QByteArray();
        // A 404 for the installer does not remove the stale file already in the directory, but the
        // result is still "E", so that file is never offered as the new build.
        QTest::newRow("installer 404 keeps the stale one, not used")
            << 404 << -1 << kInstaller << QByteArray() << "E" << stale;
        QTest::newRow("installer broken off")
            << 200 << 10 << kInstaller << QByteArray() << "E" << stale;
    }
    void installer() {
        QFETCH(int, status);
        QFETCH(int, breakOffAfter);
        QFETCH(QByteArray, served);
        QFETCH(QByteArray, hashLines);
        QFETCH(QString, result);
        QFETCH(QByteArray, installerAfter);
        // A stale installer is written first, so each row shows whether the download replaced it,
        // removed it or left it alone.
        Installation inst;
        writeFile(inst.path("setupvahaplx.run"), "stale installer");
        // A second line one second later than the installed time gives "A", so the check goes on
        // to download the installer.
        const Promise promise{expand("vahaPLX {LOCAL+1}.000"), kInstaller};
        m_server.setFile("/soubory/setupvahaplx.ver", hashLines.isEmpty()
                                                          ? signedVersionFile(promise)
                                                          : withHashLines(promise, hashLines));
        m_server.setReply("/soubory/setupvahaplx.run", {status, served, breakOffAfter});

        QVERIFY(check(inst, true));
        QCOMPARE(letter(m_outcome), result);
        QVERIFY(QFile::exists(inst.path("verze.log")));
        // A null QByteArray, not merely an empty one, marks the rows where no installer file may
        // exist.
        if (installerAfter.isNull()) {
            QVERIFY(!QFile::exists(inst.path("setupvahaplx.run")));
        } else {
            QCOMPARE(readFile(inst.path("setupvahaplx.run")), installerAfter);
            // Only an accepted download has to be left executable, so it can be started as the
            // installer.
            if (result == "A") // ready to be started
                QVERIFY(QFileInfo(inst.path("setupvahaplx.run")).isExecutable());
        }
        // Temporary download files may be hidden, so hidden files are listed too, and any name
        // containing ".tmp" fails the test.
        QCOMPARE(QDir(inst.dir()).entryList(QDir::Files | QDir::Hidden).filter(".tmp"),
                 QStringList()); // no temporary download left
    }

    void downloadFlagClearedFetchesNoInstaller() {
        Installation inst;
        m_server.setFile("/soubory/setupvahaplx.ver",
                         signedVersionFile({expand("vahaPLX {LOCAL+1}.000"), kInstaller}));
        m_server.setFile("/soubory/setupvahaplx.run", kInstaller);
        const qsizetype before = m_server.requests().size();
        QVERIFY(check(inst, false));
        QCOMPARE(letter(m_outcome), "A");
        // The installer is served here, yet a newer version without the download flag must cost
        // exactly one request.
        QCOMPARE(m_server.requests().size(), before + 1); // the version file only
        QVERIFY(!QFile::exists(inst.path("setupvahaplx.run")));
    }

    // Version files that are refused. Nothing is read before the signature holds: no
    // verze.log then. A rollback is found after the comparison, which verze.log reports.
    void refusals_data() {
        QTest::addColumn<QByteArray>("versionFile");
        QTest::addColumn<QString>("text"); // the start of the refusal
        QTest::addColumn<bool>("report");  // verze.log written
        const Promise good{expand("vahaPLX {LOCAL+1}.000"), kInstaller};
        // The old format has no Length, Build or Expires lines and no signature lines at all.
        const QByteArray oldForm = "[vahaPLX]\r\n" + expand("vahaPLX {LOCAL+1}.000").toLatin1() +
                                   "\r\n" + sha256Hex(kInstaller) + "  setupvahaplx.run\r\n";
        // Build 8 becomes 9 after signing, so the signed text no longer matches the signature.
        QByteArray tampered = signedVersionFile(good);
        tampered.replace("Build=8", "Build=9");
        // Changing the trusted comment inside the signature lines invalidates the signature, so
        // that comment is covered by the signature as well.
        QByteArray commentChanged = signedVersionFile(good);
        commentChanged.replace("timestamp:0", "timestamp:1");
        Promise expired = good;
        expired.expires = QDateTime::currentDateTimeUtc().addSecs(-1);
        // Same build as installed. The file passes the signature and text checks, so the refusal
        // comes after the comparison, and verze.log is written.
        Promise sameBuild = good;
        sameBuild.build = kInstalledBuild;
        Promise olderBuild = good;
        olderBuild.build = 3;
        // The broken texts below are signed with signedWith, so their signatures hold and the
        // refusal comes from reading the contents.
        QByteArray noBuild = versionText(good);
        noBuild.replace("Build=8\r\n", "");
        QByteArray twoBuilds = versionText(good);
        // The lowercase "build=9" still counts as a second Build line, so keys are matched
        // regardless of case.
        twoBuilds.replace("Build=8\r\n", "Build=8\r\nbuild=9\r\n");
        QByteArray badExpiry = versionText(good);
        // Drops the zone letter that ends the Expires value written by formatExpiry.
        badExpiry.replace("Z\r\n", "\r\n");
        QByteArray noHash = versionText(good);
        noHash.replace(sha256Hex(kInstaller) + "  setupvahaplx.run\r\n", "");

        QTest::newRow("old unsigned form")
            << oldForm << "Soubor verze na serveru není podepsán" << false;
        QTest::newRow("signed by another key")
            << signedWith(versionText(good), vaha::test::strangerKeys().secretKey)
            << "Soubor verze na serveru je podepsán klíčem" << false;
        QTest::newRow("text changed after signing")
            << tampered << "Podpis souboru verze na serveru neplatí" << false;
        QTest::newRow("trusted comment changed")
            << commentChanged << "Podpis souboru verze na serveru neplatí" << false;
        // Cutting the last 40 bytes damages the signature lines, and the file is refused as having
        // an invalid signature.
        QTest::newRow("signature lines cut short")
            << signedVersionFile(good).chopped(40) << "Podpis souboru verze na serveru neplatí"
            << false;
        QTest::newRow("expired") << signedVersionFile(expired) << "Soubor verze na serveru platil"
                                 << false;
        QTest::newRow("no build counter")
            << signedWith(noBuild) << "Soubor verze na serveru je neúplný (chybí Build)" << false;
        QTest::newRow("build counter twice")
            << signedWith(twoBuilds) << "Soubor verze na serveru je neúplný (Build vícekrát)"
            << false;
        QTest::newRow("expiry without its zone")
            << signedWith(badExpiry) << "Soubor verze na serveru je neúplný (chybná hodnota "
            << false;
        QTest::newRow("no installer hash")
            << signedWith(noHash) << "Soubor verze na serveru je neúplný (chybí SHA-256" << false;
        QTest::newRow("build counter of the installed build")
            << signedVersionFile(sameBuild)
            << "Sestavení 7 na serveru není novější než nainstalované sestavení 7" << true;
        QTest::newRow("older build counter")
            << signedVersionFile(olderBuild)
            << "Sestavení 3 na serveru není novější než nainstalované sestavení 7" << true;
    }
    // The installer is served and the download flag is set, yet each refusal must stop before the
    // installer is requested.
    void refusals() {
        QFETCH(QByteArray, versionFile);
        QFETCH(QString, text);
        QFETCH(bool, report);
        Installation inst;
        m_server.setFile("/soubory/setupvahaplx.ver", versionFile);
        m_server.setFile("/soubory/setupvahaplx.run", kInstaller);
        const qsizetype before = m_server.requests().size();

        QVERIFY(check(inst, true));
        QCOMPARE(letter(m_outcome), "R");
        // The outcome text is printed when the comparison fails, because the expected text is only
        // the start of the refusal.
        QVERIFY2(m_outcome.text.startsWith(text), qPrintable(m_outcome.text));
        QVERIFY2(m_outcome.text.endsWith("Aktualizace se neprovede."), qPrintable(m_outcome.text));
        QCOMPARE(QFile::exists(inst.path("verze.log")), report);
        QCOMPARE(m_server.requests().size(), before + 1); // the installer is not asked for
        QVERIFY(!QFile::exists(inst.path("setupvahaplx.run")));
    }

    // The signature holds only for the trusted key; the refusal names both keys.
    void otherKeyNamesBothKeys() {
        Installation inst;
        m_server.setFile("/soubory/setupvahaplx.ver",
                         signedWith(versionText({expand("vahaPLX {LOCAL}.000"), kInstaller}),
                                    vaha::test::strangerKeys().secretKey));
        QVERIFY(check(inst, true));
        QVERIFY(m_outcome.text.contains(keyIdText(vaha::test::strangerKeys().publicKey.keyId)));
        QVERIFY(m_outcome.text.contains(keyIdText(testKeys().publicKey.keyId)));
    }

    // No version file obtained: "U" with a text naming the address and the reason, never
    // "Není nová verze."; nothing written, an old version file never used.
    void noVersionFile_data() {
        // Without a server, the address uses a port nobody listens on. The "refused" reason is
        // matched regardless of case.
        QTest::addColumn<bool>("serverRunning");
        QTest::addColumn<QString>("reason");
        QTest::newRow("version file 404, an older one lying there") << true << "(HTTP 404)";
        QTest::newRow("no server") << false << "refused";
    }
    void noVersionFile() {
        QFETCH(bool, serverRunning);
        QFETCH(QString, reason);
        Installation inst;
        // A valid earlier version file promising 2099 would give "A" if it were read. The check
        // must not use it, and it is gone afterwards.
        writeFile(inst.path("setupvahaplx.ver"),
                  signedVersionFile({"vahaPLX 2099-01-01 00:00:00.000", kInstaller}));
        CheckSettings s = settings(inst, true);
        if (!serverRunning) {
            // Listening on port 0 gets a free port from the system. The probe is destroyed at the
            // end of this block, so nothing listens there during the check.
            QTcpServer probe; // a port that was just free
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            s.baseUrl = QString("http://127.0.0.1:%1/soubory/").arg(probe.serverPort());
        }
        QVERIFY(check(s));
        QCOMPARE(letter(m_outcome), "U");
        QVERIFY2(m_outcome.text.startsWith("Kontrolu nové verze nelze provést: soubor verze " +
                                           s.baseUrl + "setupvahaplx.ver se nepodařilo získat"),
                 qPrintable(m_outcome.text));
        QVERIFY2(m_outcome.text.contains(reason, Qt::CaseInsensitive), qPrintable(m_outcome.text));
        QVERIFY(!QFile::exists(inst.path("setupvahaplx.ver")));
        QVERIFY(!QFile::exists(inst.path("verze.log")));
        QVERIFY(!QFile::exists(inst.path("setupvahaplx.run")));
        QVERIFY2(loggedInstalledVersion(), qPrintable(updateLogLines().join('\n')));
    }

    // A build that trusts no key, or a check without a server address, asks the server
    // nothing and says that updates are not set up (and where to set the address); an old
    // version file is left alone.
    void notSetUpNothingIsFetched_data() {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("withBaseUrl");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        // Without a key, the outcome text is exactly updatesNotSetUpText(), and the log line notes
        // "(žádný klíč)".
        QTest::newRow("without a key") << false << true << updatesNotSetUpText() << "(žádný klíč)";
        QTest::newRow("without BaseURL")
            << true << false
            << "Aktualizace nejsou nastaveny: chybí adresa serveru aktualizací. Zadejte ji klíčem "
               "BaseURL v sekci [UPDATE] souboru vahaPLX.ini v adresáři programu."
            << "BaseURL nenastavena: nainstalována {LOCAL}, na serveru žádná – aktualizace "
               "nejsou nastaveny (žádná adresa serveru)";
    }
    void notSetUpNothingIsFetched() {
        QFETCH(bool, withKey);
        QFETCH(bool, withBaseUrl);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        Installation inst;
        // The server offers a newer, validly signed file, so any request at all would be visible
        // in the request count.
        m_server.setFile("/soubory/setupvahaplx.ver",
                         signedVersionFile({expand("vahaPLX {LOCAL+1}.000"), kInstaller}));
        // Unlike a failed download, a check that is not set up leaves the earlier version file
        // untouched.
        writeFile(inst.path("setupvahaplx.ver"), "old");
        CheckSettings s = settings(inst, true);
        if (!withKey)
            s.trustedKey.reset();
        if (!withBaseUrl)
            s.baseUrl.clear();
        const qsizetype before = m_server.requests().size();
        QVERIFY(check(s));
        QCOMPARE(letter(m_outcome), "S");
        QCOMPARE(m_outcome.text, text);
        QCOMPARE(m_server.requests().size(), before);
        QCOMPARE(readFile(inst.path("setupvahaplx.ver")), "old");
        QVERIFY(!QFile::exists(inst.path("setupvahaplx.run")));
        QVERIFY2(loggedInstalledVersion(), qPrintable(updateLogLines().join('\n')));
        // The expected log text contains "{LOCAL}" and is expanded before the comparison.
        QVERIFY2(updateLogLines()[0].contains(expand(logged)),
                 qPrintable(updateLogLines().join('\n')));
    }

    // Downloads are capped: a version file that trickles on, or is too large to be one, is
    // not obtained ("U"); an installer that trickles on is not fetched.
    void limits_data() {
        QTest::addColumn<bool>("trickleVersionFile");
        QTest::addColumn<bool>("hugeVersionFile");
        QTest::addColumn<QString>("result");
        QTest::newRow("version file trickles on") << true << false << "U";
        QTest::newRow("version file too large") << false << true << "U";
        QTest::newRow("installer trickles on") << false << false << "E";
    }
    void limits() {
        QFETCH(bool, trickleVersionFile);
        QFETCH(bool, hugeVersionFile);
        QFETCH(QString, result);
        Installation inst;
        const QByteArray versionFile =
            signedVersionFile({expand("vahaPLX {LOCAL+1}.000"), kInstaller});
        // The fifth reply field is the trickle delay in milliseconds, as in the download tests. At
        // 50 ms the version file cannot arrive within the 600 ms limit.
        if (trickleVersionFile)
            m_server.setReply("/soubory/setupvahaplx.ver", {200, versionFile, -1, {}, 50});
        else if (hugeVersionFile)
            m_server.setFile("/soubory/setupvahaplx.ver",
                             versionFile + QByteArray(kVersionFileMaxBytes, '\n'));
        else
            m_server.setFile("/soubory/setupvahaplx.ver", versionFile);
        // The installer always trickles at 250 ms, so once the version file is obtained the row
        // ends in "E" through the installer's time limit.
        m_server.setReply("/soubory/setupvahaplx.run", {200, kInstaller, -1, {}, 250});
        CheckSettings s = settings(inst, true);
        s.versionFileTimeLimit = std::chrono::milliseconds(600);
        s.installerTimeLimit = std::chrono::milliseconds(600);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(check(s));
        QCOMPARE(letter(m_outcome), result);
        QVERIFY2(clock.elapsed() < 10000, "the time limit was not kept");
        QVERIFY(!QFile::exists(inst.path("setupvahaplx.run")));
        // The version file stays in the program directory only when it was obtained, that is, in
        // every row not ending in "U".
        QCOMPARE(QFile::exists(inst.path("setupvahaplx.ver")), result != "U");
    }

    void versionFileWithoutSecondLine_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("one line") << QByteArray("vahaPLX 2099-01-01 00:00:00.000\r\n");
        QTest::newRow("empty") << QByteArray();
    }
    void versionFileWithoutSecondLine() {
        QFETCH(QByteArray, content);
        Installation inst;
        // The content is signed, so it passes the signature check and then fails on the missing
        // second line with the "F" text below.
        m_server.setFile("/soubory/setupvahaplx.ver", signedWith(content));
        QVERIFY(check(inst, true));
        QCOMPARE(letter(m_outcome), "F");
        QCOMPARE(m_outcome.text, "List index out of bounds (1)");
        QVERIFY(!QFile::exists(inst.path("verze.log")));
    }

    // The program's own settings: the address from [UPDATE] BaseURL of vahaPLX.ini beside the
    // program, the built-in key and build counter unless the environment says otherwise.
    void settingsOfTheProgram() {
        Installation inst;
        SelfUpdateEnvironment& env = selfUpdateEnvironment();
        // checkSettings reads the program directory from the shared environment, so the ini file
        // written below is found there.
        env.programDirectory = inst.dir();
        CheckSettings s = checkSettings("setupvahaplx", "vahaPLX", true);
        // With no vahaPLX.ini present the address is empty, and a check with these settings would
        // ask the server nothing.
        QCOMPARE(s.baseUrl, QString()); // no address of its own: the check asks nothing
        QCOMPARE(s.programDirectory, inst.dir());
        QCOMPARE(s.installedBuild, qint64(VAHA_TEST_BUILD_COUNTER));
        QCOMPARE(s.trustedKey ? keyIdText(s.trustedKey->keyId) : QString(),
                 builtInUpdateKeyForTest());
        // withoutTrustedKey is set back to false at once, because later checkSettings calls in
        // this test need the key.
        env.withoutTrustedKey = true; // as a build configured without a key
        QVERIFY(!checkSettings("setupvahaplx", "vahaPLX", true).trustedKey);
        env.withoutTrustedKey = false;

        // A [VAHA] section comes before [UPDATE], so BaseURL must be read from its own section.
        writeFile(inst.path("vahaPLX.ini"),
                  "[VAHA]\r\ncestaVaha=/mnt/vaha\r\n[UPDATE]\r\nBaseURL=" +
                      m_server.baseUrl().toLatin1() + "\r\n");
        // The environment overrides the built-in key and build counter, so a version file signed
        // with the tests' key is accepted.
        env.trustedKey = testKeys().publicKey;
        env.installedBuild = kInstalledBuild;
        s = checkSettings("setupvahaplx", "vahaPLX", true);
        QCOMPARE(s.baseUrl, m_server.baseUrl());
        QCOMPARE(s.installedBuild, kInstalledBuild);
        // An equal text gives "N", and verze.log is still written for the comparison.
        m_server.setFile("/soubory/setupvahaplx.ver",
                         signedVersionFile({expand("vahaPLX {LOCAL}.000"), kInstaller}));
        QVERIFY(check(s));
        QCOMPARE(letter(m_outcome), "N");
        QVERIFY(QFile::exists(inst.path("verze.log")));
    }

private:
    // The key id in the configured public key file (VAHA_UPDATE_PUBLIC_KEY); "" without one.
    static QString builtInUpdateKeyForTest() {
        // An empty VAHA_TEST_UPDATE_PUBLIC_KEY means the build has no key file, and the expected
        // key id is then the empty string.
        if (QString(VAHA_TEST_UPDATE_PUBLIC_KEY).isEmpty())
            return {};
        const auto key = parsePublicKey(readFile(VAHA_TEST_UPDATE_PUBLIC_KEY));
        // If the file holds no key, the returned text matches no key id, so the comparison in
        // settingsOfTheProgram fails.
        return key ? keyIdText(key->keyId) : QStringLiteral("no key in the file");
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCheckNewVersion)
#include "tst_update_check.moc"
