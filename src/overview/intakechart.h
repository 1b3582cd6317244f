#pragma once

#include "overview/daterange.h"
#include "overview/intake.h"

#include <QString>
#include <vector>

// The chart above the overview: received tonnes per day, one series per commodity. The
// commodities that brought the most come first; beyond the chart's colours the rest are one
// series, "ostatní".
namespace vaha::overview {

struct IntakeSeries {
    QString name;
    std::vector<double> tonnes; // one per day of the range
    double total = 0;

    bool operator==(const IntakeSeries&) const = default;
};

struct IntakeChart {
    std::vector<QDate> days; // every day of the range
    std::vector<IntakeSeries> series;
    double highestDay = 0; // tonnes of the day with the most, all series together

    bool operator==(const IntakeChart&) const = default;
};

IntakeChart buildIntakeChart(const std::vector<DailyIntake>& daily, const DateRange& range,
                             int maxSeries = 8);

} // namespace vaha::overview
