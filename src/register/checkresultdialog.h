#pragma once

#include "register/verify.h"

#include <QDialog>
#include <memory>

namespace Ui {
class CheckResultDialog;
}

namespace vaha::registr {

// The findings of *Servis → Kontrola záznamů*: a verdict above, and below it the lines the
// command `vahaPLX --verify` prints, one per item: the findings, the information and the
// summary.
class CheckResultDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CheckResultDialog(const VerifyReport& report, QWidget* parent = nullptr);
    ~CheckResultDialog() override;

    // "Záznamy jsou v pořádku." for a sound register, else the number of findings.
    static QString verdict(const VerifyReport& report);

private:
    std::unique_ptr<Ui::CheckResultDialog> m_ui;
};

} // namespace vaha::registr
