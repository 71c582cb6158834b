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
    // Before the first draw of the bag's first cycle: that draw will not be `value` (the level just played,
    // which a bag made in this run cannot know), and `value` goes back into the bag after it. Nothing at any
    // other time: later cycles already avoid the value drawn last.
    void Avoid(int value);

    std::vector<int> available;
    int count = 0;
    int last = 0;
    int iteration = 0;
    int requestNum = 0;
    bool avoidedAtStart = false;
};

}  // namespace horde
