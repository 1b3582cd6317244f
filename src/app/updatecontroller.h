#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace vaha::update {
class UpdateCheck;
struct CheckOutcome;
} // namespace vaha::update

namespace vaha::app {

// The main window's update part ("Kontrola nové verze"): one asynchronous check at a time, the
// busy window while it runs, and its answer in the window's message dialog. Made at the first
// check, so nothing of the network is touched before.
class UpdateController final : public QObject {
    Q_OBJECT
public:
    explicit UpdateController(QWidget* window);

    // Starts the check and returns; the answer comes when the check has finished. Meanwhile
    // the busy window animates and blocks input to the other windows (application-modal
    // without a nested event loop), while they go on painting. With a newer build the
    // installer is started and the window closed.
    void checkForNewVersion();

private:
    void showOutcome(const update::CheckOutcome& outcome);

    QWidget* m_window;
    QPointer<update::UpdateCheck> m_running;
};

} // namespace vaha::app
