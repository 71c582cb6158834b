#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/core/Session.h"
#include "engine/core/Transform.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/common/ResourceHandler.h"
#include "game/common/ResourceType.h"
#include "game/ui/ResourceData.h"
#include "game/ui/ResourceViewElement.h"

namespace horde {

// The money counter on screen. It follows the store's events; added money flies in as a burst of small icons
// from around the view's middle into the counter, which counts up as each lands. The scene has one; the first
// one woken is the instance.
class ResourceView : public Component, public IResourceKinds {
    HORDE_COMPONENT(ResourceView)
public:
    using ResourceType = Enums::ResourceType;

    static void Describe(Fields<ResourceView>& f) {
        f.Field("_resourceViewElementParent", &ResourceView::_resourceViewElementParent)
            .Field("_resourceParent", &ResourceView::_resourceParent)
            .Field("_myCanvasGroup", &ResourceView::_myCanvasGroup)
            .Field("_resourceViewElementPrefab", &ResourceView::_resourceViewElementPrefab,
                   FieldOptions::CopiedAtRunTime())
            .Field("_resourceFly", &ResourceView::_resourceFly)
            .Field("_autoHide", &ResourceView::_autoHide)
            .Field("_maxSpawnCount", &ResourceView::_maxSpawnCount)
            .Min("_maxSpawnCount", 1)
            .Max("_maxSpawnCount", 100)  // coins flown for one payment, each a copy of _resourceViewPrefab
            .Field("_minAddedValueAtOneTime", &ResourceView::_minAddedValueAtOneTime)
            .Min("_minAddedValueAtOneTime", 1)
            .Field("_randomRadius", &ResourceView::_randomRadius)
            .Min("_randomRadius", 0)
            .Field("_resourceViewPrefab", &ResourceView::_resourceViewPrefab, FieldOptions::CopiedAtRunTime())
            .Field("_allResourceData", &ResourceView::_allResourceData);
    }

    static ResourceView* Instance() { return SharedInstanceRef().Get(); }
    // The resource kinds of the scene's view; empty without one.
    static const std::vector<std::shared_ptr<const ResourceData>>& AllResourceData();
    // The kinds of its records, in their order: what the money store loads and resets.
    size_t ResourceKindCount() const override { return _allResourceData.size(); }
    std::optional<ResourceType> ResourceKindAt(size_t index) const override;

    // What each flying icon of one addition of `value` carries: at most `maxSpawnCount` icons of at least
    // `minAddedValueAtOneTime` each, the last one taking the remainder so the shares add up to `value`. No
    // icon for 0 (or less).
    static std::vector<int> IconShares(int value, int minAddedValueAtOneTime, int maxSpawnCount);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Handlers of the store's OnValueAdded, OnValueSubtracted and OnValueSet.
    void AddResourceCount(ResourceType type, int value);
    void SubtractResource(ResourceType type, int value);
    void SetResourceCount(ResourceType type, int value);

    // The counter of `type`, made from the counter template on first use; null without a template.
    ResourceViewElement* GetElement(ResourceType type);
    // The counter of `type` if one was made; never makes one (for readers such as snapshots).
    ResourceViewElement* FindElement(ResourceType type) const;
    std::shared_ptr<const ResourceData> GetResourceData(ResourceType type) const;

    // Icons in flight or idle, for tests and snapshots.
    size_t IdleFlyResourceCount() const { return _flyResources.size(); }

    // Code-built scenes set the parts here; content sets them through Describe.
    void SetParts(Transform* elementParent, Transform* resourceParent,
                  std::shared_ptr<const Prefab> elementPrefab, std::shared_ptr<const Prefab> flyPrefab,
                  std::vector<std::shared_ptr<const ResourceData>> allResourceData) {
        _resourceViewElementParent = elementParent;
        _resourceParent = resourceParent;
        _resourceViewElementPrefab = std::move(elementPrefab);
        _resourceViewPrefab = std::move(flyPrefab);
        _allResourceData = std::move(allResourceData);
    }
    void SetFly(bool resourceFly, bool autoHide) {
        _resourceFly = resourceFly;
        _autoHide = autoHide;
    }

private:
    void AddResourceCount(ResourceViewElement* viewElement, int value);
    Routine AddResourceCountCor(Ref<ResourceViewElement> viewElement, int value);
    void SpawnResource();
    Image* GetFlyResource(const ResourceData* resourceData);

    static Ref<ResourceView>& SharedInstanceRef() {
        return Session::Current().Get<SessionInstance<ResourceView>>().instance;
    }

    Ref<Transform> _resourceViewElementParent;
    Ref<Transform> _resourceParent;
    Ref<CanvasGroup> _myCanvasGroup;
    std::shared_ptr<const Prefab> _resourceViewElementPrefab;
    bool _resourceFly = false;
    bool _autoHide = false;
    int _maxSpawnCount = 15;
    int _minAddedValueAtOneTime = 10;
    // Canvas units around _resourceParent's origin.
    float _randomRadius = 100.0f;
    std::shared_ptr<const Prefab> _resourceViewPrefab;
    std::vector<std::shared_ptr<const ResourceData>> _allResourceData;
    std::vector<Ref<ResourceViewElement>> _resourceViewElements;
    std::vector<Ref<Image>> _flyResources;
    Sequence _flySequence;
};

}  // namespace horde
