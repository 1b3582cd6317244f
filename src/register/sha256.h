#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>

struct evp_md_ctx_st;

namespace vaha::registr {

// SHA-256 through the system's cryptographic library, which uses the processor's SHA
// instructions where it has them (several times faster than a portable implementation: the
// verification hashes the whole register). One object keeps its context for many hashes.
class Sha256 final {
public:
    using Digest = std::array<unsigned char, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    Digest digest(QByteArrayView bytes);
    // The digest as 64 lower-case hexadecimal digits.
    static std::array<char, 64> hex(const Digest& digest);
    QByteArray hexDigest(QByteArrayView bytes);

private:
    evp_md_ctx_st* m_context;
};

} // namespace vaha::registr
