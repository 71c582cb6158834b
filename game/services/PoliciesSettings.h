#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/content/Fields.h"

namespace horde {

// The policy pop-up's build switch and the pages it opens (a build-level settings record,
// content/settings/Policies.json).
struct PoliciesSettings {
    // The build switch: off, the policies manager removes itself without asking.
    bool Policies = true;
    // Platform switches; only `android` decides whether the pop-up may be shown at all.
    bool iOS = true;
    bool android = true;
    // Opened in the browser by the pop-up's buttons; a file must give both.
    std::string privacyPolicyURL;
    std::string termsOfServictyURL;

    static void Describe(Fields<PoliciesSettings>& f);
    static std::optional<std::string> Validate(const PoliciesSettings& settings);

    // True for an absolute http:// or https:// address with a host, made only of the characters an address
    // may carry unescaped: the text goes to the platform's browser as it is, so nothing else is accepted.
    static bool IsWebAddress(std::string_view address);
    // "expected <field> to be an http:// or https:// address, got "<address>"", or nothing when it is one.
    static std::optional<std::string> CheckWebAddress(std::string_view field, std::string_view address);
};

}  // namespace horde
