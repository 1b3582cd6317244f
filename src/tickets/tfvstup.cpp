/*
 * Shows the ticket entry dialog and connects its widgets to a TicketEditor that holds the data and
 * the rules. The constructor binds edits, the radio group and the combo box to columns of ZTable1
 * through FieldBinding, connects the buttons and the editor's reading signals, and filters every
 * child's events so that Enter moves on and leaving a control commits its text and runs that
 * field's exit handler. exec() opens the dialog only for a valid, claimed workstation; showing
 * opens the editor and done() closes it.
 */
#include "tickets/tfvstup.h"

#include "db/appcontext.h"
#include "lookup/tfnabadre.h"
#include "lookup/tradbsearch.h"
#include "tickets/fieldbinding.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"
#include "ui_tfvstup.h"
#include "util/configuration.h"
#include "util/fileutil.h"
#include "util/widgets/guarded.h"
#include "util/widgets/messages.h"
#include "util/widgets/waitcursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace vaha::tickets {

TFvstup::TFvstup(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::TFvstup>()),
      m_logic(std::make_unique<TicketEditor>(context)) {
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("Fvstup"));
    setFixedSize(944, 561);
    // The binding needs the editor's ZTable1, so it is made after m_logic and before
    // bindControls() uses it.
    m_binding = std::make_unique<FieldBinding>(m_logic->ZTable1);
    bindControls();
    connectHandlers();
    // Installed after setupUi, so only widgets that exist now get the Enter and focus-out
    // handling; a widget created later gets neither.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    FormCreate(ProgramDirectory());
}

// The wait cursor is set on the whole application, so a reading still pending when the dialog goes
// away would otherwise leave it set.
TFvstup::~TFvstup() {
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
}

void TFvstup::setAddressBook(lookup::TFnabadre* addressBook) {
    m_addressBook = addressBook;
}

void TFvstup::bindControls() {
    Ui::TFvstup& u = *m_ui;
    FieldBinding& b = *m_binding;
    b.bindEdit(u.DBDateEdit1, QStringLiteral("datum"));
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->addButton(u.DBRadioGroup1_0, 0);
    m_typeGroup->addButton(u.DBRadioGroup1_1, 1);
    // Button 0 stores typeArrivalStored() in typdokladu and button 1 stores typeDepartureStored().
    b.bindRadioGroup(m_typeGroup, QStringLiteral("typdokladu"),
                     {typeArrivalStored(), typeDepartureStored()});
    const std::pair<QLineEdit*, const char16_t*> typed[] = {{u.EditICO, u"ico"},
                                                            {u.DBEditSmlouva, u"certifikat3"},
                                                            {u.DBEdit16, u"komodita"},
                                                            {u.DBEdit12, u"spz"},
                                                            {u.DBEdit13, u"vlek"},
                                                            {u.DBEdit14, u"ridic"},
                                                            {u.EditBrutto, u"brutto"},
                                                            {u.EditTara, u"tara"},
                                                            {u.EditNetto, u"netto"},
                                                            {u.DBEdit22, u"mj"},
                                                            {u.DBEdit27, u"vlhkost"},
                                                            {u.DBEdit28, u"objem_hmot"},
                                                            {u.DBEdit29, u"podil_sito"},
                                                            {u.DBEdit30, u"obsah_n"},
                                                            {u.DBEdit31, u"necistoty"},
                                                            {u.DBEdit15, u"dodacilist"},
                                                            {u.EditPOZNAMKA, u"poznamka"},
                                                            {u.DBEdit24, u"podpis"},
                                                            {u.DBEditCertifikat, u"certifikat"}};
    for (const auto& [edit, column] : typed)
        b.bindEdit(edit, QString::fromUtf16(column));
    b.bindCombo(u.RxDBComboBoxSklad, QStringLiteral("sklad"));
    const std::pair<QLineEdit*, const char16_t*> shown[] = {
        {u.DBEdit4, u"kodpar"},    {u.DBEdit6, u"dic"},       {u.DBEdit7, u"nazevpodni"},
        {u.DBEdit8, u"sidlo"},     {u.DBEdit9, u"ulice"},     {u.DBEdit10, u"psc"},
        {u.DBEdit11, u"posta"},    {u.DBEdit17, u"nomenkla"}, {u.DBEdit18, u"nazevosiva"},
        {u.DBEdit1, u"cislodokla"}};
    for (const auto& [edit, column] : shown)
        b.bindEdit(edit, QString::fromUtf16(column), true);
    // When the editor emits updateRecord, the bound controls' text is committed to their columns,
    // so the editor works with what was typed.
    connect(m_logic.get(), &TicketEditor::updateRecord, m_binding.get(), &FieldBinding::commitAll);
}

void TFvstup::connectHandlers() {
    Ui::TFvstup& u = *m_ui;
    connect(u.ButtonA, &QPushButton::clicked, this, ui::guarded(this, &TFvstup::ButtonAClick));
    connect(u.ButtonK, &QPushButton::clicked, this, ui::guarded(this, &TFvstup::ButtonKClick));
    connect(u.Button1, &QPushButton::clicked, this, ui::guarded(this, &TFvstup::Button1Click));
    connect(u.Button2, &QPushButton::clicked, this, ui::guarded(this, &TFvstup::Button2Click));
    connect(u.Button5, &QPushButton::clicked, this, ui::guarded(this, &TFvstup::Button5Click));
    connect(u.Button6, &QPushButton::clicked, this, ui::guarded(this, &TFvstup::Button6Click));
    connect(u.Button7, &QPushButton::clicked, this, ui::guarded(this, &TFvstup::Button7Click));
    connect(u.CheckBox1, &QCheckBox::clicked, this, ui::guarded(this, &TFvstup::CheckBox1Click));
    connect(m_logic.get(), &TicketEditor::readingStarted, this,
            ui::guarded(this, &TFvstup::readingStarted));
    connect(m_logic.get(), &TicketEditor::readingFinished, this,
            ui::guarded(this, &TFvstup::readingFinished));
    // Keys typed into a weight stamp its moment; changes made by the program are stamped by
    // the logic when the column changes.
    connect(u.EditBrutto, &QLineEdit::textEdited, this,
            ui::guarded(this, &TFvstup::EditBruttoChange));
    connect(u.EditTara, &QLineEdit::textEdited, this, ui::guarded(this, &TFvstup::EditTaraChange));
    // "S" has no action.
}

void TFvstup::FormCreate(const QString& programDirectory) {
    const QString programConfig = programDirectory + QString::fromUtf16(kProgramConfigFile);
    // A scale directory that does not exist is named now, not after a ten-second wait; the
    // weighing buttons still follow the key alone.
    ui::runGuarded(this, [&] { checkScaleDirectory(programConfig); });
    // Neither runGuarded result is checked: a missing scale directory is reported and create()
    // still runs, and the setup below happens whatever either step reported.
    ui::runGuarded(this,
                   [&] { m_logic->create(programConfig, QString::fromUtf16(kWarehousesFile)); });
    // The weighing buttons follow scaleEnabled() alone, as readingFinished() also restores them.
    const bool scale = m_logic->scaleEnabled();
    m_ui->Button5->setEnabled(scale);
    m_ui->Button6->setEnabled(scale);
    m_ui->Button7->setEnabled(scale);
    // Cleared before filling so items are not doubled; refresh() then shows the Working row's
    // values, the warehouse among them, in the filled box.
    m_ui->RxDBComboBoxSklad->clear();
    m_ui->RxDBComboBoxSklad->addItems(m_logic->warehouseEntries());
    m_binding->refresh();
}

int TFvstup::exec() {
    // A workstation number that cannot name a table, or one that another running program
    // holds: the form does not open at all.
    if (!ui::runGuarded(this, [this] {
            // The number is checked before the claim, so a number that cannot name a table is
            // reported before the claim is looked at.
            validateWorkstationNumber(m_context.workstation);
            m_context.claim.require(m_context.workstation);
        }))
        return QDialog::Rejected;
    return QDialog::exec();
}

void TFvstup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show requested by the program opens the ticket; a spontaneous one, such as the window
    // system restoring the window, would otherwise open it again.
    if (!event->spontaneous())
        ui::runGuarded(this, [this] { FormShow(); });
}

void TFvstup::FormShow() {
    // Tag is copied before open(), so the editor opens with the value the caller set on the
    // dialog.
    m_logic->Tag = Tag;
    m_logic->open();
}

void TFvstup::done(int result) {
    // FormClose runs on every way out, accept or reject, and a failure in it does not stop the
    // dialog from closing.
    ui::runGuarded(this, [this] { FormClose(); });
    QDialog::done(result);
}

void TFvstup::FormClose() {
    m_logic->close();
}

void TFvstup::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Escape does not close the form.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Always returns true, so a plain Enter never reaches the focused widget or the dialog's default
// handling.
bool TFvstup::enterAsTab(QWidget* focused) {
    if (auto* button = qobject_cast<QPushButton*>(focused)) {
        button->click(); // a focused button is pressed
        return true;
    }
    if (qobject_cast<QAbstractButton*>(focused))
        return true; // check box, radio button: nothing, as the form has no default button
    focusNextPrevChild(true);
    return true;
}

bool TFvstup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter counts, but Shift, Ctrl or any other modifier lets the key through; only a
        // focus widget inside this window is handled.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            watched->isWidgetType()) {
            QWidget* focused = QApplication::focusWidget();
            if (focused && focused->window() == this)
                return enterAsTab(focused);
        }
    } else if (event->type() == QEvent::FocusOut && watched->isWidgetType()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or a popup is not leaving the control.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            controlLeft(static_cast<QWidget*>(watched));
    }
    // Focus-out events and unhandled keys still go on through the base filter after controlLeft.
    return QDialog::eventFilter(watched, event);
}

void TFvstup::controlLeft(QWidget* control) {
    // When the bound widget's own child, such as the warehouse box's line edit, loses focus, the
    // child is not bound, so its parent is tried and its column committed.
    QWidget* bound = control;
    if (!m_binding->isBound(bound) && control->parentWidget() &&
        m_binding->isBound(control->parentWidget()))
        bound = control->parentWidget(); // the line edit inside the warehouse box
    if (!m_binding->isBound(bound))
        return;
    // The commit and the exit handlers can move focus or open dialogs, so the control is held by
    // QPointer and focused again only if it still exists.
    QPointer<QWidget> guard(bound);
    const bool ok = ui::runGuarded(this, [&] {
        // The typed text reaches its column first; the exit handler sees it there.
        m_binding->commit(bound);
        const Ui::TFvstup& u = *m_ui;
        if (bound == u.EditICO)
            EditICOExit();
        else if (bound == u.DBEdit16)
            DBEdit16Exit();
        else if (bound == u.EditBrutto)
            EditBruttoExit();
        else if (bound == u.EditTara)
            EditTaraExit();
    });
    if (!ok && guard) {
        // Text that does not convert keeps the focus in its edit.
        QTimer::singleShot(0, guard, [guard] {
            if (guard)
                guard->setFocus(Qt::OtherFocusReason);
        });
    }
}

void TFvstup::EditICOExit() {
    // Moving to Button1, which leaves the form, or to ButtonA, which opens the address book, skips
    // the lookup; without an address book there is nothing to look in.
    QWidget* next = QApplication::focusWidget();
    if (next == m_ui->Button1 || next == m_ui->ButtonA || !m_addressBook)
        return;
    switch (m_logic->partnerByIco(*m_addressBook->zqAdre())) {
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

void TFvstup::ButtonAClick() {
    if (!m_addressBook)
        return;
    m_addressBook->Tag = 0;
    // The address book's query uses the same connection as ZQuery1.
    m_addressBook->zqAdre()->setConnection(m_logic->ZQuery1.connection());
    // exec() runs a nested event loop in which this dialog or the address book may be destroyed,
    // so both are checked before anything else is touched.
    QPointer<TFvstup> self(this);
    m_addressBook->exec();
    if (!self || !m_addressBook)
        return;
    // A positive Tag after exec() means a partner was chosen; it was set to 0 before, so an
    // earlier choice is not taken again.
    if (m_addressBook->Tag > 0) {
        m_logic->takePartner(*m_addressBook->zqAdre());
        m_ui->DBEditSmlouva->setFocus(Qt::OtherFocusReason);
    }
}

void TFvstup::ButtonKClick() {
    QPointer<TFvstup> self(this);
    bool accepted = false;
    {
        // The search dialog lives only in this block, so it is gone before the focus moves; its
        // result is read while it still exists.
        lookup::TRaDBSearch search(this);
        search.SearchKind = lookup::skContext;
        search.DataSet = &m_logic->ZQueryKomo;
        accepted = search.Execute(QStringLiteral("nazev"), 500, QStringLiteral("převzít"),
                                  QString(), QString());
        if (!self)
            return;
    }
    if (accepted) {
        m_logic->takeCommodity();
        m_ui->DBEdit12->setFocus(Qt::OtherFocusReason);
    } else {
        m_ui->DBEdit16->setFocus(Qt::OtherFocusReason);
    }
}

void TFvstup::DBEdit16Exit() {
    QWidget* next = QApplication::focusWidget();
    // As for the partner, moving to Button1 or ButtonK skips the code lookup.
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

void TFvstup::EditBruttoChange() {
    m_logic->weightTyped(Weight::Gross);
}

void TFvstup::EditTaraChange() {
    m_logic->weightTyped(Weight::Tare);
}

void TFvstup::EditBruttoExit() {
    // Runs after the typed weight was committed, so the net rule sees the new gross or tare value.
    m_logic->netWeightRule(Weight::Gross);
}

void TFvstup::EditTaraExit() {
    m_logic->netWeightRule(Weight::Tare);
}

void TFvstup::CheckBox1Click() {
    m_logic->setCertificate(m_ui->CheckBox1->isChecked());
}

void TFvstup::Button1Click() {
    // reject() reaches done(), so the editor's close() still follows back().
    m_logic->back();
    reject();
}

void TFvstup::Button2Click() {
    {
        // The save may wait for another workstation's lock, for a bounded time.
        const ui::WaitCursor wait;
        // run() throws when the save is refused or conflicts, so accept() is reached only after a
        // stored save; the wait cursor goes when the block ends, even on a throw, and the dialog
        // stays open.
        TicketSave(*m_logic).run();
    }
    accept();
}

void TFvstup::Button5Click() {
    m_logic->startReading(ScaleButton::Gross);
}

void TFvstup::Button6Click() {
    m_logic->startReading(ScaleButton::Tare);
}

void TFvstup::Button7Click() {
    m_logic->startReading(ScaleButton::Net);
}

// Every value other than Gross and Tare maps to Button7.
QPushButton* TFvstup::scaleButton(ScaleButton button) const {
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

void TFvstup::readingStarted(ScaleButton button) {
    // One reading at a time: the other weighing buttons wait with it. The pressed one keeps
    // the focus (a second press does nothing while it waits).
    for (QPushButton* b : {m_ui->Button5, m_ui->Button6, m_ui->Button7})
        b->setEnabled(b == scaleButton(button));
    // Net looks once and does not wait, so it gets no wait cursor; m_waitCursor keeps the override
    // set at most once, so one restore undoes it.
    if (button != ScaleButton::Net && !m_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
}

void TFvstup::readingFinished(ScaleButton button, TicketEditor::Reading reading,
                              const QString& error) {
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
    // The buttons go back to scaleEnabled(), so a scale that is switched off keeps them disabled
    // after a reading.
    const bool scale = m_logic->scaleEnabled();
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
    // An abandoned reading needs no message, as the ticket was closed.
    case TicketEditor::Reading::Abandoned:
        break;
    }
}

} // namespace vaha::tickets
