#pragma once

#include "engine/content/ContentEnum.h"

namespace horde {

// The kinds of bullet, one pool each; a gun fires one kind.
enum class BulletType {
    Police = 0,
    SWAT = 1,
    Military = 2,
    Tutorial = 3,
};

HORDE_CONTENT_ENUM(BulletType, {{"Police", BulletType::Police},
                                {"SWAT", BulletType::SWAT},
                                {"Military", BulletType::Military},
                                {"Tutorial", BulletType::Tutorial}});

}  // namespace horde
