#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerEnterHandler.h"
#include "engine/ui/IPointerExitHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace horde {

class Button;
class Canvas;
class Graphic;
class TouchScreen;

// Turns the first touch into pointer events on interface elements, once a frame in OnInput (after the
// TouchScreen, which it creates first so that it runs first).
//
// Hits: only registered graphics count (they register while enabled on active objects), with raycastTarget
// set, under canvases that are all enabled, outside any canvas group that does not block rays, and whose
// rectangle contains the point. The topmost wins: screen canvases over world canvases, then the higher
// sorting order, then (world canvases) the nearer one, then hierarchy order (children over parents, later
// siblings over earlier).
//
// Events: a touch that begins sends enter to the hit object and its ancestors, then down to the nearest
// object up from the hit that has a down handler. Each frame the finger is down the point is hit again, and
// enter / exit go to the objects it comes over / leaves. When the finger lifts: up to the object that took
// the press, click to it too if the nearest click handler under the finger is that same object and no canvas
// group above forbids interaction, then exit to everything still hovered. A cancelled touch gets up and exit
// but no click.
class EventSystem : public EngineSystem {
public:
    EventSystem();

    // The running engine's EventSystem, or nullptr if nothing created it yet.
    static EventSystem* current();

    // Every element under `screen` (pixels), topmost first. `results` is cleared first.
    void RaycastAll(Vec2 screen, std::vector<RaycastResult>& results) const;
    bool IsPointerOverUI(Vec2 screen) const;
    // The nearest object with an enabled click handler at or above the topmost element under `screen`.
    GameObject* ClickTargetAt(Vec2 screen) const;

    // The finger being followed, or nullptr when none is down.
    const PointerEventData* currentPointer() const { return _pressed ? &_pointer : nullptr; }

    SystemPhase Phase() const override { return SystemPhase::Interface; }
    void OnInput() override;

    // Registries kept by the components themselves (OnEnable / OnDisable), so nothing searches the scene.
    void Register(Graphic& graphic);
    void Unregister(Graphic& graphic);
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    void Register(Button& button);
    void Unregister(Button& button);
    const std::vector<Graphic*>& graphics() const { return _graphics; }
    const std::vector<Canvas*>& canvases() const { return _canvases; }
    const std::vector<Button*>& buttons() const { return _buttons; }

    // Handler dispatch. `HasHandler`: an enabled component of `object` implements H.
    template <class H>
    static bool HasHandler(const GameObject& object) {
        for (const auto& c : object.components())
            if (c->isActiveAndEnabled() && detail::CastComponent<H>(c.get())) return true;
        return false;
    }
    // The nearest object at or above `start` with a handler H, or nullptr.
    template <class H>
    static GameObject* GetEventHandler(GameObject* start) {
        for (GameObject* o = start; o; o = o->parent())
            if (HasHandler<H>(*o)) return o;
        return nullptr;
    }
    // Calls `method` on every enabled H of `target`; stops if a handler destroys the object. True if any was
    // called.
    template <class H>
    static bool Execute(GameObject& target, void (H::*method)(const PointerEventData&),
                        const PointerEventData& data) {
        const Ref<GameObject> alive(&target);
        bool any = false;
        // Index loop: a handler may add or remove components.
        for (size_t i = 0; alive && i < target.components().size(); ++i) {
            Component* c = target.components()[i].get();
            if (!c->isActiveAndEnabled()) continue;
            if (H* handler = detail::CastComponent<H>(c)) {
                any = true;
                (handler->*method)(data);
            }
        }
        return any;
    }
    // Execute on the nearest object at or above `start` (may be nullptr) with a handler H; returns that
    // object, as a reference since the handler may destroy it.
    template <class H>
    static Ref<GameObject> ExecuteHierarchy(GameObject* start, void (H::*method)(const PointerEventData&),
                                            const PointerEventData& data) {
        const Ref<GameObject> target = GetEventHandler<H>(start);
        if (GameObject* t = target.Get()) Execute<H>(*t, method, data);
        return target;
    }

private:
    GameObject* TopHit(Vec2 screen);
    void Press(const Vec2& position, int fingerId);
    void Move(const Vec2& position);
    void Release(const Vec2& position, bool canceled);
    // Sends exit / enter so that the hovered chain becomes `hit` and its ancestors.
    void UpdateHover(GameObject* hit);

    TouchScreen* _touchScreen;  // a service created before this one, so destroyed after it
    std::vector<Graphic*> _graphics;
    std::vector<Canvas*> _canvases;
    std::vector<Button*> _buttons;

    bool _pressed = false;
    PointerEventData _pointer;
    std::vector<Ref<GameObject>> _hovered;  // the hit object first, then its ancestors
    std::vector<Ref<GameObject>> _chain;
    mutable std::vector<RaycastResult> _results;
};

}  // namespace horde
