// vaha-update-key: the publisher's side of signed updates.
//
//   vaha-update-key new DIR           writes DIR/update.key (the secret key, readable by its
//                                     owner only) and DIR/update.pub; never overwrites either
//   vaha-update-key sign KEY FILE [NAME]
//                                     appends the signature lines to FILE; the trusted comment
//                                     names NAME (default: FILE's name)
//   vaha-update-key verify PUB FILE   checks FILE's signature; prints the signed text
//   vaha-update-key id KEYFILE        prints the key id of a public or secret key file
//
// Exit status 0 on success, 1 on failure (the reason on stderr), 2 for wrong arguments.
#include "update/signature.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <optional>

using namespace vaha::update;

namespace {

// Writes the message, prefixed with the tool's name, to stderr in the local 8-bit encoding and
// returns 1, so that every caller can return it directly as the exit status.
int fail(const QString& text) {
    std::fputs(("vaha-update-key: " + text + '\n').toLocal8Bit().constData(), stderr);
    return 1;
}

// Returns 2, the status kept for wrong arguments, apart from the 1 that fail() gives.
int usage() {
    std::fputs("usage: vaha-update-key new DIR\n"
               "       vaha-update-key sign KEY FILE [NAME]\n"
               "       vaha-update-key verify PUB FILE\n"
               "       vaha-update-key id KEYFILE\n",
               stderr);
    return 2;
}

// On an open failure, fills *error with the path and the reason and returns nullopt, so error must
// not be null; an empty file gives an empty array, not nullopt.
std::optional<QByteArray> readFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + ": " + file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

bool writeNewFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions,
                  QString* error) {
    QFile file(path);
    // NewOnly makes the open itself fail when the path exists, so a key file that appears after
    // the existence check in newKeyPair is still not replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = path + ": " + file.errorString();
        return false;
    }
    file.setPermissions(permissions); // before the key is in it
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = path + ": " + file.errorString();
        return false;
    }
    return true;
}

int newKeyPair(const QString& dir) {
    const QString secretPath = QDir(dir).filePath(QStringLiteral("update.key"));
    const QString publicPath = QDir(dir).filePath(QStringLiteral("update.pub"));
    // Both paths are checked before anything is generated, so one existing file of the pair stops
    // the command without a new key.
    for (const QString& path : {secretPath, publicPath}) {
        if (QFileInfo::exists(path))
            return fail(path + " exists already; a key pair is never overwritten");
    }
    // mkpath also succeeds when the directory exists already, so only a failure to create it stops
    // here.
    if (!QDir().mkpath(dir))
        return fail("cannot create " + dir);
    const KeyPair pair = generateKeyPair();
    QString error;
    // The secret key file is readable and writable by its owner only; the public one is also
    // readable by group and others. The || stops at the first failed write, whose reason is then
    // in error.
    if (!writeNewFile(secretPath, secretKeyFile(pair.secretKey),
                      QFile::ReadOwner | QFile::WriteOwner, &error) ||
        !writeNewFile(publicPath, publicKeyFile(pair.publicKey),
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther,
                      &error))
        return fail(error);
    std::printf("key %s: secret key %s, public key %s\n",
                qPrintable(keyIdText(pair.publicKey.keyId)), qPrintable(secretPath),
                qPrintable(publicPath));
    return 0;
}

int signFile(const QString& keyPath, const QString& path, const QString& name) {
    QString error;
    const auto keyText = readFile(keyPath, &error);
    if (!keyText)
        return fail(error);
    const auto key = parseSecretKey(*keyText);
    if (!key)
        return fail(keyPath + " is no unencrypted update secret key");
    const auto text = readFile(path, &error);
    if (!text)
        return fail(error);
    // The trusted comment has the form timestamp:N, a tab, file:NAME, a tab, and hashed, where N
    // is the current time in seconds since 1970.
    const QByteArray comment =
        "timestamp:" + QByteArray::number(QDateTime::currentSecsSinceEpoch()) +
        "\tfile:" + name.toUtf8() + "\thashed";
    // QSaveFile writes to a temporary file and replaces FILE only on commit, so a failed write
    // leaves FILE as it was.
    QSaveFile out(path);
    const QByteArray signedText = *text + signatureLines(*key, *text, comment);
    if (!out.open(QIODevice::WriteOnly) || out.write(signedText) != signedText.size() ||
        !out.commit())
        return fail(path + ": " + out.errorString());
    return 0;
}

int verifyFile(const QString& publicPath, const QString& path) {
    QString error;
    const auto keyText = readFile(publicPath, &error);
    if (!keyText)
        return fail(error);
    const auto key = parsePublicKey(*keyText);
    if (!key)
        return fail(publicPath + " is no update public key");
    const auto file = readFile(path, &error);
    if (!file)
        return fail(error);
    // Only Valid prints the signed text, byte for byte, to stdout and exits 0; every other status
    // exits 1 with its reason.
    const SignedText opened = openSignedFile(*file, *key);
    switch (opened.status) {
    case SignatureStatus::Valid:
        std::fwrite(opened.text.constData(), 1, size_t(opened.text.size()), stdout);
        return 0;
    case SignatureStatus::Missing:
        return fail(path + " is not signed");
    case SignatureStatus::OtherKey:
        return fail(path + " is signed with key " + keyIdText(opened.keyId) + ", not with " +
                    keyIdText(key->keyId));
    case SignatureStatus::Malformed:
        return fail(path + ": the signature lines cannot be read");
    // Invalid falls through to the final fail below, which also answers any status not listed in
    // the switch.
    case SignatureStatus::Invalid:
        break;
    }
    return fail(path + ": the signature does not match the text");
}

int printKeyId(const QString& path) {
    QString error;
    const auto text = readFile(path, &error);
    if (!text)
        return fail(error);
    // The public form is tried first, then the secret one; either prints the same kind of key id.
    if (const auto key = parsePublicKey(*text))
        std::printf("%s\n", qPrintable(keyIdText(key->keyId)));
    else if (const auto secret = parseSecretKey(*text))
        std::printf("%s\n", qPrintable(keyIdText(secret->keyId)));
    else
        return fail(path + " is no update key file");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        // Each command needs its exact argument count; any other count, an unknown command or no
        // arguments at all end in usage() with status 2.
        if (args.size() == 2 && args[0] == QStringLiteral("new"))
            return newKeyPair(args[1]);
        if ((args.size() == 3 || args.size() == 4) && args[0] == QStringLiteral("sign"))
            return signFile(args[1], args[2], args.value(3, QFileInfo(args[2]).fileName()));
        if (args.size() == 3 && args[0] == QStringLiteral("verify"))
            return verifyFile(args[1], args[2]);
        if (args.size() == 2 && args[0] == QStringLiteral("id"))
            return printKeyId(args[1]);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return usage();
}
