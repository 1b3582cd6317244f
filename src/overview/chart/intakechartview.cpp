/*
 * Shows the daily intake by commodity as a chart that is rebuilt only when its figures change:
 * showIntake builds a new QChart, fills it with stacked bars or stacked areas depending on the
 * number of days, swaps it in and deletes the old one. Colours come from a fixed palette, with
 * grey for a last series named "ostatní", and both forms use a tonnes axis scaled from the highest
 * day. seriesCount reads back what was drawn, counting the bar sets inside the one stacked series
 * or the area series. The exported vahaCreateIntakeChart makes a view only for a matching
 * interface version.
 */
#include "overview/chart/intakechartview.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace vaha::overview {
namespace {

// Distinct colours that print well, one per series; "ostatní" comes last and is grey.
QColor seriesColour(const IntakeChart& intake, std::size_t index) {
    // Eight colours; from the ninth series on, the palette starts again from the first.
    static const QColor colours[] = {{46, 125, 50},  {249, 168, 37}, {21, 101, 192}, {198, 40, 40},
                                     {106, 27, 154}, {0, 131, 143},  {239, 108, 0},  {93, 64, 55}};
    // Grey only when the last series is named "ostatní"; a series of that name in another place
    // takes its palette colour.
    if (index + 1 == intake.series.size() && intake.series[index].name == u"ostatní")
        return {150, 150, 150};
    return colours[index % std::size(colours)];
}

QValueAxis* tonnesAxis(double highest) {
    auto* axis = new QValueAxis;
    axis->setTitleText(QStringLiteral("t"));
    // 8 % headroom above the highest day, so 25 t gives 27 before applyNiceNumbers rounds the
    // range; with a highest day of zero or less the range is 0 to 1.
    axis->setRange(0, highest > 0 ? highest * 1.08 : 1);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->applyNiceNumbers();
    return axis;
}

} // namespace

IntakeChartView::IntakeChartView(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("Graf"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(180);
    // Drawing an empty intake here means chart() is set and m_drawn is true from the start; with
    // no days, the chart is in bar form.
    showIntake({});
}

int IntakeChartView::seriesCount() const {
    if (!chart())
        return 0;
    if (m_bars) { // one stacked series of a bar set per commodity
        const auto series = chart()->series();
        // In bar form every commodity is a bar set of the single stacked series at position 0.
        const auto* bars = series.isEmpty() ? nullptr : qobject_cast<QStackedBarSeries*>(series[0]);
        return bars ? int(bars->count()) : 0;
    }
    return int(chart()->series().size());
}

void IntakeChartView::showIntake(const IntakeChart& intake) {
    // m_drawn makes the first call draw even when its intake equals the default m_shown.
    if (m_drawn && intake == m_shown)
        return;
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Denní příjem podle komodit (t)"));
    QFont title = chart->titleFont();
    title.setPointSizeF(9);
    title.setBold(true);
    chart->setTitleFont(title);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setMargins(QMargins(4, 2, 4, 2));
    chart->setAnimationOptions(QChart::NoAnimation);
    // Up to kMaxBarDays (62) days give bars; 63 or more give areas.
    m_bars = int(intake.days.size()) <= kMaxBarDays;
    if (m_bars)
        showBars(chart, intake);
    else
        showAreas(chart, intake);
    QChart* previous = this->chart();
    setChart(chart);
    delete previous; // the view does not delete the chart it replaces
    m_shown = intake;
    m_drawn = true;
}

void IntakeChartView::showBars(QChart* chart, const IntakeChart& intake) {
    auto* series = new QStackedBarSeries;
    series->setBarWidth(0.8);
    for (std::size_t i = 0; i < intake.series.size(); ++i) {
        const IntakeSeries& s = intake.series[i];
        auto* set = new QBarSet(s.name);
        set->setColor(seriesColour(intake, i));
        set->setBorderColor(set->color());
        // A set gets one value for each entry of tonnes, in day order, matching the category
        // labels below.
        for (double t : s.tonnes)
            set->append(t);
        series->append(set);
    }
    chart->addSeries(series);
    auto* days = new QBarCategoryAxis;
    QStringList labels;
    for (QDate d : intake.days)
        labels << d.toString(QStringLiteral("d.M."));
    days->append(labels);
    QFont small = days->labelsFont();
    small.setPointSizeF(7);
    days->setLabelsFont(small);
    // With more than 16 days the labels are turned to stand upright.
    if (labels.size() > 16)
        days->setLabelsAngle(-90);
    chart->addAxis(days, Qt::AlignBottom);
    series->attachAxis(days);
    QValueAxis* tonnes = tonnesAxis(intake.highestDay);
    chart->addAxis(tonnes, Qt::AlignLeft);
    series->attachAxis(tonnes);
}

void IntakeChartView::showAreas(QChart* chart, const IntakeChart& intake) {
    auto* dates = new QDateTimeAxis;
    dates->setFormat(QStringLiteral("d.M.yyyy"));
    QFont small = dates->labelsFont();
    small.setPointSizeF(7);
    dates->setLabelsFont(small);
    chart->addAxis(dates, Qt::AlignBottom);
    QValueAxis* tonnes = tonnesAxis(intake.highestDay);
    chart->addAxis(tonnes, Qt::AlignLeft);
    // With no days the date axis keeps its default range.
    if (!intake.days.empty())
        dates->setRange(intake.days.front().startOfDay(), intake.days.back().startOfDay());

    // Each area lies on the one before: its lower line is the previous upper line.
    std::vector<double> x;
    x.reserve(intake.days.size());
    for (QDate day : intake.days)
        x.push_back(double(day.startOfDay().toMSecsSinceEpoch()));
    // Running total per day: with 3 t of the first series and 2 t of the second on a day, the
    // first area goes from 0 to 3 and the second from 3 to 5.
    std::vector<double> below(intake.days.size(), 0.0);
    QLineSeries* lower = nullptr;
    for (std::size_t i = 0; i < intake.series.size(); ++i) {
        const IntakeSeries& s = intake.series[i];
        auto* upper = new QLineSeries;
        for (std::size_t d = 0; d < intake.days.size(); ++d) {
            // Each series needs at least one tonnes entry per day, since it is read at the day's
            // index.
            below[d] += s.tonnes[d];
            upper->append(x[d], below[d]);
        }
        // The previous upper line belongs to the previous area, so the lower line is a separate
        // series holding a copy of its points; the first area has no lower line and lies on the
        // axis.
        QLineSeries* lowerCopy = nullptr;
        if (lower) {
            lowerCopy = new QLineSeries;
            lowerCopy->append(lower->points());
        }
        auto* area = new QAreaSeries(upper, lowerCopy);
        // The area does not own its lines: they go with it when the chart is replaced.
        upper->setParent(area);
        if (lowerCopy)
            lowerCopy->setParent(area);
        area->setName(s.name);
        const QColor colour = seriesColour(intake, i);
        area->setColor(colour);
        // The border is a slightly darker shade of the fill.
        area->setBorderColor(colour.darker(115));
        chart->addSeries(area);
        area->attachAxis(dates);
        area->attachAxis(tonnes);
        lower = upper;
    }
}

} // namespace vaha::overview

// The module's one exported symbol.
extern "C" Q_DECL_EXPORT vaha::overview::IntakeChartPanel*
vahaCreateIntakeChart(QWidget* parent, int interfaceVersion) {
    // Any other interface version gets nullptr instead of a view.
    if (interfaceVersion != vaha::overview::IntakeChartPanel::kInterfaceVersion)
        return nullptr;
    return new vaha::overview::IntakeChartView(parent);
}
