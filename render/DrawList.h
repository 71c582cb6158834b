#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "render/MeshLibrary.h"
#include "render/UiBatch.h"

namespace horde {

// One frame's picture as plain data: what the scene holds, read once, in the order it is drawn. Built without
// any graphics context (the extract), drawn by the back end; every list keeps its capacity from frame to
// frame.
struct DrawList {
    struct MeshInstance {
        Mat4 model;
        Vec4 colorA;  // base colour (part 0)
        Vec4 colorB;  // detail colour (part 1)
        Vec4 extra;   // emission rgb, outline push (world units)
    };
    // A camera-facing or ground-lying quad: centre and half size (world units), colour.
    struct SpriteInstance {
        Vec4 positionSize;
        Vec4 color;
    };
    struct ColorVertex {
        Vec3 position;
        Vec4 color;
    };
    using MeshLists = std::array<std::vector<MeshInstance>, MeshLibrary::Count>;

    bool hasCamera = false;  // without one only the sky and the screen interface are drawn
    Mat4 viewProj{1.0f};
    Vec3 cameraPos{0};
    Vec3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
    Vec3 skyTop{0}, skyHorizon{0};  // the fog takes the horizon's colour
    Mat4 screenProj{1.0f};          // screen pixels, origin bottom left

    MeshLists plain;     // lit bodies, by mesh kind
    MeshLists outlined;  // lit bodies that mark the outline stencil
    MeshLists hulls;     // the outlines: unlit, pushed out along the normals
    std::vector<SpriteInstance> shadows;
    std::vector<ColorVertex> trails;  // triangles
    std::vector<SpriteInstance> particles;
    std::vector<SpriteInstance> glows;              // ground-lying soft discs, added to what is under them
    std::vector<SpriteInstance> additiveParticles;  // added to what is behind them
    std::vector<SpriteInstance> overlayParticles;   // drawn over the screen interface, through viewProj

    // World canvases (over the bodies, through viewProj) come first, then the screen canvases (screenProj).
    std::vector<UiBatch::Vertex> uiVertices;  // four per quad
    size_t worldUiQuads = 0;

    size_t uiQuads() const { return uiVertices.size() / 4; }
    size_t screenUiQuads() const { return uiQuads() - worldUiQuads; }
    void Clear();
};

}  // namespace horde
