#include "app/startup.h"

#include "app/appsetup.h"
#include "app/commandline.h"
#include "app/ticketlistwindow.h"
#include "lookup/addressbookdialog.h"
#include "site/appcontext.h"
#include "tickets/ticketentryform.h"
#include "util/log.h"
#include "util/sharedfiles.h"
#include "widgets/guarded.h"

#include <QFont>

namespace vaha::app {

void installFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                               QStringLiteral("DejaVu Sans Mono")});
}

int runVahaPLX(int argc, char** argv) {
    shareNewFilesWithGroup(); // the program directory is shared by the site's group
    const CommandLine commandLine(programArguments(argc, argv));
    const CommandAction action = commandLine.action();
    if (action != CommandAction::Windows && action != CommandAction::Batch)
        return answerWithoutWindow(argc, argv, commandLine); // no display, no connection
    if (action == CommandAction::Batch)
        chooseBatchPlatform(); // a batch command needs no display
    ui::GuardedApplication app(argc, argv);
    const QString callerDirectory = enterProgramDirectory();
    installFontSubstitutes();
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));

    if (action == CommandAction::Batch)
        return runBatchCommand(*commandLine.command(), commandLine.batchArguments(),
                               callerDirectory);

    AppContext context;
    context.arguments = QApplication::arguments().mid(1);
    log::installFileLog(log::defaultLogPath());
    log::programStarted();
    setUpApplication();

    TicketListWindow listWindow(context);
    tickets::TicketEntryForm entryForm(context, &listWindow);
    lookup::AddressBookDialog addressBook(&listWindow);
    listWindow.setEntryForm(&entryForm);
    entryForm.setAddressBook(&addressBook);

    listWindow.show();
    return QApplication::exec();
}

} // namespace vaha::app
