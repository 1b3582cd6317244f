/*
 * Shows the partner list of an AddressBook in a grid that selects whole rows, and lets the user
 * take a partner or go back. Button1, a double click and the Enter hot key all run takePartner,
 * which sets the taken flag and accepts; Button2 rejects. A click on a column title, or F3 for the
 * name column, sorts the list by that column's field and opens a LookupSearch over the same query.
 * The hot keys are off while that search runs. A showing by the program clears the taken flag,
 * turns the hot keys on and opens the list.
 */
#include "lookup/addressbookdialog.h"

#include "lookup/applicationhotkey.h"
#include "lookup/lookupsearch.h"
#include "ui_addressbookdialog.h"
#include "widgets/guarded.h"
#include "widgets/waitcursor.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace vaha::lookup {
namespace {

// An index into gridColumns(): entry 1 is NAZEVPODNI, so F3 sorts and searches that field.
constexpr int kNameColumn = 1; // "Název podniku", the column F3 searches
// The search dialog's width in pixels, passed on as SearchOptions::width.
constexpr int kSearchWidth = 600;

} // namespace

AddressBookDialog::AddressBookDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AddressBookDialog>()),
      m_hotKey1(new ApplicationHotKey(Qt::Key_Return, this)),
      m_hotKey3(new ApplicationHotKey(Qt::Key_F3, this)) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    m_hotKey1->setObjectName(QStringLiteral("JvApplicationHotKey1"));
    m_hotKey3->setObjectName(QStringLiteral("JvApplicationHotKey3"));

    // The grid shows the book's own query, so a sort or a search that moves the query is seen in
    // the grid. The row left current here is the one partnerList() gives the caller.
    m_ui->DBGrid1->setQuery(&m_book.partners());
    m_ui->DBGrid1->setColumns(gridColumns());
    m_ui->DBGrid1->setRowSelect(true);

    connect(m_ui->Button1, &QPushButton::clicked, this,
            ui::guarded(this, &AddressBookDialog::takePartner));
    connect(m_ui->Button2, &QPushButton::clicked, this,
            ui::guarded(this, &AddressBookDialog::goBack));
    connect(m_ui->DBGrid1, &ui::DataGrid::gridDoubleClicked, this,
            ui::guarded(this, &AddressBookDialog::takePartner));
    connect(m_ui->DBGrid1, &ui::DataGrid::titleClicked, this,
            ui::guarded(this, &AddressBookDialog::sortAndSearch));
    connect(m_hotKey1, &ApplicationHotKey::hotKey, this,
            ui::guarded(this, &AddressBookDialog::takePartner));
    connect(m_hotKey3, &ApplicationHotKey::hotKey, this,
            ui::guarded(this, &AddressBookDialog::searchByName));
}

AddressBookDialog::~AddressBookDialog() = default;

QList<ui::GridColumn> AddressBookDialog::gridColumns() {
    // Only the field, the title and the width are set; the two middle members keep their defaults.
    auto col = [](const QString& field, const QString& title, int width) {
        return ui::GridColumn{field, title, {}, {}, width};
    };
    return {
        col(QStringLiteral("ICO"), QStringLiteral("IČO"), 65),
        col(QStringLiteral("NAZEVPODNI"), QStringLiteral("Název podniku"), 180),
        col(QStringLiteral("SIDLO"), QStringLiteral("Sídlo"), 180),
        col(QStringLiteral("ULICECISLO"), QStringLiteral("Ulice , číslo"), 180),
        col(QStringLiteral("PSC"), QStringLiteral("PSČ"), -1),
        col(QStringLiteral("POSTA"), QStringLiteral("Pošta"), 150),
    };
}

bool AddressBookDialog::hotKeysActive() const {
    return m_hotKey1->isActive() && m_hotKey3->isActive();
}

void AddressBookDialog::setHotKeysActive(bool active) {
    m_hotKey1->setActive(active);
    m_hotKey3->setActive(active);
}

void AddressBookDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; those
    // keep the taken flag and the window's position as they are.
    if (event->spontaneous())
        return;
    m_partnerTaken = false;
    ui::runGuarded(this, [this] {
        move(0, 100);
        setHotKeysActive(true);
        // A list that is already open is not read again, so its rows, sort order and current row
        // stay from the last showing.
        m_book.open();
    });
}

void AddressBookDialog::hideEvent(QHideEvent* event) {
    // A hide by the program turns Enter and F3 off so they cannot act on a hidden dialog; a
    // spontaneous hide, such as minimising, leaves them as they are.
    if (!event->spontaneous())
        setHotKeysActive(false);
    QDialog::hideEvent(event);
}

void AddressBookDialog::keyPressEvent(QKeyEvent* event) {
    // Only "Zpět" and the close button leave without taking; Esc does nothing here.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void AddressBookDialog::takePartner() {
    // The flag is set before accept(), so it is already true when the caller's exec() returns.
    m_partnerTaken = true;
    accept();
}

void AddressBookDialog::goBack() {
    reject();
}

void AddressBookDialog::sortAndSearch(int column) {
    // The columns come from the grid's model; an index outside them, such as -1, does nothing.
    const QList<ui::GridColumn> columns = m_ui->DBGrid1->queryModel()->columns();
    if (column < 0 || column >= columns.size())
        return;
    const QString field = columns[column].fieldName;
    // Enter and F3 belong to the search dialog while it is open; they come back afterwards,
    // also when sorting or searching fails.
    setHotKeysActive(false);
    // The destructor runs when sortAndSearch returns or an exception leaves it, so the hot keys
    // come back on either path. They come back only if the window is still visible, because
    // hideEvent wants them off while it is hidden.
    struct Reactivate {
        AddressBookDialog* window;
        ~Reactivate() {
            if (window->isVisible())
                window->setHotKeysActive(true);
        }
    } reactivate{this};

    // A local object with this dialog as its QObject parent; it is destroyed when the method
    // returns.
    LookupSearch search(this);
    {
        // The wait cursor covers only the sort and the hand-over of the query; it ends before the
        // search dialog opens.
        ui::WaitCursor wait;
        m_book.sortBy(field);
        // The query is sorted before the search dialog is created, and the search dialog reads its
        // records from this query.
        search.setQuery(&m_book.partners());
    }
    SearchOptions options;
    options.field = field;
    options.width = kSearchWidth;
    options.acceptCaption = QStringLiteral("převzít");
    options.mode = SearchMode::PartOfText;
    options.titleBarStyle = kSearchTitleBarStyle;
    // The result is not used. On accept the query stays on the chosen record, which is the grid's
    // current row; on cancel the search dialog moves it back.
    search.execute(options);
}

void AddressBookDialog::searchByName() {
    // Takes the same path as a click on the name column's title.
    sortAndSearch(kNameColumn);
}

} // namespace vaha::lookup
