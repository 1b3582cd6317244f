#pragma once

#include "lookup/addressbook.h"
#include "lookup/titlebar.h"
#include "widgets/querymodel.h"

#include <QDialog>
#include <memory>

namespace Ui {
class AddressBookDialog;
}

namespace vaha::lookup {

class ApplicationHotKey;

// The address book "Adresář" (Fnabadre): pick a partner from table adresar.
//
// Contract with the caller: give partnerList() the main window's connection; exec();
// afterwards partnerTaken() tells whether a partner was taken, and the current row of
// partnerList() is that partner. The list belongs to AddressBook: read once, never closed.
//
// Enter accepts and F3 sorts and searches on "Název podniku" wherever the focus is inside the
// window, but not while the search dialog is open over it.
class AddressBookDialog final : public QDialog {
    Q_OBJECT
public:
    // The title bar colours of the search dialog opened over the address book.
    static constexpr TitleBar::Style kSearchTitleBarStyle = TitleBar::Style::WinXP;

    explicit AddressBookDialog(QWidget* parent = nullptr);
    ~AddressBookDialog() override;

    // True once "Převzít" (or a double click, or Enter) took the current partner; cleared at
    // each showing.
    bool partnerTaken() const { return m_partnerTaken; }
    db::Query* partnerList() { return &m_book.partners(); }

    // The grid's six columns, in the order F3 counts them.
    static QList<ui::GridColumn> gridColumns();

    // Whether Enter and F3 act now (the window shown, no search dialog over it).
    bool hotKeysActive() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Handlers; each runs guarded when an event calls it.
    void takePartner();             // "Převzít", a double click, Enter
    void goBack();                  // "Zpět"
    void sortAndSearch(int column); // a click on a column's title
    void searchByName();            // F3

    void setHotKeysActive(bool active);

    std::unique_ptr<Ui::AddressBookDialog> m_ui;
    AddressBook m_book;
    bool m_partnerTaken = false;
    ApplicationHotKey* m_hotKey1; // Enter
    ApplicationHotKey* m_hotKey3; // F3
};

} // namespace vaha::lookup
