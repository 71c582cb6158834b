#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace horde {

class Canvas;
class Graphic;

// One interface element under a screen point, as EventSystem::RaycastAll lists them (topmost first).
struct RaycastResult {
    Ref<Graphic> graphic;
    Ref<GameObject> gameObject;
    Canvas* rootCanvas = nullptr;  // valid while the scene is unchanged; read it at once
    int sortingOrder = 0;          // of the root canvas
    bool screenSpace = true;       // on a screen canvas (drawn over every world canvas)
    float distance = 0;  // world units from the camera to the hit on a world canvas, 0 on a screen canvas
    float canvasDistance = 0;  // world units from the camera to the root canvas's origin (world canvases)
};

}  // namespace horde
