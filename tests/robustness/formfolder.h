#pragma once

#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/ticketentryform.h"

#include <QTemporaryDir>
#include <memory>

namespace vaha::test {

// The entry form over the fixture's context, working in a program directory of its own
// (enterProgramFolder: an empty vahaPLX.ini and one warehouse).
inline std::unique_ptr<tickets::TicketEntryForm> entryFormInProgramFolder(QTemporaryDir& folder,
                                                                          TicketFixture& fixture) {
    const QString dir = enterProgramFolder(folder);
    auto form = std::make_unique<tickets::TicketEntryForm>(fixture.context());
    form->loadSettings(dir + u'/');
    return form;
}

} // namespace vaha::test
