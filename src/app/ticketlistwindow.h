#pragma once

#include "app/migrationgate.h"
#include "db/query.h"
#include "tickets/ticketlist.h"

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
namespace vaha::site {
class EarlyLogOn;
}
namespace vaha::tickets {
class TicketEntryForm;
}

namespace vaha::app {

class DeliveryNoteController;
class OverviewController;
class RegisterController;
class UpdateController;

// The main window "Fvaha": the filtered list of weighing tickets, the buttons that open the
// entry form and the delivery note, and the menu. It owns the connection and the other
// things of AppContext; closing it ends the program. Its update, overview and delivery-note
// parts are controllers of their own, each made at its first use.
class TicketListWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit TicketListWindow(AppContext& context, QWidget* parent = nullptr);
    ~TicketListWindow() override;

    void setEntryForm(tickets::TicketEntryForm* entryForm);
    // Makes the entry form when a ticket is opened before one was set (the program makes its
    // form once the first list is shown; a key pressed before that still opens it).
    void setEntryFormMaker(std::function<tickets::TicketEntryForm*()> maker);

    AppContext& context() { return m_context; }
    tickets::TicketList& list() { return m_list; }
    // The delivery note's query (object name ZQuery2) and report (frxReport1) of "Náhled".
    db::Query& deliveryNoteQuery();
    report::Report& deliveryNoteReport();
    // The overview window, made at its first opening; null before.
    overview::OverviewWindow* overviewWindow() const;
    QString sharedConfigPath() const { return m_sharedConfigPath; }
    void setSharedConfigPath(const QString& path) { m_sharedConfigPath = path; }
    // The log-on begun before the window was made (the program's start): the first showing
    // takes its result instead of logging on itself. Its configuration file becomes the
    // window's. Not owned; must live until the window has been shown.
    void setEarlyLogOn(site::EarlyLogOn* logOn);

protected:
    void showEvent(QShowEvent* event) override;

private:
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
    void showHistory();         // menu "Historie lístku": the list's current ticket
    void checkRecords();        // menu "Kontrola záznamů"
    void quit();                // menu "Opravdu"
    // The title says while another program holds this workstation's number; the claim takes
    // the number by itself once it is free, and the title follows.
    void showWorkstationClaim();
    // After the first list is on the screen: a database older than the program is said, once.
    void sayMissingMigrations();

    // The entry form on a ticket: what "Oprava" does, also for a ticket the overview names.
    void openTicket(int id);
    void setUpGrid();
    DeliveryNoteController& deliveryNote();
    RegisterController& registerPart();

    AppContext& m_context;
    std::unique_ptr<Ui::TicketListWindow> m_ui;
    tickets::TicketList m_list;
    // The parts, children of the window once made.
    DeliveryNoteController* m_deliveryNote = nullptr;
    OverviewController* m_overview = nullptr;
    UpdateController* m_updates = nullptr;
    RegisterController* m_register = nullptr;
    QPointer<tickets::TicketEntryForm> m_entryForm;
    std::function<tickets::TicketEntryForm*()> m_makeEntryForm;
    QString m_sharedConfigPath;
    // What the database lacks of the program's migrations, learnt after the first list.
    MigrationGate m_migrations;
    site::EarlyLogOn* m_earlyLogOn = nullptr;
    bool m_shown = false;
};

} // namespace vaha::app
