#include "app/commandline.h"

#include "overview/summarycommand.h"
#include "report/pdfcommand.h"
#include "update/buildinfo.h"
#include "update/trustedkey.h"
#include "util/fileutil.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <cstdio>

namespace vaha::app {
namespace {

// Every batch command; a new one is one more row.
constexpr BatchCommand kBatchCommands[] = {
    {u"--pdf", u"ID SOUBOR",
     u"Uloží dodací list vážního listu do souboru PDF a skončí. ID je id vážního listu nebo "
     u"číslo dokladu z přehledu s rokem (ČÍSLO/ROK, např. 276/2026).",
     &report::runPdfCommand, 2},
    {u"--summary", u"OD DO SOUBOR",
     u"Uloží přehled příjmu a výdeje a bilanci ISCC za dny OD až DO do souboru CSV nebo PDF "
     u"(podle přípony) a skončí.",
     &overview::runSummaryCommand, 3},
};

const QStringList& informationOptions() {
    static const QStringList options{QStringLiteral("-h"), QStringLiteral("--help"),
                                     QStringLiteral("-v"), QStringLiteral("--version")};
    return options;
}

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

const BatchCommand* findBatchCommand(QStringView firstArgument) {
    for (const BatchCommand& command : kBatchCommands) {
        if (command.name == firstArgument)
            return &command;
    }
    return nullptr;
}

QString enterProgramDirectory() {
    QString caller = QDir::currentPath(); // not const: moved out when returned
    const QString program = programDirectory();
    if (!QDir::setCurrent(program)) {
        print(stderr, QStringLiteral("vahaPLX: do adresáře programu %1 nelze přejít; soubory "
                                     "programu se hledají v %2.\n")
                          .arg(program, caller));
    }
    return caller;
}

QStringList withCallersFile(const BatchCommand& command, QStringList arguments,
                            const QString& callerDirectory) {
    if (command.fileArgument < arguments.size() && !arguments[command.fileArgument].isEmpty()) {
        QString& file = arguments[command.fileArgument];
        file = QDir(callerDirectory).absoluteFilePath(file);
    }
    return arguments;
}

int runBatchCommand(const BatchCommand& command, const QStringList& arguments,
                    const QString& callerDirectory) {
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    return command.run(withCallersFile(command, arguments, callerDirectory));
}

void chooseBatchPlatform(int argc, char** argv) {
    if (argc > 1 && findBatchCommand(QString::fromLocal8Bit(argv[1])) &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool asksForInformation(int argc, char** argv) {
    if (argc < 2 || findBatchCommand(QString::fromLocal8Bit(argv[1])))
        return false;
    for (int i = 1; i < argc; ++i) {
        if (informationOptions().contains(QString::fromLocal8Bit(argv[i])))
            return true;
    }
    return false;
}

QString versionText() {
    const auto key = update::builtInUpdateKey();
    QString text = QStringLiteral("vahaPLX %1, sestavení %2\nKlíč aktualizací: %3\n")
                       .arg(update::programVersion())
                       .arg(update::programBuildCounter())
                       .arg(update::trustedKeyText(key));
    const QString warning = update::trustedKeyWarning(key);
    return warning.isEmpty() ? text : text + warning + u'\n';
}

int printInformation(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vahaPLX"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Váha PLX: vážní listy mostní váhy, dodací listy a aktualizace programu.\n"
                       "Bez argumentů otevře hlavní okno; ../trivon05.ini, vahaPLX.ini a "
                       "sklady.txt popisuje docs/install.md."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Vypíše tuto nápovědu a skončí."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("Vypíše verzi, číslo sestavení a klíč aktualizací a skončí."));
    parser.addOption(help);
    parser.addOption(version);
    for (const BatchCommand& command : kBatchCommands) {
        parser.addOption(QCommandLineOption(command.name.mid(2).toString(),
                                            command.description.toString(),
                                            command.valueNames.toString()));
    }
    parser.addPositionalArgument(
        QStringLiteral("/ES"),
        QStringLiteral("Jako první argument: Náhled otevře šablonu dodacího listu v návrháři."),
        QStringLiteral("[/ES]"));

    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("vahaPLX: %1\n").arg(parser.errorText()));
        return 2;
    }
    print(stdout, parser.isSet(version) ? versionText() : parser.helpText());
    return 0;
}

} // namespace vaha::app
