/*
 * Implements the template helpers. They give paper sizes, place a band on its page, look variables
 * up by name with letter case ignored, build the designer's starting page and text object, and
 * convert band types to and from their stored names.
 */
#include "report/template.h"

#include <QSizeF>

namespace vaha::report {

QSizeF paper::portraitSize(int number) {
    switch (number) {
    case Letter:
        return {215.9, 279.4};
    case A3:
        return {297, 420};
    case A4:
        return {210, 297};
    case A5:
        return {148, 210};
    default:
        return {};
    }
}

// Page footers stack upward from the bottom margin, each above the footers that follow it, while
// other bands stack downward from the top margin below the earlier non-footer bands. Example: with
// height 297, bottom margin 10 and footers of 10 and 5 at indices 3 and 4, the footer tops are 272
// and 282.
QRectF Page::bandRect(std::size_t index) const {
    const bool footer = bands.at(index).type == BandType::PageFooter;
    double top = footer ? height - marginBottom : marginTop;
    if (footer) {
        for (std::size_t i = 0; i < bands.size(); ++i) {
            if (bands[i].type == BandType::PageFooter && i >= index)
                top -= bands[i].height;
        }
    } else {
        for (std::size_t i = 0; i < index; ++i) {
            if (bands[i].type != BandType::PageFooter)
                top += bands[i].height;
        }
    }
    return {marginLeft, top, bandWidth(), bands[index].height};
}

// When names repeat, the first match in the list wins.
const Variable* findVariable(const std::vector<Variable>& variables, QStringView name) {
    for (const Variable& v : variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    }
    return nullptr;
}

const Variable* ReportTemplate::variable(QStringView name) const {
    return findVariable(variables, name);
}

Page newPage(const QString& name) {
    Page page;
    page.name = name;
    // With the defaults, 297 - 10 - 10 = 277 mm is printable. The title gets 277 - 10 - 1 = 266 mm
    // and ends 1 mm above the footer, which starts at 277.
    const double printable = page.height - page.marginTop - page.marginBottom;
    const double footer = 10;
    page.bands.push_back({BandType::PageFooter, QStringLiteral("PageFooter1"), footer, {}, {}});
    // The title is inserted at the front, so it is band 0 and the footer is band 1.
    page.bands.insert(
        page.bands.begin(),
        Band{
            BandType::ReportTitle, QStringLiteral("ReportTitle1"), printable - footer - 1, {}, {}});
    return page;
}

TextObject newTextObject(const QString& name, double left, double top) {
    TextObject object;
    object.name = name;
    object.left = left;
    object.top = top;
    object.width = 50;
    object.height = 5;
    return object;
}

namespace {
// The names in the order of BandType's values.
constexpr QStringView kBandTypeNames[] = {u"ReportTitle", u"PageFooter", u"PageHeader",   u"Header",
                                          u"MasterData",  u"Footer",     u"ReportSummary"};
} // namespace

QString bandTypeName(BandType type) {
    return kBandTypeNames[std::size_t(type)].toString();
}

bool bandTypeFromName(QStringView name, BandType& type) {
    for (std::size_t i = 0; i < std::size(kBandTypeNames); ++i) {
        // Band type names must match exactly and are case-sensitive, unlike variable names.
        if (name == kBandTypeNames[i]) {
            type = BandType(i);
            return true;
        }
    }
    return false;
}

} // namespace vaha::report
