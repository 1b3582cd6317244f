/*
 * Collects ticket numbers per year in two sets, those taken over and those stored now, and reports
 * the runs missing from each. missing checks a year's current numbers only above the highest
 * number taken over in that year; takenOverGaps checks taken-over numbers from 1. Years come out
 * in ascending order.
 */
#include "register/numbergaps.h"

#include <algorithm>

namespace vaha::registr {
namespace {

// The numbers missing between `after` and the highest of `numbers`.
void gapsOf(int year, std::vector<qint64> numbers, qint64 after, QList<NumberGaps::Gap>& out) {
    // Duplicates count once. With after 3 and numbers 2, 5, 5, 9: 2 is skipped, 5 yields the gap 4
    // to 4, and 9 yields 6 to 8.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    qint64 expected = after + 1;
    for (const qint64 n : numbers) {
        if (n <= after)
            continue;
        if (n > expected)
            out.append({year, expected, n - 1});
        expected = n + 1;
    }
}

QList<int> sortedYears(const QHash<int, std::vector<qint64>>& byYear) {
    QList<int> years = byYear.keys();
    std::sort(years.begin(), years.end());
    return years;
}

} // namespace

void NumberGaps::takenOver(int year, qint64 number) {
    // Zero and negative numbers are never recorded.
    if (number > 0)
        m_takenOver[year].push_back(number);
}

void NumberGaps::current(int year, qint64 number) {
    if (number > 0)
        m_current[year].push_back(number);
}

QList<NumberGaps::Gap> NumberGaps::missing() const {
    QList<Gap> out;
    for (const int year : sortedYears(m_current)) {
        const auto taken = m_takenOver.constFind(year);
        // A year with no taken-over numbers is checked from 1.
        const qint64 boundary = taken == m_takenOver.cend() || taken->empty()
                                    ? 0
                                    : *std::max_element(taken->begin(), taken->end());
        gapsOf(year, m_current.value(year), boundary, out);
    }
    return out;
}

QList<NumberGaps::Gap> NumberGaps::takenOverGaps() const {
    QList<Gap> out;
    for (const int year : sortedYears(m_takenOver))
        gapsOf(year, m_takenOver.value(year), 0, out);
    return out;
}

QString NumberGaps::Gap::text() const {
    if (first == last)
        return QStringLiteral("Rok %1: v řadě čísel lístků chybí číslo %2.").arg(year).arg(first);
    return QStringLiteral("Rok %1: v řadě čísel lístků chybí čísla %2 až %3.")
        .arg(year)
        .arg(first)
        .arg(last);
}

} // namespace vaha::registr
