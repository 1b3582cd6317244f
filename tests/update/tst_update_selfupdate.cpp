// The menu "Kontrola nové verze" with its busy window and messages, the refusals (nothing is
// started, the installed program stays as it was), a window that stays alive during the check,
// and the installer: built, published and signed, fetched by the check and run, it replaces an
// older installed program.
#include "app/busywindow.h"
#include "app/ticketlistwindow.h"
#include "installedprogram.h"
#include "localhttpserver.h"
#include "signedversion.h"
#include "site/appcontext.h"
#include "support/testutil.h"
#include "update/selfupdate.h"
#include "update/trustedkey.h"
#include "update/updatecheck.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using namespace vaha::test;
using namespace vaha::update;
using vaha::app::BusyWindow;
using vaha::app::WaitingGradient;
using vaha::ui::BoxKind;

// The test data below are Qt values made once at load; no static depends on another.
// clazy:excludeall=non-pod-global-static
namespace {

// Installer body promised by most version files below; its hash and length are what the check
// compares the download against.
const QByteArray kInstaller = "#!/bin/sh\ntouch started-by-installer\n";
// The message expected when a newer build is accepted; in menuOutcomes it is followed by the start
// of the installer and the terminate request.
const QString kUpdateText = "Nyní bude aktualizován program Váha.\rBude proveden restart programu!";

// Modification time in whole seconds, so it compares exactly with kInstalledTime.
qint64 mtime(const QString& path) {
    return QFileInfo(path).lastModified().toSecsSinceEpoch();
}

// Only the middle row of the image is scanned. A pixel counts as dark when all three channels are
// below 40.
bool hasDarkPixel(const QImage& image) {
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, image.height() / 2);
        if (c.red() < 40 && c.green() < 40 && c.blue() < 40)
            return true;
    }
    return false;
}

// Records the busy windows shown, what the handler does, and the list's paint events.
class Observer : public QObject {
public:
    QStringList events;
    QStringList busyTexts;
    int listPaints = 0;
    // Stays null until a test sets it, so paints are counted only in the test that watches the
    // list.
    QObject* listViewport = nullptr;
    // Always returns false, so every event still reaches its target. The filter only records a
    // busy window's label when it is shown, and paints of listViewport once that pointer is set.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* busy = qobject_cast<BusyWindow*>(watched))
                busyTexts << busy->label()->text();
        if (event->type() == QEvent::Paint && watched == listViewport)
            ++listPaints;
        return false;
    }
};

// A program directory with the installed program, and the check pointed at it.
struct Workstation {
    QTemporaryDir tmp;
    QString dir;
    Observer observer;
    // dir ends with '/' so file names can be appended directly. The constructor writes the
    // installed program and fills the process-wide selfUpdateEnvironment, which cleanup resets
    // after each test.
    explicit Workstation(const QString& baseUrl) : dir(tmp.path() + '/') {
        writeInstalledProgram(dir + "vahaPLX", "installed");
        SelfUpdateEnvironment& env = selfUpdateEnvironment();
        env.programDirectory = dir;
        env.baseUrl = baseUrl;
        env.trustedKey = testKeys().publicKey;
        env.installedBuild = kInstalledBuild;
        // Both hooks are replaced by recorders, so no process is started and the application is
        // not ended. startProgram reports success. They capture `this`, so the Workstation must
        // outlive any check that calls them.
        env.startProgram = [this](const QString& commandLine) {
            observer.events << "start " + commandLine;
            return true;
        };
        env.terminateApplication = [this] {
            observer.events << "terminate";
        };
    }
    // The installed program is as it was.
    bool untouched() const {
        // Both content and modification time must match, so even a rewrite with the same bytes
        // counts as touched.
        return readFile(dir + "vahaPLX") == "installed" && mtime(dir + "vahaPLX") == kInstalledTime;
    }
};

// Runs the menu item through its action and waits for its one message.
bool runMenuCheck(app::TicketListWindow& window, ui::ModalRecorder& boxes, Workstation& ws) {
    // Runs as each message box appears. It records "box" and, for every busy window still visible
    // at that moment, a marker, so the expected event lists demand that the busy window is gone
    // first.
    boxes.onBox = [&](const ui::ShownBox&) {
        ws.observer.events << "box";
        for (const BusyWindow* busy : window.findChildren<BusyWindow*>()) {
            if (busy->isVisible())
                ws.observer.events << "busy window still shown";
        }
    };
    // The filter is installed before the action fires, so the busy window's Show event is seen.
    qApp->installEventFilter(&ws.observer);
    window.findChild<QAction*>("Kontrolanovverze1")->trigger();
    // Waits up to 30 s for the first box. The function returns false if none came, and the caller
    // fails with QVERIFY.
    const bool answered = QTest::qWaitFor([&] { return !boxes.boxes().isEmpty(); }, 30000);
    // Gives a start or terminate request that follows the message time to be recorded before the
    // filter goes.
    QTest::qWait(50); // anything after the message
    qApp->removeEventFilter(&ws.observer);
    return answered;
}

} // namespace

class TestSelfUpdate : public QObject {
    Q_OBJECT
    LocalHttpServer m_server;
    // A second server over https. The refusals test uses it as the main server and redirects some
    // of its files to m_server over http.
    LocalHttpServer m_tlsServer{LocalHttpServer::Scheme::Https};

private Q_SLOTS:
    void initTestCase() { LocalHttpServer::trustTestCertificate(); }
    // The environment is process-wide, so a key, URL, hook or time limit set in one test would
    // otherwise reach the next.
    void cleanup() { selfUpdateEnvironment() = {}; }

    void busyWindowAsStated() {
        BusyWindow pracuji;
        QCOMPARE(pracuji.objectName(), "pracuji");
        QCOMPARE(pracuji.size(), QSize(245, 65));
        QVERIFY(pracuji.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(pracuji.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        auto* label = pracuji.findChild<QLabel*>("Label1");
        QVERIFY(label);
        QCOMPARE(label->geometry(), QRect(5, 5, 236, 31));
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QVERIFY(label->wordWrap());
        auto* gradient = pracuji.findChild<WaitingGradient*>("JvWaitingGradient1");
        QVERIFY(gradient);
        QCOMPARE(gradient->x(), 20);
        QCOMPARE(gradient->y(), 45);
        QCOMPARE(gradient->width(), 201);

        pracuji.show();
        // The shown busy window is centred on the primary screen's available area.
        QCOMPARE(pracuji.geometry().center(),
                 QGuiApplication::primaryScreen()->availableGeometry().center());
        // The band sweeps and is drawn dark at its leading edge.
        const int first = gradient->bandLeft();
        QTRY_VERIFY(gradient->bandLeft() != first);
        QTRY_VERIFY(hasDarkPixel(gradient->grab().toImage()));
    }

    // A build that trusts no key: the menu item says that updates are not set up, shows no busy
    // window, asks the server nothing and changes nothing.
    void menuWithoutKeyStartsNothing() {
        Workstation ws(m_server.baseUrl());
        // Set after the Workstation has installed its key, so this build is treated as trusting
        // none.
        selfUpdateEnvironment().withoutTrustedKey = true;
        // A version file with a far-future build is served, so a check that did run would find an
        // update. The request count taken next proves the server was never asked.
        m_server.setFile("/soubory/setupvahaplx.ver",
                         signedVersionFile({"vahaPLX 2099-01-01 00:00:00.000", kInstaller}));
        const qsizetype before = m_server.requests().size();
        AppContext context;
        app::TicketListWindow window(context);
        ui::ModalRecorder boxes;
        QVERIFY(runMenuCheck(window, boxes, ws));
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes()[0].kind, BoxKind::Information);
        QCOMPARE(boxes.boxes()[0].text, updatesNotSetUpText());
        QVERIFY(ws.observer.busyTexts.isEmpty());
        // Only "box": no busy window, nothing started, no terminate request.
        QCOMPARE(ws.observer.events, QStringList{"box"});
        QVERIFY(window.findChildren<UpdateCheck*>().isEmpty());
        QCOMPARE(m_server.requests().size(), before);
        QVERIFY(ws.untouched());
    }

    void menuOutcomes_data() {
        QTest::addColumn<QString>("published"); // second line of the version file; "" none
        QTest::addColumn<QByteArray>("served"); // the installer the server sends
        QTest::addColumn<int>("installerStatus");
        QTest::addColumn<int>("boxKind");
        QTest::addColumn<QString>("boxText");
        // Two seconds after the installed time. With installed time T the line reads "vahaPLX "
        // plus the local text of T+2 plus ".000", which is newer.
        const QString later = "vahaPLX " + localText(kInstalledTime + 2) + ".000";
        QTest::newRow("no new version")
            << "vahaPLX " + localText(kInstalledTime) + ".000" << kInstaller << 200
            << int(BoxKind::Information) << "Není nová verze.";
        // An empty published line removes the version file, so the server answers 404. The message
        // quotes the full URL built from the base URL.
        QTest::newRow("no version file")
            << "" << kInstaller << 200 << int(BoxKind::Stop)
            << "Kontrolu nové verze nelze provést: soubor verze " + m_server.baseUrl() +
                   "setupvahaplx.ver se nepodařilo získat (HTTP 404). Zkontrolujte připojení k "
                   "internetu a adresu serveru aktualizací (BaseURL v souboru vahaPLX.ini).";
        // The version file promises a newer build, but the installer answers 404; the outcome is
        // the same short message as for a wrong hash.
        QTest::newRow("installer missing")
            << later << kInstaller << 404 << int(BoxKind::Stop) << "Chyba připojení.";
        QTest::newRow("installer hash differs") << later << QByteArray("#!/bin/sh\nrm -rf ~/x\n")
                                                << 200 << int(BoxKind::Stop) << "Chyba připojení.";
        QTest::newRow("newer build")
            << later << kInstaller << 200 << int(BoxKind::Information) << kUpdateText;
        // "-" selects a signed version file holding only one line.
        QTest::newRow("signed version file of one line")
            << "-" << kInstaller << 200 << int(BoxKind::Error) << "List index out of bounds (1)";
    }
    void menuOutcomes() {
        QFETCH(QString, published);
        QFETCH(QByteArray, served);
        QFETCH(int, installerStatus);
        QFETCH(int, boxKind);
        QFETCH(QString, boxText);
        Workstation ws(m_server.baseUrl());
        if (published == "-")
            m_server.setFile("/soubory/setupvahaplx.ver", signedWith("one line only\r\n"));
        else if (published.isEmpty())
            m_server.remove("/soubory/setupvahaplx.ver");
        else
            m_server.setFile("/soubory/setupvahaplx.ver",
                             signedVersionFile({published, kInstaller}));
        // The installer reply is set for every row, including those where the check should never
        // fetch it.
        m_server.setReply("/soubory/setupvahaplx.run", {installerStatus, served, -1});

        AppContext context;
        app::TicketListWindow window(context);
        ui::ModalRecorder boxes;
        QVERIFY(runMenuCheck(window, boxes, ws));

        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(int(boxes.boxes()[0].kind), boxKind);
        QCOMPARE(boxes.boxes()[0].text, boxText);
        // Exactly one busy window is shown per check, with this label, whatever the outcome.
        QCOMPARE(ws.observer.busyTexts, QStringList{"Váha PLX - kontrola nové verze"});
        QVERIFY(window.findChildren<BusyWindow*>().isEmpty());
        // Only the newer-build row starts anything: the installer by its bare name with /DIR set
        // to the quoted program directory, and then the terminate request, after the box.
        if (boxText == kUpdateText) {
            QCOMPARE(ws.observer.events,
                     (QStringList{"box", "start setupvahaplx.run /DIR=\"" + ws.dir + "\"",
                                  "terminate"}));
        } else {
            QCOMPARE(ws.observer.events, QStringList{"box"});
            QVERIFY(ws.untouched());
        }
    }

    // Each refusal: its message, nothing started, the installed program as it was, no
    // installer left that could pass for the published one.
    void refusals_data() {
        QTest::addColumn<QByteArray>("versionFile");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QString>("redirect"); // "ver" or "run": that file via https to http
        QTest::addColumn<int>("trickleMs");    // the installer trickles on
        QTest::addColumn<QString>("message");  // the start of the message
        const QString later = "vahaPLX " + localText(kInstalledTime + 2) + ".000";
        const Promise good{later, kInstaller};
        // Plain, unsigned text laid out like a version file: section line, version line, then
        // hash, two spaces and file name.
        const QByteArray oldForm = "[vahaPLX]\r\n" + later.toLatin1() + "\r\n" +
                                   vaha::test::sha256Hex(kInstaller) + "  setupvahaplx.run\r\n";
        QByteArray flipped = kInstaller;
        // XOR with 0x20 changes one bit of byte 10. The length still matches, but the hash does
        // not.
        flipped[10] = char(flipped[10] ^ 0x20);
        Promise sameBuild = good;
        // The counter equals the installed one, so the expected message names the same number
        // twice.
        sameBuild.build = kInstalledBuild;
        Promise expired = good;
        // Expiry one day in the past.
        expired.expires = QDateTime::currentDateTimeUtc().addDays(-1);
        const QByteArray valid = signedVersionFile(good);

        QTest::newRow("unsigned (old form)")
            << oldForm << kInstaller << "" << 0 << "Soubor verze na serveru není podepsán.";
        QTest::newRow("wrong key")
            << signedWith(versionText(good), vaha::test::strangerKeys().secretKey) << kInstaller
            << "" << 0 << "Soubor verze na serveru je podepsán klíčem";
        QTest::newRow("one flipped byte in the installer")
            << valid << flipped << "" << 0 << "Chyba připojení.";
        QTest::newRow("installer longer than promised") << valid << kInstaller + "\n"
                                                        << "" << 0 << "Chyba připojení.";
        QTest::newRow("build counter not newer")
            << signedVersionFile(sameBuild) << kInstaller << "" << 0
            << "Sestavení 7 na serveru není novější než nainstalované sestavení 7.";
        QTest::newRow("expired") << signedVersionFile(expired) << kInstaller << "" << 0
                                 << "Soubor verze na serveru platil jen do ";
        QTest::newRow("version file redirected from https to http")
            << valid << kInstaller << "ver" << 0 << "Server přesměroval stahování z https na http.";
        QTest::newRow("installer redirected from https to http")
            << valid << kInstaller << "run" << 0 << "Server přesměroval stahování z https na http.";
        // The installer reply trickles with 400 ms steps. Against the 1500 ms installer limit set
        // below, the download runs out of time.
        QTest::newRow("installer trickles on endlessly")
            << valid << kInstaller << "" << 400 << "Chyba připojení.";
    }
    void refusals() {
        QFETCH(QByteArray, versionFile);
        QFETCH(QByteArray, served);
        QFETCH(QString, redirect);
        QFETCH(int, trickleMs);
        QFETCH(QString, message);
        // Served over https; a redirected file points at the same file on the http server.
        Workstation ws(m_tlsServer.baseUrl());
        // A short limit keeps the trickle row well inside the test's 30 s wait.
        selfUpdateEnvironment().installerTimeLimit = std::chrono::milliseconds(1500);
        // A stale file with the installer's name lets the final check prove that a refusal neither
        // replaced it nor made it executable.
        writeFile(ws.dir + "setupvahaplx.run", "stale installer");
        // Both servers serve the same files, so a redirected request would find a real file over
        // http. Only the change of scheme can cause the refusal.
        for (LocalHttpServer* server : {&m_tlsServer, &m_server}) {
            server->setFile("/soubory/setupvahaplx.ver", versionFile);
            server->setReply("/soubory/setupvahaplx.run", {200, served, -1, {}, trickleMs});
        }
        if (!redirect.isEmpty()) {
            const QString name = "setupvahaplx." + redirect;
            // A 302 reply whose location is the same file on the plain http server.
            m_tlsServer.setReply("/soubory/" + name,
                                 {302, {}, -1, (m_server.baseUrl() + name).toLatin1()});
        }

        AppContext context;
        app::TicketListWindow window(context);
        ui::ModalRecorder boxes;
        QVERIFY(runMenuCheck(window, boxes, ws));

        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY2(boxes.boxes()[0].text.startsWith(message), qPrintable(boxes.boxes()[0].text));
        // Every refusal, whatever its cause, is shown as a Stop box.
        QCOMPARE(boxes.boxes()[0].kind, BoxKind::Stop);
        QCOMPARE(ws.observer.events, QStringList{"box"}); // nothing started, nothing ended
        QVERIFY(ws.untouched());
        const QString installer = ws.dir + "setupvahaplx.run";
        if (QFile::exists(installer)) { // only the stale one, never made executable
            QCOMPARE(readFile(installer), "stale installer");
            QVERIFY(!QFileInfo(installer).isExecutable());
        }
    }

    // While the server is slow to answer, the busy window animates, blocks input to the other
    // windows, and the list still repaints; the answer comes when the check ends.
    void windowStaysAliveDuringTheCheck() {
        Workstation ws(m_server.baseUrl());
        // Together with the 100 ms trickle of the reply, this limit makes the version file fetch
        // run out of time after about 3 s, long enough to observe the window meanwhile.
        selfUpdateEnvironment().versionFileTimeLimit = std::chrono::milliseconds(3000);
        m_server.setReply(
            "/soubory/setupvahaplx.ver",
            {200, signedVersionFile({"vahaPLX 2099-01-01 00:00:00.000", kInstaller}), -1, {}, 100});
        AppContext context;
        app::TicketListWindow window(context);
        // Shown without a database: the list's failed query is recorded, not shown.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        writeFile(ws.dir + "trivon05.ini",
                  "[LogON]\r\nIP=127.0.0.1\r\nSQLport=" + QByteArray::number(port) + "\r\n");
        window.setSharedConfigPath(ws.dir + "trivon05.ini");
        ui::ModalRecorder boxes;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Boxes recorded while the window was shown are dropped, so only the check's message is
        // counted.
        boxes.clear();
        auto* list = window.findChild<QAbstractItemView*>("suiDBGrid1");
        QVERIFY(list);
        ws.observer.listViewport = list->viewport();
        qApp->installEventFilter(&ws.observer);

        window.findChild<QAction*>("Kontrolanovverze1")->trigger();
        auto* check = window.findChild<UpdateCheck*>();
        QVERIFY(check && check->isRunning());
        auto* busy = window.findChild<BusyWindow*>();
        QVERIFY(busy);
        QTRY_VERIFY(busy->isVisible());
        // The busy window is the active modal widget, so input to other windows is blocked.
        QCOMPARE(QApplication::activeModalWidget(), busy);
        auto* gradient = busy->findChild<WaitingGradient*>();
        const int first = gradient->bandLeft();
        QTRY_VERIFY_WITH_TIMEOUT(gradient->bandLeft() != first, 1000);
        const int paints = ws.observer.listPaints;
        // Forcing an update and waiting for a new paint shows that the event loop still serves the
        // list during the check.
        list->viewport()->update();
        QTRY_VERIFY_WITH_TIMEOUT(ws.observer.listPaints > paints, 1000);
        QVERIFY(check->isRunning());
        QVERIFY(boxes.boxes().isEmpty());
        // A second click while the check runs starts no second check.
        window.findChild<QAction*>("Kontrolanovverze1")->trigger();
        QCOMPARE(window.findChildren<UpdateCheck*>().size(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes().size(), 1, 15000);
        qApp->removeEventFilter(&ws.observer);
        // The trickle hit its limit: said so, not "Není nová verze.".
        QVERIFY2(boxes.boxes()[0].text.contains("setupvahaplx.ver se nepodařilo získat (server "
                                                "neodpověděl do"),
                 qPrintable(boxes.boxes()[0].text));
        // QTRY is needed because the busy window and the check may be removed shortly after the
        // message appears.
        QTRY_VERIFY(window.findChildren<BusyWindow*>().isEmpty());
        QTRY_VERIFY(window.findChildren<UpdateCheck*>().isEmpty());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // The whole road: a build packed by the installer script, published and signed with a key
    // of the test's own, found newer by the check, fetched, started; it replaces the installed
    // program, which then counts as current. The site's template stays.
    void publishedInstallerReplacesTheInstalledProgram() {
        QTemporaryDir tmp;
        const QString build = tmp.path() + "/build/";
        const QString keys = tmp.path() + "/keys/";
        const QString served = tmp.path() + "/www/soubory/";
        const QString prog = tmp.path() + "/prog/";
        // The published and installed time is buildTime - 1: for example, 1001 becomes 1000. It is
        // still a day newer than the installed program.
        const qint64 buildTime = kInstalledTime + 86401; // odd: published down to even seconds
        // The new program writes its working directory to started.txt next to itself, so the test
        // sees that it ran and where.
        const QByteArray newProgram = "#!/bin/sh\npwd > \"$(dirname \"$0\")/started.txt\"\n";
        writeFile(build + "vahaPLX", newProgram);
        // Execute permission is for the owner only, so a running program shows the installer kept
        // that bit.
        QFile::setPermissions(build + "vahaPLX",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setMtime(build + "vahaPLX", buildTime);
        writeFile(build + "fr3/vaha1.fr3", "<new template/>");
        // Run in order, each using the previous output: a new key, an installer with counter 8,
        // then publication signed with that key.
        const std::pair<QString, QStringList> steps[] = {
            {"update-key", {"new", keys}},
            {"installer/makeinstaller",
             {"--output", build + "setupvahaplx.run", "--program", build + "vahaPLX", "--files",
              build + "fr3", "--build-counter", "8"}},
            {"publish", {"--key", keys + "update.key", build + "setupvahaplx.run", served}}};
        for (const auto& [tool, arguments] : steps) {
            const ToolRun ran = runTool(sourceTool(tool), arguments);
            QVERIFY2(ran.exitCode == 0, qPrintable(tool + ": " + QString::fromUtf8(ran.errors)));
        }

        const QByteArray installer = readFile(served + "setupvahaplx.run");
        const auto publicKey = parsePublicKey(readFile(keys + "update.pub"));
        QVERIFY(publicKey);
        const SignedText opened = openSignedFile(readFile(served + "setupvahaplx.ver"), *publicKey);
        QCOMPARE(opened.status, SignatureStatus::Valid);
        // The literal part is escaped and must match exactly: time rounded down, installer hash,
        // Length and Build=8. Only the expiry is a capture group in ISO UTC form.
        const QRegularExpression expected(
            QRegularExpression::escape("[vahaPLX]\r\nvahaPLX " + localText(buildTime - 1) +
                                       ".000\r\n" + vaha::test::sha256Hex(installer) +
                                       "  setupvahaplx.run\r\nLength=" +
                                       QString::number(installer.size()) + "\r\nBuild=8\r\n") +
            "Expires=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ)\r\n");
        const auto match = expected.match(QString::fromLatin1(opened.text));
        // The match must start at 0 and cover the whole text, so no extra lines are allowed.
        QVERIFY2(match.hasMatch() && match.capturedStart() == 0 &&
                     match.capturedLength() == opened.text.size(),
                 opened.text.constData());
        const auto expires = parseExpiry(match.captured(1));
        QVERIFY(expires);
        // No --valid-days was given, so the expiry is expected about 90 days ahead.
        QVERIFY(qAbs(QDateTime::currentDateTimeUtc().daysTo(*expires) - 90) <= 1);
        m_server.setFile("/soubory/setupvahaplx.ver", readFile(served + "setupvahaplx.ver"));
        m_server.setFile("/soubory/setupvahaplx.run", installer);

        writeInstalledProgram(prog + "vahaPLX", "old program");
        writeFile(prog + "fr3/vaha1.fr3", "<the site's template/>");

        // The installer is found as the program finds it: by its bare name in the directory
        // where the check stored it, which is the current directory here.
        const QString previous = QDir::currentPath();
        // The window lives in the inner scope below, so it is destroyed before the previous
        // directory is restored.
        QDir::setCurrent(prog);
        bool terminated = false;
        SelfUpdateEnvironment& env = selfUpdateEnvironment();
        env.programDirectory = prog;
        env.baseUrl = m_server.baseUrl();
        env.trustedKey = *publicKey;
        env.installedBuild = kInstalledBuild;
        // startProgram is left as cleanup reset it, and only termination is recorded; the
        // installer's work is checked on disk afterwards.
        env.terminateApplication = [&] {
            terminated = true;
        };
        {
            AppContext context;
            app::TicketListWindow window(context);
            ui::ModalRecorder boxes;
            window.findChild<QAction*>(QStringLiteral("Kontrolanovverze1"))->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes().size(), 1, 30000);
            QVERIFY(boxes.boxes()[0].text.startsWith("Nyní bude aktualizován"));
        }
        QDir::setCurrent(previous);
        QVERIFY(terminated);

        // The new program was started by the installer, in the old program's directory.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(prog + "started.txt"), 30000);
        QTRY_COMPARE(readFile(prog + "started.txt").trimmed(),
                     QFile::encodeName(QDir(prog).canonicalPath()));
        QCOMPARE(readFile(prog + "vahaPLX"), newProgram);
        QCOMPARE(mtime(prog + "vahaPLX"), buildTime - 1);
        QCOMPARE(readFile(prog + "fr3/vaha1.fr3"), "<the site's template/>");
        // The site's template stays, and the shipped one lands beside it as .new.
        QCOMPARE(readFile(prog + "fr3/vaha1.fr3.new"), "<new template/>");
        // Waits until no hidden .setupvahaplx working entries remain in the program directory.
        QTRY_VERIFY(
            QDir(prog).entryList({".setupvahaplx*"}, QDir::AllEntries | QDir::Hidden).isEmpty());

        // Now current: the next check finds nothing newer.
        CheckSettings s = checkSettings("setupvahaplx", "vahaPLX", true);
        // The installed counter equals the published 8, so a fresh check must report NotNewer.
        s.installedBuild = 8;
        UpdateCheck check(s);
        QSignalSpy finished(&check, &UpdateCheck::finished);
        check.start();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(check.outcome().result, CheckResult::NotNewer);
    }

    // The installer the build makes carries the program as built, with its build time and
    // the build's counter.
    void builtInstallerHoldsTheBuiltProgram() {
        // The test depends on VAHA_BINARY_DIR naming the build output that holds setupvahaplx.run,
        // vahaPLX and fr3.
        const QString bin = qEnvironmentVariable("VAHA_BINARY_DIR") + '/';
        QVERIFY(QFile::exists(bin + "setupvahaplx.run"));
        QTemporaryDir tmp;
        const ToolRun installed =
            runTool(bin + "setupvahaplx.run", {"/DIR=" + tmp.path() + "/", "/NOSTART"});
        QVERIFY2(installed.exitCode == 0, installed.errors.constData());
        QCOMPARE(readFile(tmp.path() + "/vahaPLX"), readFile(bin + "vahaPLX"));
        const qint64 built = mtime(bin + "vahaPLX");
        // Installed times are rounded down to even seconds: 1001 becomes 1000, and 1000 stays
        // 1000.
        QCOMPARE(mtime(tmp.path() + "/vahaPLX"), built - built % 2);
        QVERIFY(QFileInfo(tmp.path() + "/vahaPLX").isExecutable());
        const QDir templates(bin + "fr3");
        for (const QString& name : templates.entryList(QDir::Files))
            QCOMPARE(readFile(tmp.path() + "/fr3/" + name), readFile(templates.filePath(name)));

        QProcess counter;
        // With --build-counter the installer prints its counter, which must equal the counter this
        // test was compiled with.
        counter.start(bin + "setupvahaplx.run", {"--build-counter"});
        QVERIFY(counter.waitForFinished());
        QCOMPARE(counter.readAllStandardOutput().trimmed(),
                 QByteArray::number(VAHA_TEST_BUILD_COUNTER));
    }
};

QTEST_MAIN(TestSelfUpdate)
#include "tst_update_selfupdate.moc"
