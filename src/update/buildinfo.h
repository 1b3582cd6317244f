#pragma once

#include "update/signature.h"

#include <QString>
#include <optional>

// What the build put into the program: its version, its build counter and the key its updates
// must be signed with (CMake cache VAHA_BUILD_COUNTER and VAHA_UPDATE_PUBLIC_KEY).
namespace vaha::update {

// The program's version, e.g. "1.0.0".
QString programVersion();

// The build counter of this program. A published build must carry a greater one than the
// installed program (no rollback); 0 is a build that is not meant for publishing.
qint64 programBuildCounter();

// The public key the version file must be signed with; none when the build was configured
// without one: updates are not set up.
std::optional<PublicKey> builtInUpdateKey();

// The public key of keys/development.pub, whose secret key is in the repository: known so that
// a build trusting it can say so.
PublicKey developmentUpdateKey();

} // namespace vaha::update
