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
    qsizetype fileArgument; // where the output file is, counted from the name (-1: none)
};

// The batch command that `firstArgument` names, or null.
const BatchCommand* findBatchCommand(QStringView firstArgument);

// The program's own files (../trivon05.ini, vahaPLX.ini, sklady.txt, aa.txt …) are named
// relative to the program directory, so the program makes it the current directory, whatever
// directory it was started from. Returns the caller's directory; a directory that cannot be
// entered is reported on stderr (the start-up then names the files it cannot find).
QString enterProgramDirectory();

// A batch command's arguments with its output file resolved against the caller's directory,
// where the caller means it.
QStringList withCallersFile(const BatchCommand& command, QStringList arguments,
                            const QString& callerDirectory);

// Runs a batch command with its file where the caller means it and with the site's Czech
// formats (decimal comma, Czech dates) whatever the caller's locale (cron, ssh with LANG=C);
// the exit status.
int runBatchCommand(const BatchCommand& command, const QStringList& arguments,
                    const QString& callerDirectory);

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

// "vahaPLX 1.0.0, sestavení 17" and the id of the key that updates must be signed with (with
// a warning line for the development key).
QString versionText();

} // namespace vaha::app
