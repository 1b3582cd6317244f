#include "widgets/afterfirstpaint.h"

#include "widgets/guarded.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace vaha::ui {
namespace {

// Watches one widget until its first paint, then hands the work to the event loop and leaves.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> work)
        : QObject(widget), m_work(std::move(work)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        widget->removeEventFilter(this);
        // The widget is the timer's context: gone before the timer fires, nothing runs.
        QTimer::singleShot(0, widget, [window = widget->window(), work = std::move(m_work)] {
            runGuarded(window, work);
        });
        deleteLater();
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void runAfterFirstPaint(QWidget* widget, std::function<void()> work) {
    new FirstPaintWatch(widget, std::move(work));
}

} // namespace vaha::ui
