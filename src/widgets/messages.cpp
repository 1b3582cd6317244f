/*
 * Shows the program's message and question boxes. Each is first offered to the modal recorders,
 * and shown through execModal only when none takes it. showMessage and askChoice use the message
 * caption; showError and showNotFound use the program caption. Only showMessage centres its box on
 * the primary screen; the others open over their parent.
 */
#include "widgets/messages.h"

#include "util/log.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace vaha::ui {
namespace {

void showBox(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon,
             bool centreOnScreen) {
    // A carriage return alone breaks the line, as the office's message texts expect.
    QString shown = text;
    // Example: "a\r\nb\rc" becomes "a\nb\nc". CR-LF pairs are replaced first so that they do not
    // turn into two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QMessageBox box(icon, caption, shown, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setCursor(Qt::PointingHandCursor);
    box.setDefaultButton(ok);
    // OK is both default and escape button, so Enter, Escape and closing the box end it alike.
    box.setEscapeButton(ok);
    if (centreOnScreen) {
        // The box gets its final size before it is moved, so that its own centre lands on the
        // centre of the screen's usable area.
        box.adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            box.move(screen->availableGeometry().center() - box.rect().center());
    }
    ui::execModal(box);
}

// The caption of the standard boxes: the program's name.
QString programCaption() {
    return QStringLiteral("Váha PLX");
}
} // namespace

QString messageCaption() {
    return QStringLiteral("Vážní listy PLX");
}

void showMessage(QWidget* parent, const QString& text, BoxKind icon) {
    if (recordBox({icon, messageCaption(), text}))
        return;
    showBox(parent, messageCaption(), text,
            icon == BoxKind::Stop ? QMessageBox::Critical : QMessageBox::Information, true);
}

int askChoice(QWidget* parent, const QString& text, const QStringList& buttons, int escape) {
    if (const auto answer =
            answerQuestion({BoxKind::Question, messageCaption(), text}, buttons, escape))
        return *answer;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QMessageBox box(QMessageBox::Question, messageCaption(), shown, QMessageBox::NoButton, parent);
    QList<QPushButton*> pushButtons;
    for (const QString& caption : buttons)
        pushButtons.append(box.addButton(caption, QMessageBox::ActionRole));
    // value() gives null for an escape index outside the list; then no default or escape button is
    // set.
    if (QPushButton* safe = pushButtons.value(escape)) {
        box.setDefaultButton(safe);
        box.setEscapeButton(safe);
    }
    ui::execModal(box);
    const int chosen = int(pushButtons.indexOf(box.clickedButton()));
    // A box closed without a button click gives -1 from indexOf and counts as `escape`.
    return chosen < 0 ? escape : chosen;
}

void showError(QWidget* parent, const QString& text) {
    // Logged before the recorders are asked, so an error is logged even when a test takes the box.
    log::errorShown(text);
    const QString caption = programCaption();
    if (recordBox({BoxKind::Error, caption, text}))
        return;
    showBox(parent, caption, text, QMessageBox::Critical, false);
}

void showNotFound(QWidget* parent, const QString& text) {
    // The beep sounds even when a recorder takes the box.
    QApplication::beep();
    const QString caption = programCaption();
    if (recordBox({BoxKind::NotFound, caption, text}))
        return;
    showBox(parent, caption, text, QMessageBox::Warning, false);
}

} // namespace vaha::ui
