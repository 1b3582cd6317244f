/*
 * Builds an IniFile's entry list from a file or a text and answers lookups against it. The path
 * constructor reads the whole file, decodes it as UTF-8 when it starts with a byte-order mark and
 * as Windows-1250 otherwise, and passes the text to fromText. fromText keeps one entry per section
 * and key, with both names upper-cased, in file order. find upper-cases its arguments the same way
 * and scans that list; readString falls back to the default when nothing matches.
 */
#include "util/inifile.h"

#include "util/cp1250.h"
#include "util/fileutil.h"
#include "util/textutil.h"

#include <QFile>
#include <QSet>

namespace vaha {
namespace {

// Quotes go only when both ends hold the same one: "abc" gives abc, while "abc' or a lone quote
// stays as it is.
QString stripQuotes(QString value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // A file saved by an editor that adds a UTF-8 signature is read as UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        *this = fromText(QString::fromUtf8(bytes.mid(3)));
    else
        *this = fromText(cp1250::decode(bytes));
}

IniFile IniFile::fromText(QStringView text) {
    IniFile ini;
    QString section;
    bool inSection = false;
    QSet<QString> seen;
    for (const QString& raw : splitLines(text)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without ']' takes everything after '['; "[ main ]" gives MAIN.
            section = upperCaseCp1250(line.mid(1, close < 0 ? -1 : close - 1).trimmed());
            inSection = true;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Keys before the first header, and lines whose '=' is missing or comes first, are
        // skipped.
        if (!inSection || eq <= 0)
            continue;
        Entry entry{section, upperCaseCp1250(line.left(eq).trimmed()),
                    stripQuotes(line.mid(eq + 1).trimmed())};
        // A line break cannot occur inside a split line, so it keeps section and key apart in the
        // id; a later duplicate is dropped.
        const QString id = entry.section + u'\n' + entry.key;
        if (seen.contains(id))
            continue;
        seen.insert(id);
        ini.m_entries.append(std::move(entry));
    }
    return ini;
}

const IniFile::Entry* IniFile::find(QStringView section, QStringView key) const {
    const QString s = upperCaseCp1250(section.trimmed());
    const QString k = upperCaseCp1250(key.trimmed());
    for (const Entry& e : m_entries) {
        if (e.section == s && e.key == k)
            return &e;
    }
    return nullptr;
}

QString IniFile::readString(QStringView section, QStringView key,
                            const QString& defaultValue) const {
    const Entry* e = find(section, key);
    return e ? e->value : defaultValue;
}

} // namespace vaha
