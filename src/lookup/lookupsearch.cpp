/*
 * Opens the search dialog over a query. execute drops every requested field name that the query
 * lacks, then showSearchDialog builds the dialog. It runs the dialog modally only when the dialog
 * has a field to offer, and returns true only on accept.
 */
#include "lookup/lookupsearch.h"

#include "db/query.h"
#include "lookup/searchdialog.h"
#include "widgets/modal.h"

#include <QWidget>

namespace vaha::lookup {

LookupSearch::LookupSearch(QWidget* owner) : QObject(owner), m_owner(owner) {}

bool LookupSearch::execute(const SearchOptions& options) {
    if (!m_query)
        return false;
    SearchOptions offered = options;
    // If no requested name exists in the query, the list ends up empty, and the dialog then offers
    // every visible field that is not a blob.
    offered.fields.clear();
    for (const QString& name : options.fields) {
        if (m_query->fieldIndex(name) >= 0)
            offered.fields.append(name);
    }
    return showSearchDialog(m_query, m_owner, offered);
}

bool showSearchDialog(db::Query* query, QWidget* owner, const SearchOptions& options) {
    if (!query)
        return false;
    SearchDialog dialog(owner, query, options);
    if (!dialog.hasFields())
        return false;
    return ui::execModal(dialog) == QDialog::Accepted;
}

} // namespace vaha::lookup
