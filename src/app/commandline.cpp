/*
 * Turns the program's arguments into one action: a batch command, help, version, a wrong call, or
 * the windows. The constructor registers help, version, each batch command and every command's own
 * options with QCommandLineParser, parses, then lets the first argument after the program's name
 * decide: a command's name goes to takeBatchCommand, otherwise help or version go to
 * takeInformation, and anything else is left to the windows. answerWithoutWindow prints help,
 * version or the error text with no window. runBatchCommand resolves file values against the
 * caller's directory, sets the Czech locale and turns exceptions into exit statuses.
 */
#include "app/commandline.h"

#include "app/appsetup.h"
#include "db/migrations.h"
#include "register/softwareid.h"
#include "update/buildinfo.h"
#include "update/trustedkey.h"
#include "util/batchcommand.h"
#include "util/fileutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <cstdio>

namespace vaha::app {
namespace {

// "Náhled" opens the template in the designer instead of the preview.
constexpr QStringView kDesignerArgument = u"/ES";

QString dashed(QStringView name) {
    return QStringLiteral("--") + name.toString();
}

// The batch command `argument` names: "--pdf", or "--pdf=61" with its first value.
const BatchCommand* commandNamedBy(const QString& argument) {
    for (const BatchCommand& command : batchCommands()) {
        const QString name = dashed(command.name);
        // "--pdf=61" matches through the "--pdf=" prefix, while "--pdfx" matches no command.
        if (argument == name || argument.startsWith(name + u'='))
            return &command;
    }
    return nullptr;
}

// A command's first value is its option's value when it takes one at least: the help then
// shows "--pdf <ID SOUBOR>".
bool takesOptionValue(const BatchCommand& command) {
    // A command that needs no values, such as --verify, is registered as a plain flag, so any
    // values it gets come as positional arguments.
    return command.minValues > 0;
}

bool ownsOption(const BatchCommand& command, QStringView option) {
    for (const BatchOption& own : command.options) {
        if (own.name == option)
            return true;
    }
    return false;
}

} // namespace

CommandLine::CommandLine(const QStringList& arguments)
    : m_help({QStringLiteral("h"), QStringLiteral("help")},
             QStringLiteral("Vypíše tuto nápovědu a skončí.")),
      m_version({QStringLiteral("v"), QStringLiteral("version")},
                QStringLiteral("Vypíše verzi, číslo sestavení, klíč aktualizací a SHA-256 "
                               "souboru programu a skončí.")) {
    m_parser.setApplicationDescription(
        QStringLiteral("Váha PLX: vážní listy mostní váhy, dodací listy a aktualizace programu.\n"
                       "Bez argumentů otevře hlavní okno; ../trivon05.ini, vahaPLX.ini a "
                       "sklady.txt popisuje docs/install.md."));
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
    for (const BatchCommand& command : batchCommands()) {
        if (takesOptionValue(command)) {
            m_parser.addOption(QCommandLineOption(command.name.toString(),
                                                  command.description.toString(),
                                                  command.valueNames.toString()));
        } else {
            m_parser.addOption(
                QCommandLineOption(command.name.toString(), command.description.toString()));
        }
        // The options of every command are registered for every call, since the parser is built
        // before the command is known; takeBatchCommand then rejects any option the named command
        // does not own.
        for (const BatchOption& option : command.options) {
            m_parser.addOption(QCommandLineOption(option.name.toString(),
                                                  option.description.toString(),
                                                  option.valueName.toString()));
        }
    }
    m_parser.addPositionalArgument(
        kDesignerArgument.toString(),
        QStringLiteral("Jako první argument: Náhled otevře šablonu dodacího listu v návrháři."),
        u'[' + kDesignerArgument.toString() + u']');

    const bool parsed = m_parser.parse(arguments);
    // Only the first argument after the program's name can name a command; value(1) gives an empty
    // string when there is none, and that matches no command.
    m_command = commandNamedBy(arguments.value(1));
    if (m_command)
        takeBatchCommand(parsed);
    else if (m_parser.isSet(m_help) || m_parser.isSet(m_version))
        takeInformation(parsed);
    // Otherwise the windows: what the parser did not know belongs to Qt (-platform, -style …).
}

void CommandLine::takeBatchCommand(bool parsed) {
    const BatchCommand& command = *m_command;
    const QString name = command.name.toString();
    // Everything after the name is the command's own: another command, --help or an option
    // of another command make the call wrong.
    bool wrong = !parsed || m_parser.isSet(m_help) || m_parser.isSet(m_version);
    for (const QString& option : m_parser.optionNames()) {
        if (option != name && !ownsOption(command, option))
            wrong = true;
    }
    QStringList values;
    if (takesOptionValue(command)) {
        // Exactly one occurrence of the command's own option is allowed. Worked: `--pdf 61
        // list.pdf` gives ["61"] from the option plus the positional "list.pdf", two values in
        // all, within minValues 2 and maxValues 2.
        values = m_parser.values(name);
        wrong = wrong || values.size() != 1;
    }
    values += m_parser.positionalArguments();
    wrong = wrong || values.size() < command.minValues || values.size() > command.maxValues;
    if (wrong) {
        m_action = CommandAction::Wrong;
        // A wrong batch call reports the command's usage line, not the parser's own error text.
        m_errorText = batch::messageLine(command.name, usageText(command));
        return;
    }
    m_action = CommandAction::Batch;
    m_batchArguments.values = values;
    for (const BatchOption& option : command.options) {
        const QString optionName = option.name.toString();
        if (m_parser.isSet(optionName))
            m_batchArguments.options.insert(optionName, m_parser.values(optionName));
    }
}

void CommandLine::takeInformation(bool parsed) {
    if (!parsed) {
        m_action = CommandAction::Wrong;
        // With help or version but a failed parse, the parser's error text is shown with no
        // command name.
        m_errorText = batch::messageLine({}, m_parser.errorText());
        return;
    }
    // When both --help and --version are given, version wins.
    m_action = m_parser.isSet(m_version) ? CommandAction::Version : CommandAction::Help;
}

bool opensDesignerOnPreview(const QStringList& applicationArguments) {
    return applicationArguments.value(1) == kDesignerArgument;
}

QStringList programArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString enterProgramDirectory() {
    // The caller's directory is taken before moving into the program's, so batch file values can
    // still be resolved against it.
    QString caller = QDir::currentPath(); // not const: moved out when returned
    const QString program = programDirectory();
    // A failed change is only reported; the program's files are then looked for from the caller's
    // directory.
    if (!QDir::setCurrent(program)) {
        batch::printMessage({}, QStringLiteral("do adresáře programu %1 nelze přejít; soubory "
                                               "programu se hledají v %2.")
                                    .arg(program, caller));
    }
    return caller;
}

int answerWithoutWindow(int argc, char** argv, const CommandLine& commandLine) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vahaPLX"));
    installQtCzechTranslation(); // the help's "Použití:" and "Volby:"
    switch (commandLine.action()) {
    case CommandAction::Version:
        batch::print(stdout, versionText());
        return 0;
    case CommandAction::Help:
        batch::print(stdout, commandLine.helpText());
        return 0;
    case CommandAction::Wrong:
    // Windows and Batch, like Wrong, end here with the error text on standard error and status 2.
    case CommandAction::Windows:
    case CommandAction::Batch:
        break;
    }
    batch::print(stderr, commandLine.errorText());
    return 2;
}

void chooseBatchPlatform() {
    // A platform the caller set is kept; otherwise batch runs use offscreen, which needs no
    // display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int runBatchCommand(const BatchCommand& command, BatchArguments arguments,
                    const QString& callerDirectory) {
    // Worked: `--pdf 61 list.pdf` run from /home/x turns value 1 into /home/x/list.pdf; an empty
    // value stays empty rather than becoming the directory itself.
    if (command.fileValue >= 0 && command.fileValue < arguments.values.size() &&
        !arguments.values[command.fileValue].isEmpty()) {
        QString& file = arguments.values[command.fileValue];
        file = QDir(callerDirectory).absoluteFilePath(file);
    }
    // File-valued options are resolved the same way, each value of a repeated option separately.
    for (const BatchOption& option : command.options) {
        const QString name = option.name.toString();
        if (!option.isFile || !arguments.options.contains(name))
            continue;
        for (QString& file : arguments.options[name]) {
            if (!file.isEmpty())
                file = QDir(callerDirectory).absoluteFilePath(file);
        }
    }
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    try {
        return command.run(arguments);
    } catch (const batch::WrongValue& e) {
        batch::printMessage(command.name, e.message());
        batch::printMessage(command.name, usageText(command));
        return 2;
    } catch (const db::OutdatedDatabase& e) {
        batch::printMessage(command.name, e.message());
        return 2;
    } catch (const std::exception& e) {
        batch::printMessage(command.name, errorText(e));
        return command.failureStatus;
    }
}

QString versionText() {
    const auto key = update::builtInUpdateKey();
    QString text = QStringLiteral("vahaPLX %1, sestavení %2\nKlíč aktualizací: %3\n"
                                  "SHA-256 programu: %4\n")
                       .arg(update::programVersion())
                       .arg(update::programBuildCounter())
                       .arg(update::trustedKeyText(key), registr::runningProgramSha256());
    const QString warning = update::trustedKeyWarning(key);
    // The key warning, when there is one, follows the SHA-256 line as a line of its own.
    return warning.isEmpty() ? text : text + warning + u'\n';
}

} // namespace vaha::app
