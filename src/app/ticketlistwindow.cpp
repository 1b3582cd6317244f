#include "app/ticketlistwindow.h"

#include "app/aboutdialog.h"
#include "app/deliverynotecontroller.h"
#include "app/overviewcontroller.h"
#include "app/registercontroller.h"
#include "app/updatecontroller.h"
#include "db/migrations.h"
#include "site/appcontext.h"
#include "site/earlylogon.h"
#include "site/logon.h"
#include "tickets/ticketentryform.h"
#include "ui_ticketlistwindow.h"
#include "util/configuration.h"
#include "util/log.h"
#include "vocabulary/ticketcolumns.h"
#include "vocabulary/ticketrules.h"
#include "widgets/afterfirstpaint.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QShowEvent>

namespace vaha::app {
namespace {

// The migrations each window needs beyond the reference schema: the entry form shows and saves
// each weight's source and writes each save's token, the delivery note marks a weight typed by
// hand, the register's windows read the register. The list and the overview need none.
constexpr QStringView kEntryFormNeeds[] = {db::kRegisterMigration, db::kSaveTokenMigration};
constexpr QStringView kDeliveryNoteNeeds[] = {db::kRegisterMigration};
constexpr QStringView kRegisterNeeds[] = {db::kRegisterMigration};

// The list's columns and their captions, in the table's order; a weight typed by hand is
// marked in its cell.
QList<ui::GridColumn> listColumns() {
    QList<ui::GridColumn> columns;
    for (const vocabulary::TicketColumnInfo& c : vocabulary::ticketColumns()) {
        if (!c.listed)
            continue;
        columns.append({c.name.toString().toUpper(), QString::fromUtf8(c.caption), c.cellAlignment,
                        c.titleAlignment, c.listWidth});
        for (const vocabulary::Weight w : {vocabulary::Weight::Gross, vocabulary::Weight::Tare}) {
            if (c.column == vocabulary::weightColumn(w))
                columns.last().mark =
                    ui::CellMark{vocabulary::columnName(vocabulary::sourceColumn(w)),
                                 vocabulary::sourceTyped(), QStringLiteral("zadáno ručně")};
        }
    }
    return columns;
}

} // namespace

TicketListWindow::TicketListWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_ui(std::make_unique<Ui::TicketListWindow>()),
      m_list(context), m_sharedConfigPath(QString::fromUtf16(kSharedConfigFile)) {
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("Fvaha"));
    m_context.connection.setObjectName(QStringLiteral("ZConnection1"));
    // Client area 1017 x 430 below the menu, at the top left corner of the screen.
    resize(1017, 430 + m_ui->MainMenu1->sizeHint().height());
    move(0, 0);
    setUpGrid();

    connect(m_ui->CheckBox1, &QCheckBox::clicked, this,
            ui::guarded(this, &TicketListWindow::refreshList));
    connect(m_ui->CheckBox2, &QCheckBox::clicked, this,
            ui::guarded(this, &TicketListWindow::refreshList));
    connect(m_ui->DateEdit1, &QLineEdit::textChanged, this,
            ui::guarded(this, &TicketListWindow::dayChanged));
    connect(m_ui->Button1, &QPushButton::clicked, this,
            ui::guarded(this, &TicketListWindow::newTicket));
    connect(m_ui->Button3, &QPushButton::clicked, this,
            ui::guarded(this, &TicketListWindow::editTicket));
    connect(m_ui->Button4, &QPushButton::clicked, this,
            ui::guarded(this, &TicketListWindow::previewDeliveryNote));
    connect(m_ui->suiDBGrid1, &ui::DataGrid::gridDoubleClicked, this,
            ui::guarded(this, &TicketListWindow::editTicket));
    connect(m_ui->Kontrolanovverze1, &QAction::triggered, this,
            ui::guarded(this, &TicketListWindow::checkForNewVersion));
    connect(m_ui->Prehled1, &QAction::triggered, this,
            ui::guarded(this, &TicketListWindow::showOverview));
    connect(m_ui->Oprogramu1, &QAction::triggered, this,
            ui::guarded(this, &TicketListWindow::showAbout));
    connect(m_ui->Historie1, &QAction::triggered, this,
            ui::guarded(this, &TicketListWindow::showHistory));
    connect(m_ui->Kontrolazaznamu1, &QAction::triggered, this,
            ui::guarded(this, &TicketListWindow::checkRecords));
    connect(m_ui->Opravdu1, &QAction::triggered, this, ui::guarded(this, &TicketListWindow::quit));
    connect(&m_context.claim, &db::WorkstationClaim::stateChanged, this,
            ui::guarded(this, &TicketListWindow::showWorkstationClaim));
    // "Kopie" has no action.
    m_ui->Button1->setFocus();
}

TicketListWindow::~TicketListWindow() = default;

void TicketListWindow::setEntryForm(tickets::TicketEntryForm* entryForm) {
    m_entryForm = entryForm;
}

void TicketListWindow::setEntryFormMaker(std::function<tickets::TicketEntryForm*()> maker) {
    m_makeEntryForm = std::move(maker);
}

void TicketListWindow::setEarlyLogOn(site::EarlyLogOn* logOn) {
    m_earlyLogOn = logOn;
    if (logOn)
        m_sharedConfigPath = logOn->configPath();
}

void TicketListWindow::setUpGrid() {
    ui::DataGrid* grid = m_ui->suiDBGrid1;
    grid->setQuery(&m_list.query());
    grid->setColumns(listColumns());
}

void TicketListWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    ui::runGuarded(this, [this] { logOnAndList(); });
}

void TicketListWindow::logOnAndList() {
    // Begun before the window was made, or done here: the same steps, errors and order.
    site::EarlyLogOn* early = std::exchange(m_earlyLogOn, nullptr);
    // 1. A connection left open is closed.
    m_context.connection.disconnect();
    // 2. Log-on settings; host, user, password and database go into the connection at once.
    const LogonSettings s = early
                                ? early->takeSettings(m_context.connection)
                                : site::applyLogonSettings(m_context.connection, m_sharedConfigPath,
                                                           m_context.workstation);
    m_context.workstation = s.workstation;
    // A workstation number that cannot name a table is reported now; the entry form refuses
    // to open until it is corrected, so no working table is ever touched with it.
    ui::runGuarded(this, [&] { validateWorkstationNumber(s.workstation); });
    // 3. Connect; a failed connect is silent here, the first list query reports it.
    if (early)
        early->takeSession(m_context.connection);
    else
        site::connectDatabase(m_context.connection,
                              site::ConnectOptions::fromLogon(s, m_sharedConfigPath));
    // 4. The list order.
    m_list.setOrderClause(tickets::TicketList::defaultOrderClause());
    // 5. Today's date runs the first list query through the date field's change handler.
    m_ui->DateEdit1->setDate(QDate::currentDate());
    // Once the first list is on the screen, and said over it: the workstation number is claimed
    // for this program (a second program with the same number learns it then, and its entry
    // form stays closed while its list works), and what the database lacks of the program's
    // migrations is learnt. The entry form and the windows asked for sooner claim and learn it
    // themselves.
    if (m_context.connection.isConnected()) {
        ui::runAfterFirstPaint(m_ui->suiDBGrid1->viewport(), [this, workstation = s.workstation] {
            if (isValidWorkstationNumber(workstation))
                ui::runGuarded(this, [&] { m_context.claim.require(workstation); });
            sayMissingMigrations();
        });
    }
}

void TicketListWindow::sayMissingMigrations() {
    if (!m_migrations.learn(m_context.connection))
        return; // a window asked for first has said it
    const QString message = m_migrations.message();
    if (message.isEmpty())
        return;
    qCWarning(log::lcStart).noquote() << message;
    ui::showMessage(this, message, ui::BoxKind::Stop);
}

void TicketListWindow::refreshList() {
    m_list.refresh(m_ui->CheckBox1->isChecked(), m_ui->CheckBox2->isChecked(),
                   m_ui->DateEdit1->dateValue());
}

void TicketListWindow::dayChanged() {
    if (m_ui->CheckBox2->isChecked())
        refreshList();
}

void TicketListWindow::newTicket() {
    openTicket(0);
}

void TicketListWindow::editTicket() {
    openTicket(m_list.currentTicketId()); // raises "Field 'id' not found" on a closed list
}

void TicketListWindow::openTicket(int id) {
    m_migrations.require(m_context.connection, kEntryFormNeeds);
    if (!m_entryForm && m_makeEntryForm)
        m_entryForm = m_makeEntryForm();
    if (!m_entryForm)
        return;
    m_entryForm->setTicketId(id);
    ui::execModal(*m_entryForm);
}

DeliveryNoteController& TicketListWindow::deliveryNote() {
    if (!m_deliveryNote)
        m_deliveryNote = new DeliveryNoteController(m_context, this);
    return *m_deliveryNote;
}

db::Query& TicketListWindow::deliveryNoteQuery() {
    return deliveryNote().query();
}

report::Report& TicketListWindow::deliveryNoteReport() {
    return deliveryNote().report();
}

void TicketListWindow::previewDeliveryNote() {
    m_migrations.require(m_context.connection, kDeliveryNoteNeeds);
    deliveryNote().preview(m_list.currentTicketIdText());
}

void TicketListWindow::checkForNewVersion() {
    if (!m_updates)
        m_updates = new UpdateController(this);
    m_updates->checkForNewVersion();
}

void TicketListWindow::showOverview() {
    if (!m_overview) {
        m_overview = new OverviewController(m_context, this, [this](int id) { openTicket(id); });
    }
    m_overview->show();
}

overview::OverviewWindow* TicketListWindow::overviewWindow() const {
    return m_overview ? m_overview->window() : nullptr;
}

void TicketListWindow::showAbout() {
    AboutDialog about(programFacts(), this);
    ui::execModal(about);
}

RegisterController& TicketListWindow::registerPart() {
    if (!m_register)
        m_register = new RegisterController(m_context, this);
    return *m_register;
}

void TicketListWindow::showHistory() {
    m_migrations.require(m_context.connection, kRegisterNeeds);
    registerPart().showHistory(m_list.currentTicketId()); // raises on a closed list
}

void TicketListWindow::checkRecords() {
    m_migrations.require(m_context.connection, kRegisterNeeds);
    registerPart().checkRecords();
}

void TicketListWindow::showWorkstationClaim() {
    const QString title = QStringLiteral("Fvaha");
    if (m_context.claim.state() == db::WorkstationClaim::State::HeldElsewhere)
        setWindowTitle(title + QStringLiteral(" – číslo pracoviště %1 používá jiný program, "
                                              "formulář lístku se otevře, až ho uvolní")
                                   .arg(m_context.workstation));
    else
        setWindowTitle(title);
}

void TicketListWindow::quit() {
    close();
}

} // namespace vaha::app
