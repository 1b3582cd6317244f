#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace vaha {
struct AppContext;
}
namespace vaha::registr {
class BackgroundCheck;
struct VerifyReport;
} // namespace vaha::registr

namespace vaha::app {

class BusyWindow;

// The main window's register part: "Historie lístku" of the list's current ticket and
// "Kontrola záznamů", the check `vahaPLX --verify` runs, in a thread of its own with the busy
// window over the main window while it reads; its findings come in a dialog. Made at its first
// use.
class RegisterController final : public QObject {
    Q_OBJECT
public:
    RegisterController(AppContext& context, QWidget* window);
    ~RegisterController() override;

    void showHistory(int ticketId);
    // Starts the check and returns; does nothing while one runs.
    void checkRecords();
    bool isChecking() const;

private:
    void checkFinished(const registr::VerifyReport& report);
    void checkFailed(const QString& reason);
    void closeBusyWindow();

    AppContext& m_context;
    QWidget* m_window;
    registr::BackgroundCheck* m_check;
    QPointer<BusyWindow> m_busy;
};

} // namespace vaha::app
