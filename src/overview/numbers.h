#pragma once

#include <QString>
#include <optional>

// Figures as the overview shows and writes them: tonnes with three decimals, percentages with
// two, always with a decimal comma whatever the workstation's settings (files go to Czech
// spreadsheets). In windows and on paper thousands are set apart by a non-breaking space; files
// carry plain numbers.
namespace vaha::overview {

enum class Grouped { No, Yes };

// Stored kilograms as tonnes: 25140 → "25,140".
QString tonnesText(double kg, Grouped grouped = Grouped::Yes);
// "13,45"; empty for none.
QString percentText(std::optional<double> value);
QString countText(qint64 value, Grouped grouped = Grouped::Yes);

} // namespace vaha::overview
