#pragma once

#include "lookup/searchoptions.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace vaha::db {
class Query;
}

namespace vaha::lookup {

// The lookup search: opens the modal dialog "Hledat" over an open query and leaves the query
// on the chosen record (true), or back on the record it was on (false).
class LookupSearch : public QObject {
    Q_OBJECT
public:
    explicit LookupSearch(QWidget* owner);

    void setQuery(db::Query* query) { m_query = query; }
    db::Query* query() const { return m_query; }

    // False, and no dialog, without a query or when it offers no field to search.
    bool execute(const SearchOptions& options);

    QWidget* owner() const { return m_owner; }

private:
    QPointer<QWidget> m_owner;
    QPointer<db::Query> m_query;
};

// The search behind execute(), over `query` with the dialog owned by `owner`.
bool showSearchDialog(db::Query* query, QWidget* owner, const SearchOptions& options);

} // namespace vaha::lookup
