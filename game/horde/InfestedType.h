#pragma once

#include "engine/content/ContentEnum.h"

namespace horde {

// The level of an infested: merging two of one type gives one of the next. The numbers are stored (the saved
// squad, the pools' keys), so they never change.
enum class InfestedType {
    Weak = 0,
    Average = 1,
    Strong = 2,
    Super = 3,
};

HORDE_CONTENT_ENUM(InfestedType, {{"Weak", InfestedType::Weak},
                                  {"Average", InfestedType::Average},
                                  {"Strong", InfestedType::Strong},
                                  {"Super", InfestedType::Super}});

}  // namespace horde
