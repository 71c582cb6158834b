#pragma once

namespace horde {

// The haptic kinds the game asks for, in rank order: when several are asked for in one frame the highest
// plays.
enum class MyHapticTypes {
    LightImpact = 0,
    MediumImpact = 1,
    HeavyImpact = 2,
    RigidImpact = 3,
    SoftImpact = 4,
    Selection = 5,
    Failure = 6,
    Success = 7,
    Warning = 8,
};

inline const char* ToString(MyHapticTypes type) {
    switch (type) {
        case MyHapticTypes::LightImpact:
            return "LightImpact";
        case MyHapticTypes::MediumImpact:
            return "MediumImpact";
        case MyHapticTypes::HeavyImpact:
            return "HeavyImpact";
        case MyHapticTypes::RigidImpact:
            return "RigidImpact";
        case MyHapticTypes::SoftImpact:
            return "SoftImpact";
        case MyHapticTypes::Selection:
            return "Selection";
        case MyHapticTypes::Failure:
            return "Failure";
        case MyHapticTypes::Success:
            return "Success";
        case MyHapticTypes::Warning:
            return "Warning";
    }
    return "Unknown";
}

}  // namespace horde
