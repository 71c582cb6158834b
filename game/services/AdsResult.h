#pragma once

namespace horde::Enums {

// Outcome of an advertisement as the integration reports it; InterstitialClosed ignores it.
enum class AdsResult {
    None = 0,
    Success = 1,
    NotAvailable = 2,
    Start = 3,
    Fail = 4,
    Watched = 5,
    Canceled = 6,
    Clicked = 7
};

}  // namespace horde::Enums
