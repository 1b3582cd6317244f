#pragma once

// Signed version files for the update tests, made with a key pair of the tests' own.
#include "update/signature.h"
#include "update/versionfile.h"
#include "util/cp1250.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace vaha::test {

// The tests' key pair, made once per test program; the check is told to trust it.
inline const update::KeyPair& testKeys() {
    static const update::KeyPair keys = update::generateKeyPair();
    return keys;
}

// Another key pair, which the check does not trust.
inline const update::KeyPair& strangerKeys() {
    static const update::KeyPair keys = update::generateKeyPair();
    return keys;
}

inline QByteArray sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// What a version file promises; the defaults make a valid one for `installer`.
struct Promise {
    QString secondLine;
    QByteArray installer;
    qint64 build = 8;
    QDateTime expires = QDateTime::currentDateTimeUtc().addDays(30);
};

// The text of a version file as tools/publish writes it, before its signature.
inline QByteArray versionText(const Promise& p) {
    return "[vahaPLX]\r\n" + cp1250::encode(p.secondLine) + "\r\n" + sha256Hex(p.installer) +
           "  setupvahaplx.run\r\nLength=" + QByteArray::number(p.installer.size()) +
           "\r\nBuild=" + QByteArray::number(p.build) +
           "\r\nExpires=" + update::formatExpiry(p.expires).toLatin1() + "\r\n";
}

// `text` followed by its signature.
inline QByteArray signedWith(const QByteArray& text,
                             const update::SecretKey& key = testKeys().secretKey) {
    return text + update::signatureLines(key, text, "timestamp:0\tfile:setupvahaplx.ver\thashed");
}

inline QByteArray signedVersionFile(const Promise& p) {
    return signedWith(versionText(p));
}

} // namespace vaha::test
