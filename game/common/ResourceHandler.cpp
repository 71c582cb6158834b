/*
 * Keeps the amounts per resource kind in the session's State and tells listeners about each
 * change. The operations on a single amount reach it through Entry, which loads it on first use,
 * while the bulk operations walk the registered kinds and call the single-kind ones. Changes go
 * first to memory, then to the listeners, and last to the store if asked.
 */
#include "game/common/ResourceHandler.h"

#include <climits>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace horde {

// The map holds pointers to the entries, so a returned reference stays valid when a listener
// causes another kind to be created.
IntDataValueSavable& ResourceHandler::Entry(ResourceType type) {
    auto& resources = Current().resources;
    auto it = resources.find(type);
    if (it == resources.end()) {
        it = resources.emplace(type, std::make_unique<IntDataValueSavable>(Enums::ToString(type))).first;
        // Loaded at once: a SaveData before the first read must write the stored amount back, not a zero.
        if (const int stored = it->second->Value(); stored < 0) {
            // No operation makes an amount negative: a damaged or hand-written store. Counted from nothing.
            Log::Warning("saved DataValue {} is {}, below 0; counted as 0", it->second->SaveKey, stored);
            it->second->SetValue(0);
        }
    }
    return *it->second;
}

bool ResourceHandler::AddResource(ResourceType type, int addedValue, bool autoSave) {
    if (addedValue < 0) {
        Log::Error("ArgumentOutOfRange_BadAddedValue");
        return false;
    }
    IntDataValueSavable& entry = Entry(type);
    // Summed in 64 bits because int overflow is undefined: 2147483600 + 100 gives 2147483700,
    // which is stored as 2147483647. OnValueAdded still carries the requested 100.
    const int64_t sum = static_cast<int64_t>(entry.Value()) + addedValue;
    entry.SetValue(sum > INT_MAX ? INT_MAX : static_cast<int>(sum));
    OnValueAdded.Raise(type, addedValue);
    // The amount is read again here, so a change made by an OnValueAdded listener is included.
    OnValueChanged.Raise(type, entry.Value());
    if (autoSave) entry.Save();
    return true;
}

bool ResourceHandler::TrySubtractResource(ResourceType type, int subtractValue, bool autoSave) {
    if (subtractValue < 0) {
        Log::Error("ArgumentOutOfRange_BadSubtractedValue");
        return false;
    }
    IntDataValueSavable& entry = Entry(type);
    // Keeps the amount from going below 0: with 30 held, subtracting 30 leaves 0 and 31 is
    // refused. Subtracting 0 succeeds and raises both events.
    if (entry.Value() < subtractValue) return false;
    entry.SetValue(entry.Value() - subtractValue);
    OnValueSubtracted.Raise(type, subtractValue);
    OnValueChanged.Raise(type, entry.Value());
    if (autoSave) entry.Save();
    return true;
}

int ResourceHandler::GetResourceCount(ResourceType type) {
    return Entry(type).Value();
}

void ResourceHandler::SaveData(ResourceType type) {
    auto& resources = Current().resources;
    auto it = resources.find(type);
    // A kind not used in this session has no entry and nothing new to write, so none is created.
    if (it != resources.end()) it->second->Save();
}

void ResourceHandler::SaveData() {
    for (auto& [type, entry] : Current().resources) entry->Save();
}

void ResourceHandler::LoadData(ResourceType type) {
    IntDataValueSavable& entry = Entry(type);
    if (OnValueSet.HasSubscribers()) OnValueSet.Raise(type, entry.Value());
}

void ResourceHandler::SetKindsSource(Component* owner, const IResourceKinds* kinds) {
    State& state = Current();
    if (!kinds) {
        // Only the registered owner can clear the source, so an old view that signs off after its
        // successor has registered does not remove the successor's list.
        if (state.kindsOwner.Get() == owner) {
            state.kindsOwner.Reset();
            state.kinds = nullptr;
        }
        return;
    }
    state.kindsOwner = owner;
    state.kinds = kinds;
}

namespace {
// Calls `each` for every kind the registered source lists, in its order; nothing without a source.
template <class F>
void ForEachKind(const ResourceHandler::State& state, F&& each) {
    // The source is a raw pointer; the owner reference is what tells whether it may still be used.
    if (!state.kinds || !state.kindsOwner) return;
    for (size_t i = 0; i < state.kinds->ResourceKindCount(); ++i)
        if (const auto kind = state.kinds->ResourceKindAt(i)) each(*kind);
}
}  // namespace

void ResourceHandler::LoadAllData() {
    ForEachKind(Current(), [](ResourceType type) { LoadData(type); });
}

void ResourceHandler::ResetAllData() {
    // Subtracts the whole amount from itself, 250 - 250 = 0. Entry has already raised a negative
    // stored amount to 0, so the subtraction is not refused for its sign.
    ForEachKind(Current(),
                [](ResourceType type) { TrySubtractResource(type, GetResourceCount(type), true); });
}

}  // namespace horde
