/*
 * Runs poppler tools as child processes and turns pdftotext -bbox output into words, each with a
 * page number and a box in millimetres. findText then searches that list for runs of consecutive
 * words. A failed tool fails the current test and yields empty output, so no words.
 */
#include "support/pdftext.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace vaha::test {
namespace {

// One point is 1/72 inch, so 72 pt becomes 25.4 mm.
constexpr double kMmPerPoint = 25.4 / 72;

// &amp; is replaced last, so "&amp;lt;" becomes the text "&lt;", not "<".
QString unescape(QString s) {
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

} // namespace

// A tool that runs past 60 s, crashes or exits nonzero marks the test failed and returns empty;
// qFail does not end the caller's test function.
QString popplerOutput(const QString& tool, const QStringList& arguments) {
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("%1 failed: %2")
                                    .arg(tool, QString::fromUtf8(p.readAllStandardError()))),
                     __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<PdfWord> pdfWords(const QString& pdfPath) {
    const QString html = popplerOutput(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // The "<page " branch only counts pages. Words before any page tag would keep page 0.
    static const QRegularExpression wordRe(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = wordRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The counter starts at 0, so the first page is 1, matching findText's default.
        if (m.captured(0) == u"<page ") {
            ++page;
            continue;
        }
        PdfWord w;
        w.page = page;
        w.box = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) * kMmPerPoint,
                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) * kMmPerPoint);
        w.text = unescape(m.captured(5));
        words << w;
    }
    return words;
}

QList<QRectF> findText(const QList<PdfWord>& words, const QString& text, int page,
                       bool oneBaseline) {
    // An empty or all-blank text finds nothing.
    const QStringList wanted = text.split(u' ', Qt::SkipEmptyParts);
    QList<QRectF> found;
    if (wanted.isEmpty())
        return found;
    // Every start position is tried, so overlapping runs are all reported. For "Celkem 12 kg",
    // three words from i onwards must match, each with its bottom edge within 0.5 mm of the first
    // word's bottom edge.
    for (qsizetype i = 0; i + wanted.size() <= words.size(); ++i) {
        QRectF box;
        bool match = true;
        for (qsizetype k = 0; k < wanted.size() && match; ++k) {
            const PdfWord& w = words[i + k];
            match =
                w.page == page && w.text == wanted[k] &&
                (k == 0 || !oneBaseline || std::abs(w.box.bottom() - words[i].box.bottom()) < 0.5);
            // The union also grows past a mismatch, but it is used only when all words matched.
            box = k == 0 ? w.box : box.united(w.box);
        }
        if (match)
            found << box;
    }
    return found;
}

} // namespace vaha::test
