#pragma once

#include "report/templateeditor.h"

#include <QDialog>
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

    // What the dialog shows now.
    PageSetup pageSetup() const;

private:
    int paperNumber() const;
    Orientation orientation() const;
    void paperChanged(); // paper or orientation chosen: the size of a standard paper

    std::unique_ptr<Ui::PageSettingsDialog> m_ui;
};

} // namespace vaha::report
