#include "util/exportfilename.h"

namespace vaha {
namespace {

// Lower case without accents, the rest of the characters that are not letters or digits as
// single dashes, none at either end.
QString nameWords(const QString& words) {
    const QString plain = words.normalized(QString::NormalizationForm_D);
    QString out;
    bool dash = false;
    for (const QChar c : plain) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            if (dash && !out.isEmpty())
                out += u'-';
            dash = false;
            out += c.toLower();
        } else {
            dash = true;
        }
    }
    return out;
}

QString dayText(QDate day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString exportFileName(const QString& words, const QString& extension, QDate from, QDate to) {
    QString name = nameWords(words);
    if (name.isEmpty())
        name = QStringLiteral("sestava");
    if (from.isValid())
        name += u'-' + dayText(from);
    if (to.isValid() && to != from)
        name += u'-' + dayText(to);
    return name + u'.' + extension;
}

} // namespace vaha
