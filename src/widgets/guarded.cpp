/*
 * Runs handlers under a catch-all. runGuarded turns any exception into an error box over the given
 * widget and returns false. GuardedApplication sends every event dispatch through it, with the
 * receiver's window as the box's parent.
 */
#include "widgets/guarded.h"

#include "util/error.h"
#include "widgets/messages.h"

#include <QCursor>
#include <exception>

namespace vaha::ui {
namespace {

void report(QWidget* context, const QString& text) {
    // A wait cursor left by the failed handler must not outlive it.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    showError(context, text);
}

} // namespace

bool runGuarded(QWidget* context, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        report(context, errorText(e));
    } catch (...) {
        report(context, QStringLiteral("Neznámá chyba."));
    }
    return false;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    QWidget* context =
        receiver && receiver->isWidgetType() ? static_cast<QWidget*>(receiver) : nullptr;
    // Receivers that are not widgets get a box without a parent. When the dispatch throws, result
    // stays false.
    runGuarded(context ? context->window() : nullptr,
               [&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace vaha::ui
