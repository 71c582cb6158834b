#include "game/ui/ResourceViewElement.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tweens.h"
#include "game/common/ResourceHandler.h"

namespace horde {

namespace {
constexpr float kIconPopScale = 1.15f;
constexpr float kIconPopUpSeconds = 0.1f;
constexpr float kIconPopDownSeconds = 0.3f;
}  // namespace

void ResourceViewElement::Init(std::shared_ptr<const ResourceData> resourceData, bool autoHide,
                               ResourceType type) {
    // Stored before the two calls below: SetIcon reads the sprite from the record, and
    // UpdateResourceCount asks Type(), which prefers the record's type to _type.
    _resourceData = std::move(resourceData);
    _autoHide = autoHide;
    _type = type;
    SetIcon();
    UpdateResourceCount();
}

void ResourceViewElement::SetIcon() {
    if (!_resourceData) return;
    if (Image* icon = _resourceIcon.Get()) icon->SetSprite(_resourceData->ResourceIcon());
}

void ResourceViewElement::UpdateResourceCount() {
    _currentResourceCount = ResourceHandler::GetResourceCount(Type());
    _owedToFigure = 0;
    RefreshText();
}

void ResourceViewElement::AddResource(int value) {
    // Coins that land after a spend took more than was shown first repay what the figure could not go below.
    const int repaid = std::min(value, _owedToFigure);
    _owedToFigure -= repaid;
    _currentResourceCount = math::AddSaturated(_currentResourceCount, value - repaid);
    ScaleIcon();
    RefreshText();
}

// A spend of coins still in flight: the store had them, the figure has not counted them yet. It stops at 0
// and the rest is owed by the coins on their way, so it never shows money the store never held.
void ResourceViewElement::SubtractResource(int value) {
    const int taken = std::clamp(value, 0, std::max(_currentResourceCount, 0));
    _currentResourceCount -= taken;
    _owedToFigure = math::AddSaturated(_owedToFigure, value - taken);
    ScaleIcon();
    RefreshText();
}

void ResourceViewElement::SetResourceCount(int value) {
    _currentResourceCount = value;
    _owedToFigure = 0;
    RefreshText();
}

void ResourceViewElement::RefreshText() {
    if (Text* text = _resourceCountText.Get()) text->SetText(std::to_string(_currentResourceCount));
    SetCanvasShow(false);
}

void ResourceViewElement::SetCanvasShow(bool force) {
    // With auto-hide on, taking 5 from 5 leaves 0 and deactivates the object; a later addition of
    // 10 activates it again.
    gameObject().SetActive(!_autoHide || force || _currentResourceCount > 0);
}

void ResourceViewElement::ScaleIcon() {
    Image* icon = _resourceIcon.Get();
    if (!icon) return;
    Transform& target = icon->transform();
    // Icons can land faster than a pop lasts, so the running one is stopped before it can pull
    // against the new scale.
    Tweens::Kill(target);
    Ref<Transform> ref(&target);
    // The fall back to 1 starts when the rise ends; the Ref covers an icon destroyed in between.
    DOScale(target, kIconPopScale, kIconPopUpSeconds).SetEase(Ease::OutQuint).OnComplete([ref] {
        if (Transform* t = ref.Get()) DOScale(*t, 1.0f, kIconPopDownSeconds);
    });
}

Vec3 ResourceViewElement::ResourceIconPosition() const {
    if (Image* icon = _resourceIcon.Get()) return icon->transform().position();
    return transform().position();
}

}  // namespace horde
