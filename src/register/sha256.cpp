/*
 * Hashes byte buffers with SHA-256 through OpenSSL's EVP interface and writes digests as
 * lower-case hexadecimal. The constructor allocates one digest context, and each digest call
 * resets and reuses it, so one object serves many hashes one after another. hexDigest chains
 * digest and hex.
 */
#include "register/sha256.h"

#include "util/error.h"

#include <openssl/evp.h>

namespace vaha::registr {

Sha256::Sha256() : m_context(EVP_MD_CTX_new()) {
    if (!m_context)
        throw Error(QStringLiteral("SHA-256 nelze spočítat: knihovna libcrypto nemá paměť."));
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(m_context);
}

Sha256::Digest Sha256::digest(QByteArrayView bytes) {
    Digest out{};
    unsigned int length = 0;
    // Init resets the shared context before each hash. The length check makes anything other than
    // a 32-byte result an error.
    if (EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(m_context, bytes.data(), std::size_t(bytes.size())) != 1 ||
        EVP_DigestFinal_ex(m_context, out.data(), &length) != 1 || length != out.size()) {
        throw Error(QStringLiteral("SHA-256 nelze spočítat: knihovna libcrypto selhala."));
    }
    return out;
}

std::array<char, 64> Sha256::hex(const Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::array<char, 64> out{};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        // High nibble first: the byte 0xa3 gives 'a' and then '3'.
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 0xf];
    }
    return out;
}

QByteArray Sha256::hexDigest(QByteArrayView bytes) {
    const std::array<char, 64> text = hex(digest(bytes));
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace vaha::registr
