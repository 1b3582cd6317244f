#include "app/batchcommands.h"

#include "documents/pdfcommand.h"
#include "documents/summarycommand.h"
#include "register/verifycommand.h"

namespace vaha::app {
namespace {

constexpr BatchOption kVerifyOptions[] = {
    {.name = u"head",
     .valueName = u"SOUBOR",
     .description = u"S --verify: kontroluje registr i proti jeho hlavám ze SOUBORU, např. ze "
                    u"záznamu pracoviště.",
     .isFile = true},
};

constexpr BatchCommand kBatchCommands[] = {
    {.name = u"pdf",
     .valueNames = u"ID SOUBOR",
     .usage = u"ID|ČÍSLO/ROK SOUBOR.pdf",
     .description = u"Uloží dodací list vážního listu do souboru PDF a skončí. ID je id vážního "
                    u"listu nebo číslo dokladu z přehledu s rokem (ČÍSLO/ROK, např. 276/2026).",
     .minValues = 2,
     .maxValues = 2,
     .fileValue = 1,
     .options = {},
     .run =
         [](const BatchArguments& a) {
             return documents::runPdfCommand(a.values[0], a.values[1]);
         }},
    {.name = u"summary",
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
             return documents::runSummaryCommand(a.values[0], a.values[1], a.values[2]);
         }},
    {.name = u"verify",
     .valueNames = u"[OD DO]",
     .usage = u"[OD DO] [--head SOUBOR] (data jako 2025-07-01 nebo 1.7.2025)",
     .description = u"Zkontroluje registr vážních lístků (řetěz otisků, lístky proti jejich "
                    u"poslední verzi, řadu čísel; s OD DO jen lístky těch dnů), vypíše nálezy a "
                    u"skončí: 0 v pořádku, 1 nálezy, 2 kontrolu nelze provést.",
     .minValues = 0,
     .maxValues = 2,
     .fileValue = -1,
     .options = kVerifyOptions,
     .run =
         [](const BatchArguments& a) {
             return registr::runVerifyCommand(a.values, a.options.value(QStringLiteral("head")));
         }},
};

} // namespace

std::span<const BatchCommand> batchCommands() {
    return kBatchCommands;
}

} // namespace vaha::app
