#pragma once

#include "report/template.h"

#include <QString>

// The supplied delivery-note template names a plainly marked example issuer until the site
// writes in its own company; a note from the example company must not leave unnoticed.
namespace vaha::report {

inline constexpr char16_t kExampleIssuer[] = u"Vzorová firma";

// True while a text object, a variable or the title still names the example issuer.
bool holdsExampleIssuer(const ReportTemplate& report);

// What the preview shows and `vahaPLX --pdf` writes on standard error then.
QString exampleIssuerWarning();

} // namespace vaha::report
