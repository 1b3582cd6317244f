#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <span>

// The batch commands: each works without a window and is named by the program's first
// argument (`vahaPLX --pdf 61 list.pdf`). A new command is one row of the table in
// batchcommands.cpp; the command line parses, checks and dispatches it.
namespace vaha::app {

// An option that belongs to one command (`--head FILE` after `--verify`); it may be given more
// than once, each value kept in order.
struct BatchOption {
    QStringView name;        // "head" for --head
    QStringView valueName;   // "SOUBOR", for the help
    QStringView description; // for the help
    bool isFile = false;     // a file named relative to the caller's directory
};

// What a command is run with: its values in order (the output file already resolved against
// the caller's directory) and the values of its own options that were given (a file among them
// resolved likewise).
struct BatchArguments {
    QStringList values;
    QMap<QString, QStringList> options; // option name without dashes -> its values in order
};

struct BatchCommand {
    QStringView name;        // "pdf" for --pdf
    QStringView valueNames;  // "ID SOUBOR", for the help
    QStringView usage;       // what follows the name in the usage line of a wrong call
    QStringView description; // for the help
    qsizetype minValues;     // how many values the command takes
    qsizetype maxValues;
    qsizetype fileValue;                  // which value is an output file; -1 for none
    std::span<const BatchOption> options; // its own options
    // The exit status, or an exception: batch::WrongValue and db::OutdatedDatabase end with 2,
    // anything else with `failureStatus`, its text on standard error.
    int (*run)(const BatchArguments& arguments);
    int failureStatus;
    // Whether the command draws (a PDF): it then gets fonts and an offscreen platform; one that
    // draws nothing runs without any window system. Null: never draws.
    bool (*draws)(const BatchArguments& arguments);
};

// "použití: vahaPLX --pdf ID|ČÍSLO/ROK SOUBOR.pdf", the one usage line of a command.
QString usageText(const BatchCommand& command);

std::span<const BatchCommand> batchCommands();

} // namespace vaha::app
