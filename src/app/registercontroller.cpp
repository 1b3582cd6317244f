/*
 * Runs the register check away from the main window's work. checkRecords starts BackgroundCheck
 * and puts up an application-modal busy window. The check's finished or failed signal closes that
 * window, then shows the findings dialog or an error message. showHistory only opens a ticket's
 * history.
 */
#include "app/registercontroller.h"

#include "app/busywindow.h"
#include "register/backgroundcheck.h"
#include "register/checkresultdialog.h"
#include "register/historydialog.h"
#include "site/appcontext.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"
#include "widgets/modal.h"

#include <QLabel>

namespace vaha::app {

RegisterController::RegisterController(AppContext& context, QWidget* window)
    : QObject(window), m_context(context), m_window(window),
      m_check(new registr::BackgroundCheck(this)) {
    connect(m_check, &registr::BackgroundCheck::finished, this,
            [this](const registr::VerifyReport& report) {
                ui::runGuarded(m_window, [&] { checkFinished(report); });
            });
    connect(m_check, &registr::BackgroundCheck::failed, this, [this](const QString& reason) {
        ui::runGuarded(m_window, [&] { checkFailed(reason); });
    });
}

// The busy window can still be up when the controller goes; deleting through the QPointer is
// harmless when it is already gone, since it is then null.
RegisterController::~RegisterController() {
    delete m_busy.data();
}

void RegisterController::showHistory(int ticketId) {
    registr::showTicketHistory(m_context.connection, ticketId, m_window);
}

bool RegisterController::isChecking() const {
    return m_check->isRunning();
}

void RegisterController::checkRecords() {
    // A start that is refused, as while a check runs, leaves the busy window as it is and makes no
    // second one.
    if (!m_check->start(m_context.connection))
        return;
    // Application-modal without a nested event loop: the windows go on painting, and nothing
    // else starts while the register is read.
    m_busy = new BusyWindow(m_window);
    m_busy->label()->setText(QStringLiteral("Váha PLX - kontrola záznamů"));
    m_busy->setWindowModality(Qt::ApplicationModal);
    m_busy->show();
    m_busy->raise();
}

void RegisterController::closeBusyWindow() {
    // Deleting through the QPointer leaves m_busy null, so a second call deletes nothing.
    delete m_busy.data(); // closed before the findings
}

void RegisterController::checkFinished(const registr::VerifyReport& report) {
    closeBusyWindow();
    registr::CheckResultDialog dialog(report, m_window);
    ui::execModal(dialog);
}

void RegisterController::checkFailed(const QString& reason) {
    closeBusyWindow();
    ui::showError(m_window, QStringLiteral("Kontrolu záznamů nelze provést: %1").arg(reason));
}

} // namespace vaha::app
