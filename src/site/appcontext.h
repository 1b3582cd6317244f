#pragma once

#include "db/connection.h"
#include "db/workstationclaim.h"

#include <QString>

namespace vaha {

// What the main window owns and offers to the other windows: the one database connection, the
// workstation number (CisloPC, known after the show sequence has read the log-on settings),
// its claim on the server, and what the command line asked of the windows.
struct AppContext {
    db::Connection connection;
    QString workstation;
    // The workstation number held on the server for this program's session.
    db::WorkstationClaim claim{connection};
    // "/ES" was given: "Náhled" (of the delivery note and of the overview) opens the designer.
    bool designerOnPreview = false;

    // "tmp" + CisloPC + "vaha"
    QString workingTable() const {
        return QStringLiteral("tmp") + workstation + QStringLiteral("vaha");
    }
};

} // namespace vaha
