/*
 * Makes chart panels through the separately loaded chart module and refuses a module built for
 * another interface version.
 */
#include "overview/intakechartloader.h"

#include "util/embeddedmodule.h"
#include "util/error.h"

namespace vaha::overview {

IntakeChartPanel* createIntakeChart(QWidget* parent) {
    // Loaded once, at the first call; if loading throws, the static stays unset and the next call
    // tries again.
    static const auto create = reinterpret_cast<CreateIntakeChart>(modules::loadEmbeddedModule(
        intakeChartModuleImage(), "vahaplx-chart.so", kCreateIntakeChartSymbol));
    IntakeChartPanel* panel = create(parent, IntakeChartPanel::kInterfaceVersion);
    if (!panel)
        throw Error(QStringLiteral("Modul grafu patří k jinému sestavení programu."));
    return panel;
}

} // namespace vaha::overview
