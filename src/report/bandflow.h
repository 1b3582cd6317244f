#pragma once

#include "report/expression.h"
#include "report/template.h"

#include <QPointF>
#include <QStringList>
#include <vector>

// Where the bands of one template page print: the title once, each data band once per row of
// its data set, new pages when the printable area is full, page headers and footers on every
// page. A page without data bands prints each band once where the designer shows it.
namespace vaha::report {

struct BandPlacement {
    std::size_t band = 0;             // index into the template page's bands
    QPointF origin;                   // the band's top-left corner on the printed page
    const DataSet* dataSet = nullptr; // a data band's data set, and the row it prints
    int row = -1;
};

struct PlannedPage {
    std::vector<BandPlacement> bands;
};

// A report that would run to more pages than this is refused: a template whose bands cannot
// fill a page must not run away.
inline constexpr int kMaxPages = 5000;

// The pages one template page prints on. A data band whose data set is unknown is left out and
// named in `errors`.
std::vector<PlannedPage> planPages(const Page& page, const EvalContext& context,
                                   QStringList& errors);

} // namespace vaha::report
