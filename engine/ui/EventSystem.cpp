/*
 * Finds what lies under a finger and turns one tracked touch into enter, exit, down, up and click
 * calls. Graphics, canvases and buttons sit in registration lists; RaycastAll tests the graphics
 * and sorts the hits topmost first, and the front one drives the rest. OnInput lays out the
 * canvases before it reads touches, since hits depend on their placement, and then runs Press,
 * Move or Release, which share _pointer, _pressed and the hovered chain. Handlers can destroy
 * objects, so what must outlast a call is held in a Ref.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cassert>

#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/TouchScreen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace horde {

namespace {

int Depth(const GameObject* o) {
    int depth = 0;
    for (; o->parent(); o = o->parent()) ++depth;
    return depth;
}

int SceneIndex(const GameObject& root) {
    const auto& scenes = Engine::Current().world().scenes();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].get() == root.scene()) return static_cast<int>(i);
    return -1;
}

// True when `a` comes after `b` in a depth-first walk of the scenes, so `a` is drawn over `b`: children after
// their parents, later siblings after earlier ones.
bool ComesAfter(const GameObject* a, const GameObject* b) {
    int depthA = Depth(a), depthB = Depth(b);
    const GameObject* pa = a;
    const GameObject* pb = b;
    // Lift the deeper one to the level of the other: with depths 4 and 2, `pa` climbs two steps
    // and `pb` none.
    for (int d = depthA; d > depthB; --d) pa = pa->parent();
    for (int d = depthB; d > depthA; --d) pb = pb->parent();
    if (pa == pb) return depthA > depthB;  // one contains the other
    // At equal depth both climb together until they are siblings, or both are roots with a null
    // parent, so neither can run past its root.
    while (pa->parent() != pb->parent()) {
        pa = pa->parent();
        pb = pb->parent();
    }
    // Roots of different scenes have no common sibling order, so the scenes' order decides.
    if (!pa->parent() && pa->scene() != pb->scene()) return SceneIndex(*pa) > SceneIndex(*pb);
    return pa->transform().GetSiblingIndex() > pb->transform().GetSiblingIndex();
}

// Sort order for hits, true when `a` goes in front: screen canvases first, then the higher sorting
// order, then the nearer world canvas, then the hierarchy.
bool DrawnAbove(const RaycastResult& a, const RaycastResult& b) {
    if (a.screenSpace != b.screenSpace) return a.screenSpace;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Per canvas, not per hit: a per-hit distance would break the ordering between elements of one canvas.
    if (!a.screenSpace && a.canvasDistance != b.canvasDistance) return a.canvasDistance < b.canvasDistance;
    const GameObject* ga = a.gameObject.Get();
    const GameObject* gb = b.gameObject.Get();
    // Two graphics on one object: the one added later draws last.
    if (ga == gb) return World::SequenceOf(*a.graphic.Get()) > World::SequenceOf(*b.graphic.Get());
    return ComesAfter(ga, gb);
}

bool InChain(const std::vector<Ref<GameObject>>& chain, const GameObject* object) {
    return std::any_of(chain.begin(), chain.end(),
                       [&](const Ref<GameObject>& r) { return r.Get() == object; });
}

template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
    assert(std::find(list.begin(), list.end(), &item) == list.end() &&
           "registered twice with the EventSystem; only the component's own OnEnable registers it");
    // Where assert is compiled out this still keeps out a second entry, which would make a graphic
    // show up twice in a raycast.
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

}  // namespace

EventSystem::EventSystem() : _touchScreen(&Engine::Current().Service<TouchScreen>()) {
    _graphics.reserve(64);
    _canvases.reserve(8);
    _buttons.reserve(32);
    _hovered.reserve(16);
    _chain.reserve(16);
    _results.reserve(16);
}

EventSystem* EventSystem::current() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->FindService<EventSystem>() : nullptr;
}

void EventSystem::Register(Graphic& graphic) {
    AddOnce(_graphics, graphic);
}
void EventSystem::Unregister(Graphic& graphic) {
    std::erase(_graphics, &graphic);
}
void EventSystem::Register(Canvas& canvas) {
    AddOnce(_canvases, canvas);
}
void EventSystem::Unregister(Canvas& canvas) {
    std::erase(_canvases, &canvas);
}
void EventSystem::Register(Button& button) {
    AddOnce(_buttons, button);
}
void EventSystem::Unregister(Button& button) {
    std::erase(_buttons, &button);
}

namespace {

// The root canvas of a graphic that is drawn (the first canvas of every object above it enabled) and takes
// raycasts (no enabled first canvas group above it lets them through), else null: Canvas::RootOf,
// Canvas::IsDrawnUnderCanvases and CanvasGroup::AllowsRaycasts in one walk up the tree. A raycast visits
// every graphic of the scene (a crowd's HP bars among them) while a finger is down.
Canvas* RaycastRootOf(const GameObject& object) {
    Canvas* root = nullptr;
    for (const GameObject* o = &object; o; o = o->parent()) {
        bool canvasSeen = false;
        bool groupSeen = false;
        for (const auto& component : o->components()) {
            Component* c = component.get();
            if (!canvasSeen) {
                if (auto* canvas = detail::CastComponent<Canvas>(c)) {
                    canvasSeen = true;
                    if (!canvas->enabled()) return nullptr;
                    // Replaced by each higher canvas on the way up, so the topmost one is what
                    // returns.
                    root = canvas;
                    continue;
                }
            }
            if (!groupSeen) {
                if (auto* group = detail::CastComponent<CanvasGroup>(c)) {
                    groupSeen = true;
                    if (group->enabled() && !group->blocksRaycasts()) return nullptr;
                }
            }
        }
    }
    return root;
}

}  // namespace

// The graphic's own flags are tested first, then the walk up the tree, then the rectangle.
// `results` is emptied and refilled, so hits from an earlier call are gone.
void EventSystem::RaycastAll(Vec2 screen, std::vector<RaycastResult>& results) const {
    results.clear();
    for (Graphic* graphic : _graphics) {
        if (!graphic->raycastTarget() || !graphic->isActiveAndEnabled()) continue;
        GameObject& object = graphic->gameObject();
        Canvas* root = RaycastRootOf(object);
        if (!root) continue;
        const RectTransform* rect = graphic->rectTransform();
        float distance = 0;
        if (!rect || !rect->ContainsScreenPoint(screen, *root, &distance)) continue;
        RaycastResult hit;
        hit.graphic = graphic;
        hit.gameObject = &object;
        hit.rootCanvas = root;
        hit.sortingOrder = root->sortingOrder();
        hit.screenSpace = root->renderMode() == RenderMode::ScreenSpaceOverlay;
        hit.distance = distance;
        if (!hit.screenSpace)
            if (const Camera* camera = root->eventCamera())
                hit.canvasDistance =
                    glm::length(root->transform().position() - camera->transform().position());
        results.push_back(hit);
    }
    std::sort(results.begin(), results.end(), DrawnAbove);
}

bool EventSystem::IsPointerOverUI(Vec2 screen) const {
    RaycastAll(screen, _results);
    return !_results.empty();
}

GameObject* EventSystem::ClickTargetAt(Vec2 screen) const {
    RaycastAll(screen, _results);
    // Only the front hit is asked for a handler; a graphic on top hides the click targets of those
    // beneath it even if it leads to none.
    return _results.empty() ? nullptr
                            : GetEventHandler<IPointerClickHandler>(_results.front().gameObject.Get());
}

GameObject* EventSystem::TopHit(Vec2 screen) {
    RaycastAll(screen, _results);
    return _results.empty() ? nullptr : _results.front().gameObject.Get();
}

void EventSystem::OnInput() {
    // A screen canvas follows the screen size; only the registered ones are visited.
    for (size_t i = 0; i < _canvases.size(); ++i) _canvases[i]->Layout();

    if (_pressed) {
        const Touch* tracked = nullptr;
        for (const Touch& t : _touchScreen->touches())
            if (t.fingerId == _pointer.pointerId) tracked = &t;
        if (!tracked) {
            // The finger vanished without an end (the touch screen was reset): treat it as cancelled.
            Release(_pointer.position, true);
        } else if (tracked->phase == TouchPhase::Ended || tracked->phase == TouchPhase::Canceled) {
            Release(tracked->position, tracked->phase == TouchPhase::Canceled);
        } else {
            Move(tracked->position);
        }
    }
    // Not an else: a release above clears `_pressed`, so a new touch can be pressed in the same
    // step. Only the first touch, in its Began phase, starts a press; a finger already down is not
    // picked up midway.
    if (!_pressed && _touchScreen->touchCount() > 0) {
        const Touch first = _touchScreen->GetTouch(0);
        if (first.phase == TouchPhase::Began) Press(first.position, first.fingerId);
    }
}

void EventSystem::Press(const Vec2& position, int fingerId) {
    _pressed = true;
    _pointer = PointerEventData{};
    _pointer.pointerId = fingerId;
    _pointer.position = position;
    _pointer.pressPosition = position;
    GameObject* hit = TopHit(position);
    _pointer.pointerEnter = hit;
    _pointer.rawPointerPress = hit;
    _pointer.eligibleForClick = true;
    // Hover is updated before the down handlers run, so an object gets its enter call before its
    // down call.
    UpdateHover(hit);
    // Held as a reference: the down handler may destroy the object it runs on.
    Ref<GameObject> pressed = ExecuteHierarchy<IPointerDownHandler>(
        _pointer.rawPointerPress.Get(), &IPointerDownHandler::OnPointerDown, _pointer);
    // With no down handler, the click handler is remembered instead, so an object that handles
    // only clicks can still match in Release. `rawPointerPress` is read again because its object
    // may be gone by now.
    if (!pressed && _pointer.rawPointerPress)
        pressed = GetEventHandler<IPointerClickHandler>(_pointer.rawPointerPress.Get());
    _pointer.pointerPress = pressed;
}

// `pointerPress` is left alone, so a finger that leaves and comes back can still click.
void EventSystem::Move(const Vec2& position) {
    _pointer.delta = position - _pointer.position;
    _pointer.position = position;
    GameObject* hit = TopHit(position);
    _pointer.pointerEnter = hit;
    UpdateHover(hit);
}

void EventSystem::Release(const Vec2& position, bool canceled) {
    _pointer.delta = position - _pointer.position;
    _pointer.position = position;
    GameObject* hit = TopHit(position);
    _pointer.pointerEnter = hit;
    // The up handler may destroy the object under the finger; the Ref then gives null.
    const Ref<GameObject> underFinger = hit;
    if (GameObject* pressed = _pointer.pointerPress.Get())
        Execute<IPointerUpHandler>(*pressed, &IPointerUpHandler::OnPointerUp, _pointer);
    // Read again after the up handler for the same reason.
    GameObject* pressed = _pointer.pointerPress.Get();
    GameObject* clickTarget =
        underFinger ? GetEventHandler<IPointerClickHandler>(underFinger.Get()) : nullptr;
    // A click needs the finger to come up over the same handler it went down on; a cancelled touch
    // gets the up call but no click.
    if (!canceled && pressed && pressed == clickTarget && _pointer.eligibleForClick &&
        CanvasGroup::AllowsInteraction(*pressed))
        Execute<IPointerClickHandler>(*pressed, &IPointerClickHandler::OnPointerClick, _pointer);
    _pointer.eligibleForClick = false;
    _pointer.pointerEnter.Reset();
    // A lifted finger hovers nothing, so the objects still hovered get their exit call.
    UpdateHover(nullptr);
    _pointer.pointerPress.Reset();
    _pointer.rawPointerPress.Reset();
    _pressed = false;
}

// Compares the old and new chains from hit object to root and calls only where they differ. Going
// from child A to child B of one panel, A exits and B enters, while the panel, in both chains,
// gets neither.
void EventSystem::UpdateHover(GameObject* hit) {
    _chain.clear();
    for (GameObject* o = hit; o; o = o->parent()) _chain.emplace_back(o);
    for (const Ref<GameObject>& was : _hovered) {
        GameObject* o = was.Get();
        if (o && !InChain(_chain, o))
            Execute<IPointerExitHandler>(*o, &IPointerExitHandler::OnPointerExit, _pointer);
    }
    for (const Ref<GameObject>& now : _chain) {
        GameObject* o = now.Get();
        if (o && !InChain(_hovered, o))
            Execute<IPointerEnterHandler>(*o, &IPointerEnterHandler::OnPointerEnter, _pointer);
    }
    // The new chain becomes the hovered one; the old vector is kept for its storage.
    _hovered.swap(_chain);
    _chain.clear();
}

}  // namespace horde
