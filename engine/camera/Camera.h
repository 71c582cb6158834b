#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"

namespace horde {

// A perspective camera. It looks along its transform's forward (+Z), with +X to the right of the picture and
// +Y up; the transform's scale is ignored. Screen points are pixels of the Screen with the origin at the
// bottom left; the z of a screen point is the depth in world units along the camera's forward.
class Camera : public Component {
    HORDE_COMPONENT(Camera)
public:
    // The enabled camera flagged main, or nullptr. Cached; looked up again among the enabled cameras only
    // when the cached one was destroyed, disabled or lost its flag.
    static Camera* main();
    // Enabled cameras, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    bool isMain() const { return _isMain; }
    void SetIsMain(bool value) { _isMain = value; }

    // Vertical, in degrees; kept inside 0.01..179.
    float fieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees);
    // World units in front of the camera; near is kept above 0 and far above near.
    float nearClipPlane() const { return _near; }
    float farClipPlane() const { return _far; }
    void SetClipPlanes(float nearPlane, float farPlane);

    Color backgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(Color color) { _backgroundColor = color; }

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // x, y in pixels; z = depth along the camera's forward (negative behind the camera).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // `screen.z` is the depth along the camera's forward at which the point is taken.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // From the near plane through the pixel, unit direction.
    Ray ScreenPointToRay(const Vec2& screen) const;

    // For the renderer: world to eye space in the usual graphics convention (eye looks down -Z), and the
    // perspective projection to clip space (depth -1..1).
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float TanHalfFov() const;

    bool _isMain = false;
    float _fieldOfView = 60.0f;
    float _near = 0.3f;
    float _far = 1000.0f;
    Color _backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
};

}  // namespace horde
