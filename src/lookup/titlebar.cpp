/*
 * Draws the title bar of a frameless window as a vertical gradient band with the window's title in
 * bold, keeps its close button at the right edge and moves the window while the left button drags
 * the band. The style set by setBandStyle picks the colours each time the band is painted, and a
 * click on the close button is passed on as closeClicked.
 */
#include "lookup/titlebar.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace vaha::lookup {
namespace {

struct Colours {
    QColor top, bottom, text;
};

// Any style other than WinXP gets the second set of colours.
Colours coloursOf(TitleBar::Style style) {
    if (style == TitleBar::Style::WinXP)
        return {QColor(0x3A, 0x93, 0xFF), QColor(0x00, 0x4E, 0xDC), Qt::white};
    return {QColor(0x2B, 0x4F, 0x8C), QColor(0x0A, 0x1E, 0x4A), Qt::white};
}

} // namespace

TitleBar::TitleBar(QWidget* parent) : QWidget(parent), m_close(new QToolButton(this)) {
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setText(QStringLiteral("×"));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setFixedSize(21, 21);
    m_close->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; font-weight: bold; border: 1px solid rgba(255,255,255,90);"
        " border-radius: 3px; background: rgba(255,255,255,30); }"
        "QToolButton:hover { background: #C8402C; }"));
    connect(m_close, &QToolButton::clicked, this, &TitleBar::closeClicked);
    // paintEvent fills the whole rectangle, so Qt does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TitleBar::setBandStyle(Style style) {
    m_style = style;
    update();
}

QString TitleBar::styleName(Style style) {
    return style == Style::WinXP ? QStringLiteral("WinXP") : QStringLiteral("DeepBlue");
}

void TitleBar::paintEvent(QPaintEvent*) {
    const Colours c = coloursOf(m_style);
    QPainter p(this);
    QLinearGradient band(0, 0, 0, height());
    band.setColorAt(0, c.top);
    band.setColorAt(1, c.bottom);
    p.fillRect(rect(), band);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(c.text);
    // With the 21 px button the text stops 31 px short of the right edge, while the button ends 6
    // px short of it, leaving a 4 px gap before the button.
    const QRect textRect = rect().adjusted(8, 0, -(m_close->width() + 10), 0);
    // The caption is the top-level window's title, not a title of this widget.
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               window()->windowTitle());
}

void TitleBar::resizeEvent(QResizeEvent*) {
    // On every resize the button is kept 6 px from the right edge and centred vertically; a 30 px
    // band gives y = (30 - 21) / 2 = 4.
    m_close->move(width() - m_close->width() - 6, (height() - m_close->height()) / 2);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a drag; any button's release ends it.
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // The offset is taken from the frame's top-left corner, the point that move() places, so the
    // spot grabbed stays under the cursor while dragging.
    m_dragOffset = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging)
        window()->move(event->globalPosition().toPoint() - m_dragOffset);
}

void TitleBar::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
}

} // namespace vaha::lookup
