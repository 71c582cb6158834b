#include "game/services/PoliciesSettings.h"

#include <fmt/format.h>

#include "engine/platform/UrlOpener.h"

namespace horde {

namespace {

// The address as an error line may show it: one line, printable.
std::string Shown(std::string_view address) {
    std::string shown;
    for (char c : address) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    return shown;
}

}  // namespace

void PoliciesSettings::Describe(Fields<PoliciesSettings>& f) {
    f.Field("Policies", &PoliciesSettings::Policies)
        .Field("iOS", &PoliciesSettings::iOS)
        .Field("android", &PoliciesSettings::android)
        .Field("privacyPolicyURL", &PoliciesSettings::privacyPolicyURL)
        .Field("termsOfServictyURL", &PoliciesSettings::termsOfServictyURL);
}

// Checked whether or not the pop-up is switched on, so a build that turns it on later finds the pages set.
std::optional<std::string> PoliciesSettings::Validate(const PoliciesSettings& settings) {
    if (auto problem = CheckWebAddress("privacyPolicyURL", settings.privacyPolicyURL)) return problem;
    return CheckWebAddress("termsOfServictyURL", settings.termsOfServictyURL);
}

bool PoliciesSettings::IsWebAddress(std::string_view address) {
    return UrlOpener::IsWebAddress(address);
}

std::optional<std::string> PoliciesSettings::CheckWebAddress(std::string_view field,
                                                             std::string_view address) {
    if (IsWebAddress(address)) return std::nullopt;
    return fmt::format("expected {} to be an http:// or https:// address, got \"{}\"", field, Shown(address));
}

}  // namespace horde
