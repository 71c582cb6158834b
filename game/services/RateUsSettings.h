#pragma once

#include <optional>
#include <string>

#include "engine/content/Fields.h"

namespace horde {

// The rate-us pop-up's build switch, how often it is offered and the store page a high rating opens (a
// build-level settings record, content/settings/RateUs.json).
struct RateUsSettings {
    // The build switch: off, the rate-us manager removes itself and wins are not counted.
    bool RateUs = true;
    // Won levels between two showings.
    int numberOfSessionsToShow = 3;
    // This app's page in the platform's store; a file must give it.
    std::string storePageURL;

    static void Describe(Fields<RateUsSettings>& f);
    static std::optional<std::string> Validate(const RateUsSettings& settings);
};

}  // namespace horde
