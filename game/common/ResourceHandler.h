#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Session.h"
#include "game/common/DataValueSavable.h"
#include "game/common/ResourceType.h"

namespace horde {

class Component;

// Lists the resource kinds in the order they are shown; the scene's money view is the one the game has.
class IResourceKinds {
public:
    using ResourceType = Enums::ResourceType;
    virtual ~IResourceKinds() = default;
    // Entries, in order; an entry without a kind (an empty record) is skipped.
    virtual size_t ResourceKindCount() const = 0;
    virtual std::optional<ResourceType> ResourceKindAt(size_t index) const = 0;
};

// The money store: one saved amount per resource kind, created on first use under the kind's name
// ("DataValue Money"). Amounts change in memory; they reach the preference store when an operation is called
// with autoSave or at SaveData. Negative amounts are refused with an error line and change nothing (the game
// never throws through its frame loop, so the refusal is a false result and the line, not an exception).
// The kinds that LoadAllData and ResetAllData walk are those of the registered kinds source (the scene's
// money view).
class ResourceHandler {
public:
    ResourceHandler() = delete;

    using ResourceType = Enums::ResourceType;

    // The store's state in the engine's session: a new engine starts with no amount loaded and no listener.
    struct State {
        Event<ResourceType, int> onValueSet;
        Event<ResourceType, int> onValueAdded;
        Event<ResourceType, int> onValueSubtracted;
        Event<ResourceType, int> onValueChanged;
        std::map<ResourceType, std::unique_ptr<IntDataValueSavable>> resources;
        Ref<Component> kindsOwner;
        const IResourceKinds* kinds = nullptr;
    };

    // (type, amount loaded)
    static constexpr SessionEvent<&State::onValueSet> OnValueSet{};
    // (type, amount added)
    static constexpr SessionEvent<&State::onValueAdded> OnValueAdded{};
    // (type, amount subtracted)
    static constexpr SessionEvent<&State::onValueSubtracted> OnValueSubtracted{};
    // (type, new amount)
    static constexpr SessionEvent<&State::onValueChanged> OnValueChanged{};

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

private:
    static IntDataValueSavable& Entry(ResourceType type);
    static State& Current() { return Session::Current().Get<State>(); }
};

}  // namespace horde
