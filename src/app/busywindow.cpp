/*
 * Draws a small frameless, always-on-top waiting box with a label and a sweeping gradient band,
 * centred on its parent's screen. The band's position comes from the time elapsed since the widget
 * was made, not from counting timer ticks, so a late repaint only makes the band jump; the timer
 * only asks for repaints while the widget is shown.
 */
#include "app/busywindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace vaha::app {

WaitingGradient::WaitingGradient(QWidget* parent) : QWidget(parent) {
    m_clock.start();
    m_repaint.setInterval(kIntervalMs);
    connect(&m_repaint, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Worked: a strip 201 wide gives travel 251; after 200 steps, 400 % 251 = 149, minus 50 puts the
// left edge at 99, and the band wraps to -50 once it has left the strip.
int WaitingGradient::bandLeft() const {
    const qint64 travel = qint64(width()) + kBandWidth;
    return int((steps() * kStepPixels) % travel) - kBandWidth;
}

void WaitingGradient::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor dialog = palette().color(QPalette::Window);
    painter.fillRect(rect(), dialog);
    const int left = bandLeft();
    QLinearGradient band(left, 0, left + kBandWidth, 0);
    band.setColorAt(0, dialog);
    band.setColorAt(1, Qt::black);
    painter.fillRect(QRect(left, 0, kBandWidth, height()), band);
}

void WaitingGradient::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_repaint.start();
}

void WaitingGradient::hideEvent(QHideEvent* event) {
    m_repaint.stop();
    QWidget::hideEvent(event);
}

BusyWindow::BusyWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("pracuji"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setGeometry(5, 5, 236, 31);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setAutoFillBackground(false);
    m_gradient = new WaitingGradient(this);
    m_gradient->setObjectName(QStringLiteral("JvWaitingGradient1"));
    m_gradient->setGeometry(20, 45, 201, 12);
    setFixedSize(245, 65);
}

BusyWindow::~BusyWindow() = default;

void BusyWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    // drawRect with a one-pixel pen covers one pixel past the width and height, so the -1 keeps
    // the right and bottom lines inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1)); // the 1-pixel border
}

void BusyWindow::showEvent(QShowEvent* event) {
    // The box is centred on the parent's screen, falling back to the primary screen; with no
    // screen at all it stays where it is.
    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

} // namespace vaha::app
