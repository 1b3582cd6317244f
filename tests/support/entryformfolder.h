#pragma once

#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/ticketentryform.h"

#include <QTemporaryDir>
#include <memory>

namespace vaha::test {

// A ticket fixture and the entry form over its context, working in a program directory of its
// own (enterProgramFolder: an empty vahaPLX.ini and one warehouse), which is made the current
// directory. Only in a header, so that the fixture's library needs no widgets; a test that
// uses it links the form's library.
struct EntryFormInFolder {
    QTemporaryDir folder;
    TicketFixture fixture;
    std::unique_ptr<tickets::TicketEntryForm> form;

    EntryFormInFolder() {
        const QString dir = enterProgramFolder(folder);
        form = std::make_unique<tickets::TicketEntryForm>(fixture.context());
        form->loadSettings(dir + u'/');
    }
};

} // namespace vaha::test
