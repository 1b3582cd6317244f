#include "app/batchcommands.h"

#include "documents/pdfcommand.h"
#include "documents/summarycommand.h"

namespace vaha::app {
namespace {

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
};

} // namespace

std::span<const BatchCommand> batchCommands() {
    return kBatchCommands;
}

} // namespace vaha::app
