#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QPlainTextEdit;

namespace vaha::tickets {

// "Důvod změny": asked before a change to a closed ticket is saved; the reason goes into the
// register with the ticket's new version. An empty reason is not accepted.
class ChangeReasonDialog final : public QDialog {
    Q_OBJECT
public:
    ChangeReasonDialog(const QString& ticket, QWidget* parent = nullptr);

    QString reason() const;
    // The longest reason the register keeps.
    static constexpr int kMaxLength = 250;

private:
    void reasonEdited();

    QPlainTextEdit* m_reason;
    QDialogButtonBox* m_buttons;
};

} // namespace vaha::tickets
