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
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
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

namespace {

void useProgramFonts() {
    installFontSubstitutes();
    QGuiApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));
}

// A batch command gets the application object it needs and no more: one that draws gets fonts
// on the offscreen platform, any other no window system at all (no display, no platform plugin),
// so that it runs alike from cron, over ssh and on a desktop.
int runBatch(int argc, char** argv, const CommandLine& commandLine) {
    const BatchCommand& command = *commandLine.command();
    if (command.draws && command.draws(commandLine.batchArguments())) {
        chooseBatchPlatform();
        const QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("vahaPLX"));
        installQtCzechTranslation();
        useProgramFonts();
        return runBatchCommand(command, commandLine.batchArguments(), enterProgramDirectory());
    }
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vahaPLX"));
    installQtCzechTranslation();
    return runBatchCommand(command, commandLine.batchArguments(), enterProgramDirectory());
}

int runWindows(int argc, char** argv) {
    ui::GuardedApplication app(argc, argv);
    enterProgramDirectory();
    useProgramFonts();
    QApplication::setStyle(new ui::ProgramStyle);
    AppContext context;
    context.designerOnPreview = opensDesignerOnPreview(QApplication::arguments());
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

} // namespace

int runVahaPLX(int argc, char** argv) {
    shareNewFilesWithGroup(); // the program directory is shared by the site's group
    const CommandLine commandLine(programArguments(argc, argv));
    switch (commandLine.action()) {
    case CommandAction::Windows:
        return runWindows(argc, argv);
    case CommandAction::Batch:
        return runBatch(argc, argv, commandLine);
    case CommandAction::Help:
    case CommandAction::Version:
    case CommandAction::Wrong:
        break;
    }
    return answerWithoutWindow(argc, argv, commandLine); // no display, no connection
}

} // namespace vaha::app
