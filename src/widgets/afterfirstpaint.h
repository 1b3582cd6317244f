#pragma once

#include <functional>

class QWidget;

namespace vaha::ui {

// Runs `work` once, just after `widget` has painted for the first time: queued behind that
// paint, so what the widget shows reaches the screen before the work starts, and guarded like
// a handler (an exception is shown over the widget's window). For start-up work that the first
// picture does not need. Nothing runs when the widget goes away before it paints.
void runAfterFirstPaint(QWidget* widget, std::function<void()> work);

} // namespace vaha::ui
