#include "app/busywindow.h"
#include "app/ticketlistwindow.h"
#include "update/selfupdate.h"
#include "update/trustedkey.h"
#include "update/updatecheck.h"
#include "update/updatenames.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"

#include <QLabel>
#include <QPointer>

namespace vaha::app {
namespace {

// The answer of a finished check, in the main window's message dialog. With a newer build the
// installer is started with the program directory and the program ends.
void showCheckOutcome(TicketListWindow* window, const update::CheckOutcome& outcome) {
    switch (outcome.result) {
    case update::CheckResult::Newer:
        ui::showMessage(
            window,
            QStringLiteral("Nyní bude aktualizován program Váha.\rBude proveden restart programu!"),
            ui::BoxKind::Information);
        update::startInstaller(); // a failed start is not reported; the program ends anyway
        update::terminateApplication();
        window->close();
        return;
    case update::CheckResult::Connection:
        ui::showMessage(window, QStringLiteral("Chyba připojení."), ui::BoxKind::Stop);
        return;
    case update::CheckResult::NotSetUp:
        ui::showMessage(window, outcome.text, ui::BoxKind::Information);
        return;
    case update::CheckResult::Unreachable:
    case update::CheckResult::Refused:
        ui::showMessage(window, outcome.text, ui::BoxKind::Stop);
        return;
    case update::CheckResult::Failed:
        ui::showError(window, outcome.text);
        return;
    case update::CheckResult::NotNewer:
        break;
    }
    ui::showMessage(window, QStringLiteral("Není nová verze."), ui::BoxKind::Information);
}

} // namespace

// "Kontrola nové verze": starts the update check and returns; the answer comes when the check
// has finished. Meanwhile the busy window animates and blocks input to the other windows
// (application-modal without a nested event loop), while they go on painting.
void TicketListWindow::checkForNewVersion() {
    for (const update::UpdateCheck* running : findChildren<update::UpdateCheck*>()) {
        if (running->isRunning())
            return; // one check at a time
    }

    update::CheckSettings settings =
        update::checkSettings(QString::fromUtf16(update::kInstallerBaseName),
                              QString::fromUtf16(update::kProgramFileName), true);
    if (!settings.trustedKey) {
        // A build without a key starts nothing: no busy window, no request.
        showCheckOutcome(this, {update::CheckResult::NotSetUp, update::updatesNotSetUpText()});
        return;
    }

    // A busy window of its own; the one made at start stays untouched.
    QPointer<BusyWindow> busy = new BusyWindow(this);
    busy->label()->setText(QStringLiteral("Váha PLX - kontrola nové verze"));
    busy->setWindowModality(Qt::ApplicationModal);
    busy->show();
    busy->raise();

    auto* check = new update::UpdateCheck(std::move(settings), this);
    connect(check, &update::UpdateCheck::finished, this, [this, check, busy] {
        check->deleteLater();
        delete busy.data(); // closed before any message
        ui::runGuarded(this, [&] { showCheckOutcome(this, check->outcome()); });
    });
    check->start();
}

} // namespace vaha::app
