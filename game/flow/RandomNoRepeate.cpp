#include "game/flow/RandomNoRepeate.h"

#include <algorithm>

#include "engine/core/Random.h"

namespace horde {

void RandomNoRepeate::Init(int value) {
    iteration = 0;
    avoidedAtStart = false;
    count = value;
    Reset();
}

void RandomNoRepeate::Reset() {
    available.clear();
    requestNum = 0;
    for (int i = 0; i < count; ++i) available.push_back(i);
    ++iteration;
    // The new cycle must not begin with the value the last one ended on; it is put back after the first draw.
    if (count > 1 && iteration >= 2) std::erase(available, last);
}

void RandomNoRepeate::Avoid(int value) {
    if (iteration != 1 || requestNum != 0 || avoidedAtStart || count < 2 || value < 0 || value >= count)
        return;
    std::erase(available, value);
    last = value;
    avoidedAtStart = true;
}

void RandomNoRepeate::CheckAvailableIds() {
    if (available.empty()) Reset();
}

int RandomNoRepeate::GetAvailable() {
    CheckAvailableIds();
    const int index = Random::Global().Range(0, static_cast<int>(available.size()));
    return GetAvailableAtId(index);
}

int RandomNoRepeate::GetAvailableAtId(int availableId) {
    if (availableId < 0 || availableId >= count) return -1;
    CheckAvailableIds();
    if (static_cast<size_t>(availableId) >= available.size()) Reset();
    // A refilled bag that left out the last value is one shorter than count.
    if (static_cast<size_t>(availableId) >= available.size()) return -1;
    const int value = available[static_cast<size_t>(availableId)];
    available.erase(available.begin() + availableId);
    const bool firstOfCycle = requestNum == 0;
    ++requestNum;
    if (firstOfCycle && (iteration >= 2 || avoidedAtStart) && count >= 2) available.push_back(last);
    last = value;
    return value;
}

}  // namespace horde
