#include "game/services/RateUsSettings.h"

#include "game/services/PoliciesSettings.h"

namespace horde {

void RateUsSettings::Describe(Fields<RateUsSettings>& f) {
    // At 0 or below the count reaches the threshold on every win: the pop-up would come after each level.
    f.Field("RateUs", &RateUsSettings::RateUs)
        .Field("numberOfSessionsToShow", &RateUsSettings::numberOfSessionsToShow, FieldOptions::AtLeast(1))
        .Field("storePageURL", &RateUsSettings::storePageURL);
}

std::optional<std::string> RateUsSettings::Validate(const RateUsSettings& settings) {
    return PoliciesSettings::CheckWebAddress("storePageURL", settings.storePageURL);
}

}  // namespace horde
