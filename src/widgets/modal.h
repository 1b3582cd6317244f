#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

// Every modal window of the program runs through here: the message boxes, the windows and
// dialogs it shows modally (entry form, address book, search, preview, designer, print and page
// setup) and the questions for a file name. So a test can record them and answer them in place
// of a user, through one ModalRecorder, instead of waiting for a screen.
namespace vaha::ui {

// Runs a dialog modally and returns its result; the window it covered is active again after it.
int execModal(QDialog& dialog);

// Asks for a file to write: a save dialog that does not ask before replacing a file. Returns
// the chosen path with `suffix` added when the name has none, or "" when the user cancelled.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter, const QString& suffix);

// Asks for a file to export to, proposing `fileName` in the user's folder (userExportDirectory),
// and writes it with `write`. A failed write is shown as a Czech message and the question comes
// again with the path chosen, so the operator can pick another place; until a write succeeds
// (its path is returned) or the operator cancels ("").
QString exportToChosenFile(QWidget* parent, const QString& caption, const QString& fileName,
                           const QString& filter, const QString& suffix,
                           const std::function<void(const QString& path)>& write);

enum class BoxKind {
    Information, // the message dialog `dotaz` with the information icon
    Stop,        // `dotaz` with the stop icon
    Error,       // the standard error box: an exception's text
    NotFound,    // the standard box with exclamation beep ("Record not found")
    Question,    // `dotaz` with the question icon and buttons of its own (askChoice)
};

struct ShownBox {
    BoxKind kind;
    QString caption;
    QString text;
};

// Hands a message box to the recorders in place; false, and nothing recorded, without one
// (the box is to be shown). Used by the message functions (messages.h).
bool recordBox(const ShownBox& box);
// A question box: recorded as recordBox does, then answered by the innermost recorder that has
// onQuestion (`escape` when none has). std::nullopt without any recorder: the box is to be shown.
std::optional<int> answerQuestion(const ShownBox& box, const QStringList& buttons, int escape);

// Test support: while one exists, the program's modal windows come to it instead of the screen.
// Recorders stack; each kind goes where the comments below say.
class ModalRecorder {
public:
    ModalRecorder();
    ~ModalRecorder();
    ModalRecorder(const ModalRecorder&) = delete;
    ModalRecorder& operator=(const ModalRecorder&) = delete;

    // Message boxes: every recorder in place records each box, and none is shown.
    const QList<ShownBox>& boxes() const { return m_boxes; }
    QList<ShownBox> take();
    void clear() { m_boxes.clear(); }
    // Called for every box as it is recorded (for example to check the state at that moment).
    std::function<void(const ShownBox&)> onBox;

    // Question boxes (askChoice): the innermost recorder that has onQuestion picks the button,
    // by its index in `buttons`; without one the question is closed as with Escape.
    std::function<int(const ShownBox&, const QStringList& buttons)> onQuestion;

    // Modal windows: the innermost recorder that has onDialog gets each one instead of exec(),
    // not shown, and returns its result; it notes the window's object name in `dialogs`.
    // Without such a recorder the window runs as usual (a test then drives it on screen).
    std::function<int(QDialog&)> onDialog;
    QList<QString> dialogs;

    // Questions for a file name: the innermost recorder that has onSaveFileName answers, given
    // the caption and the suggested path. While any recorder is in place no file dialog is
    // shown: without an answer the question counts as cancelled ("").
    std::function<QString(const QString& caption, const QString& suggested)> onSaveFileName;

private:
    friend bool recordBox(const ShownBox& box);
    friend std::optional<int> answerQuestion(const ShownBox&, const QStringList&, int);
    friend int execModal(QDialog& dialog);
    friend QString askSaveFileName(QWidget*, const QString&, const QString&, const QString&,
                                   const QString&);
    QList<ShownBox> m_boxes;
    ModalRecorder* m_outer;
};

} // namespace vaha::ui
