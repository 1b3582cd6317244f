#pragma once

#include "lookup/searchrules.h"
#include "lookup/titlebar.h"

#include <QString>
#include <QStringList>

namespace vaha::lookup {

// What the search dialog "Hledat" opens with.
struct SearchOptions {
    QString field;         // the field searched when the dialog opens
    int width = 0;         // the dialog's width in pixels
    QString acceptCaption; // the accept button's caption
    QString initialText;   // the text to find at first (empty: none)
    QString caption;       // the dialog's caption (empty: "Hledat")
    // The fields offered, in order; a name the query lacks is left out. Empty: every
    // searchable field of the query.
    QStringList fields;
    bool selectFields = false; // whether the dialog offers the field chooser
    SearchMode mode = SearchMode::Plain;
    TitleBar::Style titleBarStyle = TitleBar::Style::DeepBlue;
};

} // namespace vaha::lookup
