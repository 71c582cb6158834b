#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/common/DataValueSavable.h"
#include "game/common/ResourceType.h"

namespace horde {

class Component;

// Lists the resource kinds in the order they are shown; the scene's money view is the one the game has.
class IResourceKinds {
public:
    using ResourceType = Enums::ResourceType;
    virtual ~IResourceKinds() = default;
    virtual std::vector<ResourceType> ResourceKinds() const = 0;
};

// The static money store: one saved amount per resource kind, created on first use under the kind's name
// ("DataValue Money"). Amounts change in memory; they reach the preference store when an operation is called
// with autoSave or at SaveData. Negative amounts are refused with an error line and change nothing (the game
// never throws through its frame loop, so the refusal is a false result and the line, not an exception).
// The kinds that LoadAllData and ResetAllData walk are those of the registered kinds source (the scene's
// money view).
class ResourceHandler {
public:
    ResourceHandler() = delete;

    using ResourceType = Enums::ResourceType;

    // (type, amount loaded)
    static inline Event<ResourceType, int> OnValueSet;
    // (type, amount added)
    static inline Event<ResourceType, int> OnValueAdded;
    // (type, amount subtracted)
    static inline Event<ResourceType, int> OnValueSubtracted;
    // (type, new amount)
    static inline Event<ResourceType, int> OnValueChanged;

    // False, with the error "ArgumentOutOfRange_BadAddedValue", when `addedValue` is negative. An amount that
    // would pass the largest int stops there.
    static bool AddResource(ResourceType type, int addedValue, bool autoSave);
    // False when the amount is smaller than `subtractValue` (nothing changes, no event), and, with the error
    // "ArgumentOutOfRange_BadSubtractedValue", when `subtractValue` is negative.
    static bool TrySubtractResource(ResourceType type, int subtractValue, bool autoSave);
    static int GetResourceCount(ResourceType type);
    static void SaveData(ResourceType type);
    static void SaveData();
    // Creates the entry if needed and raises OnValueSet with its amount (when anyone listens).
    static void LoadData(ResourceType type);
    // LoadData for the kind of every record of the money view, in its order.
    static void LoadAllData();
    // Sets the amount of every kind of the money view to 0, with the usual events, and saves it.
    static void ResetAllData();
    // The kinds LoadAllData and ResetAllData walk, for as long as `owner` lives; none without a source. A
    // source registered by another owner is replaced; null `kinds` forgets the source if `owner` holds it.
    static void SetKindsSource(Component* owner, const IResourceKinds* kinds);

    static void ResetProcessState();

private:
    static IntDataValueSavable& Entry(ResourceType type);
    static std::vector<ResourceType> Kinds();
    static inline std::map<ResourceType, std::unique_ptr<IntDataValueSavable>> resources;
    static inline Ref<Component> _kindsOwner;
    static inline const IResourceKinds* _kinds = nullptr;
};

}  // namespace horde
