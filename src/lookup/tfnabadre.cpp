/*
 * The partner lookup dialog: a grid over the adresar table in ico order, where Button1, a double
 * click on the grid and Enter all accept with Tag set to 1, and Button2 rejects. Clicking a column
 * title, or pressing F3 for the name column, sorts the query by that column's field and opens a
 * context search dialog over it. The Enter and F3 hot keys are switched on when the program shows
 * the dialog and off when it hides it or while the search dialog runs. Esc is swallowed, so it
 * never closes the dialog.
 */
#include "lookup/tfnabadre.h"

#include "lookup/applicationhotkey.h"
#include "lookup/tradbsearch.h"
#include "ui_tfnabadre.h"
#include "util/widgets/guarded.h"
#include "util/widgets/waitcursor.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace vaha::lookup {
namespace {

// Index into gridColumns(): position 1 is NAZEVPODNI, so F3 searches the same field as clicking
// that column's title.
constexpr int kNameColumn = 1; // "Název podniku", the column F3 searches
constexpr int kSearchWidth = 600;

} // namespace

// The Enter and F3 hot keys belong to the dialog; FormShow switches them on and FormClose switches
// them off.
TFnabadre::TFnabadre(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFnabadre>()),
      m_hotKey1(new ApplicationHotKey(Qt::Key_Return, this)),
      m_hotKey3(new ApplicationHotKey(Qt::Key_F3, this)) {
    m_ui->setupUi(this);
    // Title, system menu and close button only: no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    m_hotKey1->setObjectName(QStringLiteral("JvApplicationHotKey1"));
    m_hotKey3->setObjectName(QStringLiteral("JvApplicationHotKey3"));
    // The skin the search dialog copies from its owner.
    auto* theme = new QObject(this);
    theme->setObjectName(QStringLiteral("suiThemeManager1"));
    theme->setProperty("skinStyle", QStringLiteral("WinXP"));

    m_zqAdre.setObjectName(QStringLiteral("zqAdre"));
    // The query is only set up here and is first opened in FormShow, so building the dialog reads
    // nothing from the database.
    m_zqAdre.setSql(partnerListSql());
    m_ui->DBGrid1->setQuery(&m_zqAdre);
    m_ui->DBGrid1->setColumns(gridColumns());
    m_ui->DBGrid1->setRowSelect(true);

    // Button1, a double click on the grid and the Enter hot key all end in suitempButton1Click, so
    // each of them accepts in the same way.
    connect(m_ui->Button1, &QPushButton::clicked, this,
            ui::guarded(this, &TFnabadre::suitempButton1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this,
            ui::guarded(this, &TFnabadre::suitempButton2Click));
    connect(m_ui->DBGrid1, &ui::DataGrid::gridDoubleClicked, this,
            ui::guarded(this, &TFnabadre::suitempButton1Click));
    // The clicked column has to be passed on, so the call is wrapped in a lambda around runGuarded
    // rather than given to guarded as a member pointer.
    connect(m_ui->DBGrid1, &ui::DataGrid::titleClicked, this, [this](int column) {
        ui::runGuarded(this, [this, column] { suitempDBGrid1TitleClick(column); });
    });
    connect(m_hotKey1, &ApplicationHotKey::hotKey, this,
            ui::guarded(this, &TFnabadre::suitempButton1Click));
    connect(m_hotKey3, &ApplicationHotKey::hotKey, this,
            ui::guarded(this, &TFnabadre::JvApplicationHotKey3HotKey));
}

TFnabadre::~TFnabadre() = default;

// One statement with rows in ico order; a title click re-sorts the open query through sortBy
// instead of changing this SQL.
QStringList TFnabadre::partnerListSql() {
    return {QStringLiteral("select * from adresar order by ico")};
}

// The grid's six columns; their order sets the indices that title clicks and kNameColumn refer to.
QList<db::GridColumn> TFnabadre::gridColumns() {
    auto col = [](const QString& field, const QString& title, int width) {
        return db::GridColumn{field, title, {}, {}, width};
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

// True only when both hot keys are active.
bool TFnabadre::hotKeysActive() const {
    return m_hotKey1->isActive() && m_hotKey3->isActive();
}

void TFnabadre::setHotKeysActive(bool active) {
    m_hotKey1->setActive(active);
    m_hotKey3->setActive(active);
}

// Only shows the program asks for run FormShow; spontaneous ones from the window system, such as
// restoring a minimised window, neither move the dialog nor touch the hot keys.
void TFnabadre::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ui::runGuarded(this, [this] { FormShow(); });
}

// FormClose runs before the base handler, and again only for hides the program asks for.
void TFnabadre::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        FormClose();
    QDialog::hideEvent(event);
}

void TFnabadre::keyPressEvent(QKeyEvent* event) {
    // Only "Zpět" and the close button leave without taking; Esc does nothing here.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TFnabadre::FormShow() {
    // Each show the program asks for puts the dialog back at x 0, y 100.
    move(0, 100);
    setHotKeysActive(true);
    m_zqAdre.open(); // an open query stays as it is: no new read
}

void TFnabadre::FormClose() {
    setHotKeysActive(false);
}

void TFnabadre::suitempButton1Click() {
    // Tag is set before accept(), so it already holds 1 when exec() returns; reject leaves Tag as
    // it was.
    Tag = 1;
    accept();
}

void TFnabadre::suitempButton2Click() {
    reject();
}

void TFnabadre::suitempDBGrid1TitleClick(int column) {
    const QList<db::GridColumn> columns = m_ui->DBGrid1->queryModel()->columns();
    // A column index outside the model's columns does nothing, and the hot keys stay as they are.
    if (column < 0 || column >= columns.size())
        return;
    const QString field = columns[column].fieldName;
    // Enter and F3 belong to the search dialog while it is open; they come back afterwards,
    // also when sorting or searching fails.
    setHotKeysActive(false);
    // Its destructor runs on every way out of this method, but it reactivates the keys only while
    // the dialog is still visible, so a dialog hidden in the meantime keeps them off, as FormClose
    // left them.
    struct Reactivate {
        TFnabadre* window;
        ~Reactivate() {
            if (window->isVisible())
                window->setHotKeysActive(true);
        }
    } reactivate{this};

    TRaDBSearch search(this);
    {
        // The wait cursor covers only sorting and setting up the search; the block ends before
        // Execute, so the search dialog runs with the normal cursor.
        ui::WaitCursor wait;
        m_zqAdre.sortBy(field);
        search.SearchKind = skContext;
        search.DataSet = &m_zqAdre;
    }
    // The field just sorted by is the field that is searched.
    search.Execute(field, kSearchWidth, QStringLiteral("převzít"), QString(), QString());
}

// F3 does exactly what a click on the name column's title does.
void TFnabadre::JvApplicationHotKey3HotKey() {
    suitempDBGrid1TitleClick(kNameColumn);
}

} // namespace vaha::lookup
