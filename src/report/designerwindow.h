#pragma once

#include "report/templateeditor.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QScrollArea;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class DesignerInspector;
}

namespace vaha::report {

class DesignCanvas;
class ReportDocument;

// The modal template designer: the page at scale with its bands and objects, an inspector for
// the selected object (text, font, alignment, exact position in millimetres), the variables and
// the data set's columns. "Uložit" writes the template back to the report's file name, or asks
// for one when the template file was missing. Closing never asks to save.
class DesignerWindow final : public QDialog {
    Q_OBJECT
public:
    // `suggestedFileName`: offered when the report has no file name yet.
    DesignerWindow(ReportDocument& document, QString suggestedFileName, QWidget* parent = nullptr);
    ~DesignerWindow() override;

    TemplateEditor& editor() { return m_editor; }
    DesignCanvas& canvas() { return *m_canvas; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Toolbar handlers; each runs guarded when an action calls it.
    void saveTemplate();     // SaveB
    void saveTemplateAs();   // SaveAsB
    void insertText();       // InsertTextB
    void deleteSelected();   // DeleteB
    void editPageSettings(); // PageSetupB
    void previewTemplate();  // PreviewB
    void addVariable();      // AddVariableB
    void deleteVariable();   // DeleteVariableB

    void buildUi();
    QWidget* buildInspector();
    QWidget* buildVariables();
    QWidget* buildData();
    void saveTo(const QString& path);
    void updateTitle();
    void refreshInspector();
    void refreshVariables();
    void refreshData();
    void applyName();
    void applyGeometry();
    void applyText();
    void applyFont();
    void applyAlignment();
    void applyWordWrap();
    void applyFormat();
    void applyBandHeight();
    void applyBandDataSet();
    void applyVariables();
    void insertReference(QTreeWidgetItem* item);

    std::unique_ptr<Ui::DesignerInspector> m_inspector; // the tab "Objekt"
    ReportDocument& m_document;
    QString m_suggested;
    TemplateEditor m_editor;
    DesignCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    QComboBox* m_zoom = nullptr;

    QTableWidget* m_variables = nullptr;
    QTreeWidget* m_data = nullptr;
};

} // namespace vaha::report
