/*
 * Decodes a CSV file's bytes, picks its separator from the first line and splits the text into
 * records. It does this in a single pass over the characters, tracking whether it is inside double
 * quotes. Each record keeps the line it starts on, counting line breaks inside quoted fields too.
 */
#include "import/csvfile.h"

#include "util/cp1250.h"
#include "util/error.h"

#include <QStringDecoder>

namespace vaha::import {

QString decodeText(const QByteArray& bytes, QString* encoding) {
    QByteArrayView body(bytes);
    // The mark is dropped only for the UTF-8 attempt; the Windows-1250 fallback decodes the bytes
    // as they came.
    const bool bom = body.startsWith("\xEF\xBB\xBF");
    if (bom)
        body = body.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = QStringLiteral("UTF-8");
        return text;
    }
    if (encoding)
        *encoding = QStringLiteral("cp1250");
    return cp1250::decode(bytes);
}

QChar detectSeparator(QStringView text) {
    const qsizetype end = text.indexOf(u'\n');
    const QStringView header = end < 0 ? text : text.first(end);
    // Counts every comma and semicolon in the first line, quoted or not. A tie, such as "a,b;c",
    // or a line with neither gives ';'.
    return header.count(u',') > header.count(u';') ? QChar(u',') : QChar(u';');
}

CsvFile parseCsv(const QByteArray& bytes) {
    CsvFile file;
    const QString text = decodeText(bytes, &file.encoding);
    file.separator = detectSeparator(text);

    int line = 1;
    CsvRecord record{line, {}};
    QString field;
    bool quoted = false;     // inside a quoted field
    bool anyContent = false; // the record has a character or a quote: not an empty line
    int quoteLine = 0;
    auto endRecord = [&] {
        record.fields.append(field);
        field.clear();
        // A line with nothing but a line end leaves one empty field and is dropped, while ";;" or
        // a lone "" is kept.
        if (anyContent || record.fields.size() > 1)
            file.records.push_back(std::move(record));
        // line was already advanced past the '\n', so the next record starts on the following
        // line.
        record = CsvRecord{line, {}};
        anyContent = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (c == u'\r') {
                continue; // a line break inside a field is kept as '\n' alone
            } else {
                if (c == u'\n')
                    ++line;
                field.append(c);
            }
        } else if (c == u'"') {
            quoted = true;
            quoteLine = line;
            anyContent = true;
        } else if (c == file.separator) {
            record.fields.append(field);
            field.clear();
        } else if (c == u'\n') {
            ++line;
            endRecord();
        } else if (c != u'\r') {
            field.append(c);
            anyContent = true;
        }
    }
    if (quoted)
        throw Error(QStringLiteral("řádek %1: pole v uvozovkách nemá konec").arg(quoteLine));
    // Closes the last record when the file has no final line end; after one, the empty remainder
    // is dropped.
    endRecord();
    return file;
}

} // namespace vaha::import
