#pragma once

#include "overview/intakechartpanel.h"

#include <QChartView>

namespace vaha::overview {

// The daily intake by commodity: stacked bars, one per day, for ranges of up to two months;
// stacked areas over a date axis for longer ones, where bars would be too thin to read.
class IntakeChartView final : public QChartView, public IntakeChartPanel {
    Q_OBJECT
public:
    static constexpr int kMaxBarDays = 62;

    explicit IntakeChartView(QWidget* parent = nullptr);

    // Draws the chart anew when its figures differ from those shown: the grouping of the
    // table below does not change it.
    void showIntake(const IntakeChart& intake) override;
    // The commodities shown (bar sets or areas).
    int seriesCount() const override;
    QWidget* widget() override { return this; }

private:
    void showBars(QChart* chart, const IntakeChart& intake);
    void showAreas(QChart* chart, const IntakeChart& intake);

    bool m_bars = true;
    IntakeChart m_shown;
    bool m_drawn = false;
};

} // namespace vaha::overview
