/*
 * Implements minisign-format Ed25519 keys and signatures with libsodium. Key files are one base 64
 * line after an untrusted comment. A signature covers the BLAKE2b-512 hash of the text, and a
 * second, global signature binds that signature to the trusted comment. Every entry into libsodium
 * first calls startSodium, so the library is set up once per process. openSignedFile splits a file
 * into its text and the last four lines, and hands out the text only after both signatures check
 * against the given key.
 */
#include "update/signature.h"

#include "util/error.h"

#include <QList>
#include <algorithm>
#include <sodium.h>

namespace vaha::update {
namespace {

// "Ed" marks key files and signatures of the raw text, "ED" prehashed signatures; openSignedFile
// accepts both, while signatureLines writes only "ED".
constexpr QByteArrayView kSignatureAlgorithm = "Ed";       // key files
constexpr QByteArrayView kHashedSignatureAlgorithm = "ED"; // signatures of BLAKE2b-512 hashes
constexpr QByteArrayView kNoKeyDerivation("\0\0", 2);      // an unencrypted secret key
constexpr QByteArrayView kChecksumAlgorithm = "B2";
constexpr QByteArrayView kUntrustedPrefix = "untrusted comment: ";
constexpr QByteArrayView kTrustedPrefix = "trusted comment: ";
constexpr qsizetype kSignatureBytes = crypto_sign_BYTES;
constexpr qsizetype kSaltBytes = 32;
constexpr qsizetype kChecksumBytes = crypto_generichash_BYTES;
// A longer trusted comment makes openSignedFile report Malformed.
constexpr qsizetype kTrustedCommentMax = 8192;

// Buffers are sized with the header's constants and handed to libsodium, so these must equal its
// sizes.
static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);

void startSodium() {
    // The static runs sodium_init on the first call only and caches its result; after a failure
    // every later call throws again.
    static const int status = sodium_init(); // 0 first time, 1 already started, -1 failure
    if (status < 0)
        throw Error(QStringLiteral("The crypto library (libsodium) cannot start."));
}

const unsigned char* bytes(QByteArrayView view) {
    return reinterpret_cast<const unsigned char*>(view.data());
}
// QByteArray::data() on a non-const array detaches it first, so writing through this pointer never
// changes a shared copy.
unsigned char* bytes(QByteArray& array) {
    return reinterpret_cast<unsigned char*>(array.data());
}

// Lines without their LF or CR LF ending.
QList<QByteArrayView> lines(QByteArrayView text) {
    QList<QByteArrayView> result;
    // Example: "a\r\nb\n" gives "a" and "b"; a final LF adds no empty line, but empty lines in
    // between stay as empty views.
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        QByteArrayView line = end < 0 ? text : text.first(end);
        if (line.endsWith('\r'))
            line.chop(1);
        result.append(line);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
    }
    return result;
}

// Strict base 64: nothing when the text holds anything else.
std::optional<QByteArray> fromBase64(QByteArrayView line) {
    // Leading and trailing blanks are trimmed first; AbortOnBase64DecodingErrors then rejects any
    // other stray character instead of decoding part of the line.
    QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        line.trimmed().toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

// The base 64 line of a key file: the first line that is neither a comment nor empty.
std::optional<QByteArray> keyLine(QByteArrayView text, qsizetype decodedBytes) {
    for (QByteArrayView line : lines(text)) {
        line = line.trimmed();
        // The prefix without its final space also matches a comment line whose trailing space was
        // trimmed away.
        if (line.isEmpty() || line.startsWith(kUntrustedPrefix.first(kUntrustedPrefix.size() - 1)))
            continue;
        // Only the first candidate line is tried: bad base 64 or a wrong decoded size ends the
        // search with nothing rather than moving on to later lines.
        const auto decoded = fromBase64(line);
        if (!decoded || decoded->size() != decodedBytes)
            return std::nullopt;
        return *decoded;
    }
    return std::nullopt;
}

// The start of the line that ends at `lineEnd` (the index of its LF, or the text's end).
qsizetype lineStart(QByteArrayView text, qsizetype lineEnd) {
    // Scans backward from just before lineEnd; with no LF before it, the line starts the text.
    for (qsizetype i = lineEnd - 1; i >= 0; --i) {
        if (text[i] == '\n')
            return i + 1;
    }
    return 0;
}

QByteArray blake2b512(QByteArrayView message) {
    startSodium();
    // crypto_generichash_BYTES_MAX is 64 bytes, which gives the 512-bit hash; no hashing key is
    // used.
    QByteArray hash(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash(bytes(hash), size_t(hash.size()), bytes(message), size_t(message.size()),
                       nullptr, 0);
    return hash;
}

QByteArray secretKeyChecksum(const SecretKey& key) {
    startSodium();
    crypto_generichash_state state;
    // BLAKE2b of kChecksumBytes over "Ed", the key id and the secret key; parseSecretKey
    // recomputes this value to reject damaged files.
    crypto_generichash_init(&state, nullptr, 0, kChecksumBytes);
    crypto_generichash_update(&state, bytes(kSignatureAlgorithm),
                              size_t(kSignatureAlgorithm.size()));
    crypto_generichash_update(&state, bytes(key.keyId), size_t(key.keyId.size()));
    crypto_generichash_update(&state, bytes(key.key), size_t(key.key.size()));
    QByteArray checksum(kChecksumBytes, Qt::Uninitialized);
    crypto_generichash_final(&state, bytes(checksum), size_t(checksum.size()));
    return checksum;
}

QByteArray sign(const SecretKey& key, QByteArrayView message) {
    startSodium();
    QByteArray signature(kSignatureBytes, Qt::Uninitialized);
    // The length output is nullptr because a detached signature always has kSignatureBytes.
    crypto_sign_detached(bytes(signature), nullptr, bytes(message), size_t(message.size()),
                         bytes(key.key));
    return signature;
}

bool verify(const PublicKey& key, QByteArrayView signature, QByteArrayView message) {
    startSodium();
    // The size is checked first because libsodium reads exactly kSignatureBytes from the pointer.
    return signature.size() == kSignatureBytes &&
           crypto_sign_verify_detached(bytes(signature), bytes(message), size_t(message.size()),
                                       bytes(key.key)) == 0;
}

} // namespace

KeyPair generateKeyPair() {
    startSodium();
    KeyPair pair;
    // The key id is random and independent of the key; the secret key gets a copy so that both
    // halves name the same pair.
    pair.publicKey.keyId = QByteArray(kKeyIdBytes, Qt::Uninitialized);
    randombytes_buf(pair.publicKey.keyId.data(), size_t(kKeyIdBytes));
    pair.secretKey.keyId = pair.publicKey.keyId;
    pair.publicKey.key = QByteArray(kPublicKeyBytes, Qt::Uninitialized);
    pair.secretKey.key = QByteArray(kSecretKeyBytes, Qt::Uninitialized);
    crypto_sign_keypair(bytes(pair.publicKey.key), bytes(pair.secretKey.key));
    return pair;
}

QString keyIdText(const QByteArray& keyId) {
    // Example: id bytes 01 02 03 04 05 06 07 08 print as "0807060504030201".
    QByteArray reversed = keyId; // printed as a little-endian number
    std::reverse(reversed.begin(), reversed.end());
    return QString::fromLatin1(reversed.toHex().toUpper());
}

QByteArray publicKeyFile(const PublicKey& key) {
    return "untrusted comment: minisign public key " + keyIdText(key.keyId).toLatin1() + '\n' +
           (kSignatureAlgorithm.toByteArray() + key.keyId + key.key).toBase64() + '\n';
}

QByteArray secretKeyFile(const SecretKey& key) {
    // Salt and both limits are written as zero bytes because no key derivation applies;
    // parseSecretKey skips exactly these 48 bytes.
    const QByteArray zeros(kSaltBytes + 8 + 8, '\0'); // salt and limits of a key derivation
    const QByteArray raw = kSignatureAlgorithm.toByteArray() + kNoKeyDerivation.toByteArray() +
                           kChecksumAlgorithm.toByteArray() + zeros + key.keyId + key.key +
                           secretKeyChecksum(key);
    return "untrusted comment: vahaPLX update secret key " + keyIdText(key.keyId).toLatin1() +
           " (unencrypted, keep it offline)\n" + raw.toBase64() + '\n';
}

std::optional<PublicKey> parsePublicKey(QByteArrayView text) {
    // Only a 42-byte line beginning "Ed" is accepted; bytes 2 to 9 are the id and 10 to 41 the
    // key.
    const auto raw = keyLine(text, 2 + kKeyIdBytes + kPublicKeyBytes);
    if (!raw || !raw->startsWith(kSignatureAlgorithm))
        return std::nullopt;
    return PublicKey{raw->mid(2, kKeyIdBytes), raw->mid(2 + kKeyIdBytes)};
}

std::optional<SecretKey> parseSecretKey(QByteArrayView text) {
    // 54 bytes: algorithm, derivation, checksum algorithm, salt and two 8-byte limits; the id, the
    // key and the checksum follow.
    const qsizetype head = 2 + 2 + 2 + kSaltBytes + 8 + 8;
    const auto raw = keyLine(text, head + kKeyIdBytes + kSecretKeyBytes + kChecksumBytes);
    if (!raw || !raw->startsWith(kSignatureAlgorithm) ||
        QByteArrayView(*raw).sliced(2, 2) != kNoKeyDerivation ||
        QByteArrayView(*raw).sliced(4, 2) != kChecksumAlgorithm)
        return std::nullopt;
    SecretKey key{raw->mid(head, kKeyIdBytes), raw->mid(head + kKeyIdBytes, kSecretKeyBytes)};
    if (raw->mid(head + kKeyIdBytes + kSecretKeyBytes) != secretKeyChecksum(key))
        return std::nullopt;
    return key;
}

QByteArray signatureLines(const SecretKey& key, QByteArrayView message,
                          QByteArrayView trustedComment) {
    // The global signature covers the first signature followed by the comment, so changing the
    // comment invalidates it without touching the text's signature.
    const QByteArray signature = sign(key, blake2b512(message));
    const QByteArray global = sign(key, signature + trustedComment.toByteArray());
    // Lines end in CR LF; lines() strips the CR again when the file is read.
    return "untrusted comment: signature from vahaPLX update key " +
           keyIdText(key.keyId).toLatin1() + "\r\n" +
           (kHashedSignatureAlgorithm.toByteArray() + key.keyId + signature).toBase64() + "\r\n" +
           kTrustedPrefix.toByteArray() + trustedComment.toByteArray() + "\r\n" +
           global.toBase64() + "\r\n";
}

SignedText openSignedFile(QByteArrayView file, const PublicKey& trusted) {
    // The signature is the last four lines; the text is everything before them.
    const bool mentionsSignature =
        file.startsWith(kUntrustedPrefix) || file.contains("\n" + kUntrustedPrefix.toByteArray());
    if (!mentionsSignature)
        return {SignatureStatus::Missing, {}, {}};
    QByteArrayView rest = file;
    // One trailing LF is dropped so that the last signature line is not mistaken for an empty
    // line.
    if (rest.endsWith('\n'))
        rest.chop(1);
    qsizetype start = rest.size();
    // Example: for "A\nU\nS\nT\nG\n", rest is 9 bytes and start steps 8, 6, 4, 2, so the text is
    // "A\n" and the block holds four lines.
    for (int line = 0; line < 4; ++line) {
        if (line > 0) {
            if (start == 0)
                return {SignatureStatus::Malformed, {}, {}}; // fewer than four lines
            --start;                                         // to the end of the line before
        }
        start = lineStart(rest, start);
    }
    const QList<QByteArrayView> block = lines(file.sliced(start));
    if (block.size() != 4 || !block[0].startsWith(kUntrustedPrefix) ||
        !block[2].startsWith(kTrustedPrefix))
        return {SignatureStatus::Malformed, {}, {}};

    const auto signature = fromBase64(block[1]);
    const auto global = fromBase64(block[3]);
    // The comment is taken untrimmed, exactly as it was signed.
    const QByteArrayView trustedComment = block[2].sliced(kTrustedPrefix.size());
    if (!signature || signature->size() != 2 + kKeyIdBytes + kSignatureBytes || !global ||
        global->size() != kSignatureBytes || trustedComment.size() > kTrustedCommentMax)
        return {SignatureStatus::Malformed, {}, {}};
    const QByteArrayView algorithm = QByteArrayView(*signature).first(2);
    if (algorithm != kHashedSignatureAlgorithm && algorithm != kSignatureAlgorithm)
        return {SignatureStatus::Malformed, {}, {}};
    const QByteArray keyId = signature->mid(2, kKeyIdBytes);
    // The key ids are compared before any verification; an invalid `trusted` key also yields
    // OtherKey, still reporting the file's key id.
    if (!trusted.isValid() || keyId != trusted.keyId)
        return {SignatureStatus::OtherKey, {}, keyId};

    // The text keeps its final line ending, because the block starts after that LF.
    const QByteArray text = file.first(start).toByteArray();
    const QByteArray bare = signature->mid(2 + kKeyIdBytes);
    const QByteArray message = algorithm == kHashedSignatureAlgorithm ? blake2b512(text) : text;
    // Either failing signature gives Invalid, and the text is withheld.
    if (!verify(trusted, bare, message) ||
        !verify(trusted, *global, bare + trustedComment.toByteArray()))
        return {SignatureStatus::Invalid, {}, keyId};
    return {SignatureStatus::Valid, text, keyId};
}

} // namespace vaha::update
