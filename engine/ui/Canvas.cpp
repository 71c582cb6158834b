/*
 * Fits a screen root canvas to the screen and answers which canvases govern an object. Enabling, a
 * mode change and a content scale change all lead to Layout, which derives the Transform and
 * rectangle from the screen size and scale factor. SetScaleFactor only stores its value, which
 * shows at the next Layout. Canvas lookups walk the parents on each call and cache nothing, so
 * they follow reparenting.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace horde {

void Canvas::SetRenderMode(RenderMode mode) {
    _renderMode = mode;
    // An inactive canvas only stores the mode; OnEnable lays it out later.
    if (isActiveAndEnabled()) Layout();
}

Camera* Canvas::worldCamera() const {
    return _worldCamera.Get();
}

void Canvas::SetWorldCamera(Camera* camera) {
    _worldCamera = camera;
}

Camera* Canvas::eventCamera() const {
    if (_renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    if (Camera* own = _worldCamera.Get()) return own;
    return Camera::main();
}

float Canvas::scaleFactor() const {
    if (const auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->ScaleFactorFor(Screen::size());
    return _scaleFactor;
}

void Canvas::SetScaleFactor(float factor) {
    // Zero, negative and non-finite factors leave the old one in place, because Layout divides by
    // the scale.
    if (std::isfinite(factor) && factor > 0.0f) _scaleFactor = factor;
}

void Canvas::SetContentScale(float scale) {
    // NaN has to be stopped here: std::max(NaN, 0) would return the NaN.
    if (!std::isfinite(scale)) return;
    _contentScale = std::max(scale, 0.0f);
    if (isActiveAndEnabled()) Layout();
}

Canvas* Canvas::RootOf(const GameObject& object) {
    Canvas* root = nullptr;
    // Keeps overwriting `root` on the way up, so the last canvas found, the topmost, wins.
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

bool Canvas::IsDrawnUnderCanvases(const GameObject& object) {
    bool any = false;
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (auto* c = o->GetComponent<Canvas>()) {
            if (!c->enabled()) return false;
            any = true;
        }
    }
    return any;
}

bool Canvas::isRootCanvas() const {
    return RootOf(gameObject()) == this;
}

Canvas* Canvas::rootCanvas() const {
    return RootOf(gameObject());
}

namespace {

// Lists parents before their descendants; a child without a RectTransform is skipped but still
// searched.
void CollectPlaced(const GameObject& object, std::vector<std::pair<RectTransform*, Vec2>>& out) {
    for (const auto& child : object.children()) {
        if (auto* rect = child->GetComponent<RectTransform>())
            out.emplace_back(rect, rect->anchoredPosition());
        CollectPlaced(*child, out);
    }
}

}  // namespace

void Canvas::Layout() {
    if (_renderMode != RenderMode::ScreenSpaceOverlay || !isRootCanvas()) return;
    const float scale = scaleFactor();
    const Vec2 screen = Screen::size();
    Transform& t = transform();
    t.SetPosition(Vec3(screen * 0.5f, 0));
    t.SetRotation(math::Identity());
    // Content scale stays out of the rectangle's size: on a 1080x1920 screen with scale 2 the size
    // is 540x960, and a content scale of 0.5 draws it over 540x960 pixels.
    t.SetLocalScale(Vec3(scale * _contentScale));
    RectTransform& r = RectTransform::Ensure(gameObject());
    const Vec2 size = screen / scale;
    if (r.anchorMin() == Vec2(0) && r.anchorMax() == Vec2(0) && r.pivot() == Vec2(0.5f) &&
        r.sizeDelta() == size)
        return;
    // Elements placed before the canvas had this size (content sets every field before anything wakes) keep
    // their offsets from their anchors, not their local positions: saved top down before the resize, set
    // again top down after it, so each parent is in place before its children.
    std::vector<std::pair<RectTransform*, Vec2>> placed;
    CollectPlaced(gameObject(), placed);
    r.SetAnchors(Vec2(0), Vec2(0));
    r.SetPivot(Vec2(0.5f));
    r.SetSizeDelta(size);
    for (auto& [element, anchored] : placed) element->SetAnchoredPosition(anchored);
}

void Canvas::Awake() {
    RectTransform::Ensure(gameObject());
}

void Canvas::OnEnable() {
    Engine::Current().Service<EventSystem>().Register(*this);
    Layout();
}

void Canvas::OnDisable() {
    // FindService can return null, in which case there is nothing to unregister from.
    if (auto* events = Engine::Current().FindService<EventSystem>()) events->Unregister(*this);
}

}  // namespace horde
