/*
 * Turns the key an update must be signed with into user-facing Czech texts: its id, a mark and a
 * warning when it equals the development key, and the message for a build with no key.
 */
#include "update/trustedkey.h"

#include "update/buildinfo.h"

namespace vaha::update {

bool isDevelopmentKey(const PublicKey& key) {
    const PublicKey development = developmentUpdateKey();
    // Checking validity first keeps an empty development key from matching anything; otherwise
    // both the id and the key bytes must match.
    return development.isValid() && key.keyId == development.keyId && key.key == development.key;
}

QString trustedKeyText(const std::optional<PublicKey>& key) {
    if (!key)
        return QStringLiteral("žádný (aktualizace nejsou nastaveny)");
    const QString id = keyIdText(key->keyId);
    // A missing key gives the "none" text; any other key shows its id, with a suffix only for the
    // development key.
    return isDevelopmentKey(*key) ? id + QStringLiteral(" (vývojový klíč)") : id;
}

QString trustedKeyWarning(const std::optional<PublicKey>& key) {
    if (!key || !isDevelopmentKey(*key))
        return {};
    return QStringLiteral("Varování: program důvěřuje vývojovému klíči, jehož tajná část je "
                          "veřejně v repozitáři. Aktualizaci tak může podepsat kdokoli; toto "
                          "sestavení nepatří na pracoviště.");
}

QString updatesNotSetUpText() {
    return QStringLiteral("Aktualizace nejsou nastaveny: program byl sestaven bez klíče, kterým "
                          "musí být aktualizace podepsány (VAHA_UPDATE_PUBLIC_KEY). Novou verzi "
                          "nainstalujte balíčkem.");
}

} // namespace vaha::update
