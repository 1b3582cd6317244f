#pragma once

#include "util/error.h"

namespace vaha::tickets {

// A check of the save refused it (the working table is not the form's, the stored ticket was
// deleted, a table the save writes into is missing): nothing is stored, the save's
// transaction rolls back, and the message tells the operator why and what to do.
class SaveRefused : public Error {
public:
    using Error::Error;
};

} // namespace vaha::tickets
