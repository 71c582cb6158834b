#pragma once

namespace horde {

// A set of physics layers (bit n = layer n), as ray casts and overlap queries take it. In content files: a
// list of layer names or numbers from build.json (["Default", "MergeCells"]), or the mask itself as an
// integer.
struct LayerMask {
    int value = 0;

    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1); }
};

}  // namespace horde
