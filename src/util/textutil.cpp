/*
 * Provides field splitting, 1-based search and Windows-1250 upper case. replaceTextNoCase combines
 * search and case folding by searching an upper-cased copy; the fold never changes the length, so
 * positions in the copy are also positions in the result.
 */
#include "util/textutil.h"

#include "util/cp1250.h"

namespace vaha {

QString tokenAt(QStringView text, QChar separator, int index) {
    if (index < 0)
        return {};
    qsizetype begin = 0;
    for (int field = 0; field < index; ++field) {
        const qsizetype sep = text.indexOf(separator, begin);
        if (sep < 0)
            return {};
        begin = sep + 1;
    }
    qsizetype end = text.indexOf(separator, begin);
    if (end < 0)
        end = text.size();
    return text.mid(begin, end - begin).toString();
}

int posFrom(QStringView needle, QStringView text, int start) {
    // Example: needle "bc" in "abcabc" with start 3 searches from index 2, finds it at index 4 and
    // returns 5.
    const qsizetype from = start < 1 ? 0 : qsizetype(start) - 1;
    if (needle.isEmpty() || from >= text.size() || needle.size() > text.size() - from)
        return 0;
    const qsizetype found = text.indexOf(needle, from, Qt::CaseSensitive);
    return found < 0 ? 0 : int(found + 1);
}

QChar upperCaseCp1250(QChar c) {
    if (c.unicode() < 0x80)
        return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 0x20) : c;
    const QChar upper = c.toUpper();
    // A character with no capital, or whose capital is not in the code page, stays as it is, so
    // each character maps to exactly one.
    if (upper == c || !cp1250::canEncode(QStringView(&upper, 1)))
        return c;
    return upper;
}

QString upperCaseCp1250(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const QChar c : text)
        *dst++ = upperCaseCp1250(c);
    return out;
}

QString replaceTextNoCase(QStringView text, QStringView oldText, QStringView newText) {
    QString result = text.toString();
    if (oldText.isEmpty())
        return result;
    const QString oldUpper = upperCaseCp1250(oldText);
    int p = posFrom(oldUpper, upperCaseCp1250(result), 1);
    while (p > 0) {
        result.remove(p - 1, oldText.size());
        result.insert(p - 1, newText);
        // The search resumes just after the inserted text. Replacing "a" by "aa" in "a" gives "aa"
        // and stops, because the next search starts at position 3, past the end.
        p = posFrom(oldUpper, upperCaseCp1250(result), p + int(newText.size()));
    }
    return result;
}

} // namespace vaha
