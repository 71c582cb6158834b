#include "game/common/ResourceHandler.h"

#include <climits>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace horde {

HORDE_PROCESS_STATE_RESET(ResourceHandler::ResetProcessState);

void ResourceHandler::ResetProcessState() {
    OnValueSet.Clear();
    OnValueAdded.Clear();
    OnValueSubtracted.Clear();
    OnValueChanged.Clear();
    resources.clear();
    _kindsOwner.Reset();
    _kinds = nullptr;
}

IntDataValueSavable& ResourceHandler::Entry(ResourceType type) {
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
    const int64_t sum = static_cast<int64_t>(entry.Value()) + addedValue;
    entry.SetValue(sum > INT_MAX ? INT_MAX : static_cast<int>(sum));
    OnValueAdded.Raise(type, addedValue);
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
    auto it = resources.find(type);
    if (it != resources.end()) it->second->Save();
}

void ResourceHandler::SaveData() {
    for (auto& [type, entry] : resources) entry->Save();
}

void ResourceHandler::LoadData(ResourceType type) {
    IntDataValueSavable& entry = Entry(type);
    if (OnValueSet.HasSubscribers()) OnValueSet.Raise(type, entry.Value());
}

void ResourceHandler::SetKindsSource(Component* owner, const IResourceKinds* kinds) {
    if (!kinds) {
        if (_kindsOwner.Get() == owner) {
            _kindsOwner.Reset();
            _kinds = nullptr;
        }
        return;
    }
    _kindsOwner = owner;
    _kinds = kinds;
}

std::vector<ResourceHandler::ResourceType> ResourceHandler::Kinds() {
    if (!_kinds || !_kindsOwner) return {};
    return _kinds->ResourceKinds();
}

void ResourceHandler::LoadAllData() {
    for (ResourceType type : Kinds()) LoadData(type);
}

void ResourceHandler::ResetAllData() {
    for (ResourceType type : Kinds()) TrySubtractResource(type, GetResourceCount(type), true);
}

}  // namespace horde
