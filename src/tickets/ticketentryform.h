#pragma once

#include "tickets/ticketeditor.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class TicketEntryForm;
}
namespace vaha {
struct AppContext;
}
namespace vaha::lookup {
class AddressBookDialog;
}

class QButtonGroup;
class QLabel;
class QPushButton;

namespace vaha::tickets {

class FieldBinding;
class StoredTicketChanged;
class TicketSave;

// The entry form "Fvstup": one weighing ticket, edited in the workstation's working table.
// The main window sets the ticket id (0: new ticket) and runs it modally. The logic lives in
// TicketEditor and TicketSave; the window shows the Working row through its bound controls and
// forwards focus changes and clicks.
class TicketEntryForm final : public QDialog {
    Q_OBJECT
public:
    explicit TicketEntryForm(AppContext& context, QWidget* parent = nullptr);
    ~TicketEntryForm() override;

    int ticketId() const { return m_ticketId; }
    void setTicketId(int id) { m_ticketId = id; }
    void setAddressBook(lookup::AddressBookDialog* addressBook);

    // Refuses to open (error box, nothing sent) while the workstation number is invalid.
    int exec() override;

    TicketEditor& logic() { return *m_logic; }

    // Reads vahaPLX.ini of `programDirectory` and sklady.txt of the current directory; the
    // constructor runs it with the program's own directory.
    void loadSettings(const QString& programDirectory);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    // Handlers; each runs guarded when an event calls it.
    void makeCertificateWarning();
    void loadTicket();            // the form is shown: the working table is built
    void lookUpPartnerByIco();    // "IČO" left
    void chooseFromAddressBook(); // "A"
    void chooseCommodity();       // "K"
    void lookUpCommodityByCode(); // the commodity code left
    void grossTyped();            // a key typed into "Brutto"
    void tareTyped();             // a key typed into "Tara"
    void grossLeft();             // "Brutto" left: the net weight rule
    void tareLeft();              // "Tara" left: the net weight rule
    void certificateClicked();    // "Certifikát": fills in or empties the certificate
    void goBack();                // "Zpět"
    void closeTicket();           // the form closes, however it closes
    // "Uložit": saves and closes; a refused or failed save keeps the ticket in the form.
    void saveTicket();
    void readGross(); // "Brutto" from the scale
    void readTare();  // "Tara" from the scale
    void readNet();   // "Netto" from the scale

    void bindControls();
    void connectHandlers();
    QPushButton* scaleButton(ScaleButton button) const;
    void readingStarted(ScaleButton button);
    void readingFinished(ScaleButton button, TicketEditor::Reading reading, const QString& error);
    bool enterAsTab(QWidget* focused);
    void controlLeft(QWidget* control);
    void showCertificate();
    void showWeightSources(); // the "ručně" marks beside a weight typed by hand
    void showHistory();       // "Historie": the ticket's register versions
    bool runSave();
    bool settleStoredChange(const StoredTicketChanged& changed);

    AppContext& m_context;
    std::unique_ptr<Ui::TicketEntryForm> m_ui;
    std::unique_ptr<TicketEditor> m_logic;
    std::unique_ptr<FieldBinding> m_binding;
    // Shown while the site's vahaPLX.ini names no certificate of its own.
    QLabel* m_certificateWarning = nullptr;
    // The save of the ticket shown, kept across attempts: after an unknown outcome the next
    // attempt first asks whether the ticket landed.
    std::unique_ptr<TicketSave> m_save;
    QButtonGroup* m_typeGroup = nullptr;
    QPointer<lookup::AddressBookDialog> m_addressBook;
    int m_ticketId = 0;
    bool m_waitCursor = false; // set while a gross or tare reading waits
};

} // namespace vaha::tickets
