// Start-up work queued behind a widget's first paint: it waits for the paint, runs once, runs
// guarded, and never runs for a widget gone before it painted.
#include "widgets/afterfirstpaint.h"
#include "widgets/modal.h"

#include <QTest>
#include <QWidget>
#include <memory>
#include <stdexcept>

using namespace vaha;

namespace {

// Counts the paints of the widget it watches.
class PaintCount final : public QObject {
public:
    // Parented to the widget, so it goes away with it; the filter sees every event sent to that
    // widget.
    explicit PaintCount(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every paint reach the widget as usual.
        return false;
    }
};

} // namespace

class TestAfterFirstPaint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsOnceAfterTheFirstPaint() {
        QWidget window;
        window.resize(200, 100);
        auto* count = new PaintCount(&window);
        int runs = 0;
        int paintsBefore = 0;
        // The task records how many paints had happened when it ran; a count of one means it ran
        // straight after the first.
        ui::runAfterFirstPaint(&window, [&] {
            ++runs;
            paintsBefore = count->paints;
        });
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0); // not shown, not painted
        window.show();
        QTRY_COMPARE(runs, 1);
        QCOMPARE(paintsBefore, 1);
        // repaint and update cause further paints, and runs staying at 1 shows the task is not
        // queued again.
        window.repaint();
        window.update();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void anExceptionIsShownNotThrown() {
        ui::ModalRecorder boxes;
        QWidget window;
        bool after = false;
        // The first task throws and the second must still run; the exception ends up as a single
        // error box, recorded by ModalRecorder, rather than escaping the event loop.
        ui::runAfterFirstPaint(&window, [] { throw std::runtime_error("selhalo"); });
        ui::runAfterFirstPaint(&window, [&] { after = true; });
        window.show();
        QTRY_VERIFY(after);
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().first().kind, ui::BoxKind::Error);
    }

    void nothingRunsForAWidgetGoneBeforeItPainted() {
        auto window = std::make_unique<QWidget>();
        bool ran = false;
        ui::runAfterFirstPaint(window.get(), [&] { ran = true; });
        // The widget is destroyed before it was ever shown; showing a second widget runs the event
        // loop far enough that a task still queued for the first would have run.
        window.reset();
        QWidget other;
        bool otherRan = false;
        ui::runAfterFirstPaint(&other, [&] { otherRan = true; });
        other.show();
        QTRY_VERIFY(otherRan);
        QVERIFY(!ran);
    }
};

QTEST_MAIN(TestAfterFirstPaint)
#include "tst_after_first_paint.moc"
