#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

namespace vaha::registr {

// The ticket numbers of each year, checked for gaps. Numbers up to the highest one the register
// took over when it began keep the gaps they had then (information); above it, the tickets
// stored now must be numbered without a gap from there on.
class NumberGaps {
public:
    void takenOver(int year, qint64 number);
    void current(int year, qint64 number);

    struct Gap {
        int year = 0;
        qint64 first = 0;
        qint64 last = 0;
        QString text() const;
    };
    QList<Gap> missing() const;
    QList<Gap> takenOverGaps() const;

private:
    QHash<int, std::vector<qint64>> m_takenOver;
    QHash<int, std::vector<qint64>> m_current;
};

} // namespace vaha::registr
