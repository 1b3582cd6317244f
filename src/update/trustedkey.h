#pragma once

#include "update/signature.h"

#include <QString>
#include <optional>

// How the key that updates must be signed with is shown to the user (--version, "O programu")
// and what a build without one says.
namespace vaha::update {

// True for the development key, whose secret key is in the repository.
bool isDevelopmentKey(const PublicKey& key);

// The key's id, "8CAC8D194520A672 (vývojový klíč)" for the development key, or
// "žádný (aktualizace nejsou nastaveny)".
QString trustedKeyText(const std::optional<PublicKey>& key);

// The warning that goes with the development key; empty for any other key and for none.
QString trustedKeyWarning(const std::optional<PublicKey>& key);

// The answer of the update check of a build that trusts no key.
QString updatesNotSetUpText();

} // namespace vaha::update
