#include "app/startup.h"

#include "app/appsetup.h"
#include "app/commandline.h"
#include "app/ticketlistwindow.h"
#include "lookup/addressbookdialog.h"
#include "site/appcontext.h"
#include "site/earlylogon.h"
#include "tickets/ticketentryform.h"
#include "util/log.h"
#include "util/sharedfiles.h"
#include "widgets/afterfirstpaint.h"
#include "widgets/guarded.h"
#include "widgets/programstyle.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <memory>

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

    QApplication::setStyle(new ui::ProgramStyle);
    AppContext context;
    context.arguments = QApplication::arguments().mid(1);
    log::installFileLog(log::defaultLogPath());
    log::programStarted();
    // The log-on waits mostly for the server: it runs while the windows are being made.
    site::EarlyLogOn logOn(QString::fromUtf16(kSharedConfigFile), context.workstation);
    setUpApplication();

    TicketListWindow listWindow(context);
    listWindow.setEarlyLogOn(&logOn);
    // The entry form and its address book are not needed for the first list: they are made
    // once the list is on the screen (their own start-up reports follow it), or at the first
    // ticket opened before that.
    std::unique_ptr<lookup::AddressBookDialog> addressBook;
    std::unique_ptr<tickets::TicketEntryForm> entryForm;
    auto makeEntryForm = [&]() -> tickets::TicketEntryForm* {
        if (!entryForm) {
            entryForm = std::make_unique<tickets::TicketEntryForm>(context, &listWindow);
            addressBook = std::make_unique<lookup::AddressBookDialog>(&listWindow);
            entryForm->setAddressBook(addressBook.get());
        }
        return entryForm.get();
    };
    listWindow.setEntryFormMaker(makeEntryForm);
    if (auto* grid = listWindow.findChild<QAbstractScrollArea*>(QStringLiteral("suiDBGrid1")))
        ui::runAfterFirstPaint(grid->viewport(), [&] { listWindow.setEntryForm(makeEntryForm()); });

    listWindow.show();
    return QApplication::exec();
}

} // namespace vaha::app
