// Signatures of the version file: the key files, what a signature covers, what makes it fail,
// that minisign's own signatures are read, and the keys in the repository and in the build.
#include "signedversion.h"
#include "support/testutil.h"
#include "update/buildinfo.h"
#include "update/signature.h"
#include "update/trustedkey.h"

#include <QTest>

using namespace vaha::update;
using vaha::test::readFile;
using vaha::test::strangerKeys;
using vaha::test::testKeys;

Q_DECLARE_METATYPE(SignatureStatus)

// The test data below are Qt values made once at load; no static depends on another.
// clazy:excludeall=non-pod-global-static
namespace {

const QByteArray kText = "[vahaPLX]\r\nvahaPLX 2024-05-17 14:08:02.000\r\n";

// The same text signed by minisign 0.11 (`minisign -S -s keys/development.key -m FILE -t
// "timestamp:1 file:m.ver"`), the signature file's lines after it.
const QByteArray kMinisignSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RURypiBFGY2sjPcaWvnVipZDCvjgZBEzgCVphNWpw846L3aX9/UPeITo4wB0a67swGM7a7QFdcf05xu08xjl7i/"
    "UIgrtZziQywA=\n"
    "trusted comment: timestamp:1 file:m.ver\n"
    "qTiZG8v74KRKtqBWyDEvLaR+hLrOdKGMcoasoy4LtHNLFReHGmjz3DjbZTVT2avTnj4UEZ+TAHrueueAMpvKCg==\n";

QString keysDir() {
    return QStringLiteral(VAHA_TEST_SOURCE_DIR "/keys/");
}

QByteArray signedText(const QByteArray& text = kText) {
    return vaha::test::signedWith(text);
}

} // namespace

class TestSignature : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyFilesRoundTrip() {
        const KeyPair pair = generateKeyPair();
        QVERIFY(pair.publicKey.isValid());
        QVERIFY(pair.secretKey.isValid());
        QCOMPARE(pair.publicKey.keyId, pair.secretKey.keyId);

        const QByteArray pub = publicKeyFile(pair.publicKey);
        QVERIFY(pub.startsWith("untrusted comment: minisign public key " +
                               keyIdText(pair.publicKey.keyId).toLatin1() + "\n"));
        const auto readPublic = parsePublicKey(pub);
        QVERIFY(readPublic);
        QCOMPARE(readPublic->keyId, pair.publicKey.keyId);
        QCOMPARE(readPublic->key, pair.publicKey.key);
        QVERIFY(parsePublicKey(pub.split('\n')[1])); // the key line alone

        const auto readSecret = parseSecretKey(secretKeyFile(pair.secretKey));
        QVERIFY(readSecret);
        QCOMPARE(readSecret->keyId, pair.secretKey.keyId);
        QCOMPARE(readSecret->key, pair.secretKey.key);
        QVERIFY(!parsePublicKey(secretKeyFile(pair.secretKey)));
        QVERIFY(!parseSecretKey(pub));
    }

    // A secret key file that was changed, or is encrypted, is not read.
    void secretKeyFileDamaged_data() {
        QTest::addColumn<int>("byte"); // of the decoded key line
        QTest::addColumn<char>("value");
        QTest::newRow("key derivation named (an encrypted key)") << 2 << 'S';
        QTest::newRow("a byte of the secret key") << 70 << '\x55';
        QTest::newRow("a byte of the checksum") << 150 << '\x55';
    }
    void secretKeyFileDamaged() {
        QFETCH(int, byte);
        QFETCH(char, value);
        const QByteArray file = secretKeyFile(generateKeyPair().secretKey);
        QByteArray raw = QByteArray::fromBase64(file.split('\n')[1]);
        QCOMPARE(raw.size(), 158);
        raw[byte] = char(raw[byte] ^ value);
        QVERIFY(!parseSecretKey(file.split('\n')[0] + '\n' + raw.toBase64() + '\n'));
    }

    // Whatever is changed after signing, the signature fails; the text is never handed out.
    void openSignedFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<SignatureStatus>("status");
        const QByteArray good = signedText();
        auto flipped = [&](qsizetype at) {
            QByteArray f = good;
            f[at] = char(f[at] ^ 0x01);
            return f;
        };
        // A byte of the decoded base 64 line that starts at `line` changed.
        auto flippedIn = [&](qsizetype line, qsizetype byte) {
            const qsizetype end = good.indexOf('\r', line);
            QByteArray decoded = QByteArray::fromBase64(good.mid(line, end - line));
            decoded[byte] = char(decoded[byte] ^ 0x01);
            return good.left(line) + decoded.toBase64() + good.mid(end);
        };
        const qsizetype signature = good.indexOf("untrusted comment:");
        const qsizetype sigLine = good.indexOf('\n', signature) + 1;
        const qsizetype trusted = good.indexOf("trusted comment: timestamp");
        const qsizetype global = good.indexOf('\n', trusted) + 1;
        QByteArray lfOnly = good;
        lfOnly.replace("\r\n", "\n");

        QTest::newRow("as signed") << good << SignatureStatus::Valid;
        QTest::newRow("without the final line break") << good.chopped(2) << SignatureStatus::Valid;
        QTest::newRow("unsigned") << kText << SignatureStatus::Missing;
        QTest::newRow("empty") << QByteArray() << SignatureStatus::Missing;
        QTest::newRow("one text byte flipped") << flipped(20) << SignatureStatus::Invalid;
        QTest::newRow("an empty line put after the text")
            << good.left(signature) + "\r\n" + good.mid(signature) << SignatureStatus::Invalid;
        QTest::newRow("a line put before the text") << "[x]\r\n" + good << SignatureStatus::Invalid;
        QTest::newRow("line breaks changed") << lfOnly << SignatureStatus::Invalid;
        QTest::newRow("signature byte flipped")
            << flippedIn(sigLine, 30) << SignatureStatus::Invalid;
        QTest::newRow("trusted comment changed")
            << flipped(trusted + 20) << SignatureStatus::Invalid;
        QTest::newRow("trusted comment's signature changed")
            << flippedIn(global, 10) << SignatureStatus::Invalid;
        QTest::newRow("key id changed") << flippedIn(sigLine, 4) << SignatureStatus::OtherKey;
        QTest::newRow("signed by another key")
            << vaha::test::signedWith(kText, strangerKeys().secretKey) << SignatureStatus::OtherKey;
        QTest::newRow("a line after the signature") << good + "more\r\n"
                                                    << SignatureStatus::Malformed;
        QTest::newRow("signature line not base 64")
            << good.left(sigLine) + "!!" + good.mid(sigLine + 2) << SignatureStatus::Malformed;
        QTest::newRow("trusted comment missing")
            << good.left(trusted) + good.mid(global) << SignatureStatus::Malformed;
        QTest::newRow("only the comment line") << kText + "untrusted comment: x\r\n"
                                               << SignatureStatus::Malformed;
    }
    void openSignedFile() {
        QFETCH(QByteArray, file);
        QFETCH(SignatureStatus, status);
        const SignedText opened = vaha::update::openSignedFile(file, testKeys().publicKey);
        QCOMPARE(opened.status, status);
        QCOMPARE(opened.text, status == SignatureStatus::Valid ? kText : QByteArray());
    }

    // minisign's signatures are read (both ways compatible: it also checks ours).
    void minisignSignatureIsAccepted() {
        const auto key = parsePublicKey(readFile(keysDir() + "development.pub"));
        QVERIFY(key);
        QByteArray file = kText + kMinisignSignature;
        SignedText opened = vaha::update::openSignedFile(file, *key);
        QCOMPARE(opened.status, SignatureStatus::Valid);
        QCOMPARE(opened.text, kText);
        file[5] = 'X';
        QCOMPARE(vaha::update::openSignedFile(file, *key).status, SignatureStatus::Invalid);
    }

    // The development key pair in keys/ belongs together, and the build trusts the public key
    // that VAHA_UPDATE_PUBLIC_KEY names, none without one.
    void keysOfTheRepositoryAndTheBuild() {
        const auto secret = parseSecretKey(readFile(keysDir() + "development.key"));
        const auto pub = parsePublicKey(readFile(keysDir() + "development.pub"));
        QVERIFY(secret && pub);
        const QByteArray file = vaha::test::signedWith(kText, *secret);
        QCOMPARE(vaha::update::openSignedFile(file, *pub).status, SignatureStatus::Valid);

        QCOMPARE(developmentUpdateKey().keyId, pub->keyId);
        QVERIFY(isDevelopmentKey(*pub));
        QVERIFY(!isDevelopmentKey(vaha::test::testKeys().publicKey));
        QCOMPARE(programBuildCounter(), qint64(VAHA_TEST_BUILD_COUNTER));
        if (QString(VAHA_TEST_UPDATE_PUBLIC_KEY).isEmpty()) {
            QVERIFY(!builtInUpdateKey());
            return;
        }
        const auto configured = parsePublicKey(readFile(VAHA_TEST_UPDATE_PUBLIC_KEY));
        QVERIFY(configured && builtInUpdateKey());
        QCOMPARE(builtInUpdateKey()->keyId, configured->keyId);
        QCOMPARE(builtInUpdateKey()->key, configured->key);
    }

    // How the key is shown: its id, marked and warned of when it is the development key;
    // a build without a key says that updates are not set up.
    void trustedKeyTexts() {
        const auto dev = developmentUpdateKey();
        const auto other = vaha::test::testKeys().publicKey;
        QCOMPARE(trustedKeyText(dev), keyIdText(dev.keyId) + " (vývojový klíč)");
        QVERIFY(trustedKeyWarning(dev).startsWith("Varování: program důvěřuje vývojovému klíči"));
        QCOMPARE(trustedKeyText(other), keyIdText(other.keyId));
        QCOMPARE(trustedKeyWarning(other), QString());
        QCOMPARE(trustedKeyText(std::nullopt), "žádný (aktualizace nejsou nastaveny)");
        QCOMPARE(trustedKeyWarning(std::nullopt), QString());
    }
};

QTEST_GUILESS_MAIN(TestSignature)
#include "tst_update_signature.moc"
