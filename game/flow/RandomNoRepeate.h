#pragma once

#include <vector>

namespace horde {

// A bag of the integers 0..count-1 handed out in random order (the engine's seeded source); one refill is a
// cycle, and the first value of a new cycle never repeats the last value of the previous one when the bag
// holds at least two. Lives in memory only.
class RandomNoRepeate {
public:
    RandomNoRepeate() = default;

    void Init(int value);
    void Reset();
    // A random value from the bag; -1 when the bag is for 0 values.
    int GetAvailable();
    // The value at a position of the bag, taken out of it; -1, changing nothing, for a position outside
    // 0..count-1 or past the end of a freshly refilled bag.
    int GetAvailableAtId(int availableId);
    void CheckAvailableIds();

    std::vector<int> available;
    int count = 0;
    int last = 0;
    int iteration = 0;
    int requestNum = 0;
};

}  // namespace horde
