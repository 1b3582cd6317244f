/*
 * Edits one weighing ticket in a modal dialog. The controls are bound through FieldBinding to the
 * TicketEditor's working row. The dialog passes clicks, typed keys and focus exits to the editor,
 * then shows the row's state again in the certificate box, the hand-typed marks and the weighing
 * buttons. The constructor binds and connects the controls, filters every child's events and loads
 * settings. exec checks the workstation before opening, the first show loads the ticket, and done
 * closes it however the dialog ends. Saving uses a TicketSave kept across attempts, asks for a
 * reason on a closed ticket and offers a three-way choice when the stored ticket changed
 * meanwhile.
 */
#include "tickets/ticketentryform.h"

#include "lookup/addressbookdialog.h"
#include "lookup/lookupsearch.h"
#include "register/historydialog.h"
#include "site/appcontext.h"
#include "tickets/changereason.h"
#include "tickets/changereasondialog.h"
#include "tickets/fieldbinding.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"
#include "ui_ticketentryform.h"
#include "util/configuration.h"
#include "util/fileutil.h"
#include "util/inifile.h"
#include "vocabulary/ticketrules.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"
#include "widgets/modal.h"
#include "widgets/waitcursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace vaha::tickets {

using Col = vocabulary::TicketColumn;

// Order matters here. m_logic is built in the initializer so that the binding can be made over its
// working row. makeCertificateWarning must come before loadSettings, which shows or hides that
// label.
TicketEntryForm::TicketEntryForm(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::TicketEntryForm>()),
      m_logic(std::make_unique<TicketEditor>(context)) {
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("Fvstup"));
    setFixedSize(944, 561);
    m_binding = std::make_unique<FieldBinding>(m_logic->workingRow());
    makeCertificateWarning();
    bindControls();
    connectHandlers();
    // Every child present now sends its key and focus events to eventFilter first, which turns
    // Enter into Tab and reports a control being left. The warning label made above is included.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // Runs last because it enables the scale buttons, fills the warehouse combo and refreshes the
    // binding over the controls bound above.
    loadSettings(programDirectory());
}

TicketEntryForm::~TicketEntryForm() {
    // Without this, the override cursor set by readingStarted would outlive the form if it closed
    // while a gross or tare reading was waiting.
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
}

void TicketEntryForm::setAddressBook(lookup::AddressBookDialog* addressBook) {
    // m_addressBook is a QPointer, so the form sees null once the address book is destroyed; every
    // use checks for that.
    m_addressBook = addressBook;
}

// The radio group's ids 0 and 1 map to the stored arrival and departure values, in that order. The
// edits in `typed` are bound plainly, and those in `shown` get the extra `true` argument.
void TicketEntryForm::bindControls() {
    Ui::TicketEntryForm& u = *m_ui;
    FieldBinding& b = *m_binding;
    b.bindEdit(u.DBDateEdit1, columnName(Col::Date));
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->addButton(u.DBRadioGroup1_0, 0);
    m_typeGroup->addButton(u.DBRadioGroup1_1, 1);
    b.bindRadioGroup(m_typeGroup, columnName(Col::Type),
                     {vocabulary::typeArrivalStored(), vocabulary::typeDepartureStored()});
    const std::pair<QLineEdit*, Col> typed[] = {{u.EditICO, Col::Ico},
                                                {u.DBEditSmlouva, Col::ContractNumber},
                                                {u.DBEdit16, Col::Commodity},
                                                {u.DBEdit12, Col::Plate},
                                                {u.DBEdit13, Col::Trailer},
                                                {u.DBEdit14, Col::Driver},
                                                {u.EditBrutto, Col::Gross},
                                                {u.EditTara, Col::Tare},
                                                {u.EditNetto, Col::Net},
                                                {u.DBEdit22, Col::Unit},
                                                {u.DBEdit27, Col::Moisture},
                                                {u.DBEdit28, Col::VolumeWeight},
                                                {u.DBEdit29, Col::SieveShare},
                                                {u.DBEdit30, Col::Nitrogen},
                                                {u.DBEdit31, Col::Impurities},
                                                {u.DBEdit15, Col::DeliveryNote},
                                                {u.EditPOZNAMKA, Col::Note},
                                                {u.DBEdit24, Col::Signature},
                                                {u.DBEditCertifikat, Col::Certificate}};
    for (const auto& [edit, column] : typed)
        b.bindEdit(edit, columnName(column));
    b.bindCombo(u.RxDBComboBoxSklad, columnName(Col::Warehouse));
    const std::pair<QLineEdit*, Col> shown[] = {
        {u.DBEdit4, Col::PartnerCode}, {u.DBEdit6, Col::Dic},        {u.DBEdit7, Col::PartnerName},
        {u.DBEdit8, Col::Town},        {u.DBEdit9, Col::Street},     {u.DBEdit10, Col::PostCode},
        {u.DBEdit11, Col::PostOffice}, {u.DBEdit17, Col::GoodsCode}, {u.DBEdit18, Col::GoodsName},
        {u.DBEdit1, Col::Number}};
    for (const auto& [edit, column] : shown)
        b.bindEdit(edit, columnName(column), true);
    // Whenever the editor emits updateRecord, the text of every bound control is committed into
    // the row first.
    connect(m_logic.get(), &TicketEditor::updateRecord, m_binding.get(), &FieldBinding::commitAll);
    // The certificate box shows whether the row carries a certificate, whoever wrote it.
    db::TableEditor& row = m_logic->workingRow();
    connect(&row, &db::TableEditor::fieldChanged, this, &TicketEntryForm::showCertificate);
    connect(&row, &db::TableEditor::stateChanged, this, &TicketEntryForm::showCertificate);
    // Called once here so the box matches the row before any row signal arrives.
    showCertificate();
    // So does the mark of a weight typed by hand: typing, a reading or the stored ticket.
    connect(&row, &db::TableEditor::fieldChanged, this, &TicketEntryForm::showWeightSources);
    connect(&row, &db::TableEditor::stateChanged, this, &TicketEntryForm::showWeightSources);
    showWeightSources();
}

void TicketEntryForm::showWeightSources() {
    // Both marks follow TicketEditor::isTypedByHand and are refreshed on every field or state
    // change of the working row.
    m_ui->LabelRucneBrutto->setVisible(m_logic->isTypedByHand(Weight::Gross));
    m_ui->LabelRucneTara->setVisible(m_logic->isTypedByHand(Weight::Tare));
}

void TicketEntryForm::showCertificate() {
    m_ui->CheckBox1->setChecked(m_logic->hasCertificate());
}

void TicketEntryForm::connectHandlers() {
    Ui::TicketEntryForm& u = *m_ui;
    connect(u.ButtonA, &QPushButton::clicked, this,
            ui::guarded(this, &TicketEntryForm::chooseFromAddressBook));
    connect(u.ButtonK, &QPushButton::clicked, this,
            ui::guarded(this, &TicketEntryForm::chooseCommodity));
    connect(u.Button1, &QPushButton::clicked, this, ui::guarded(this, &TicketEntryForm::goBack));
    connect(u.Button2, &QPushButton::clicked, this,
            ui::guarded(this, &TicketEntryForm::saveTicket));
    connect(u.Button5, &QPushButton::clicked, this, ui::guarded(this, &TicketEntryForm::readGross));
    connect(u.Button6, &QPushButton::clicked, this, ui::guarded(this, &TicketEntryForm::readTare));
    connect(u.Button7, &QPushButton::clicked, this, ui::guarded(this, &TicketEntryForm::readNet));
    connect(u.ButtonHistorie, &QPushButton::clicked, this,
            ui::guarded(this, &TicketEntryForm::showHistory));
    connect(u.CheckBox1, &QCheckBox::clicked, this,
            ui::guarded(this, &TicketEntryForm::certificateClicked));
    connect(m_logic.get(), &TicketEditor::readingStarted, this,
            ui::guarded(this, &TicketEntryForm::readingStarted));
    connect(m_logic.get(), &TicketEditor::readingFinished, this,
            ui::guarded(this, &TicketEntryForm::readingFinished));
    // Keys typed into a weight stamp its moment; changes made by the program are stamped by
    // the logic when the column changes.
    connect(u.EditBrutto, &QLineEdit::textEdited, this,
            ui::guarded(this, &TicketEntryForm::grossTyped));
    connect(u.EditTara, &QLineEdit::textEdited, this,
            ui::guarded(this, &TicketEntryForm::tareTyped));
    // "S" has no action.
}

// The label is not part of the generated UI. It is placed by absolute geometry inside the fixed
// 944×561 form and stays hidden until loadSettings decides otherwise.
void TicketEntryForm::makeCertificateWarning() {
    // Under the certificate box, in the free row above "Poznámka".
    m_certificateWarning = new QLabel(this);
    m_certificateWarning->setObjectName(QStringLiteral("BuiltInCertificateWarning"));
    m_certificateWarning->setGeometry(10, 452, 380, 34);
    m_certificateWarning->setWordWrap(true);
    m_certificateWarning->setText(
        QStringLiteral("Certifikát provozovny není nastaven (vahaPLX.ini, klíč Certifikat=)."));
    m_certificateWarning->setToolTip(vocabulary::builtInCertificateWarning());
    m_certificateWarning->setStyleSheet(
        QStringLiteral("QLabel { background: #fff2a0; color: #a00000; font-weight: bold; }"));
    m_certificateWarning->hide();
}

void TicketEntryForm::loadSettings(const QString& programDirectory) {
    // The two setup steps run under separate guards, so a failing scale check does not stop the
    // editor from being created. The buttons, warehouse list and warning below are set either way.
    const QString path = programDirectory + QString::fromUtf16(kProgramConfigFile);
    const IniFile programConfig(path); // read once for the check and the settings
    // A scale directory that does not exist, or a settle time that cannot be used, is named
    // now, not at a reading; the weighing buttons still follow the key alone.
    ui::runGuarded(this, [&] { checkScaleSettings(programConfig, path); });
    ui::runGuarded(
        this, [&] { m_logic->create(programConfig, path, QString::fromUtf16(kWarehousesFile)); });
    const bool scale = m_logic->scaleEnabled();
    m_ui->Button5->setEnabled(scale);
    m_ui->Button6->setEnabled(scale);
    m_ui->Button7->setEnabled(scale);
    // Clearing first keeps a second call from appending the warehouses twice.
    m_ui->RxDBComboBoxSklad->clear();
    m_ui->RxDBComboBoxSklad->addItems(m_logic->warehouseEntries());
    m_certificateWarning->setVisible(!namesSiteCertificate(programConfig));
    // Refreshing after the combo is refilled lets the bound controls, the warehouse among them,
    // show the row as create left it.
    m_binding->refresh();
}

int TicketEntryForm::exec() {
    // A workstation number that cannot name a table, or one that another running program
    // holds: the form does not open at all.
    if (!ui::runGuarded(this, [this] {
            // The number is validated before it is claimed, so an invalid number is never claimed.
            // If either step fails, runGuarded yields false and the dialog returns Rejected
            // without being shown.
            validateWorkstationNumber(m_context.workstation);
            m_context.claim.require(m_context.workstation);
        }))
        return QDialog::Rejected;
    return QDialog::exec();
}

void TicketEntryForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored. Only the program's own show loads the ticket, so restoring the window does not
    // reload it over the operator's edits.
    if (!event->spontaneous())
        ui::runGuarded(this, [this] { loadTicket(); });
}

void TicketEntryForm::loadTicket() {
    // Dropping the kept save forgets any earlier attempt, including one with an unknown outcome,
    // since the loaded ticket starts afresh.
    m_save.reset();
    // A new ticket has no versions yet.
    m_ui->ButtonHistorie->setEnabled(m_ticketId != 0);
    m_logic->setTicketId(m_ticketId);
    m_logic->open();
}

void TicketEntryForm::showHistory() {
    registr::showTicketHistory(m_context.connection, m_ticketId, this);
}

// Every way out (accept, reject, close) ends here. The ticket is closed under a guard, so a
// failure there still lets the dialog finish.
void TicketEntryForm::done(int result) {
    ui::runGuarded(this, [this] { closeTicket(); });
    QDialog::done(result);
}

void TicketEntryForm::closeTicket() {
    m_logic->close();
}

void TicketEntryForm::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Escape does not close the form.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Every branch returns true, so Enter never reaches the focused widget or the dialog's own
// handling.
bool TicketEntryForm::enterAsTab(QWidget* focused) {
    if (auto* button = qobject_cast<QPushButton*>(focused)) {
        button->click(); // a focused button is pressed
        return true;
    }
    if (qobject_cast<QAbstractButton*>(focused))
        return true; // check box, radio button: nothing, as the form has no default button
    // Moves to the next control in tab order, like Tab. The resulting FocusOut runs controlLeft
    // for the control just left.
    focusNextPrevChild(true);
    return true;
}

bool TicketEntryForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, and masking it lets both Enter keys through. With
        // any other modifier, such as Shift, the key goes on to the control.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            watched->isWidgetType()) {
            QWidget* focused = QApplication::focusWidget();
            // Only focus inside this window counts; Enter in another window or a popup goes on as
            // usual.
            if (focused && focused->window() == this)
                return enterAsTab(focused);
        }
    } else if (event->type() == QEvent::FocusOut && watched->isWidgetType()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or a popup is not leaving the control.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            controlLeft(static_cast<QWidget*>(watched));
    }
    // Neither branch consumes the event: the focus-out still reaches its control.
    return QDialog::eventFilter(watched, event);
}

// The widget is mapped to its bound control, so the warehouse combo's inner line edit stands for
// the combo. The typed text is committed, then that control's exit handler runs. If this fails and
// the control still exists, the focus is put back.
void TicketEntryForm::controlLeft(QWidget* control) {
    QWidget* bound = control;
    if (!m_binding->isBound(bound) && control->parentWidget() &&
        m_binding->isBound(control->parentWidget()))
        bound = control->parentWidget(); // the line edit inside the warehouse box
    if (!m_binding->isBound(bound))
        return;
    // The handlers below may open dialogs or move focus; the QPointer shows whether the control
    // still exists afterwards.
    QPointer<QWidget> guard(bound);
    const bool ok = ui::runGuarded(this, [&] {
        // The typed text reaches its column first; the exit handler sees it there.
        m_binding->commit(bound);
        const Ui::TicketEntryForm& u = *m_ui;
        if (bound == u.EditICO)
            lookUpPartnerByIco();
        else if (bound == u.DBEdit16)
            lookUpCommodityByCode();
        else if (bound == u.EditBrutto)
            grossLeft();
        else if (bound == u.EditTara)
            tareLeft();
    });
    if (!ok && guard) {
        // Text that does not convert keeps the focus in its edit.
        QTimer::singleShot(0, guard, [guard] {
            if (guard)
                guard->setFocus(Qt::OtherFocusReason);
        });
    }
}

void TicketEntryForm::lookUpPartnerByIco() {
    QWidget* next = QApplication::focusWidget();
    // Leaving toward "Zpět" (Button1) or the address book button "A" skips the lookup, so the
    // operator can go back or pick from the book instead.
    if (next == m_ui->Button1 || next == m_ui->ButtonA || !m_addressBook)
        return;
    switch (m_logic->partnerByIco(*m_addressBook->partnerList())) {
    // Found moves on to the contract number, NotFound sends the focus back to IČO, and Skipped
    // leaves the focus where the operator put it.
    case TicketEditor::Lookup::Found:
        m_ui->DBEditSmlouva->setFocus(Qt::OtherFocusReason);
        break;
    case TicketEditor::Lookup::NotFound:
        m_ui->EditICO->setFocus(Qt::OtherFocusReason);
        break;
    case TicketEditor::Lookup::Skipped:
        break;
    }
}

void TicketEntryForm::chooseFromAddressBook() {
    if (!m_addressBook)
        return;
    // The partner list gets the current connection before each run.
    m_addressBook->partnerList()->setConnection(&m_context.connection);
    QPointer<TicketEntryForm> self(this);
    ui::execModal(*m_addressBook);
    // The modal loop may destroy the form or the address book, so both are checked before either
    // is touched.
    if (!self || !m_addressBook)
        return;
    if (m_addressBook->partnerTaken()) {
        m_logic->takePartner(*m_addressBook->partnerList());
        m_ui->DBEditSmlouva->setFocus(Qt::OtherFocusReason);
    }
}

void TicketEntryForm::chooseCommodity() {
    // The search object lives only in the inner scope and is destroyed before the focus moves.
    // `self` is checked there because the form may be gone when execute returns.
    QPointer<TicketEntryForm> self(this);
    bool accepted = false;
    {
        lookup::LookupSearch search(this);
        search.setQuery(&m_logic->commodityList());
        lookup::SearchOptions options;
        options.field = QStringLiteral("nazev");
        options.width = 500;
        options.acceptCaption = QStringLiteral("převzít");
        options.mode = lookup::SearchMode::PartOfText;
        accepted = search.execute(options);
        if (!self)
            return;
    }
    // On acceptance the commodity is taken and the focus moves on to the plate edit; otherwise it
    // goes back to the commodity code.
    if (accepted) {
        m_logic->takeCommodity();
        m_ui->DBEdit12->setFocus(Qt::OtherFocusReason);
    } else {
        m_ui->DBEdit16->setFocus(Qt::OtherFocusReason);
    }
}

void TicketEntryForm::lookUpCommodityByCode() {
    QWidget* next = QApplication::focusWidget();
    // Leaving toward "Zpět" or the commodity button "K" skips the lookup, as for IČO.
    if (next == m_ui->Button1 || next == m_ui->ButtonK)
        return;
    switch (m_logic->commodityByCode()) {
    case TicketEditor::Lookup::Found:
        m_ui->DBEdit12->setFocus(Qt::OtherFocusReason);
        break;
    case TicketEditor::Lookup::NotFound:
        m_ui->DBEdit16->setFocus(Qt::OtherFocusReason);
        break;
    case TicketEditor::Lookup::Skipped:
        break;
    }
}

void TicketEntryForm::grossTyped() {
    m_logic->weightTyped(Weight::Gross);
}

void TicketEntryForm::tareTyped() {
    m_logic->weightTyped(Weight::Tare);
}

void TicketEntryForm::grossLeft() {
    // Called from controlLeft after the commit, so the net weight rule sees the value just typed.
    m_logic->netWeightRule(Weight::Gross);
}

void TicketEntryForm::tareLeft() {
    m_logic->netWeightRule(Weight::Tare);
}

void TicketEntryForm::certificateClicked() {
    // The click has already toggled the box. Outside editing the row is left as it is, and
    // showCertificate then puts the box back to what the row holds.
    if (m_logic->workingRow().isEditing())
        m_logic->setCertificate(m_ui->CheckBox1->isChecked());
    showCertificate();
}

void TicketEntryForm::goBack() {
    // reject leads to done, which closes the ticket after back has run.
    m_logic->back();
    reject();
}

void TicketEntryForm::saveTicket() {
    // A change to a closed ticket is kept in the register with the operator's reason.
    QString reason;
    // A nonzero id means an existing ticket, and the closed state is judged on the row as it was
    // opened. Cancelling the dialog or giving an empty reason returns without saving.
    if (m_logic->ticketId() != 0 && isClosedTicket(m_logic->openedRow())) {
        ChangeReasonDialog dialog(m_logic->openedRow().shown(u"cislodokla"), this);
        if (ui::execModal(dialog) != QDialog::Accepted || dialog.reason().isEmpty())
            return;
        reason = dialog.reason();
    }
    if (!m_save)
        m_save = std::make_unique<TicketSave>(*m_logic);
    // The reason is set on every attempt, so an empty one replaces the reason of an earlier
    // attempt.
    m_save->setChangeReason(reason);
    // Only a finished save closes the form; otherwise the values stay in it.
    if (runSave())
        accept();
}

// The wait cursor lives only inside the try, so it is gone before any message or choice is shown.
// Errors other than StoredTicketChanged go on to the guarded caller.
bool TicketEntryForm::runSave() {
    if (!m_save)
        m_save = std::make_unique<TicketSave>(*m_logic);
    try {
        // The save may wait for another workstation's lock, for a bounded time.
        const ui::WaitCursor wait;
        m_save->run();
    } catch (const StoredTicketChanged& changed) {
        return settleStoredChange(changed);
    }
    // A notice does not stop the save from counting as done; it is shown before the form closes.
    if (!m_save->notice().isEmpty())
        ui::showMessage(this, m_save->notice(), ui::BoxKind::Information);
    return true;
}

// With two changed columns, for example, their names appear joined by ", " in the question. "Keep"
// and any unlisted answer return false, so the form stays open with the operator's values. "Take
// stored" reloads the ticket, discarding the edits.
bool TicketEntryForm::settleStoredChange(const StoredTicketChanged& changed) {
    QStringList columns;
    for (const ColumnChange& c : changed.changes())
        columns.append(c.column);
    const QString text =
        changed.message() +
        QStringLiteral("\n\nVaše hodnoty zůstávají ve formuláři. Můžete převzít lístek tak, "
                       "jak je nyní uložen (vaše změny se zahodí), nebo uložit své hodnoty: "
                       "tím se přepíší změny jiné stanice ve sloupcích %1.")
            .arg(columns.join(QStringLiteral(", ")));
    // The enumerators follow the order of the three captions below, and Keep is passed as the last
    // argument.
    enum Choice { Keep, TakeStored, SaveMine };
    switch (ui::askChoice(this, text,
                          {QStringLiteral("Ponechat ve formuláři"),
                           QStringLiteral("Převzít uložený lístek"),
                           QStringLiteral("Uložit moje hodnoty")},
                          Keep)) {
    case TakeStored:
        loadTicket();
        return false;
    case SaveMine:
        // Compared from now on with the version the operator has just seen, so that a further
        // change meanwhile is asked about again.
        m_logic->acceptStoredRow(changed.stored());
        // May come back here through runSave if the stored ticket changes again before this run.
        return runSave();
    default:
        return false;
    }
}

void TicketEntryForm::readGross() {
    m_logic->startReading(ScaleButton::Gross);
}

void TicketEntryForm::readTare() {
    m_logic->startReading(ScaleButton::Tare);
}

void TicketEntryForm::readNet() {
    m_logic->startReading(ScaleButton::Net);
}

QPushButton* TicketEntryForm::scaleButton(ScaleButton button) const {
    // Net falls out of the switch to the final return, so a button is always returned.
    switch (button) {
    case ScaleButton::Gross:
        return m_ui->Button5;
    case ScaleButton::Tare:
        return m_ui->Button6;
    case ScaleButton::Net:
        break;
    }
    return m_ui->Button7;
}

void TicketEntryForm::readingStarted(ScaleButton button) {
    // One reading at a time: the other weighing buttons wait with it. The pressed one keeps
    // the focus (a second press does nothing while it waits).
    for (QPushButton* b : {m_ui->Button5, m_ui->Button6, m_ui->Button7})
        b->setEnabled(b == scaleButton(button));
    if (button != ScaleButton::Net && !m_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
}

void TicketEntryForm::readingFinished(ScaleButton button, TicketEditor::Reading reading,
                                      const QString& error) {
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
    const bool scale = m_logic->scaleEnabled();
    // The buttons follow scaleEnabled again, not simply enabled, matching loadSettings.
    for (QPushButton* b : {m_ui->Button5, m_ui->Button6, m_ui->Button7})
        b->setEnabled(scale);
    switch (reading) {
    case TicketEditor::Reading::Taken:
        // "Netto" moves on to the note; a gross or tare reading leaves the focus where it is.
        if (button == ScaleButton::Net)
            m_ui->EditPOZNAMKA->setFocus(Qt::OtherFocusReason);
        break;
    case TicketEditor::Reading::NoAnswer:
        ui::showMessage(this, QStringLiteral("Váha není autorizována."), ui::BoxKind::Information);
        break;
    case TicketEditor::Reading::Failed:
        ui::showError(this, error);
        break;
    case TicketEditor::Reading::Abandoned:
        break;
    }
}

} // namespace vaha::tickets
