/*
 * Drives the program's own ticket editor and save on an AppContext, the way a workstation would.
 * pointAt prepares the context before saveTicket uses it.
 */
#include "support/programsave.h"

#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"

namespace vaha::test {

// Only sets the connection's parameters; nothing connects here.
void pointAt(AppContext& context, const TestDatabase& database, const QString& workstation) {
    context.connection.setHost(TestDatabase::host());
    context.connection.setPort(TestDatabase::port());
    context.connection.setUser(QStringLiteral("root"));
    context.connection.setDatabase(database.name());
    context.workstation = workstation;
}

// The id is set before open. Values are typed in as text through setString, and the save writes
// its script to aa.txt in scriptDir. The number is read after run.
int saveTicket(AppContext& context, int id, const TypedValues& values, const QString& scriptDir) {
    tickets::TicketEditor editor(context);
    editor.setTicketId(id);
    editor.open();
    for (const auto& [column, text] : values)
        editor.workingRow().setString(column, text);
    tickets::TicketSave save(editor);
    save.setScriptFile(scriptDir + QStringLiteral("/aa.txt"));
    save.run();
    return save.number();
}

} // namespace vaha::test
