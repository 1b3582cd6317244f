#include "app/updatecontroller.h"

#include "app/busywindow.h"
#include "update/selfupdate.h"
#include "update/trustedkey.h"
#include "update/updatecheck.h"
#include "update/updatenames.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"

#include <QLabel>
#include <QWidget>

namespace vaha::app {

UpdateController::UpdateController(QWidget* window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("updateController"));
}

void UpdateController::checkForNewVersion() {
    if (m_running && m_running->isRunning())
        return; // one check at a time

    update::CheckSettings settings =
        update::checkSettings(QString::fromUtf16(update::kInstallerBaseName),
                              QString::fromUtf16(update::kProgramFileName), true);
    if (!settings.trustedKey) {
        // A build without a key starts nothing: no busy window, no request.
        showOutcome({update::CheckResult::NotSetUp, update::updatesNotSetUpText()});
        return;
    }

    // A busy window of its own, over the main window, while a server is asked; without one
    // the check only says where to set it.
    QPointer<BusyWindow> busy;
    if (!settings.baseUrl.isEmpty()) {
        busy = new BusyWindow(m_window);
        busy->label()->setText(QStringLiteral("Váha PLX - kontrola nové verze"));
        busy->setWindowModality(Qt::ApplicationModal);
        busy->show();
        busy->raise();
    }

    auto* check = new update::UpdateCheck(std::move(settings), this);
    m_running = check;
    connect(check, &update::UpdateCheck::finished, this, [this, check, busy] {
        check->deleteLater();
        delete busy.data(); // closed before any message
        ui::runGuarded(m_window, [&] { showOutcome(check->outcome()); });
    });
    check->start();
}

// The answer of a finished check, in the main window's message dialog. With a newer build the
// installer is started with the program directory and the program ends.
void UpdateController::showOutcome(const update::CheckOutcome& outcome) {
    switch (outcome.result) {
    case update::CheckResult::Newer:
        ui::showMessage(
            m_window,
            QStringLiteral("Nyní bude aktualizován program Váha.\rBude proveden restart programu!"),
            ui::BoxKind::Information);
        update::startInstaller(); // a failed start is not reported; the program ends anyway
        update::terminateApplication();
        m_window->close();
        return;
    case update::CheckResult::Connection:
        ui::showMessage(m_window, QStringLiteral("Chyba připojení."), ui::BoxKind::Stop);
        return;
    case update::CheckResult::NotSetUp:
        ui::showMessage(m_window, outcome.text, ui::BoxKind::Information);
        return;
    case update::CheckResult::Unreachable:
    case update::CheckResult::Refused:
        ui::showMessage(m_window, outcome.text, ui::BoxKind::Stop);
        return;
    case update::CheckResult::Failed:
        ui::showError(m_window, outcome.text);
        return;
    case update::CheckResult::NotNewer:
        break;
    }
    ui::showMessage(m_window, QStringLiteral("Není nová verze."), ui::BoxKind::Information);
}

} // namespace vaha::app
