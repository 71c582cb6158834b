#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace horde {

// The built-in low-poly meshes that MeshRenderer's kinds name, generated once into one vertex and one index
// list. Each vertex carries a part: 0 takes the renderer's base colour, 1 its detail colour, 2 a world-space
// checker of the two.
class MeshLibrary {
public:
    enum Kind : uint8_t {
        Box,
        Sphere,
        Capsule,
        Cylinder,
        Cone,
        Plane,
        Disc,
        Humanoid,
        HumanoidReach,
        Bush,
        Checker,
        Tile,
        Count
    };
    struct Vertex {
        Vec3 position;
        Vec3 normal;  // smooth; the outline pushes along it (lighting uses flat face normals)
        float part;
    };
    struct Range {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        Vec3 boundsMin{0};
        Vec3 boundsMax{0};
    };

    MeshLibrary();

    // The kind of a MeshRenderer's name; unknown names draw as a box.
    static Kind KindOf(std::string_view name);
    static std::string_view NameOf(Kind kind);

    const std::vector<Vertex>& vertices() const { return _vertices; }
    const std::vector<uint32_t>& indices() const { return _indices; }
    const Range& range(Kind kind) const { return _ranges[kind]; }

private:
    void Begin(Kind kind);
    void End(Kind kind);
    void AddBox(Vec3 center, Vec3 size, float part);
    void AddSphere(Vec3 center, float radius, float part, int segments = 12, int rings = 8);
    void AddCapsule(Vec3 bottom, Vec3 top, float radius, float part, int segments = 12);
    void AddCylinder(float radius, float bottom, float top, float topRadius, float part, int segments = 14);
    void AddDisc(float radius, float part, int segments = 24);
    void AddTile();

    std::vector<Vertex> _vertices;
    std::vector<uint32_t> _indices;
    Range _ranges[Count];
    uint32_t _rangeStart = 0;
};

}  // namespace horde
