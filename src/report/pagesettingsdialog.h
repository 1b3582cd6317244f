#pragma once

#include "report/template.h"

#include <QDialog>
#include <QMarginsF>
#include <memory>

namespace Ui {
class PageSettingsDialog;
}

namespace vaha::report {

// The designer's page settings: paper, orientation, size of custom paper and margins.
class PageSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit PageSettingsDialog(const Page& page, QWidget* parent = nullptr);
    ~PageSettingsDialog() override;

    int paperNumber() const;
    Orientation orientation() const;
    double pageWidth() const;
    double pageHeight() const;
    QMarginsF margins() const;

private:
    void paperChanged(); // paper or orientation chosen: the size of a standard paper

    std::unique_ptr<Ui::PageSettingsDialog> m_ui;
};

} // namespace vaha::report
