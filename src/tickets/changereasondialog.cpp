/*
 * Asks the operator why a closed ticket is changed. reason() cleans the text in one place, so the
 * Save button's state and the caller see the same value. reasonEdited runs on each edit and
 * enables Save only while that value is not empty.
 */
#include "tickets/changereasondialog.h"

#include "widgets/guarded.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vaha::tickets {

ChangeReasonDialog::ChangeReasonDialog(const QString& ticket, QWidget* parent)
    : QDialog(parent), m_reason(new QPlainTextEdit(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setObjectName(QStringLiteral("ChangeReasonDialog"));
    setWindowTitle(QStringLiteral("Důvod změny"));
    auto* text = new QLabel(QStringLiteral("Lístek %1 je uzavřený (má obě váhy). Změna se uloží "
                                           "jako jeho nová verze do registru vážních lístků; "
                                           "napište, proč se mění:")
                                .arg(ticket),
                            this);
    text->setWordWrap(true);
    m_reason->setObjectName(QStringLiteral("EditReason"));
    // Tab moves focus on to the buttons instead of typing a tab into the reason.
    m_reason->setTabChangesFocus(true);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Uložit"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Zpět"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_reason);
    layout->addWidget(m_buttons);
    connect(m_reason, &QPlainTextEdit::textChanged, this,
            ui::guarded(this, &ChangeReasonDialog::reasonEdited));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Run once here so Uložit starts disabled while the text is empty.
    reasonEdited();
}

QString ChangeReasonDialog::reason() const {
    // simplified() trims the ends and turns line breaks and blank runs into single spaces, so "
    // a\n  b " gives "a b" and blanks alone give an empty reason.
    return m_reason->toPlainText().simplified().left(kMaxLength);
}

void ChangeReasonDialog::reasonEdited() {
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!reason().isEmpty());
}

} // namespace vaha::tickets
