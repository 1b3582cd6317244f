/*
 * Holds the table of batch commands, and the options --verify owns, that the command line
 * registers, checks and dispatches. Each row gives its value counts, which value is an output
 * file, its own options, the function that runs it and the one that says whether it draws.
 * usageText builds a wrong call's usage line from a row's name and usage.
 */
#include "app/batchcommands.h"

#include "documents/pdfcommand.h"
#include "documents/summarycommand.h"
#include "register/verifycommand.h"

namespace vaha::app {
namespace {

// head, config and password-file are files and are resolved against the caller's directory before
// the run; receipt and user are passed on as given.
constexpr BatchOption kVerifyOptions[] = {
    {.name = u"head",
     .valueName = u"SOUBOR",
     .description = u"S --verify: kontroluje registr i proti jeho hlavám ze SOUBORU (souboru "
                    u"svědka, záznamu pracoviště, vytištěného přehledu); lze uvést vícekrát.",
     .isFile = true},
    {.name = u"receipt",
     .valueName = u"POŘADÍ:OTISK",
     .description = u"S --verify: ověří doklad z dodacího listu, pořadí v registru a aspoň 16 "
                    u"šestnáctkových číslic otisku verze; lze uvést vícekrát.",
     .isFile = false},
    {.name = u"config",
     .valueName = u"SOUBOR",
     .description = u"S --verify: přihlašovací údaje k databázi ze SOUBORU místo "
                    u"../trivon05.ini adresáře programu.",
     .isFile = true},
    {.name = u"user",
     .valueName = u"JMÉNO",
     .description = u"S --verify: přihlásí se k databázi jako uživatel JMÉNO (např. kontrolor "
                    u"s právem jen číst) místo uživatele z trivon05.ini.",
     .isFile = false},
    {.name = u"password-file",
     .valueName = u"SOUBOR",
     .description = u"S --verify a --user: heslo uživatele z prvního řádku SOUBORU.",
     .isFile = true},
};

// The command line registers the commands in this order, so the help lists them in it, and the
// first row whose name matches an argument is taken.
constexpr BatchCommand kBatchCommands[] = {
    {.name = documents::kPdfCommand,
     .valueNames = u"ID SOUBOR",
     .usage = u"ID|ČÍSLO/ROK SOUBOR.pdf",
     .description = u"Uloží dodací list vážního listu do souboru PDF a skončí. ID je id vážního "
                    u"listu nebo číslo dokladu z přehledu s rokem (ČÍSLO/ROK, např. 276/2026).",
     .minValues = 2,
     .maxValues = 2,
     .fileValue = 1,
     .options = {},
     .run =
         [](const BatchArguments& a) { return documents::runPdfCommand(a.values[0], a.values[1]); },
     .failureStatus = 1,
     .draws =
         [](const BatchArguments&) {
             // --pdf always draws, so it always gets fonts and the offscreen platform, whatever
             // its values.
             return true;
         }},
    {.name = documents::kSummaryCommand,
     .valueNames = u"OD DO SOUBOR",
     .usage = u"OD DO SOUBOR.csv|SOUBOR.pdf (data jako 2025-07-01 nebo 1.7.2025)",
     .description = u"Uloží přehled příjmu a výdeje a bilanci ISCC za dny OD až DO do souboru "
                    u"CSV nebo PDF (podle přípony) a skončí.",
     .minValues = 3,
     .maxValues = 3,
     .fileValue = 2,
     .options = {},
     .run =
         [](const BatchArguments& a) {
             // The values are the first day, the last day and the output file, which is already
             // absolute because fileValue is 2.
             return documents::runSummaryCommand(a.values[0], a.values[1], a.values[2]);
         },
     .failureStatus = 1,
     .draws =
         [](const BatchArguments& a) {
             // Only the output file decides whether the summary draws, since its extension chooses
             // between CSV and PDF.
             return documents::summaryDraws(a.values[2]);
         }},
    {.name = registr::kVerifyCommand,
     .valueNames = u"[OD DO]",
     .usage = u"[OD DO] [--head SOUBOR]... [--receipt POŘADÍ:OTISK]... [--config SOUBOR] "
              u"[--user JMÉNO --password-file SOUBOR] (data jako 2025-07-01 nebo 1.7.2025)",
     .description = u"Zkontroluje registr vážních lístků (řetěz otisků, lístky proti jejich "
                    u"poslední verzi, řadu čísel; s OD DO jen lístky těch dnů), vypíše nálezy a "
                    u"skončí: 0 v pořádku, 1 nálezy, 2 kontrolu nelze provést.",
     .minValues = 0,
     .maxValues = 2,
     .fileValue = -1,
     .options = kVerifyOptions,
     .run =
         [](const BatchArguments& a) {
             // --verify takes zero or two day values, passed on whole in a.values.
             registr::VerifyCommandOptions options;
             options.headFiles = a.options.value(QStringLiteral("head"));
             options.receipts = a.options.value(QStringLiteral("receipt"));
             // Options taken once use their first value; an option not given yields an empty
             // string, since the map lookup returns an empty list and value(0) on it an empty
             // string.
             options.configFile = a.options.value(QStringLiteral("config")).value(0);
             options.user = a.options.value(QStringLiteral("user")).value(0);
             options.passwordFile = a.options.value(QStringLiteral("password-file")).value(0);
             // Its return is the status from the description, 0 sound and 1 findings; an exception
             // not handled as a wrong value ends with kVerifyCannotRun.
             return registr::runVerifyCommand(a.values, options);
         },
     .failureStatus = registr::kVerifyCannotRun,
     .draws = nullptr},
};

} // namespace

// The span views the static table, so it stays valid for the program's whole run.
std::span<const BatchCommand> batchCommands() {
    return kBatchCommands;
}

QString usageText(const BatchCommand& command) {
    return QStringLiteral("použití: vahaPLX --%1 %2").arg(command.name, command.usage);
}

} // namespace vaha::app
