/*
 * Runs the template designer dialog: a toolbar, a scrolled DesignCanvas and three tabs (object
 * inspector, variables grid, data tree), all bound to one TemplateEditor built on the document's
 * report template. Edits flow from the widgets into the editor through the apply* handlers, each
 * wrapped by ui::guarded. The editor's changed and selectionChanged signals flow back through
 * refreshInspector. That method writes widget values under QSignalBlocker, so a refresh does not
 * trigger apply* again. Variable edits rebuild both the grid and the data tree, because the tree
 * lists variable names. Saving goes through the ReportDocument and clears the editor's modified
 * flag, which the title shows as a trailing asterisk.
 */
#include "report/designerwindow.h"

#include "report/designcanvas.h"
#include "report/pagesettingsdialog.h"
#include "report/previewwindow.h"
#include "report/report.h"
#include "report/reportdocument.h"
#include "ui_designerinspector.h"
#include "widgets/guarded.h"
#include "widgets/modal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vaha::report {
namespace {

// Writes only when the value differs, and with signals blocked, so a refresh never sends
// valueChanged back into applyGeometry, applyFont or applyBandHeight.
void setValue(QDoubleSpinBox* box, double value) {
    if (box->value() != value) {
        const QSignalBlocker block(box);
        box->setValue(value);
    }
}

// Sets the state every time; blocking is what keeps toggled from reaching applyFont or
// applyWordWrap while the inspector is being refreshed.
void setChecked(QCheckBox* box, bool checked) {
    const QSignalBlocker block(box);
    box->setChecked(checked);
}

// Blocks the combo's signals while moving the index, so no connected handler sees the programmatic
// change.
void setIndex(QComboBox* box, int index) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

// Compares first, so an unchanged text is left alone; with signals blocked, a programmatic change
// reaches no connected handler.
void setLine(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
}

// The reference to a column or variable as a text object writes it.
QString referenceOf(QTreeWidgetItem* item) {
    // Items built by refreshData carry their kind in Qt::UserRole. A field whose parent is a
    // data-set item yields the quoted column form the expression parser needs, e.g. field Total
    // under Orders gives [Orders."Total"]. A variable yields [name]. Data-set and group items
    // carry no kind and give an empty string, which insertReference ignores.
    const QString kind = item->data(0, Qt::UserRole).toString();
    if (kind == u"field") {
        return QStringLiteral("[%1.\"%2\"]").arg(item->parent()->text(0), item->text(0));
    }
    if (kind == u"variable")
        return QStringLiteral("[%1]").arg(item->text(0));
    return {};
}

} // namespace

DesignerWindow::DesignerWindow(ReportDocument& document, QString suggestedFileName, QWidget* parent)
    : QDialog(parent), m_inspector(std::make_unique<Ui::DesignerInspector>()), m_document(document),
      m_suggested(std::move(suggestedFileName)), m_editor(document.reportTemplate()) {
    setObjectName(QStringLiteral("frxDesignerForm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    // ensurePage makes sure there is a page to draw on. The modified flag is reset afterwards, so
    // a page created here alone does not mark the template as changed in the title.
    m_editor.ensurePage();
    m_editor.setModified(false);
    buildUi();
    // Selection changes only refresh the inspector; content changes also update the title, whose
    // asterisk follows isModified.
    connect(&m_editor, &TemplateEditor::selectionChanged, this, [this] { refreshInspector(); });
    connect(&m_editor, &TemplateEditor::changed, this, [this] {
        refreshInspector();
        updateTitle();
    });
    // When the canvas asks to edit text, focus moves to the text box with everything selected, so
    // typing replaces the object's text through applyText.
    connect(m_canvas, &DesignCanvas::editTextRequested, this, [this] {
        m_inspector->TextE->setFocus();
        m_inspector->TextE->selectAll();
    });
    // The first fill of all three tabs runs after buildUi has created their widgets and the
    // handlers are connected.
    refreshInspector();
    refreshVariables();
    refreshData();
    updateTitle();
    resize(1200, 800);
    // The explicit size is what the window returns to when it is un-maximized.
    setWindowState(windowState() | Qt::WindowMaximized);
}

DesignerWindow::~DesignerWindow() = default;

void DesignerWindow::keyPressEvent(QKeyEvent* event) {
    // Closing never asks to save, so a stray Esc (say, while typing a text) must not close.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event consumes Esc, so QDialog's default handling, which would reject and
        // close, never sees it.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DesignerWindow::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("DesignerToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    // Each toolbar action gets an object name, a shortcut and a handler run through ui::guarded;
    // an empty QKeySequence leaves the action without a shortcut.
    auto add = [this, bar](const char* name, const QString& text, const QKeySequence& key,
                           void (DesignerWindow::*handler)()) {
        QAction* action = bar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, ui::guarded(this, handler));
        return action;
    };
    add("SaveB", QStringLiteral("Uložit"), QKeySequence::Save, &DesignerWindow::saveTemplate);
    add("SaveAsB", QStringLiteral("Uložit jako…"), QKeySequence::SaveAs,
        &DesignerWindow::saveTemplateAs);
    bar->addSeparator();
    add("InsertTextB", QStringLiteral("Nový text"), QKeySequence(Qt::Key_Insert),
        &DesignerWindow::insertText);
    add("DeleteB", QStringLiteral("Smazat"), {}, &DesignerWindow::deleteSelected);
    add("PageSetupB", QStringLiteral("Stránka…"), {}, &DesignerWindow::editPageSettings);
    bar->addSeparator();
    add("PreviewB", QStringLiteral("Náhled"), QKeySequence::Print,
        &DesignerWindow::previewTemplate);
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("ZoomCB"));
    // Each item's data holds the scale factor, e.g. 150 is stored as 1.5; index 2 below selects
    // the 100 % entry.
    for (int z : {50, 75, 100, 150, 200})
        m_zoom->addItem(QStringLiteral("%1 %").arg(z), z / 100.0);
    m_zoom->setCurrentIndex(2);
    // activated fires only on a user's choice, so setting the index in code never rezooms the
    // canvas.
    connect(m_zoom, &QComboBox::activated, this,
            [this] { m_canvas->setZoom(m_zoom->currentData().toDouble()); });
    bar->addWidget(m_zoom);
    bar->addSeparator();
    QAction* close = bar->addAction(QStringLiteral("Zavřít"));
    close->setObjectName(QStringLiteral("CloseB"));
    // Close accepts the dialog directly, with no save prompt.
    connect(close, &QAction::triggered, this, &QDialog::accept);

    auto* splitter = new QSplitter(this);
    m_scroll = new QScrollArea(splitter);
    m_scroll->setObjectName(QStringLiteral("DesignScroll"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The canvas gets its parent through setWidget. It is sized from sizeHint because QScrollArea
    // does not resize its widget unless widgetResizable is on.
    m_canvas = new DesignCanvas(m_editor);
    m_scroll->setWidget(m_canvas);
    m_canvas->resize(m_canvas->sizeHint());
    auto* tabs = new QTabWidget(splitter);
    tabs->setObjectName(QStringLiteral("DesignerTabs"));
    tabs->addTab(buildInspector(), QStringLiteral("Objekt"));
    tabs->addTab(buildVariables(), QStringLiteral("Proměnné"));
    tabs->addTab(buildData(), QStringLiteral("Data"));
    // Spare width is split 3:1 between the canvas and the tabs.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
}

QWidget* DesignerWindow::buildInspector() {
    auto* page = new QWidget;
    // setupUi creates the inspector's widgets as children of page; m_inspector only keeps the
    // generated pointers to them.
    m_inspector->setupUi(page);
    Ui::DesignerInspector& in = *m_inspector;
    // The data-set combo is filled once here; refreshData rebuilds only the tree and does not
    // refill this combo.
    in.BandDataSetCB->addItems(m_document.dataSetNames());
    connect(in.NameE, &QLineEdit::editingFinished, this,
            ui::guarded(this, &DesignerWindow::applyName));
    // A change in any of the four boxes sends all four values, so the geometry is always applied
    // as a whole rectangle.
    for (QDoubleSpinBox* box : {in.LeftE, in.TopE, in.WidthE, in.HeightE}) {
        connect(box, &QDoubleSpinBox::valueChanged, this,
                ui::guarded(this, &DesignerWindow::applyGeometry));
    }
    // textChanged fires on every keystroke, so the object's text is updated with each key.
    connect(in.TextE, &QPlainTextEdit::textChanged, this,
            ui::guarded(this, &DesignerWindow::applyText));
    connect(in.FontCB, &QComboBox::currentTextChanged, this,
            ui::guarded(this, &DesignerWindow::applyFont));
    connect(in.FontSizeE, &QDoubleSpinBox::valueChanged, this,
            ui::guarded(this, &DesignerWindow::applyFont));
    for (QCheckBox* box : {in.BoldCB, in.ItalicCB, in.UnderlineCB})
        connect(box, &QCheckBox::toggled, this, ui::guarded(this, &DesignerWindow::applyFont));
    // activated, not currentIndexChanged, so only user choices reach applyAlignment.
    for (QComboBox* box : {in.AlignCB, in.VAlignCB}) {
        connect(box, &QComboBox::activated, this,
                ui::guarded(this, &DesignerWindow::applyAlignment));
    }
    connect(in.WordWrapCB, &QCheckBox::toggled, this,
            ui::guarded(this, &DesignerWindow::applyWordWrap));
    connect(in.FormatE, &QLineEdit::editingFinished, this,
            ui::guarded(this, &DesignerWindow::applyFormat));
    connect(in.BandHeightE, &QDoubleSpinBox::valueChanged, this,
            ui::guarded(this, &DesignerWindow::applyBandHeight));
    connect(in.BandDataSetCB, &QComboBox::currentTextChanged, this,
            ui::guarded(this, &DesignerWindow::applyBandDataSet));
    return page;
}

QWidget* DesignerWindow::buildVariables() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    m_variables = new QTableWidget(0, 2, page);
    m_variables->setObjectName(QStringLiteral("VariablesGrid"));
    m_variables->setHorizontalHeaderLabels({QStringLiteral("Jméno"), QStringLiteral("Hodnota")});
    m_variables->horizontalHeader()->setStretchLastSection(true);
    m_variables->verticalHeader()->hide();
    // itemChanged fires for edits in either column; refreshVariables blocks the table's signals so
    // that filling the grid does not run applyVariables.
    connect(m_variables, &QTableWidget::itemChanged, this,
            ui::guarded(this, &DesignerWindow::applyVariables));
    column->addWidget(m_variables);
    auto* buttons = new QHBoxLayout;
    auto* addButton = new QPushButton(QStringLiteral("Přidat"), page);
    addButton->setObjectName(QStringLiteral("AddVariableB"));
    connect(addButton, &QPushButton::clicked, this,
            ui::guarded(this, &DesignerWindow::addVariable));
    auto* deleteButton = new QPushButton(QStringLiteral("Odebrat"), page);
    deleteButton->setObjectName(QStringLiteral("DeleteVariableB"));
    connect(deleteButton, &QPushButton::clicked, this,
            ui::guarded(this, &DesignerWindow::deleteVariable));
    buttons->addWidget(addButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    column->addLayout(buttons);
    return page;
}

QWidget* DesignerWindow::buildData() {
    m_data = new QTreeWidget;
    m_data->setObjectName(QStringLiteral("DataTree"));
    m_data->setHeaderLabel(QStringLiteral("Dvojklik vloží hodnotu do textu"));
    // A double-click runs insertReference through ui::runGuarded, the same guard the other
    // handlers use.
    connect(m_data, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        ui::runGuarded(this, [&] { insertReference(item); });
    });
    return m_data;
}

// Shows only the file part of the path, or a placeholder for a template without a file, then " *"
// while the editor reports changes, e.g. a modified /data/note.fr3 shows note.fr3 *.
void DesignerWindow::updateTitle() {
    const QString file = m_document.fileName().isEmpty()
                             ? QStringLiteral("(nová šablona)")
                             : QFileInfo(m_document.fileName()).fileName();
    setWindowTitle(QStringLiteral("Návrh sestavy – %1%2")
                       .arg(file, m_editor.isModified() ? QStringLiteral(" *") : QString()));
}

// Runs on every selection or content change. Each group box is enabled only when something of its
// kind is selected.
void DesignerWindow::refreshInspector() {
    const TextObject* o = m_editor.selectedObject();
    m_inspector->ObjectBox->setEnabled(o != nullptr);
    const int band = m_editor.selectedBand();
    m_inspector->BandBox->setEnabled(band >= 0);
    if (band >= 0) {
        const Band& b = m_editor.page().bands[std::size_t(band)];
        setValue(m_inspector->BandHeightE, b.height);
        setLine(m_inspector->BandTypeE, bandTypeName(b.type));
        // The data-set combo is written directly under its own blocker, so currentTextChanged does
        // not call applyBandDataSet. It is enabled only for MasterData bands.
        const QSignalBlocker block(m_inspector->BandDataSetCB);
        m_inspector->BandDataSetCB->setEnabled(b.type == BandType::MasterData);
        m_inspector->BandDataSetCB->setCurrentText(b.dataSet);
    }
    // With no object selected, only the name and text are cleared; the other object fields keep
    // their last values inside the disabled ObjectBox.
    if (!o) {
        setLine(m_inspector->NameE, QString());
        const QSignalBlocker block(m_inspector->TextE);
        m_inspector->TextE->clear();
        return;
    }
    setLine(m_inspector->NameE, o->name);
    setValue(m_inspector->LeftE, o->left);
    setValue(m_inspector->TopE, o->top);
    setValue(m_inspector->WidthE, o->width);
    setValue(m_inspector->HeightE, o->height);
    // Comparing first means a refresh caused by typing, via applyText, does not reset TextE and
    // its cursor.
    if (m_inspector->TextE->toPlainText() != o->text) {
        const QSignalBlocker block(m_inspector->TextE);
        m_inspector->TextE->setPlainText(o->text);
    }
    // The same comparison keeps a refresh from rewriting the font text the user is typing.
    if (m_inspector->FontCB->currentText() != o->font.family) {
        const QSignalBlocker block(m_inspector->FontCB);
        m_inspector->FontCB->setCurrentText(o->font.family);
    }
    setValue(m_inspector->FontSizeE, o->font.size);
    setChecked(m_inspector->BoldCB, o->font.bold);
    setChecked(m_inspector->ItalicCB, o->font.italic);
    setChecked(m_inspector->UnderlineCB, o->font.underline);
    // Alignments map straight to combo indices and applyAlignment casts them back, so the combo
    // items must stay in enum order.
    setIndex(m_inspector->AlignCB, int(o->hAlign));
    setIndex(m_inspector->VAlignCB, int(o->vAlign));
    setChecked(m_inspector->WordWrapCB, o->wordWrap);
    setLine(m_inspector->FormatE, o->format);
}

// Rebuilds the grid from the editor's list in list order, with the table's signals blocked so each
// setItem does not run applyVariables.
void DesignerWindow::refreshVariables() {
    const QSignalBlocker block(m_variables);
    const auto& variables = m_editor.report().variables;
    m_variables->setRowCount(int(variables.size()));
    for (int i = 0; i < int(variables.size()); ++i) {
        m_variables->setItem(i, 0, new QTableWidgetItem(variables[std::size_t(i)].name));
        m_variables->setItem(i, 1, new QTableWidgetItem(variables[std::size_t(i)].value));
    }
}

// Clears and rebuilds the tree. Each data set gets an item, with its field names as children
// tagged "field". One group item holds each variable tagged "variable". referenceOf depends on
// these tags and on a field's parent being its data set.
void DesignerWindow::refreshData() {
    m_data->clear();
    for (const QString& name : m_document.dataSetNames()) {
        auto* dataSet = new QTreeWidgetItem(m_data, {name});
        for (const QString& field : m_document.fieldNames(name)) {
            auto* item = new QTreeWidgetItem(dataSet, {field});
            item->setData(0, Qt::UserRole, QStringLiteral("field"));
        }
    }
    auto* variables = new QTreeWidgetItem(m_data, {QStringLiteral("Proměnné")});
    for (const Variable& v : m_editor.report().variables) {
        auto* item = new QTreeWidgetItem(variables, {v.name});
        item->setData(0, Qt::UserRole, QStringLiteral("variable"));
    }
    m_data->expandAll();
}

void DesignerWindow::applyName() {
    // If rename throws, the inspector is reset to the object's current name before the exception
    // goes on to the caller.
    try {
        m_editor.rename(m_inspector->NameE->text());
    } catch (...) {
        refreshInspector();
        throw;
    }
}

void DesignerWindow::applyGeometry() {
    m_editor.setGeometry({m_inspector->LeftE->value(), m_inspector->TopE->value(),
                          m_inspector->WidthE->value(), m_inspector->HeightE->value()});
}

void DesignerWindow::applyText() {
    m_editor.setText(m_inspector->TextE->toPlainText());
}

void DesignerWindow::applyFont() {
    // Nothing is applied without a selected object. A blank or whitespace-only family is ignored
    // rather than applied.
    if (!m_editor.selectedObject())
        return;
    TextFont font;
    font.family = m_inspector->FontCB->currentText().trimmed();
    if (font.family.isEmpty())
        return;
    font.size = m_inspector->FontSizeE->value();
    font.bold = m_inspector->BoldCB->isChecked();
    font.italic = m_inspector->ItalicCB->isChecked();
    font.underline = m_inspector->UnderlineCB->isChecked();
    m_editor.setFont(font);
}

// Both alignments are written together, whichever combo changed.
void DesignerWindow::applyAlignment() {
    m_editor.setHAlign(HAlign(m_inspector->AlignCB->currentIndex()));
    m_editor.setVAlign(VAlign(m_inspector->VAlignCB->currentIndex()));
}

void DesignerWindow::applyWordWrap() {
    m_editor.setWordWrap(m_inspector->WordWrapCB->isChecked());
}

void DesignerWindow::applyFormat() {
    m_editor.setFormat(m_inspector->FormatE->text().trimmed());
}

void DesignerWindow::applyBandHeight() {
    // Uses the editor's selected band as is, which is -1 when no band is selected.
    m_editor.setBandHeight(m_editor.selectedBand(), m_inspector->BandHeightE->value());
}

void DesignerWindow::applyBandDataSet() {
    const int band = m_editor.selectedBand();
    // This skips the case of no band, and bands other than MasterData, the same rule under which
    // refreshInspector enables the combo.
    if (band >= 0 && m_editor.page().bands[std::size_t(band)].type == BandType::MasterData)
        m_editor.setBandDataSet(band, m_inspector->BandDataSetCB->currentText());
}

// Rebuilds the whole variable list from the grid. Names are trimmed, rows with a blank name are
// dropped and a missing value cell becomes an empty value. The grid itself is not refilled, so a
// dropped row stays visible until the next refreshVariables. The data tree is rebuilt to show the
// new names.
void DesignerWindow::applyVariables() {
    std::vector<Variable> variables;
    for (int row = 0; row < m_variables->rowCount(); ++row) {
        const QTableWidgetItem* name = m_variables->item(row, 0);
        const QTableWidgetItem* value = m_variables->item(row, 1);
        const QString text = name ? name->text().trimmed() : QString();
        if (!text.isEmpty())
            variables.push_back({text, value ? value->text() : QString()});
    }
    m_editor.setVariables(variables);
    refreshData();
}

void DesignerWindow::addVariable() {
    // Finds the first free promennaN counting from 1, e.g. with promenna1 and promenna3 present it
    // picks promenna2.
    int n = 1;
    while (m_editor.report().variable(QStringLiteral("promenna%1").arg(n)))
        ++n;
    auto variables = m_editor.report().variables;
    variables.push_back({QStringLiteral("promenna%1").arg(n), QString()});
    m_editor.setVariables(variables);
    refreshVariables();
    refreshData();
    // Selects the new last row so its name can be edited at once.
    m_variables->setCurrentCell(m_variables->rowCount() - 1, 0);
}

void DesignerWindow::deleteVariable() {
    const int row = m_variables->currentRow();
    auto variables = m_editor.report().variables;
    // No current row (-1), or a row past the editor's list, does nothing.
    if (row < 0 || row >= int(variables.size()))
        return;
    variables.erase(variables.begin() + row);
    m_editor.setVariables(variables);
    refreshVariables();
    refreshData();
}

void DesignerWindow::insertReference(QTreeWidgetItem* item) {
    const QString reference = referenceOf(item);
    // Nothing happens for data-set or group items, or when no object is selected.
    if (reference.isEmpty() || !m_editor.selectedObject())
        return;
    // Inserting at TextE's cursor fires textChanged, so applyText stores the reference in the
    // object.
    m_inspector->TextE->insertPlainText(reference);
    m_inspector->TextE->setFocus();
}

void DesignerWindow::insertText() {
    const int band = m_editor.selectedBand();
    // The new object starts at the band origin, or directly below the selected object, e.g. an
    // object with top 10 and height 5 puts the new one at top 15, same left.
    QPointF at(0, 0);
    if (const TextObject* o = m_editor.selectedObject())
        at = {o->left, o->top + o->height}; // below the selected object
    m_editor.addTextObject(band, at);
    m_canvas->setFocus();
}

void DesignerWindow::deleteSelected() {
    m_editor.deleteSelected();
}

void DesignerWindow::editPageSettings() {
    PageSettingsDialog form(m_editor.page(), this);
    // The page setup is applied only when the dialog is accepted.
    if (ui::execModal(form) == QDialog::Accepted) {
        m_editor.setPageSetup(form.pageSetup());
    }
}

void DesignerWindow::previewTemplate() {
    // The preview opens only when prepareShowingErrors returns true.
    if (!prepareShowingErrors(m_document, this))
        return;
    PreviewWindow preview(m_document, this);
    ui::execModal(preview);
}

void DesignerWindow::saveTo(const QString& path) {
    // The file is written first. If saveToFile throws, the modified flag and the title stay as
    // they were.
    m_document.saveToFile(path);
    m_editor.setModified(false);
    updateTitle();
}

void DesignerWindow::saveTemplate() {
    // A template without a file name goes through Save As.
    if (m_document.fileName().isEmpty())
        saveTemplateAs();
    else
        saveTo(m_document.fileName());
}

void DesignerWindow::saveTemplateAs() {
    // The dialog starts at the current file name, or at the constructor's suggestion for a new
    // template. An empty path, from a cancelled dialog, saves nothing.
    const QString suggested = m_document.fileName().isEmpty() ? m_suggested : m_document.fileName();
    const QString path =
        ui::askSaveFileName(this, QStringLiteral("Uložit šablonu"), suggested,
                            QStringLiteral("Šablona sestavy (*.fr3)"), QStringLiteral("fr3"));
    if (!path.isEmpty())
        saveTo(path);
}

} // namespace vaha::report
