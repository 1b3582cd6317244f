#pragma once

#include "overview/intakechartpanel.h"

#include <QByteArrayView>

namespace vaha::overview {

// The chart module's image, as the program carries it.
QByteArrayView intakeChartModuleImage();

// A chart panel from the chart module, its widget a child of `parent`; the module is loaded at
// the first call. Throws vaha::Error with the reason when the module cannot be loaded.
IntakeChartPanel* createIntakeChart(QWidget* parent);

} // namespace vaha::overview
