#pragma once

#include "overview/intakechart.h"

class QWidget;

namespace vaha::overview {

// The overview window's chart as the window sees it. The chart is drawn with Qt Charts in a
// module of its own (src/overview/chart), loaded when the first overview window is made, so
// that the program starts without the chart libraries. Every function is defined here, in the
// header, so that the program and the module share no symbol but the module's one entry.
class IntakeChartPanel {
public:
    // The version of this interface: the module makes no chart for another.
    static constexpr int kInterfaceVersion = 1;

    IntakeChartPanel() = default;
    IntakeChartPanel(const IntakeChartPanel&) = delete;
    IntakeChartPanel& operator=(const IntakeChartPanel&) = delete;
    IntakeChartPanel(IntakeChartPanel&&) = delete;
    IntakeChartPanel& operator=(IntakeChartPanel&&) = delete;
    virtual ~IntakeChartPanel() = default;

    // The chart's widget, object name "Graf", owned by its parent.
    virtual QWidget* widget() = 0;
    // Draws the chart anew when its figures differ from those shown.
    virtual void showIntake(const IntakeChart& intake) = 0;
    // The commodities shown (bar sets or areas).
    virtual int seriesCount() const = 0;
};

// The module's entry: a chart panel whose widget has the given parent, or nullptr when the
// module was built for another interface version.
using CreateIntakeChart = IntakeChartPanel* (*)(QWidget* parent, int interfaceVersion);
inline constexpr char kCreateIntakeChartSymbol[] = "vahaCreateIntakeChart";

} // namespace vaha::overview
