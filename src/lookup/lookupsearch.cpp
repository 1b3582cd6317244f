#include "lookup/lookupsearch.h"

#include "db/query.h"
#include "lookup/searchdialog.h"
#include "widgets/modal.h"

#include <QWidget>

namespace vaha::lookup {

LookupSearch::LookupSearch(QWidget* owner) : QObject(owner), m_owner(owner) {}

bool LookupSearch::execute(const QString& field, int width, const QString& acceptCaption,
                           const QString& initialText, const QString& caption) {
    if (!m_query)
        return false;
    QStringList fieldList;
    for (const QString& name : m_fields) {
        if (m_query->fieldIndex(name) >= 0)
            fieldList.append(name);
    }
    return showSearchDialog(m_query, fieldList, field, m_owner, m_selectFields, m_mode, width,
                            acceptCaption, initialText, caption, m_titleBarStyle);
}

bool showSearchDialog(db::Query* query, const QStringList& fieldList, const QString& field,
                      QWidget* owner, bool selectFields, SearchMode mode, int width,
                      const QString& acceptCaption, const QString& initialText,
                      const QString& caption, TitleBar::Style titleBarStyle) {
    if (!query)
        return false;
    SearchDialog dialog(owner, query, fieldList, field, selectFields, width, acceptCaption,
                        initialText, caption);
    if (!dialog.hasFields())
        return false;
    dialog.setTitleBarStyle(titleBarStyle);
    dialog.applySearchMode(mode);
    return ui::execModal(dialog) == QDialog::Accepted;
}

} // namespace vaha::lookup
