/*
 * Implements the date field. A trailing calendar button and Alt+Down both open one popup calendar,
 * made on first use, whose chosen date is written back as regional text. The text stays the only
 * state: date() and dateValue() parse it on each call.
 */
#include "widgets/dateedit.h"

#include "util/regional.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

namespace vaha::ui {

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    QAction* drop =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("calendarButton"));
    drop->setToolTip(QStringLiteral("Kalendář (Alt+šipka dolů)"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);
}

QDate DateEdit::date() const {
    return regional::parseCompleteDate(text());
}

DateTimeValue DateEdit::dateValue() const {
    const QDate d = date();
    return d.isValid() ? toDateTimeValue(d) : 0.0;
}

void DateEdit::setDate(QDate d) {
    setText(d.isValid() ? regional::formatDate(d) : QString());
}

void DateEdit::showCalendar() {
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setLocale(regional::locale());
        m_calendar->setGridVisible(true);
        // A date is taken on activation (Enter or double click) and also on a single click; either
        // one writes it, closes the popup and gives the field its focus back.
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate d) {
            setDate(d);
            m_calendar->hide();
            setFocus();
        });
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate d) {
            setDate(d);
            m_calendar->hide();
            setFocus();
        });
    }
    const QDate current = date();
    // The calendar opens on the typed date, or on today while the text holds no complete date.
    m_calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    m_calendar->adjustSize();
    // Placed just under the field's left edge, in global coordinates, because the popup is a
    // window of its own.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    // Alt+Down opens the calendar and is not passed on; every other key goes to the line edit.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace vaha::ui
