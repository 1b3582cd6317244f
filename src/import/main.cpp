// vahaplx-import: partners and commodities of a site from CSV files (see docs/install.md).
#include "import/importcommand.h"
#include "util/batchcommand.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    vaha::import::CommandOutput output;
    const int status = vaha::import::runImportCommand(arguments, output);
    vaha::batch::print(stdout, output.out);
    vaha::batch::print(stderr, output.err);
    return status;
}
