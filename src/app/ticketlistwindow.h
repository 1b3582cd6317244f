#pragma once

#include "app/ticketlist.h"
#include "db/query.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

namespace Ui {
class TicketListWindow;
}
namespace vaha {
struct AppContext;
}
namespace vaha::overview {
class OverviewWindow;
}
namespace vaha::report {
class Report;
}
namespace vaha::tickets {
class TicketEntryForm;
}

namespace vaha::app {

// The main window "Fvaha": the filtered list of weighing tickets, the buttons that open the
// entry form and the delivery note, and the menu. It owns the connection and the other
// things of AppContext; closing it ends the program.
class TicketListWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TicketListWindow(AppContext& context, QWidget* parent = nullptr);
    ~TicketListWindow() override;

    void setEntryForm(tickets::TicketEntryForm* entryForm);
    // Makes the entry form when a ticket is opened before one was set (the program makes its
    // form once the first list is shown; a key pressed before that still opens it).
    void setEntryFormMaker(std::function<tickets::TicketEntryForm*()> maker);

    AppContext& context() { return m_context; }
    TicketList& list() { return m_list; }
    // The delivery note's query (object name ZQuery2) and report (frxReport1) of "Náhled".
    db::Query& deliveryNoteQuery() { return m_noteQuery; }
    report::Report& deliveryNoteReport() { return *m_report; }
    QString sharedConfigPath() const { return m_sharedConfigPath; }
    void setSharedConfigPath(const QString& path) { m_sharedConfigPath = path; }

    // Handlers; each runs guarded when an event calls it.
    // The first showing: log-on settings, connect, the workstation claim, today's list.
    void logOnAndList();
    // The list again with the filters as they stand ("Neuzavřené", "Den", the day).
    void refreshList();
    // The day was typed or picked: the list follows when it is filtered by day.
    void dayChanged();
    void newTicket();           // "Nový"
    void editTicket();          // "Oprava", a double click among the rows
    void previewDeliveryNote(); // "Náhled"
    void checkForNewVersion();  // menu "Kontrola nové verze"
    void showOverview();        // menu "Přehled příjmu a výdeje"
    void showAbout();           // menu "O programu"
    void quit();                // menu "Opravdu"

    // The overview window, made at its first opening; null before.
    overview::OverviewWindow* overviewWindow() const;
    // The entry form on a ticket: what "Oprava" does, for a ticket named elsewhere.
    void openTicket(int id);
    // The title says while another program holds this workstation's number; the claim takes
    // the number by itself once it is free, and the title follows.
    void showWorkstationClaim();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUpGrid();

    AppContext& m_context;
    std::unique_ptr<Ui::TicketListWindow> m_ui;
    TicketList m_list;
    db::Query m_noteQuery;
    std::unique_ptr<report::Report> m_report;
    QPointer<tickets::TicketEntryForm> m_entryForm;
    std::function<tickets::TicketEntryForm*()> m_makeEntryForm;
    QPointer<overview::OverviewWindow> m_overview;
    QString m_sharedConfigPath;
    bool m_shown = false;
};

} // namespace vaha::app
