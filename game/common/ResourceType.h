#pragma once

#include "engine/content/ContentEnum.h"

namespace horde::Enums {

// The resource kinds of the money store; only Money is used by the game.
enum class ResourceType { Money = 0, Resource2 = 1, Resource3 = 2 };

HORDE_CONTENT_ENUM(ResourceType, {{"Money", ResourceType::Money},
                                  {"Resource2", ResourceType::Resource2},
                                  {"Resource3", ResourceType::Resource3}});

// The enumeration name: the saved-value key of the kind's amount ("Money").
inline const char* ToString(ResourceType type) {
    switch (type) {
        case ResourceType::Money:
            return "Money";
        case ResourceType::Resource2:
            return "Resource2";
        case ResourceType::Resource3:
            return "Resource3";
    }
    return "Unknown";
}

}  // namespace horde::Enums
