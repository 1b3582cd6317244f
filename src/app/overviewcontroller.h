#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace vaha {
struct AppContext;
}
namespace vaha::overview {
class OverviewWindow;
}

namespace vaha::app {

// The main window's overview part ("Přehled příjmu a výdeje"): the overview window, made at
// its first opening and shown beside the list; a ticket chosen there opens in the entry form.
class OverviewController final : public QObject {
    Q_OBJECT
public:
    // `openTicket` opens the entry form on a ticket id, as "Oprava" does.
    OverviewController(AppContext& context, QWidget* window, std::function<void(int)> openTicket);

    // Makes the window at the first call, then shows it and brings it to the front.
    void show();
    // Null before the first showing.
    overview::OverviewWindow* window() const;

private:
    AppContext& m_context;
    QWidget* m_mainWindow;
    std::function<void(int)> m_openTicket;
    QPointer<overview::OverviewWindow> m_window;
};

} // namespace vaha::app
