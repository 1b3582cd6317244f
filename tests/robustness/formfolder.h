#pragma once

#include "../tickets/ticketfixture.h"
#include "support/testutil.h"
#include "tickets/ticketentryform.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <memory>

namespace vaha::test {

// The entry form over the fixture's context, in Czech regional settings, working in a program
// directory of its own (an empty vahaPLX.ini and one warehouse) that becomes the current one.
inline std::unique_ptr<tickets::TicketEntryForm> entryFormInProgramFolder(QTemporaryDir& folder,
                                                                          TicketFixture& fixture) {
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    const QString dir = makeTempDir(folder);
    writeFile(dir + QStringLiteral("/vahaPLX.ini"), "[VAHA]\r\n");
    writeFile(dir + QStringLiteral("/sklady.txt"), "01;Sklad 1\r\n");
    QDir::setCurrent(dir);
    auto form = std::make_unique<tickets::TicketEntryForm>(fixture.context());
    form->loadSettings(dir + u'/');
    return form;
}

} // namespace vaha::test
