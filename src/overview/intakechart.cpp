/*
 * Builds the chart's figures from the daily received weights. The range becomes a day axis, and
 * each commodity becomes a series of tonnes per day. The series are sorted by their total, and
 * those beyond `maxSeries` are folded into one "ostatní" series. The largest stacked day sum is
 * kept for the axis scale.
 */
#include "overview/intakechart.h"

#include "vocabulary/ticketrules.h"

#include <QHash>
#include <algorithm>

namespace vaha::overview {

IntakeChart buildIntakeChart(const std::vector<DailyIntake>& daily, const DateRange& range,
                             int maxSeries) {
    IntakeChart chart;
    // An invalid range gives an empty chart: no days, no series and a highestDay of 0.
    if (!range.isValid())
        return chart;
    const auto days = std::size_t(range.days());
    chart.days.reserve(days);
    for (QDate d = range.from; d <= range.to; d = d.addDays(1))
        chart.days.push_back(d);

    // One series per commodity, named as its tickets name it (the code when they do not).
    std::vector<IntakeSeries> all;
    QHash<QString, std::size_t> index;
    for (const DailyIntake& d : daily) {
        // Skipping rows outside the range keeps `daysTo` between 0 and days − 1 below.
        if (!range.contains(d.day))
            continue;
        auto it = index.find(d.commodity);
        if (it == index.end()) {
            // The first row of a commodity fixes its series name; an empty code is a key like any
            // other, so tickets without a commodity share one series.
            const QString name = !d.name.isEmpty()        ? d.name
                                 : !d.commodity.isEmpty() ? d.commodity
                                                          : QStringLiteral("(bez komodity)");
            it = index.insert(d.commodity, all.size());
            all.push_back({name, std::vector<double>(days, 0.0), 0});
        }
        IntakeSeries& s = all[*it];
        const double t = d.kg / vocabulary::kKgPerTonne;
        s.tonnes[std::size_t(range.from.daysTo(d.day))] += t;
        s.total += t;
    }
    // A stable sort keeps commodities of equal total in the order they first appeared.
    std::stable_sort(all.begin(), all.end(), [](const IntakeSeries& a, const IntakeSeries& b) {
        return a.total > b.total;
    });
    // A `maxSeries` below 1 counts as 1. With 8 and eleven commodities, the first seven stay and
    // the last four are summed into the eighth series, "ostatní".
    const auto kept = std::size_t(std::max(1, maxSeries));
    if (all.size() > kept) {
        IntakeSeries rest{QStringLiteral("ostatní"), std::vector<double>(days, 0.0), 0};
        for (std::size_t i = kept - 1; i < all.size(); ++i) {
            for (std::size_t d = 0; d < days; ++d)
                rest.tonnes[d] += all[i].tonnes[d];
            rest.total += all[i].total;
        }
        all.resize(kept - 1);
        all.push_back(std::move(rest));
    }
    chart.series = std::move(all);
    // Each day sums all series, so the result is the top of a stacked bar; with no series it stays
    // 0.
    for (std::size_t d = 0; d < days; ++d) {
        double sum = 0;
        for (const IntakeSeries& s : chart.series)
            sum += s.tonnes[d];
        chart.highestDay = std::max(chart.highestDay, sum);
    }
    return chart;
}

} // namespace vaha::overview
