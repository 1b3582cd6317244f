/*
 * Shows a register check's result: a verdict label above a list holding one item per non-empty
 * line of the report's text.
 */
#include "register/checkresultdialog.h"

#include "ui_checkresultdialog.h"
#include "util/czechplural.h"

#include <QPushButton>

namespace vaha::registr {

CheckResultDialog::CheckResultDialog(const VerifyReport& report, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CheckResultDialog>()) {
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CheckResultDialog"));
    m_ui->Buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Zavřít"));
    connect(m_ui->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_ui->LabelVerdict->setText(verdict(report));
    // Blank lines of the report are dropped, so the list holds only findings, information and the
    // summary.
    m_ui->ListFindings->addItems(report.text().split(u'\n', Qt::SkipEmptyParts));
}

CheckResultDialog::~CheckResultDialog() = default;

// A register that is not sound gets the number of findings counted with its Czech plural form
// through czechCount.
QString CheckResultDialog::verdict(const VerifyReport& report) {
    if (report.sound())
        return QStringLiteral("Záznamy jsou v pořádku.");
    return QStringLiteral("Záznamy nejsou v pořádku: %1. Každý nález je níže na samostatném "
                          "řádku.")
        .arg(czechCount(report.findings.size(), kFindings));
}

} // namespace vaha::registr
