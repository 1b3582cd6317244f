/*
 * Supplies two standard icons, the down and the right arrow, by drawing the style's own arrow
 * primitive into a transparent pixmap. Every other icon comes from the proxied style.
 */
#include "widgets/programstyle.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

namespace vaha::ui {
namespace {

QIcon paintedArrow(const QStyle* style, QStyle::PrimitiveElement arrow, const QWidget* widget) {
    const int side = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, widget);
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    // The pixmap is sized in device pixels and marked with the widget's ratio: a 16-pixel icon at
    // ratio 2 is drawn into 32 × 32.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    // initFrom gives the option the widget's palette, state and layout direction, which
    // drawPrimitive uses.
    if (widget)
        option.initFrom(widget);
    option.rect = QRect(0, 0, side, side);
    style->drawPrimitive(arrow, &option, &painter, widget);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                 const QWidget* widget) const {
    switch (which) {
    case SP_ArrowDown: // the date field's calendar button
        return paintedArrow(this, PE_IndicatorArrowDown, widget);
    case SP_ToolBarHorizontalExtensionButton: // the menu bar's button for items that do not fit
        return paintedArrow(this, PE_IndicatorArrowRight, widget);
    default:
        return QProxyStyle::standardIcon(which, option, widget);
    }
}

} // namespace vaha::ui
