#pragma once

#include "register/history.h"

#include <QDialog>
#include <memory>

namespace Ui {
class HistoryDialog;
}
namespace vaha::db {
class Connection;
}

namespace vaha::registr {

// "Historie": a ticket's register versions side by side, one column per version, oldest on the
// left. The first rows say who saved each version (workstation, user, computer), when, why and
// whether the register took it over; the rows below are the ticket's columns, each value that
// differs from the version before it highlighted.
class HistoryDialog final : public QDialog {
    Q_OBJECT
public:
    explicit HistoryDialog(const TicketHistory& history, QWidget* parent = nullptr);
    ~HistoryDialog() override;

    // The rows above the ticket's columns.
    static QStringList versionRowCaptions();

private:
    void fill(const TicketHistory& history);

    std::unique_ptr<Ui::HistoryDialog> m_ui;
};

// Reads ticket `ticketId`'s versions and shows them modally.
void showTicketHistory(db::Connection& connection, qint64 ticketId, QWidget* parent);

} // namespace vaha::registr
