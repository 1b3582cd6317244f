#pragma once

#include <QString>
#include <QStringList>

namespace vaha::overview {

// What the rows of the overview stand for.
enum class Grouping { Day, Week, Month, Commodity, Partner, Warehouse };

// "dne", "týdne" …: the choices of "Seskupit podle", in the order of the enumeration.
QStringList groupingChoices();

} // namespace vaha::overview
