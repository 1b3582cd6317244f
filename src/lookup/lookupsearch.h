#pragma once

#include "lookup/searchrules.h"
#include "lookup/titlebar.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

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
    // The mode the dialog opens in (plain by default).
    void setMode(SearchMode mode) { m_mode = mode; }
    // Whether the dialog offers the field chooser.
    void setSelectFields(bool selectFields) { m_selectFields = selectFields; }
    // The fields to offer, in order; the query's fields that are missing are left out. Empty:
    // every searchable field of the query.
    void setFields(const QStringList& fields) { m_fields = fields; }
    // The colours of the dialog's title bar (DeepBlue by default).
    void setTitleBarStyle(TitleBar::Style style) { m_titleBarStyle = style; }

    // field: the name of the field searched when the dialog opens. width: the dialog's width
    // in pixels. acceptCaption: the accept button's caption. initialText: the text to find at
    // first (empty: none). caption: the dialog's caption (empty: "Hledat").
    bool execute(const QString& field, int width, const QString& acceptCaption,
                 const QString& initialText, const QString& caption);

    QWidget* owner() const { return m_owner; }

private:
    QPointer<QWidget> m_owner;
    QPointer<db::Query> m_query;
    SearchMode m_mode = SearchMode::Plain;
    bool m_selectFields = false;
    QStringList m_fields;
    TitleBar::Style m_titleBarStyle = TitleBar::Style::DeepBlue;
};

// The search behind execute(). fieldList: names of the fields to offer, in order (empty:
// every searchable field of the query).
bool showSearchDialog(db::Query* query, const QStringList& fieldList, const QString& field,
                      QWidget* owner, bool selectFields, SearchMode mode, int width,
                      const QString& acceptCaption, const QString& initialText,
                      const QString& caption,
                      TitleBar::Style titleBarStyle = TitleBar::Style::DeepBlue);

} // namespace vaha::lookup
