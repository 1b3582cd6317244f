/*
 * Converts between QString and Windows-1250 bytes. Decoding reads each byte above 0x7F from the
 * 128-entry table. Every encoding path goes through byteOf, which uses a reverse table built once
 * from that same table, so both directions agree. encode throws an Error at the first character
 * without a byte, encodeLossy writes '?' instead, firstUnencodable reports where the first such
 * character is, and approximate rewrites a text into characters that do have bytes. U+0000 counts
 * as encodable to byte 0, because 0 in the reverse tables means "no byte".
 */
#include "util/cp1250.h"

#include "util/error.h"

#include <QCoreApplication>
#include <array>
#include <utility>

namespace vaha::cp1250 {
namespace {

// Characters of the bytes 0x80..0xFF. The five bytes that Windows-1250 leaves undefined map
// to the C1 control of the same value, so every byte reads back as itself.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Reverse table for the characters U+0080..U+02FF and the punctuation block, built once.
struct Reverse {
    // Indexed directly by the UTF-16 unit. Only entries for table characters are set, so a
    // character below U+0300 that Windows-1250 lacks reads 0.
    std::array<unsigned char, 0x300> latin{};
    std::array<unsigned char, 0x100> punct{}; // U+2000..U+20FF
    unsigned char trade = 0;                  // U+2122
    // Each table character falls into exactly one of the three ranges. For example, byte 0x80
    // holds U+20AC and sets punct[0xAC] = 0x80, and byte 0x8A holds U+0160 and sets latin[0x160] =
    // 0x8A. The C1 placeholders U+0081 and the like land in latin as themselves.
    Reverse() {
        for (int i = 0; i < 128; ++i) {
            const char16_t c = kHigh[static_cast<std::size_t>(i)];
            const auto b = static_cast<unsigned char>(0x80 + i);
            if (c < 0x300)
                latin[c] = b;
            else if (c >= 0x2000 && c < 0x2100)
                punct[c - 0x2000] = b;
            else if (c == 0x2122)
                trade = b;
        }
    }
};

// A function-local static: it is built on the first call, and C++ makes that first initialisation
// thread-safe.
const Reverse& reverse() {
    static const Reverse r;
    return r;
}

// 0 when the character has no byte (0 itself is handled by the caller).
unsigned char byteOf(char16_t c) {
    // ASCII maps to itself, so U+0000 yields 0, which looks like "no byte". That is why every
    // caller also tests c != 0.
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    const Reverse& r = reverse();
    if (c < 0x300)
        return r.latin[c];
    if (c >= 0x2000 && c < 0x2100)
        return r.punct[c - 0x2000];
    if (c == 0x2122)
        return r.trade;
    // Surrogates, U+0300..U+1FFF and everything else outside the three ranges.
    return 0;
}

} // namespace

// Every byte becomes exactly one UTF-16 unit, so the uninitialised string of the same length is
// filled completely.
QString decode(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *dst++ = QChar(b < 0x80 ? char16_t(b) : kHigh[b - 0x80u]);
    }
    return out;
}

// The index counts UTF-16 units. A character outside the basic plane stops at its high surrogate,
// because no surrogate has a byte.
qsizetype firstUnencodable(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != 0 && byteOf(c) == 0)
            return i;
    }
    return -1;
}

bool canEncode(QStringView text) {
    return firstUnencodable(text) < 0;
}

// One byte per unit, so the output length is fixed in advance. Nothing is returned if a character
// fails, so a caller never gets partial bytes.
QByteArray encode(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const unsigned char b = byteOf(c);
        if (b == 0 && c != 0) {
            // Show the character with a little context so the user finds it in a long text.
            const QString where = text.mid(qMax<qsizetype>(0, i - 10), 21).toString();
            // For a high surrogate the quoted character takes both units so that it prints whole.
            // The context is at most 10 units on each side plus the character itself, and mid()
            // clamps it at the text's ends.
            throw Error(
                QCoreApplication::translate(
                    "cp1250", "Znak „%1“ (U+%2) nelze uložit v kódování Windows-1250: „%3“.")
                    .arg(text.mid(i, text[i].isHighSurrogate() ? 2 : 1).toString(),
                         QString::number(c, 16).toUpper().rightJustified(4, u'0'), where));
        }
        *dst++ = static_cast<char>(b);
    }
    return out;
}

// Tries, in order: keep a character that has a byte (or is U+0000), turn a surrogate pair into one
// '?', keep the encodable non-mark parts of its NFKD decomposition, look it up in kNear, and
// otherwise write '?'. The result may be longer than the input ("æ" -> "ae").
QString approximate(QStringView text) {
    // Letters that do not decompose into a letter and accents.
    static const std::pair<char16_t, const char16_t*> kNear[] = {
        {u'ø', u"o"}, {u'Ø', u"O"}, {u'æ', u"ae"}, {u'Æ', u"AE"}, {u'œ', u"oe"}, {u'Œ', u"OE"},
        {u'ð', u"d"}, {u'Ð', u"D"}, {u'þ', u"th"}, {u'Þ', u"Th"}, {u'ı', u"i"},  {u'ħ', u"h"},
        {u'Ħ', u"H"}, {u'ŧ', u"t"}, {u'Ŧ', u"T"},  {u'ŋ', u"n"},  {u'Ŋ', u"N"},  {u'ĸ', u"k"},
        {u'ſ', u"s"}, {u'ŀ', u"l"}, {u'Ŀ', u"L"},  {u'ƒ', u"f"},  {u'‐', u"-"},  {u'‑', u"-"},
        {u'−', u"-"}, {u'′', u"'"}, {u'″', u"\""}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() == 0 || byteOf(c.unicode()) != 0) {
            out += c;
            continue;
        }
        // A lone surrogate does not match here. It decomposes to itself, has no byte and is not in
        // kNear, so it ends as '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // one character outside the basic plane: one '?'
            out += u'?';
            continue;
        }
        QString near;
        // For example, "ǎ" decomposes to "a" plus a combining caron. The caron is a non-spacing
        // mark and is dropped, leaving "a". Compatibility forms also split, so the ligature "ﬁ"
        // gives "fi".
        const QString decomposed = QString(c).normalized(QString::NormalizationForm_KD);
        for (const QChar part : decomposed) {
            if (part.category() != QChar::Mark_NonSpacing && byteOf(part.unicode()) != 0)
                near += part;
        }
        // kNear is consulted only when the decomposition left nothing usable.
        if (near.isEmpty()) {
            for (const auto& [from, to] : kNear) {
                if (c.unicode() == from)
                    near = QString::fromUtf16(to);
            }
        }
        out += near.isEmpty() ? QStringLiteral("?") : near;
    }
    return out;
}

QByteArray encodeLossy(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const unsigned char b = byteOf(c);
        *dst++ = static_cast<char>(b == 0 && c != 0 ? '?' : b);
    }
    return out;
}

} // namespace vaha::cp1250
