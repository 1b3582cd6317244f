// Download against a local HTTP(S) server: what is stored, what counts as "opened", that a
// failed or broken-off download never leaves something that passes for the file, and the
// limits: size, total time, the promised file, no redirect from https to http.
#include "localhttpserver.h"
#include "support/testutil.h"
#include "update/download.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::LocalHttpServer;
using vaha::test::readFile;
using vaha::test::writeFile;
using vaha::update::Download;
using vaha::update::DownloadLimits;
using vaha::update::DownloadStatus;
using vaha::update::ExpectedFile;

// DownloadStatus must be a registered metatype to serve as a QTest data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(DownloadStatus)

namespace {
// Gives a fixed, repeatable pattern. 31 is odd, so i*31 mod 256 runs through all 256 byte values
// in each block of 256 bytes, and i/256 shifts each block. For example, i=1 gives 31, while i=256
// gives (7936+1)&0xff = 1.
QByteArray everyByteValue(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 256) & 0xff);
    return bytes;
}

// 1 << 24 is 16777216 bytes with 30 s, well above the largest body here (300000 bytes), so only
// the tests that pass their own limits can hit one.
const DownloadLimits kGenerous{1 << 24, std::chrono::seconds(30)};
} // namespace

class TestDownload : public QObject {
    Q_OBJECT
    LocalHttpServer m_server;
    // The HTTPS server is used by the redirect tests. initTestCase makes its certificate trusted.
    LocalHttpServer m_tlsServer{LocalHttpServer::Scheme::Https};
    // One network access manager is shared by every Download these tests create.
    QNetworkAccessManager m_network;

    // Runs a download to its end; false when it does not end in time.
    bool fetch(Download& download, const QString& address, const QString& path,
               const DownloadLimits& limits = kGenerous,
               const std::optional<ExpectedFile>& expected = std::nullopt) {
        // The spy exists before start(), so a finished signal emitted inside start() is caught and
        // counted as a failure.
        QSignalSpy finished(&download, &Download::finished);
        download.start(address, path, limits, expected);
        if (!finished.isEmpty())
            return false; // never from inside start()
        return QTest::qWaitFor([&] { return finished.size() == 1; }, 30000) &&
               download.status() != DownloadStatus::Running;
    }

    // Returns Running when the download did not end in time. No row expects that status, so the
    // test fails.
    DownloadStatus fetch(const QString& address, const QString& path,
                         const DownloadLimits& limits = kGenerous,
                         const std::optional<ExpectedFile>& expected = std::nullopt) {
        Download download(&m_network);
        if (!fetch(download, address, path, limits, expected))
            return DownloadStatus::Running;
        return download.status();
    }

private Q_SLOTS:
    void initTestCase() { LocalHttpServer::trustTestCertificate(); }

    void outcome_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("breakOffAfter");
        QTest::addColumn<DownloadStatus>("result");
        QTest::newRow("body stored byte for byte")
            << 200 << everyByteValue(300000) << -1 << DownloadStatus::Stored;
        QTest::newRow("empty body empties the file")
            << 200 << QByteArray() << -1 << DownloadStatus::Stored;
        QTest::newRow("404 page is not stored")
            << 404 << QByteArray("<h1>Not Found</h1>") << -1 << DownloadStatus::NotOpened;
        QTest::newRow("500 page is not stored")
            << 500 << QByteArray("oops\r\n") << -1 << DownloadStatus::NotOpened;
        // The reply stops after 70000 of the 200000 bytes.
        QTest::newRow("broken-off transfer is not stored")
            << 200 << everyByteValue(200000) << 70000 << DownloadStatus::BrokeOff;
    }
    void outcome() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, breakOffAfter);
        QFETCH(DownloadStatus, result);
        QTemporaryDir tmp;
        const QString target = tmp.path() + "/setupvahaplx.ver";
        // An earlier file is written first, so the test shows that a failed download leaves it
        // untouched.
        writeFile(target, "the earlier file");
        m_server.setReply("/soubory/x", {status, body, breakOffAfter});

        QCOMPARE(fetch(m_server.baseUrl() + "x", target), result);
        const bool stored = result == DownloadStatus::Stored;
        // A stored empty body replaces the earlier file with an empty one, and every other status
        // keeps the earlier contents.
        QCOMPARE(readFile(target), stored ? body : QByteArray("the earlier file"));
        // No temporary file is left behind.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"setupvahaplx.ver"});
    }

    void unreachableServerCreatesNothing() {
        // The probe lives only inside this block, so its port is closed again before the download
        // tries it.
        quint16 port = 0;
        {
            QTcpServer probe; // a port that was just free
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        QTemporaryDir tmp;
        const QString target = tmp.path() + "/f";
        QCOMPARE(fetch(QString("http://127.0.0.1:%1/soubory/f").arg(port), target),
                 DownloadStatus::NotOpened);
        QVERIFY(!QFile::exists(target));
    }

    void alwaysAsksTheServerNotACache() {
        QTemporaryDir tmp;
        m_server.setFile("/soubory/fresh", "x");
        QCOMPARE(fetch(m_server.baseUrl() + "fresh", tmp.path() + "/fresh"),
                 DownloadStatus::Stored);
        // The server records each request as text. The last one belongs to this download, and its
        // headers are searched without regard to case.
        const QString request = m_server.requests().constLast();
        QVERIFY2(request.startsWith("GET /soubory/fresh "), qPrintable(request));
        QVERIFY2(request.contains("Cache-Control: no-cache", Qt::CaseInsensitive),
                 qPrintable(request));
        QVERIFY2(request.contains("Pragma: no-cache", Qt::CaseInsensitive), qPrintable(request));
    }

    // The address is opened first; only content that arrived needs a file.
    void fileThatCannotBeCreated_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<DownloadStatus>("result");
        QTest::newRow("content arrived: the create error") << 200 << DownloadStatus::FileError;
        QTest::newRow("address not opened: no error") << 404 << DownloadStatus::NotOpened;
    }
    void fileThatCannotBeCreated() {
        QFETCH(int, status);
        QFETCH(DownloadStatus, result);
        QTemporaryDir tmp;
        // The target lies in a folder that does not exist, so the file can never be created.
        const QString target = tmp.path() + "/no/such/folder/f";
        m_server.setReply("/soubory/c", {status, "content", -1});
        Download download(&m_network);
        QVERIFY(fetch(download, m_server.baseUrl() + "c", target));
        QCOMPARE(download.status(), result);
        if (result == DownloadStatus::FileError) {
            // The error text must start with the exact path in quotes, as given to start().
            QVERIFY2(download.errorText().startsWith("Cannot create file \"" + target + "\"."),
                     qPrintable(download.errorText()));
        }
    }

    // Redirects are followed, but never from https down to http.
    void redirects_data() {
        QTest::addColumn<bool>("fromHttps");
        QTest::addColumn<bool>("toHttps");
        QTest::addColumn<DownloadStatus>("result");
        QTest::newRow("http to http") << false << false << DownloadStatus::Stored;
        QTest::newRow("http to https") << false << true << DownloadStatus::Stored;
        QTest::newRow("https to https") << true << true << DownloadStatus::Stored;
        QTest::newRow("https to http refused") << true << false << DownloadStatus::InsecureRedirect;
    }
    void redirects() {
        QFETCH(bool, fromHttps);
        QFETCH(bool, toHttps);
        QFETCH(DownloadStatus, result);
        LocalHttpServer& from = fromHttps ? m_tlsServer : m_server;
        LocalHttpServer& to = toHttps ? m_tlsServer : m_server;
        // The fourth reply field is the redirect target, which points at the other server's
        // "target" file.
        from.setReply("/soubory/moved", {302, {}, -1, (to.baseUrl() + "target").toLatin1()});
        to.setFile("/soubory/target", "the file");
        QTemporaryDir tmp;
        const QString target = tmp.path() + "/f";
        // Only the plain HTTP server's requests are counted, so a refused https-to-http redirect
        // must leave that count unchanged.
        const qsizetype before = m_server.requests().size();

        QCOMPARE(fetch(from.baseUrl() + "moved", target), result);
        QCOMPARE(QFile::exists(target), result == DownloadStatus::Stored);
        if (result == DownloadStatus::InsecureRedirect)
            QCOMPARE(m_server.requests().size(), before); // http is never asked
        else
            QCOMPARE(readFile(target), "the file");
    }

    // A server that sends more than allowed, or too slowly, is given up; the file stays.
    void limits_data() {
        // The limit used below is 4096 bytes in 800 ms. 5000 bytes is too large, exactly 4096
        // bytes still passes, and 2000 bytes with a 20 ms trickle runs past the time limit.
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("trickleMs");
        QTest::addColumn<bool>("announced"); // the body's length in the header
        QTest::addColumn<DownloadStatus>("result");
        QTest::newRow("larger than allowed") << 5000 << 0 << true << DownloadStatus::TooLarge;
        // Without an announced length, 500000 bytes must be cut off while still arriving.
        QTest::newRow("larger than allowed, length not announced")
            << 500000 << 0 << false << DownloadStatus::TooLarge;
        QTest::newRow("endless trickle") << 2000 << 20 << true << DownloadStatus::TimedOut;
        QTest::newRow("endless trickle, length not announced")
            << 2000 << 20 << false << DownloadStatus::TimedOut;
        QTest::newRow("within the limits") << 4096 << 0 << true << DownloadStatus::Stored;
        QTest::newRow("within the limits, length not announced")
            << 4096 << 0 << false << DownloadStatus::Stored;
    }
    void limits() {
        QFETCH(int, size);
        QFETCH(int, trickleMs);
        QFETCH(bool, announced);
        QFETCH(DownloadStatus, result);
        QTemporaryDir tmp;
        const QString target = tmp.path() + "/f";
        writeFile(target, "the earlier file");
        m_server.setReply("/soubory/big",
                          {200, everyByteValue(size), -1, {}, trickleMs, announced});
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(fetch(m_server.baseUrl() + "big", target, {4096, std::chrono::milliseconds(800)}),
                 result);
        QVERIFY2(clock.elapsed() < 10000, "the time limit was not kept");
        if (result != DownloadStatus::Stored)
            QCOMPARE(readFile(target), "the earlier file");
        // Whether stored or given up, the directory holds only the target file, with no leftover
        // temporary file.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f"});
    }

    // With a promised file, only that file is stored.
    void expectedFile_data() {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<DownloadStatus>("result");
        const QByteArray promised = everyByteValue(10000);
        QByteArray flipped = promised;
        // Flipping the top bit of byte 5000 keeps the length at 10000, so only the hash can show
        // the change.
        flipped[5000] = char(flipped[5000] ^ 0x80);
        QTest::newRow("the promised file") << promised << DownloadStatus::Stored;
        QTest::newRow("one byte flipped") << flipped << DownloadStatus::Mismatch;
        QTest::newRow("one byte more") << promised + "x" << DownloadStatus::Mismatch;
        QTest::newRow("one byte less") << promised.chopped(1) << DownloadStatus::Mismatch;
    }
    void expectedFile() {
        QFETCH(QByteArray, served);
        QFETCH(DownloadStatus, result);
        const QByteArray promised = everyByteValue(10000);
        QTemporaryDir tmp;
        const QString target = tmp.path() + "/setupvahaplx.run";
        m_server.setFile("/soubory/inst", served);
        // The promise is the exact length and the lowercase hexadecimal SHA-256 of the 10000-byte
        // pattern.
        QCOMPARE(fetch(m_server.baseUrl() + "inst", target, kGenerous,
                       ExpectedFile{
                           promised.size(),
                           QCryptographicHash::hash(promised, QCryptographicHash::Sha256).toHex()}),
                 result);
        // The target did not exist before, so a mismatch must leave no file at all, not even a
        // partial one.
        QCOMPARE(QFile::exists(target), result == DownloadStatus::Stored);
    }
};

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_update_download.moc"
