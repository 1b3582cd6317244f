/*
 * Turns a text object and its expanded text into a PreparedText whose lines are placed in
 * millimetres on the page. All measuring uses font metrics tied to one shared 1×1 image set to the
 * layout resolution, so results do not follow the screen's resolution. layoutText drops carriage
 * returns, splits the text into paragraphs at line feeds, and word-wraps each paragraph through
 * QTextLayout when the box is tall enough. It then stacks the lines from the top padding, shifted
 * by the vertical alignment. Each line gets a horizontal position from its alignment and a squeeze
 * factor when it is wider than the box.
 */
#include "report/layout.h"

#include "report/fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <cmath>

namespace vaha::report {
namespace {

// A paint device of the layout resolution, only for its metrics.
const QPaintDevice& layoutDevice() {
    // Built once, on the first call, by the static initializer; every later call gets the same
    // image.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // Dots per metre are dots per inch divided by the metres in an inch; 254 dpi, for example,
        // gives 10000.
        const int dotsPerMeter = int(std::lround(kLayoutDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

QFontMetricsF metrics(const QFont& font) {
    return QFontMetricsF(font, &layoutDevice());
}

double toMm(double units) {
    return units / kLayoutUnitsPerMm;
}

// Trailing blanks are cut so they count neither toward a line's width nor toward its right or
// centred position; "ab  " is measured as "ab".
QString withoutTrailingBlanks(QStringView text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace())
        --n;
    return text.left(n).toString();
}

// Where word wrap breaks one paragraph in the given width (layout units).
QStringList wrapParagraph(const QString& paragraph, const QFont& font, double width) {
    QTextLayout layout(paragraph, font, &layoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // Keeps at least one line for a paragraph that produced none, so an empty paragraph still
    // takes one line step.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

} // namespace

PreparedText layoutText(const TextObject& object, const QString& text, QPointF bandOrigin) {
    PreparedText out;
    out.name = object.name;
    out.rect = object.rect().translated(bandOrigin);
    out.font = object.font;
    out.text = text;

    const QFont font = resolveFont(object.font);
    const QFontMetricsF fm = metrics(font);
    const double lineStep = toMm(fm.lineSpacing());
    const double ascent = toMm(fm.ascent());
    const double available = object.width - 2 * kTextPaddingX;
    const double innerHeight = object.height - 2 * kTextPaddingY;
    // Wrapping needs room for at least two lines, with 0.01 mm of tolerance: with a 4.5 mm line
    // step, an inner height of 8.99 gives 8.99 + 0.01 ≥ 9 and wraps. A box one line high is never
    // wrapped; its long line is squeezed by hScale instead.
    const bool wrap = object.wordWrap && innerHeight + 0.01 >= 2 * lineStep && available > 0;

    QStringList lines;
    QString paragraphs = text;
    paragraphs.remove(u'\r');
    for (const QString& paragraph : paragraphs.split(u'\n')) {
        if (wrap)
            lines << wrapParagraph(paragraph, font, available * kLayoutUnitsPerMm);
        else
            lines << paragraph;
    }
    // Empty text gives a PreparedText with its name, rect, font and text set but no lines.
    if (text.isEmpty())
        return out;

    const double textHeight = double(lines.size()) * lineStep;
    double y = out.rect.top() + kTextPaddingY;
    // A block taller than the box gets a negative offset here, so centred text starts above the
    // top padding.
    if (object.vAlign == VAlign::Center)
        y += (innerHeight - textHeight) / 2;
    else if (object.vAlign == VAlign::Bottom)
        y += innerHeight - textHeight;

    for (const QString& line : lines) {
        PreparedLine p;
        p.text = withoutTrailingBlanks(line);
        const double natural = toMm(fm.horizontalAdvance(p.text));
        // A line wider than the box is squeezed to fit: natural 50 mm in 40 mm available gives
        // hScale 0.8 and width 40.
        p.hScale = available > 0 && natural > available ? available / natural : 1;
        p.width = natural * p.hScale;
        p.x = out.rect.left() + kTextPaddingX;
        if (object.hAlign == HAlign::Center)
            p.x += (available - p.width) / 2;
        else if (object.hAlign == HAlign::Right)
            p.x += available - p.width;
        p.baseline = y + ascent;
        y += lineStep;
        // Blank lines are not emitted, but y has already advanced, so they still leave their gap.
        if (!p.text.isEmpty())
            out.lines.push_back(p);
    }
    return out;
}

} // namespace vaha::report
