/*
 * Runs the "Hledat" dialog over one field of a query in one of three modes, set by two check
 * boxes: plain (ckExtendedSearch off), prefix, and part of text (ckContext also on). In the list
 * modes, buildList fills m_lists from the query and the model shows the entries that filtering
 * picks; selecting an entry moves the query to that entry's bookmark. Edits of the template reach
 * templateChanged only while m_templateAttached is set, and setTemplate writes with signals
 * blocked. Key, focus and resize events of the children pass through eventFilter. reject puts the
 * query back on the bookmark taken in the constructor.
 */
#include "lookup/searchdialog.h"

#include "db/query.h"
#include "lookup/searchlistmodel.h"
#include "lookup/titlebar.h"
#include "ui_searchdialog.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"
#include "widgets/waitcursor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace vaha::lookup {
namespace {

// The list is drawn in Courier New; where it is missing, a monospaced font with every Czech
// letter stands in (the program maps the family at start, a test may not).
void ensureCourierStandIn() {
    // Substitutes are added only when the family has none, so a mapping made at program start
    // stays in place.
    const QString courier = QStringLiteral("Courier New");
    if (QFont::substitutes(courier).isEmpty())
        QFont::insertSubstitutions(
            courier, {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
}

// One fixed-height row per entry: its text 1 pixel right of and below the row's corner, over
// the row filled one pixel taller than the row.
class EntryDelegate : public QStyledItemDelegate {
public:
    EntryDelegate(int rowHeight, QObject* parent)
        : QStyledItemDelegate(parent), m_rowHeight(rowHeight) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The width is the option's width, or 100 when that is empty; the fixed height makes every
        // row m_rowHeight tall, the same value layOut uses.
        return {option.rect.width() > 0 ? option.rect.width() : 100, m_rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        // The Active colour group is used for the highlight, so a selected row keeps the same
        // colour while the dialog is inactive.
        painter->fillRect(option.rect.adjusted(0, 0, 0, 1),
                          selected ? pal.color(QPalette::Active, QPalette::Highlight)
                                   : pal.color(QPalette::Base));
        painter->setFont(option.font);
        painter->setPen(selected ? pal.color(QPalette::Active, QPalette::HighlightedText)
                                 : pal.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(1, 1, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        // The focus frame is a dotted line, inset by one pixel on the right and bottom so it stays
        // inside the row.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(pal.color(QPalette::HighlightedText), 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

private:
    int m_rowHeight;
};

// These keys are passed on to the list from other widgets while a list mode is on.
bool isNavigationKey(int key) {
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up ||
           key == Qt::Key_Down;
}

// Covers both the main Return key and the keypad Enter.
bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

SearchDialog::SearchDialog(QWidget* owner, db::Query* dataSet, const SearchOptions& options)
    : QDialog(owner), m_ui(std::make_unique<Ui::SearchDialog>()), m_dataSet(dataSet) {
    ensureCourierStandIn();
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (owner)
        setFont(owner->window()->font());
    // A row is the font's line height plus 2 pixels, room for the 1-pixel text offset; for
    // example, a font 16 pixels high gives rows 18 pixels high.
    m_rowHeight = QFontMetrics(m_ui->lbfindvalues->font()).height() + 2;

    m_model = new SearchListModel(m_lists, this);
    m_ui->lbfindvalues->setItemDelegate(new EntryDelegate(m_rowHeight, m_ui->lbfindvalues));
    m_ui->lbfindvalues->setModel(m_model);

    resize(options.width, height());
    // The position is taken here, at construction, so storno goes back to the record the query was
    // on before the dialog was made.
    if (m_dataSet)
        m_savedPosition = m_dataSet->bookmark();
    m_ui->btok->setText(options.acceptCaption);
    m_initialTemplate = options.initialText;
    m_captionText = options.caption;

    connect(m_ui->suiForm1, &TitleBar::closeClicked, this, &SearchDialog::reject);
    connect(m_ui->btok, &QPushButton::clicked, this, ui::guarded(this, &SearchDialog::take));
    connect(m_ui->btcancel, &QPushButton::clicked, this, &SearchDialog::reject);
    connect(m_ui->suiButton1, &QPushButton::clicked, this,
            ui::guarded(this, &SearchDialog::clearTemplate));
    connect(m_ui->ckExtendedSearch, &QCheckBox::toggled, this,
            ui::guarded(this, &SearchDialog::listModeClicked));
    connect(m_ui->ckContext, &QCheckBox::toggled, this,
            ui::guarded(this, &SearchDialog::partOfTextClicked));
    connect(m_ui->cbFields, &QComboBox::activated, this,
            ui::guarded(this, &SearchDialog::searchFieldChanged));
    // m_templateAttached is checked on each emission. Because setTemplate blocks signals, this
    // mostly sees typing in the edit.
    connect(m_ui->edtemplate, &QLineEdit::textChanged, this, [this] {
        if (m_templateAttached)
            ui::runGuarded(this, [this] { templateChanged(); });
    });
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection made earlier would stay on the old one.
    connect(m_ui->lbfindvalues->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                ui::runGuarded(this, [this, current] { entrySelected(current); });
            });
    // A double click clicks btok, so it goes through take() just like the button.
    connect(m_ui->lbfindvalues, &QListView::doubleClicked, m_ui->btok, &QPushButton::click);

    // Only the children that exist now, after setupUi, get the filter; widgets created later are
    // not watched.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // Without a data set the chooser stays empty, m_hasFields stays false and the constructor
    // returns below.
    if (m_dataSet)
        fillFieldChooser(options.fields, options.field);
    if (!options.selectFields) {
        m_ui->laFields->hide();
        m_ui->cbFields->hide();
    }
    // The dialog returns before setting the mode or the title bar, because showSearchDialog checks
    // hasFields() and never shows such a dialog.
    if (!m_hasFields)
        return; // never shown
    m_ui->suiForm1->setBandStyle(options.titleBarStyle);
    // This runs last because the list modes build their list for m_field, which fillFieldChooser
    // has just set.
    applySearchMode(options.mode);
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::fillFieldChooser(const QStringList& fieldList, const QString& field) {
    // The box is refilled with its signals quiet; searchFieldChanged is called once, directly, at
    // the end.
    QSignalBlocker block(m_ui->cbFields);
    m_ui->cbFields->clear();
    auto add = [this](int index) {
        // Each item holds the field's index in the data set, not its row in the box;
        // searchFieldChanged reads that index back into m_field.
        m_ui->cbFields->addItem(m_dataSet->field(index).displayLabel(), index);
    };
    // A given list keeps its order and skips names the data set lacks; an empty list offers every
    // visible field that is not a blob, in data-set order.
    if (!fieldList.isEmpty()) {
        for (const QString& name : fieldList) {
            const int index = m_dataSet->fieldIndex(name);
            if (index >= 0)
                add(index);
        }
    } else {
        for (int i = 0; i < m_dataSet->fieldCount(); ++i) {
            const db::Field& f = m_dataSet->field(i);
            if (f.visible && !f.isBlob())
                add(i);
        }
    }
    m_hasFields = m_ui->cbFields->count() > 0;
    if (!m_hasFields)
        return;
    // For example, if the wanted field is at data-set index 1, findData(1) finds its row in the
    // box; a field that is unknown or not offered falls back to row 0.
    const int wanted = m_dataSet->fieldIndex(field);
    const int choice = wanted >= 0 ? m_ui->cbFields->findData(wanted) : -1;
    m_ui->cbFields->setCurrentIndex(choice >= 0 ? choice : 0);
    // Lets every field show in the drop-down without scrolling.
    m_ui->cbFields->setMaxVisibleItems(m_ui->cbFields->count());
    searchFieldChanged();
}

void SearchDialog::applySearchMode(SearchMode mode) {
    // Plain changes nothing; Prefix checks only ckExtendedSearch; PartOfText checks both. Each box
    // is checked with its signals blocked and its handler is then called once, directly.
    if (mode != SearchMode::Plain) {
        {
            QSignalBlocker block(m_ui->ckExtendedSearch);
            m_ui->ckExtendedSearch->setChecked(true);
        }
        listModeClicked();
    }
    if (mode == SearchMode::PartOfText) {
        {
            QSignalBlocker block(m_ui->ckContext);
            m_ui->ckContext->setChecked(true);
        }
        partOfTextClicked();
    }
}

SearchMode SearchDialog::mode() const {
    if (!m_ui->ckExtendedSearch->isChecked())
        return SearchMode::Plain;
    // ckContext counts only while ckExtendedSearch is checked.
    return m_ui->ckContext->isChecked() ? SearchMode::PartOfText : SearchMode::Prefix;
}

QString SearchDialog::searchFieldName() const {
    return m_dataSet && m_field >= 0 ? m_dataSet->field(m_field).name : QString();
}

QString SearchDialog::titleBarStyleName() const {
    return TitleBar::styleName(m_ui->suiForm1->bandStyle());
}

void SearchDialog::searchFieldChanged() {
    if (!m_dataSet)
        return;
    m_field = m_ui->cbFields->currentData().toInt();
    // Every field of a query holds data of its own, so each one can be located and plain
    // mode stays available.
    m_ui->ckExtendedSearch->setEnabled(true);
    // A list mode rebuilds the list for the new field; plain mode clears the template and runs the
    // change handling.
    if (mode() != SearchMode::Plain)
        buildList();
    else
        setTemplate(QString(), true);
    // The focus moves to the template only once the dialog is shown and while the chooser's pop-up
    // is closed.
    if (isVisible() && !m_ui->cbFields->view()->isVisible())
        m_ui->edtemplate->setFocus();
    updateDefaultButton();
}

void SearchDialog::buildList() {
    {
        ui::WaitCursor wait;
        // The model is emptied first, so it never points at entries of the old lists while m_lists
        // is rebuilt.
        m_model->setShown({});
        m_lists.build(*m_dataSet, m_field, m_text);
        // With empty text, every entry is shown, in list order.
        m_model->setShown(lookup::filterValues(QString(), false, m_lists, m_text));
    }
    const bool wasAttached = m_templateAttached;
    // The template is detached while this method writes it, so those writes do not run
    // templateChanged. The old state comes back on both the normal and the exception path.
    m_templateAttached = false;
    try {
        // Part-of-text mode starts with an empty template and every entry shown. Prefix mode puts
        // the first entry's value in the template so that it equals the selected entry, the
        // condition acceptIsDefault needs in that mode.
        if (mode() == SearchMode::PartOfText)
            setTemplate(QString(), false);
        else if (m_model->count() > 0)
            setTemplate(m_lists.value(m_model->entry(0)), false);
        if (m_model->count() > 0)
            selectRow(0);
    } catch (...) {
        m_templateAttached = wasAttached;
        throw;
    }
    m_templateAttached = wasAttached;
}

void SearchDialog::listModeClicked() {
    // ckContext is offered only in list mode; layOut sets the height, and searchFieldChanged
    // rebuilds the list or clears the template.
    m_ui->ckContext->setVisible(m_ui->ckExtendedSearch->isChecked());
    layOut();
    searchFieldChanged();
}

void SearchDialog::partOfTextClicked() {
    if (isVisible())
        m_ui->edtemplate->setFocus();
    else
        setTemplate(QString(), true);
    // Filters again with the current text under the new part-of-text setting.
    filterValues(m_ui->edtemplate->text());
    m_ui->edtemplate->selectAll();
    updateDefaultButton();
}

void SearchDialog::filterValues(const QString& text) {
    // Plain mode has no list to filter.
    if (mode() == SearchMode::Plain)
        return;
    const bool partOfText = m_ui->ckContext->isChecked();
    m_model->setShown(lookup::filterValues(text, partOfText, m_lists, m_text));
    // Without part of text, every entry is shown and the template takes the first entry's value.
    // The write is attached, so it then runs templateChanged.
    if (!partOfText && m_model->count() > 0)
        setTemplate(m_lists.value(m_model->entry(0)), true);
    if (m_model->count() > 0)
        selectRow(0);
    updateDefaultButton();
}

Nearest SearchDialog::findNearest(const QString& text) const {
    return lookup::findNearest(text, m_lists, m_model->shown(), m_text);
}

void SearchDialog::templateChanged() {
    switch (mode()) {
    case SearchMode::Plain:
        break;
    case SearchMode::PartOfText:
        filterValues(m_ui->edtemplate->text());
        break;
    case SearchMode::Prefix: {
        // In prefix mode the search runs over the shown entries; if no entry reaches the text, the
        // selection stays where it was.
        const Nearest nearest = findNearest(m_ui->edtemplate->text());
        if (nearest.found)
            selectRow(nearest.index);
        break;
    }
    }
    updateDefaultButton();
}

void SearchDialog::selectRow(int row) {
    m_ui->lbfindvalues->setCurrentIndex(m_model->index(row));
}

QString SearchDialog::selectedText() const {
    const QModelIndex current = m_ui->lbfindvalues->currentIndex();
    // Returns the selected entry's value, or an empty string when no row is current.
    return current.isValid() ? m_lists.value(m_model->entry(current.row())) : QString();
}

void SearchDialog::entrySelected(const QModelIndex& index) {
    if (!index.isValid() || mode() == SearchMode::Plain)
        return;
    const int entry = m_model->entry(index.row());
    // The query moves only when its bookmark differs, so selecting the current entry again, as
    // FocusIn does, leaves the record alone.
    const QString& mark = m_lists.bookmark(entry);
    if (m_dataSet && m_dataSet->bookmark() != mark)
        m_dataSet->gotoBookmark(mark);
    // The template follows the list only when the list has the focus, that is, when the user moves
    // in the list; a selection made while typing keeps the typed text. In part-of-text mode the
    // template is never overwritten.
    if (m_ui->lbfindvalues->hasFocus()) {
        if (mode() == SearchMode::Prefix)
            setTemplate(m_lists.value(entry), false);
        m_ui->edtemplate->selectAll();
    }
    updateDefaultButton();
}

void SearchDialog::setTemplate(const QString& text, bool attached) {
    // Writing the same text does nothing, not even the change handling.
    if (m_ui->edtemplate->text() == text)
        return;
    // Change handling runs only when the caller asks for it and the dialog is attached, so
    // attached writes stay silent inside buildList's detached stretch.
    const bool wasAttached = m_templateAttached;
    {
        QSignalBlocker block(m_ui->edtemplate);
        m_ui->edtemplate->setText(text);
    }
    if (attached && wasAttached)
        templateChanged();
}

void SearchDialog::updateDefaultButton() {
    m_acceptDefault = lookup::acceptIsDefault(mode(), m_ui->lbfindvalues->currentIndex().isValid(),
                                              m_ui->edtemplate->text(), selectedText());
    m_ui->btok->setDefault(m_acceptDefault);
}

bool SearchDialog::locateRecord() {
    ui::WaitCursor wait;
    // Plain mode looks up the typed text in the search field's name; it returns false when there
    // is no data set.
    return m_dataSet && m_dataSet->locate(searchFieldName(), m_ui->edtemplate->text());
}

void SearchDialog::take() {
    // In the list modes the query is already on the selected record through entrySelected, so
    // accepting is enough.
    if (mode() != SearchMode::Plain) {
        accept();
        return;
    }
    if (locateRecord()) {
        accept();
        return;
    }
    // On failure the dialog stays open with the template as typed.
    ui::showNotFound(this, QStringLiteral("Record not found"));
}

void SearchDialog::clearTemplate() {
    setTemplate(QString(), true);
}

void SearchDialog::reject() {
    // The query moves back only when a position was saved at construction.
    if (m_dataSet && !m_savedPosition.isEmpty())
        m_dataSet->gotoBookmark(m_savedPosition);
    QDialog::reject();
}

void SearchDialog::layOut() {
    const bool listMode = m_ui->ckExtendedSearch->isChecked();
    // Painting is off while the panel and the height change together.
    setUpdatesEnabled(false);
    m_ui->pamiddle->setVisible(listMode);
    const int h = layout::clientHeight(listMode, m_rowHeight);
    resize(width(), h);
    // The height is fixed, so the window can only be resized across.
    setFixedHeight(h);
    setUpdatesEnabled(true);
}

void SearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing lays out, centres and sets the initial template.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    ui::runGuarded(this, [this] {
        layOut();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        m_ui->edtemplate->setFocus();
        if (!m_captionText.isEmpty())
            setWindowTitle(m_captionText);
        // The initial text is written attached, so it filters the list or selects the nearest
        // entry right away.
        if (!m_initialTemplate.isEmpty())
            setTemplate(m_initialTemplate, true);
    });
}

void SearchDialog::anchorTemplateRow() {
    // The template grows with the window; "X" keeps to the right edge.
    const int w = m_ui->patop->width();
    QRect edit = m_ui->edtemplate->geometry();
    // The width is the panel's width minus the edit's left edge minus 28, never below 20; for
    // example, a 600-pixel panel and left edge 8 give 564. The X button then starts at left plus
    // width.
    edit.setWidth(qMax(20, w - edit.left() - 28));
    m_ui->edtemplate->setGeometry(edit);
    m_ui->suiButton1->move(edit.right() + 1, m_ui->suiButton1->y());
}

bool SearchDialog::refuseCharacter(QKeyEvent* key) const {
    // Keys without text, such as arrows, and a dialog without a field never refuse.
    if (!m_dataSet || m_field < 0 || key->text().isEmpty())
        return false;
    // In a list mode with an empty list, every character is let through.
    if (mode() != SearchMode::Plain && m_model->count() == 0)
        return false;
    const db::Field& f = m_dataSet->field(m_field);
    const QString typed = key->text();
    for (const QChar c : typed) {
        // Control characters below 32 pass; a single printable character the field rejects refuses
        // the whole key.
        if (c.unicode() >= 32 && !f.acceptsCharacter(c))
            return true;
    }
    return false;
}

bool SearchDialog::handleKey(QObject* watched, QKeyEvent* key) {
    const int code = key->key();
    // Esc is swallowed, so only storno and the title bar's close button leave without taking.
    if (code == Qt::Key_Escape)
        return true; // no function
    if (isEnterKey(code)) {
        // Enter in the field chooser only moves the focus to the template; anywhere else it clicks
        // accept only when accept is the default. Either way it is consumed, so QDialog's own
        // Enter handling never runs.
        if (watched == m_ui->cbFields || m_ui->cbFields->hasFocus())
            m_ui->edtemplate->setFocus();
        else if (m_acceptDefault)
            m_ui->btok->click();
        return true;
    }
    if (mode() != SearchMode::Plain && !m_ui->cbFields->hasFocus()) {
        if (isNavigationKey(code) && watched != m_ui->lbfindvalues) {
            // A new key event, built from the typed one, is delivered to the list so the list
            // moves its current row itself.
            QKeyEvent copy(key->type(), code, key->modifiers(), key->text());
            QCoreApplication::sendEvent(m_ui->lbfindvalues, &copy);
            // In prefix mode the template follows the moved selection, written detached and
            // selected for overtyping.
            if (mode() == SearchMode::Prefix && m_ui->lbfindvalues->currentIndex().isValid()) {
                setTemplate(selectedText(), false);
                m_ui->edtemplate->selectAll();
            }
            updateDefaultButton();
            return true;
        }
    }
    // Refused characters beep; only the template edit refuses them.
    if (watched == m_ui->edtemplate && refuseCharacter(key)) {
        QApplication::beep();
        return true;
    }
    return false;
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        bool handled = false;
        // handled stays false unless handleKey returns true, and then the event goes on to its
        // widget.
        ui::runGuarded(this, [&] { handled = handleKey(watched, static_cast<QKeyEvent*>(event)); });
        return handled;
    }
    case QEvent::FocusIn:
        // An entry drawn as focused takes the template with it, also a click on the entry
        // that was selected already.
        if (watched == m_ui->lbfindvalues) {
            const QModelIndex current = m_ui->lbfindvalues->currentIndex();
            ui::runGuarded(this, [this, current] { entrySelected(current); });
        }
        break;
    case QEvent::Resize:
        if (watched == m_ui->patop)
            anchorTemplateRow();
        break;
    default:
        break;
    }
    // Events are still passed to the base filter, so focus and resize reach their widgets.
    return QDialog::eventFilter(watched, event);
}

void SearchDialog::keyPressEvent(QKeyEvent* event) {
    bool handled = false;
    // Handles key presses sent to the dialog itself, with the dialog as the watched object.
    ui::runGuarded(this, [&] { handled = handleKey(this, event); });
    if (!handled)
        QDialog::keyPressEvent(event);
}

void SearchDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(Qt::black);
    // The window is frameless, so this one-pixel black border is its only edge.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SearchDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange)
        m_ui->suiForm1->update();
}

} // namespace vaha::lookup
