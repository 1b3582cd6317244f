#pragma once

#include <QString>
#include <QStringList>

// The program's command line: batch commands that work without a window (chosen by the first
// argument), the help and the version (answered without a window or a connection), and
// otherwise the windows, with "/ES" as the first argument opening the designer from "Náhled".
namespace vaha::app {

// A command chosen by the program's first argument; it parses the arguments after it itself.
struct BatchCommand {
    QStringView name;                         // "--pdf"
    QStringView valueNames;                   // "ID SOUBOR", for the help
    QStringView description;                  // for the help
    int (*run)(const QStringList& arguments); // arguments from the name on; the exit status
};

// The batch command that `firstArgument` names, or null.
const BatchCommand* findBatchCommand(QStringView firstArgument);

// Before the application object exists: a batch command shows no window, so it draws on the
// offscreen platform and needs no display (unless QT_QPA_PLATFORM says otherwise).
void chooseBatchPlatform(int argc, char** argv);

// True when the arguments (without the program name) ask for the help or the version (-h,
// --help, -v, --version) and the first names no batch command.
bool asksForInformation(int argc, char** argv);

// Prints the help or the version to stdout with only a core application object: no display,
// no window, no connection. Returns the exit status: 0, or 2 with the reason on stderr for
// arguments that cannot be parsed.
int printInformation(int argc, char** argv);

// "vahaPLX 1.0.0, sestavení 17" and the id of the key that updates must be signed with.
QString versionText();

} // namespace vaha::app
