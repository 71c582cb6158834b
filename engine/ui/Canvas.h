#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace horde {

class Camera;
class GameObject;

enum class RenderMode {
    // Drawn over the 3D view; positions are screen pixels divided by the scale factor (design pixels).
    ScreenSpaceOverlay,
    // A plane in the world, seen through a camera.
    WorldSpace,
};

// The root of a tree of interface elements. A canvas with no canvas above it is a root canvas: it decides how
// the tree is drawn and hit. A screen root canvas places itself over the screen: its Transform goes to the
// screen centre with the scale factor as scale, and its rectangle covers the screen in design pixels, so
// children's world positions are screen pixels. Disabling a canvas hides its tree (nested canvases included)
// from drawing and from hits. Root canvases draw in sortingOrder (higher on top); screen canvases draw over
// world canvases.
class Canvas : public Component {
    HORDE_COMPONENT(Canvas)
public:
    RenderMode renderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode mode);
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // World canvases: the camera that sees the canvas; empty means the main camera.
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* camera);
    // The camera screen points go through: nullptr for a screen canvas.
    Camera* eventCamera() const;

    // Screen pixels per canvas unit: from a CanvasScaler on this object when there is an enabled one.
    float scaleFactor() const;
    // Used without a CanvasScaler; kept above 0.
    void SetScaleFactor(float factor);

    // A screen root canvas's own uniform scale on top of its fit to the screen (1: fitted), about the screen
    // centre. Layout puts the Transform's scale back every frame, so a tree that grows or shrinks itself as a
    // whole (a window shrinking away) scales through here; kept finite and at least 0.
    float contentScale() const { return _contentScale; }
    void SetContentScale(float scale);

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The topmost canvas at or above `object` (enabled or not), or nullptr.
    static Canvas* RootOf(const GameObject& object);
    // True when `object` has a canvas above it (or on it) and every canvas on the way up is enabled.
    static bool IsDrawnUnderCanvases(const GameObject& object);

    // Fits a screen root canvas to the screen; run on enable and each frame by the EventSystem.
    void Layout();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    int _sortingOrder = 0;
    Ref<Camera> _worldCamera;
    float _scaleFactor = 1.0f;
    float _contentScale = 1.0f;
};

}  // namespace horde
