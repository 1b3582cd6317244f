#include "report/bandflow.h"

namespace vaha::report {
namespace {

// Fills pages from the top of the printable area down to the page footers.
class Flow {
public:
    Flow(const Page& page, std::vector<PlannedPage>& pages) : m_page(page), m_pages(pages) {
        double footers = 0;
        for (const Band& band : page.bands) {
            if (band.type == BandType::PageFooter)
                footers += band.height;
        }
        m_limit = page.height - page.marginBottom - footers;
    }

    bool full() const { return int(m_pages.size()) >= kMaxPages; }

    void startPage() {
        m_pages.emplace_back();
        m_y = m_page.marginTop;
        m_body = false;
        if (m_pages.size() == 1)
            placeAll(BandType::ReportTitle);
        placeAll(BandType::PageHeader, false);
    }

    void finishPage() {
        for (std::size_t i = 0; i < m_page.bands.size(); ++i) {
            if (m_page.bands[i].type == BandType::PageFooter)
                m_pages.back().bands.push_back({i, m_page.bandRect(i).topLeft(), nullptr, -1});
        }
    }

    // A band of that height fits below what the page holds; on a page that holds nothing but
    // its headers every band fits, so that a band taller than the page still prints.
    bool fits(double height) const { return !m_body || m_y + height <= m_limit + 1e-9; }

    void place(std::size_t band, const DataSet* dataSet = nullptr, int row = -1, bool body = true) {
        m_pages.back().bands.push_back({band, QPointF(m_page.marginLeft, m_y), dataSet, row});
        m_y += m_page.bands[band].height;
        m_body = m_body || body;
    }

    // A new page when the band does not fit; true when one was started.
    bool makeRoom(double height) {
        if (fits(height))
            return false;
        finishPage();
        startPage();
        return true;
    }

private:
    void placeAll(BandType type, bool body = true) {
        for (std::size_t i = 0; i < m_page.bands.size(); ++i) {
            if (m_page.bands[i].type == type)
                place(i, nullptr, -1, body);
        }
    }

    const Page& m_page;
    std::vector<PlannedPage>& m_pages;
    double m_limit = 0;
    double m_y = 0;
    bool m_body = false; // the page holds more than its page headers
};

bool hasFlowBands(const Page& page) {
    for (const Band& band : page.bands) {
        switch (band.type) {
        case BandType::ReportTitle:
        case BandType::PageFooter:
            break;
        default:
            return true;
        }
    }
    return false;
}

// The data band that a header at `index` belongs to: the next data band, if no other header
// comes first.
const Band* dataBandAfter(const Page& page, std::size_t index) {
    for (std::size_t i = index + 1; i < page.bands.size(); ++i) {
        if (page.bands[i].type == BandType::MasterData)
            return &page.bands[i];
        if (page.bands[i].type == BandType::Header)
            return nullptr;
    }
    return nullptr;
}

} // namespace

std::vector<PlannedPage> planPages(const Page& page, const EvalContext& context,
                                   QStringList& errors) {
    std::vector<PlannedPage> pages;
    if (!hasFlowBands(page)) {
        // One page with every band where the designer shows it.
        PlannedPage only;
        for (std::size_t i = 0; i < page.bands.size(); ++i)
            only.bands.push_back({i, page.bandRect(i).topLeft(), nullptr, -1});
        pages.push_back(std::move(only));
        return pages;
    }

    Flow flow(page, pages);
    flow.startPage();
    std::ptrdiff_t header = -1; // the header of the data band to come, repeated on new pages
    for (std::size_t i = 0; i < page.bands.size() && !flow.full(); ++i) {
        const Band& band = page.bands[i];
        switch (band.type) {
        case BandType::ReportTitle:
        case BandType::PageHeader:
        case BandType::PageFooter:
            break; // placed by the flow itself
        case BandType::Header: {
            // A header stays with the first row of its data band.
            const Band* data = dataBandAfter(page, i);
            const DataSet* dataSet = data ? context.dataSet(data->dataSet) : nullptr;
            const bool withRow = dataSet && dataSet->rowCount() > 0;
            flow.makeRoom(band.height + (withRow ? data->height : 0));
            flow.place(i);
            header = std::ptrdiff_t(i);
            break;
        }
        case BandType::MasterData: {
            const DataSet* dataSet = context.dataSet(band.dataSet);
            if (!dataSet) {
                errors << QStringLiteral("%1: neznámá datová sada \"%2\".")
                              .arg(band.name, band.dataSet);
                header = -1;
                break;
            }
            const int rows = dataSet->rowCount();
            for (int row = 0; row < rows && !flow.full(); ++row) {
                if (flow.makeRoom(band.height) && header >= 0)
                    flow.place(std::size_t(header));
                flow.place(i, dataSet, row);
            }
            header = -1;
            break;
        }
        case BandType::Footer:
        case BandType::ReportSummary:
            flow.makeRoom(band.height);
            flow.place(i);
            break;
        }
    }
    if (flow.full()) {
        errors << QStringLiteral("Sestava by měla víc než %1 stran.").arg(kMaxPages);
        pages.clear();
        return pages;
    }
    flow.finishPage();
    return pages;
}

} // namespace vaha::report
