#pragma once

#include "widgets/modal.h"

#include <QString>
#include <QStringList>

class QWidget;

// Every box the program shows goes through here and through the modal seam (modal.h), so that
// a test records the boxes instead of showing them.
namespace vaha::ui {

// The caption of the program's own message dialog.
QString messageCaption();

// The program's message dialog `dotaz`: modal, centred, caption "Vážní listy PLX", one "OK".
void showMessage(QWidget* parent, const QString& text, BoxKind icon);

// The message dialog `dotaz` with the question icon and one button per entry of `buttons`
// (Czech captions, left to right); returns the index of the button chosen. Escape and closing
// the box choose `escape`, which is also the default button.
int askChoice(QWidget* parent, const QString& text, const QStringList& buttons, int escape);

// The standard error box with the text of an error; one "OK".
void showError(QWidget* parent, const QString& text);

// The standard box for a search that found nothing: exclamation beep and one "OK".
void showNotFound(QWidget* parent, const QString& text);

} // namespace vaha::ui
