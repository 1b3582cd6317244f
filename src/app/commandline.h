#pragma once

#include "app/batchcommands.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The program's command line, parsed in one place: the batch commands (chosen by the first
// argument, see batchcommands.h), the help and the version (answered without a window or a
// connection), and otherwise the windows, with "/ES" as the first argument opening the designer
// from "Náhled".
namespace vaha::app {

enum class CommandAction {
    Windows, // the main window; arguments the parser does not know are Qt's own (-platform …)
    Help,    // -h, --help
    Version, // -v, --version (before the help when both are asked for)
    Batch,   // the batch command the first argument names, with its arguments checked
    Wrong,   // arguments that cannot be taken: errorText() for stderr, exit status 2
};

class CommandLine {
public:
    // `arguments` start with the program name, as QCoreApplication::arguments() has them.
    explicit CommandLine(const QStringList& arguments);

    CommandAction action() const { return m_action; }
    // The batch command the first argument names (also for a wrong call of it), or null.
    const BatchCommand* command() const { return m_command; }
    const BatchArguments& batchArguments() const { return m_batchArguments; }
    // For Wrong: the lines for stderr, ending in a line break.
    const QString& errorText() const { return m_errorText; }
    // The help; needs the application object for the program's name in its usage line.
    QString helpText() const { return m_parser.helpText(); }

private:
    void takeBatchCommand(bool parsed);
    void takeInformation(bool parsed);

    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    CommandAction m_action = CommandAction::Windows;
    const BatchCommand* m_command = nullptr;
    BatchArguments m_batchArguments;
    QString m_errorText;
};

// Whether "Náhled" opens the designer: "/ES" is the first of the application object's arguments
// (QCoreApplication::arguments(), after Qt took its own such as -platform).
bool opensDesignerOnPreview(const QStringList& applicationArguments);

// The arguments as the program got them, before any application object exists.
QStringList programArguments(int argc, char** argv);

// The program's own files (../trivon05.ini, vahaPLX.ini, sklady.txt, aa.txt …) are named
// relative to the program directory, so the program makes it the current directory, whatever
// directory it was started from. Returns the caller's directory; a directory that cannot be
// entered is reported on stderr (the start-up then names the files it cannot find).
QString enterProgramDirectory();

// The help, the version or the reason for a wrong call, with only a core application object:
// no display, no window, no connection. Returns the exit status: 0, or 2 for a wrong call.
int answerWithoutWindow(int argc, char** argv, const CommandLine& commandLine);

// Before the application object of a batch command that draws exists: it shows no window, so it
// draws on the offscreen platform and needs no display (unless QT_QPA_PLATFORM says otherwise).
void chooseBatchPlatform();

// Runs a batch command with its file where the caller means it (resolved against
// `callerDirectory`) and with the site's Czech formats (decimal comma, Czech dates) whatever
// the caller's locale (cron, ssh with LANG=C); the exit status. What the command could not do is
// said here, on standard error: a wrong value with the command's usage (2), a database older
// than the program (2), any other reason (the command's failureStatus).
int runBatchCommand(const BatchCommand& command, BatchArguments arguments,
                    const QString& callerDirectory);

// "vahaPLX 1.0.0, sestavení 17" and the id of the key that updates must be signed with (with
// a warning line for the development key).
QString versionText();

} // namespace vaha::app
