#include "overview/grouping.h"

namespace vaha::overview {

QStringList groupingChoices() {
    return {QStringLiteral("dne"),      QStringLiteral("týdne"),    QStringLiteral("měsíce"),
            QStringLiteral("komodity"), QStringLiteral("partnera"), QStringLiteral("skladu")};
}

QString groupingTitle(Grouping grouping) {
    static const QStringList titles{QStringLiteral("Den"),     QStringLiteral("Týden"),
                                    QStringLiteral("Měsíc"),   QStringLiteral("Komodita"),
                                    QStringLiteral("Partner"), QStringLiteral("Sklad")};
    return titles.at(int(grouping));
}

QString groupingName(Grouping grouping) {
    return groupingTitle(grouping).toLower();
}

} // namespace vaha::overview
