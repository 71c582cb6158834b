/*
 * Turns the store's add, set and subtract events into calls on one counter per resource kind, each
 * made on first use. Sets and subtractions reach the counter at once; additions go through a
 * routine that waits a frame, then either adds the whole amount or splits it into shares carried
 * by icons, each counted as its icon lands. Icons come from an idle list and return to it once
 * their whole burst has finished. Awake and OnEnable must run before Start asks the store to load,
 * since they register the kinds source and the event handlers.
 */
#include "game/ui/ResourceView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tweens.h"
#include "game/common/MySound.h"
#include "game/common/ResourceHandler.h"
#include "game/ui/MyVibration.h"

namespace horde {

namespace {
constexpr float kMinFlyDelay = 0.1f;  // seconds before an icon sets off, drawn per icon
constexpr float kMaxFlyDelay = 0.4f;
constexpr float kGrowSeconds = 0.2f;
constexpr float kFlySeconds = 0.6f;
constexpr float kShrinkSeconds = 0.2f;

// Outlives the calls, so AllResourceData can return a reference even when there is no view.
const std::vector<std::shared_ptr<const ResourceData>> kNoResourceData;

// A point of the disc of `radius` around the origin, evenly spread, z = 0.
Vec3 RandomInsideCircle(float radius) {
    Random& random = Random::Global();
    // The square root evens out the density: a draw of 0.25 gives half the radius, and that inner
    // half holds a quarter of the disc's area.
    const float r = radius * std::sqrt(random.Value());
    const float angle = random.Range(0.0f, 2.0f * glm::pi<float>());
    return Vec3(r * std::cos(angle), r * std::sin(angle), 0.0f);
}
}  // namespace

const std::vector<std::shared_ptr<const ResourceData>>& ResourceView::AllResourceData() {
    if (ResourceView* view = Instance()) return view->_allResourceData;
    return kNoResourceData;
}

// With 200, 10 and 15, the count of 20 is capped to 15 icons: fourteen carry 13 and the last 18.
// With 25, 10 and 15, three icons carry 8, 8 and 9.
std::vector<int> ResourceView::IconShares(int value, int minAddedValueAtOneTime, int maxSpawnCount) {
    std::vector<int> shares;
    // Also keeps the divisions below from dividing by zero: past this line the icon count is at
    // least 1.
    if (value <= 0 || minAddedValueAtOneTime <= 0 || maxSpawnCount <= 0) return shares;
    // Single precision, as the counter has always counted: the shares of large amounts depend on it.
    const float count = std::ceil(static_cast<float>(value) / static_cast<float>(minAddedValueAtOneTime));
    const int n = std::min(static_cast<int>(count), maxSpawnCount);
    const int share = static_cast<int>(std::floor(static_cast<float>(value) / static_cast<float>(n)));
    shares.assign(static_cast<size_t>(n), share);
    shares.back() = value - share * (n - 1);
    return shares;
}

void ResourceView::Awake() {
    // A second view neither replaces the instance nor touches the kinds source, and OnDestroy
    // clears both only for the view that holds the instance.
    if (!SharedInstanceRef()) {
        SharedInstanceRef() = this;
        ResourceHandler::SetKindsSource(this, this);
    }
}

void ResourceView::OnDestroy() {
    if (SharedInstanceRef() == this) {
        SharedInstanceRef().Reset();
        ResourceHandler::SetKindsSource(this, nullptr);
    }
}

std::optional<ResourceView::ResourceType> ResourceView::ResourceKindAt(size_t index) const {
    // An empty record slot answers nullopt just like an index past the end, because
    // ResourceKindCount counts empty slots too.
    if (index >= _allResourceData.size() || !_allResourceData[index]) return std::nullopt;
    return _allResourceData[index]->Type();
}

void ResourceView::OnEnable() {
    ResourceHandler::OnValueAdded.Subscribe(this, &ResourceView::AddResourceCount);
    ResourceHandler::OnValueSet.Subscribe(this, &ResourceView::SetResourceCount);
    ResourceHandler::OnValueSubtracted.Subscribe(this, &ResourceView::SubtractResource);
}

void ResourceView::OnDisable() {
    ResourceHandler::OnValueAdded.Unsubscribe(this, &ResourceView::AddResourceCount);
    ResourceHandler::OnValueSet.Unsubscribe(this, &ResourceView::SetResourceCount);
    ResourceHandler::OnValueSubtracted.Unsubscribe(this, &ResourceView::SubtractResource);
}

void ResourceView::Start() {
    // Whatever the scene placed under the counters' parent is a stand-in; the counters are made per kind.
    if (Transform* parent = _resourceViewElementParent.Get()) {
        // The walk by index counts on Destroy leaving the child list as it is during the loop;
        // removing children at once would shift the rest and skip some.
        for (size_t i = 0; i < parent->childCount(); ++i) Destroy(&parent->GetChild(i)->gameObject());
    }
    // Comes after the loop, so a counter made in answer to a loaded value is not among the
    // children destroyed.
    ResourceHandler::LoadAllData();
}

void ResourceView::AddResourceCount(ResourceType type, int value) {
    AddResourceCount(GetElement(type), value);
}

void ResourceView::SubtractResource(ResourceType type, int value) {
    if (ResourceViewElement* element = GetElement(type)) element->SubtractResource(value);
}

void ResourceView::SetResourceCount(ResourceType type, int value) {
    if (ResourceViewElement* element = GetElement(type)) element->SetResourceCount(value);
}

std::shared_ptr<const ResourceData> ResourceView::GetResourceData(ResourceType type) const {
    for (const auto& data : _allResourceData)
        if (data && data->Type() == type) return data;
    return nullptr;
}

ResourceViewElement* ResourceView::FindElement(ResourceType type) const {
    for (const Ref<ResourceViewElement>& element : _resourceViewElements)
        if (ResourceViewElement* e = element.Get(); e && e->Type() == type) return e;
    return nullptr;
}

ResourceViewElement* ResourceView::GetElement(ResourceType type) {
    if (ResourceViewElement* e = FindElement(type)) return e;
    if (!_resourceViewElementPrefab) return nullptr;
    GameObject* object = _resourceViewElementPrefab->Instantiate(_resourceViewElementParent.Get());
    auto* element = object->GetComponent<ResourceViewElement>();
    if (!element) {
        Log::Error("ResourceView: the counter template '{}' has no ResourceViewElement on its root",
                   _resourceViewElementPrefab->name());
        DestroyImmediate(object);
        return nullptr;
    }
    // The record is null for a kind that has none, so the kind is passed separately.
    element->Init(GetResourceData(type), _autoHide, type);
    object->SetName(std::string(Enums::ToString(type)) + " View Element");
    _resourceViewElements.push_back(element);
    return element;
}

void ResourceView::AddResourceCount(ResourceViewElement* viewElement, int value) {
    if (!viewElement) return;
    StartRoutine(AddResourceCountCor(viewElement, value));
}

// Takes a Ref because the counter can be destroyed during the one-frame wait; it is looked up
// again afterwards.
Routine ResourceView::AddResourceCountCor(Ref<ResourceViewElement> viewElement, int value) {
    if (ResourceViewElement* element = viewElement.Get()) element->SetCanvasShow(true);
    co_await NextFrame{};
    ResourceViewElement* element = viewElement.Get();
    if (!element) co_return;
    if (!_resourceFly) {
        element->AddResource(value);
        co_return;
    }
    const std::vector<int> shares = IconShares(value, _minAddedValueAtOneTime, _maxSpawnCount);
    if (shares.empty()) co_return;

    const std::shared_ptr<const ResourceData> data = GetResourceData(element->Type());
    auto batchIcons = std::make_shared<std::vector<Ref<Image>>>();
    Sequence batch = Sequence::Create();
    for (int share : shares) {
        Image* icon = GetFlyResource(data.get());
        if (!icon) break;
        Transform& t = icon->transform();
        // An icon from the idle list may still be shrinking from its last landing, and that
        // tween's completion would switch it off in mid-flight.
        Tweens::Kill(t);
        batchIcons->push_back(icon);
        t.SetLocalScale(Vec3(0.0f));
        t.SetLocalPosition(RandomInsideCircle(_randomRadius));
        icon->gameObject().SetActive(true);

        // The landing point is read now: a counter that moves meanwhile is not followed.
        const Vec3 destination = element->ResourceIconPosition();
        Ref<Image> iconRef(icon);
        // Growing and flying start together after the delay, so an icon lands 0.7 to 1.0 seconds
        // after launch.
        _flySequence = Sequence::Create()
                           .AppendInterval(Random::Global().Range(kMinFlyDelay, kMaxFlyDelay))
                           .Append(DOScale(t, 1.0f, kGrowSeconds).SetEase(Ease::OutCirc))
                           .Join(DOMove(t, destination, kFlySeconds).SetEase(Ease::InBack))
                           .OnComplete([this, iconRef, viewElement, share] {
                               if (Image* landed = iconRef.Get()) {
                                   Ref<Transform> parent = _resourceParent;
                                   // The shrink runs outside the flight sequence, so the count,
                                   // haptic and sound do not wait for it.
                                   DOScale(landed->transform(), 0.0f, kShrinkSeconds)
                                       .SetEase(Ease::InCirc)
                                       .OnComplete([iconRef, parent] {
                                           Image* done = iconRef.Get();
                                           if (!done) return;
                                           done->gameObject().SetActive(false);
                                           done->transform().SetParent(parent.Get());
                                       });
                               }
                               if (ResourceViewElement* counter = viewElement.Get())
                                   counter->AddResource(share);
                               MyVibration::Haptic(MyHapticTypes::LightImpact);
                               MySound::Play(MySoundTypes::CoinLanded);
                           });
        batch.Join(_flySequence);
    }
    batch.SetTarget(transform()).OnComplete([this, batchIcons] {
        // Icons go back only when the slowest flight of the batch is done, so another addition
        // meanwhile takes or spawns different ones.
        for (const Ref<Image>& ref : *batchIcons) {
            Image* icon = ref.Get();
            if (!icon) continue;
            icon->gameObject().SetActive(false);
            icon->transform().SetLocalPosition(Vec3(0.0f));
            _flyResources.push_back(ref);
        }
    });
}

void ResourceView::SpawnResource() {
    if (!_resourceViewPrefab) return;
    GameObject* object = _resourceViewPrefab->Instantiate(_resourceParent.Get());
    auto* image = object->GetComponent<Image>();
    if (!image) {
        Log::Error("ResourceView: the flying icon template '{}' has no Image on its root",
                   _resourceViewPrefab->name());
        DestroyImmediate(object);
        return;
    }
    // Stays inactive while idle; the launch sets scale and position before activating it, so it
    // does not flash at its old place.
    object->SetActive(false);
    object->transform().SetLocalPosition(Vec3(0.0f));
    _flyResources.push_back(image);
}

Image* ResourceView::GetFlyResource(const ResourceData* resourceData) {
    while (!_flyResources.empty() && !_flyResources.back()) _flyResources.pop_back();
    // A spawned icon goes to the back of the list, where the lines below take it; a list still
    // empty means no template or one without an Image.
    if (_flyResources.empty()) SpawnResource();
    if (_flyResources.empty()) return nullptr;
    Image* icon = _flyResources.back().Get();
    _flyResources.pop_back();
    if (resourceData) icon->SetSprite(resourceData->ResourceIcon());
    return icon;
}

}  // namespace horde
