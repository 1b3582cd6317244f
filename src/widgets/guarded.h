#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <type_traits>

// Every event handler of the program runs guarded: an exception ends the handler, its text is
// shown in the standard error box and the program goes on. Nothing crosses Qt's event loop.
namespace vaha::ui {

// Runs `handler`; an exception is reported in the standard error box over `context`.
// Returns false when the handler ended with an exception.
bool runGuarded(QWidget* context, const std::function<void()>& handler);

// A slot that runs a member function guarded, for connect(); the signal's arguments are passed
// on:
//   connect(button, &QPushButton::clicked, this, guarded(this, &TicketListWindow::newTicket));
template <typename Window, typename... Args>
auto guarded(Window* window, void (Window::*handler)(Args...)) {
    return [window, handler](Args... args) {
        runGuarded(window, [&] { (window->*handler)(args...); });
    };
}

// An application object that also catches what a handler let through, as a last resort.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vaha::ui
