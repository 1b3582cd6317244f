#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Ed25519 signatures of the update server's version file, in the formats of minisign: the key
// files are minisign's (an unencrypted secret key), and a signed file is its text followed by
// the four lines of a minisign signature of that text (prehashed with BLAKE2b-512). So the
// signature can be checked with `minisign -V` after cutting the last four lines into a
// .minisig file.
namespace vaha::update {

inline constexpr qsizetype kKeyIdBytes = 8;
inline constexpr qsizetype kPublicKeyBytes = 32;
inline constexpr qsizetype kSecretKeyBytes = 64;

struct PublicKey {
    QByteArray keyId; // 8 bytes, names the key pair in every signature
    QByteArray key;   // 32 bytes
    bool isValid() const { return keyId.size() == kKeyIdBytes && key.size() == kPublicKeyBytes; }
};

struct SecretKey {
    QByteArray keyId; // 8 bytes
    QByteArray key;   // 64 bytes: seed and public key, as libsodium keeps it
    bool isValid() const { return keyId.size() == kKeyIdBytes && key.size() == kSecretKeyBytes; }
};

struct KeyPair {
    PublicKey publicKey;
    SecretKey secretKey;
};

// A new random key pair. Throws vaha::Error when the crypto library cannot start.
KeyPair generateKeyPair();

// The key id as minisign prints it: 16 hexadecimal digits, capitals.
QString keyIdText(const QByteArray& keyId);

// Key files, lines ending in LF: "untrusted comment: ..." and the key in base 64.
QByteArray publicKeyFile(const PublicKey& key);
QByteArray secretKeyFile(const SecretKey& key);

// Reads a public key from its file's text, or from the base 64 line alone. Nothing when the
// text holds no Ed25519 public key.
std::optional<PublicKey> parsePublicKey(QByteArrayView text);

// Reads an unencrypted secret key file; nothing when it is not one or its checksum is wrong.
std::optional<SecretKey> parseSecretKey(QByteArrayView text);

// The four signature lines (CR LF endings) for `message`: the signature of its BLAKE2b-512
// hash, and the trusted comment with its own signature.
QByteArray signatureLines(const SecretKey& key, QByteArrayView message,
                          QByteArrayView trustedComment);

enum class SignatureStatus {
    Valid,
    Missing,   // no signature lines at all: an unsigned file
    Malformed, // signature lines that cannot be read
    OtherKey,  // signed by a key pair other than the trusted one
    Invalid,   // the text or the trusted comment was changed after signing
};

struct SignedText {
    SignatureStatus status = SignatureStatus::Missing;
    QByteArray text;  // what the signature covers; filled only when Valid
    QByteArray keyId; // the signing key's id, once the signature lines could be read
};

// Checks a signed file (its text followed by the signature lines) against the trusted key.
// The text is handed out only when both signatures hold.
SignedText openSignedFile(QByteArrayView file, const PublicKey& trusted);

} // namespace vaha::update
