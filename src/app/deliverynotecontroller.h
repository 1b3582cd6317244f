#pragma once

#include "db/query.h"

#include <QObject>
#include <memory>

class QWidget;

namespace vaha {
struct AppContext;
}
namespace vaha::report {
class Report;
}

namespace vaha::app {

// The main window's delivery-note part ("Náhled"): the note's query (object name ZQuery2) and
// its report component (frxReport1), made at the first preview.
class DeliveryNoteController final : public QObject {
    Q_OBJECT
public:
    DeliveryNoteController(AppContext& context, QWidget* window);
    ~DeliveryNoteController() override;

    // The delivery note of the ticket `idText` in the preview, or the template in the designer
    // when the program was started with "/ES". No ticket ("") gives " where id=" alone, which
    // the server refuses; a missing template file gives an empty report. The query is closed
    // again when the preview or the designer is closed.
    void preview(const QString& idText);

    db::Query& query() { return m_query; }
    report::Report& report() { return *m_report; }

private:
    AppContext& m_context;
    QWidget* m_window;
    db::Query m_query;
    std::unique_ptr<report::Report> m_report;
};

} // namespace vaha::app
