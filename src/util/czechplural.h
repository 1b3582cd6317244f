#pragma once

#include <QString>
#include <QStringView>

// Counted nouns in Czech grammar: "1 řádek", "2 řádky", "5 řádků".
namespace vaha {

// The three forms of a counted noun: for one, for two to four, and for any other count.
struct CzechNoun {
    QStringView one;  // "řádek"
    QStringView few;  // "řádky"
    QStringView many; // "řádků"
};

// The form that goes with `count`: one for 1, few for 2 to 4, many for 0, 5 and more, and also
// for 21, 22 … (a count is read as a whole, its last digit does not choose).
QStringView czechPluralForm(qint64 count, const CzechNoun& noun);

// The count and its noun: "1 řádek", "3 řádky", "0 řádků".
QString czechCount(qint64 count, const CzechNoun& noun);

// The program's counted nouns.
inline constexpr CzechNoun kRows{u"řádek", u"řádky", u"řádků"};
inline constexpr CzechNoun kTickets{u"lístek", u"lístky", u"lístků"};
inline constexpr CzechNoun kFindings{u"nález", u"nálezy", u"nálezů"};

} // namespace vaha
