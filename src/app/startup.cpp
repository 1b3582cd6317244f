#include "app/startup.h"

#include "app/appsetup.h"
#include "app/busywindow.h"
#include "app/commandline.h"
#include "app/ticketlistwindow.h"
#include "lookup/addressbookdialog.h"
#include "site/appcontext.h"
#include "tickets/ticketentryform.h"
#include "util/log.h"
#include "util/sharedfiles.h"
#include "widgets/afterfirstpaint.h"
#include "widgets/guarded.h"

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
    if (asksForInformation(argc, argv))
        return printInformation(argc, argv); // no display, no window, no connection
    chooseBatchPlatform(argc, argv);         // --pdf and --summary need no display
    ui::GuardedApplication app(argc, argv);
    const QString callerDirectory = enterProgramDirectory();
    installFontSubstitutes();
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));

    AppContext context;
    context.arguments = QApplication::arguments().mid(1);
    if (const BatchCommand* command = findBatchCommand(context.arguments.value(0)))
        return runBatchCommand(*command, context.arguments, callerDirectory);
    log::installFileLog(log::defaultLogPath());
    log::programStarted();
    setUpApplication();

    TicketListWindow listWindow(context);
    BusyWindow busyWindow(&listWindow);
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
