#pragma once

#include <cstdint>

namespace horde {

// A seeded source of random draws (xoshiro128**, seeded through splitmix64): the same seed gives the same
// sequence on every machine, unlike the standard distributions.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextUInt();
    // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [min, max].
    float Range(float min, float max);
    // Uniform in [0, 1].
    float Value();

    // The running engine's source (seeded by --seed), or a process default when no engine runs.
    static Random& Global();

private:
    uint32_t _s[4];
};

}  // namespace horde
