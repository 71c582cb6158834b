/*
 * Builds the low-poly meshes once, in the constructor, into one vertex array and one index array
 * shared by all kinds. Begin marks the end of the index array, the Add functions append shapes,
 * and End turns what was appended since into that kind's range and bounds, so one mesh can consist
 * of several shapes. Indices count from the start of the shared vertex array, so a mesh needs no
 * vertex offset. The part number in each vertex tells surfaces of a mesh apart, such as body and
 * head.
 */
#include "render/MeshLibrary.h"

#include <array>
#include <cmath>

namespace horde {

namespace {

// Indexed by Kind, so the order must follow the enum. Too many names fail to compile, but a
// missing one leaves an empty entry at the end.
constexpr std::array<std::string_view, MeshLibrary::Count> kNames = {
    "box",  "sphere",   "capsule",       "cylinder", "cone",    "plane",
    "disc", "humanoid", "humanoidReach", "bush",     "checker", "tile"};

// Any unit vector not parallel to `axis`, crossed into a frame around it.
void FrameAround(Vec3 axis, Vec3& u, Vec3& v) {
    // `axis` must have unit length. Near the vertical, up would be almost parallel to it and the
    // cross product close to zero, so X takes over: axis (0, 1, 0) gives u = (0, 0, 1), v = (1, 0,
    // 0).
    const Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    u = glm::normalize(glm::cross(helper, axis));
    v = glm::cross(axis, u);
}

}  // namespace

// The match is exact and case-sensitive; an unknown name falls back to the box.
MeshLibrary::Kind MeshLibrary::KindOf(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Kind>(i);
    return Box;
}

std::string_view MeshLibrary::NameOf(Kind kind) {
    return kind < Count ? kNames[kind] : std::string_view("box");
}

// The argument is unused: End decides the kind. With a single start mark, pairs can't be nested.
void MeshLibrary::Begin(Kind) {
    _rangeStart = static_cast<uint32_t>(_indices.size());
}

void MeshLibrary::End(Kind kind) {
    Range& r = _ranges[kind];
    r.firstIndex = _rangeStart;
    r.indexCount = static_cast<uint32_t>(_indices.size()) - _rangeStart;
    // Inverted start values that the first vertex replaces; a range without indices would keep
    // them, min above max.
    Vec3 lo(1e9f), hi(-1e9f);
    for (uint32_t i = r.firstIndex; i < r.firstIndex + r.indexCount; ++i) {
        lo = glm::min(lo, _vertices[_indices[i]].position);
        hi = glm::max(hi, _vertices[_indices[i]].position);
    }
    r.boundsMin = lo;
    r.boundsMax = hi;
}

void MeshLibrary::AddBox(Vec3 center, Vec3 size, float part) {
    const Vec3 h = size * 0.5f;
    // Faces as (normal, u, v); corners counter-clockwise seen from outside.
    const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                              {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                              {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    for (const auto& f : faces) {
        const uint32_t base = static_cast<uint32_t>(_vertices.size());
        const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Vec2& c : corners) {
            const Vec3 p = f[0] + f[1] * c.x + f[2] * c.y;  // on the unit cube, -1..1
            // The normal runs from the centre through the corner, not square to the face, so the
            // three faces meeting there agree on it: (1, 1, 1) gives about (0.58, 0.58, 0.58).
            // `size` doesn't tilt it.
            _vertices.push_back({center + p * h, glm::normalize(p), part});
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _indices.push_back(base + i);
    }
}

// Lays a grid of (segments + 1) x (rings + 1) vertices from the top pole down: 14 and 10 give 165.
// The last column repeats the first, so the index loop needs no wrap-around.
void MeshLibrary::AddSphere(Vec3 center, float radius, float part, int segments, int rings) {
    const uint32_t base = static_cast<uint32_t>(_vertices.size());
    for (int r = 0; r <= rings; ++r) {
        const float phi = math::kPi * static_cast<float>(r) / static_cast<float>(rings);  // from the top
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            _vertices.push_back({center + n * radius, n, part});
        }
    }
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
            const uint32_t b = a + stride;
            // Counter-clockwise from outside. At the poles a whole ring falls on one point, so one
            // triangle of each pair there collapses.
            for (uint32_t i : {a, a + 1, b, a + 1, b + 1, b}) _indices.push_back(i);
        }
}

// Sweeps rings from pole to pole along any axis. `bottom` and `top` are the centres of the
// hemispheres, so the radius adds to both ends: -0.5 to 0.5 with radius 0.5 is 2 tall.
void MeshLibrary::AddCapsule(Vec3 bottom, Vec3 top, float radius, float part, int segments) {
    Vec3 axis = top - bottom;
    const float length = glm::length(axis);
    // Equal ends give no direction; with up in its place the result is a sphere.
    axis = length > 0 ? axis / length : Vec3(0, 1, 0);
    Vec3 u, v;
    FrameAround(axis, u, v);
    const int half = 4;  // rings per hemisphere
    const uint32_t base = static_cast<uint32_t>(_vertices.size());
    int ringCount = 0;
    // From the bottom pole over the bottom hemisphere, then the top hemisphere up to the top pole.
    for (int hemi = 0; hemi < 2; ++hemi) {
        for (int r = 0; r <= half; ++r) {
            // Latitude runs from -90 to 0 degrees around `bottom`, then from 0 to 90 around `top`,
            // in steps of 22.5. The band between the two rings at 0 is the straight side.
            const float a = (hemi == 0 ? -1.0f : 0.0f) * math::kPi * 0.5f +
                            math::kPi * 0.5f * static_cast<float>(r) / static_cast<float>(half);
            const Vec3 c = hemi == 0 ? bottom : top;
            for (int s = 0; s <= segments; ++s) {
                const float theta = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
                const Vec3 radial = u * std::cos(theta) + v * std::sin(theta);
                const Vec3 n = radial * std::cos(a) + axis * std::sin(a);
                _vertices.push_back({c + n * radius, n, part});
            }
            ++ringCount;
        }
    }
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r + 1 < ringCount; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
            const uint32_t b = a + stride;
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) _indices.push_back(i);
        }
}

void MeshLibrary::AddCylinder(float radius, float bottom, float top, float topRadius, float part,
                              int segments) {
    // Side.
    uint32_t base = static_cast<uint32_t>(_vertices.size());
    // Tilts the normal square to the side: a cone of radius 0.5 and height 1 gets (1, 0.5) against
    // its edge (-0.5, 1). The floor on the height avoids dividing by zero.
    const float slope = (radius - topRadius) / std::max(top - bottom, 1e-4f);
    for (int s = 0; s <= segments; ++s) {
        const float theta = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
        const Vec3 radial(std::cos(theta), 0, std::sin(theta));
        const Vec3 n = glm::normalize(radial + Vec3(0, slope, 0));
        _vertices.push_back({radial * radius + Vec3(0, bottom, 0), n, part});
        _vertices.push_back({radial * topRadius + Vec3(0, top, 0), n, part});
    }
    for (int s = 0; s < segments; ++s) {
        const uint32_t a = base + static_cast<uint32_t>(s) * 2;
        for (uint32_t i : {a, a + 1, a + 2, a + 2, a + 1, a + 3}) _indices.push_back(i);
    }
    // Caps.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? bottom : top;
        const float r = cap == 0 ? radius : topRadius;
        // A cone's tip needs no cap.
        if (r <= 0) continue;
        const Vec3 n(0, cap == 0 ? -1.0f : 1.0f, 0);
        // Caps have their own vertices, because the rim needs a vertical normal here and a
        // sideways one on the side.
        base = static_cast<uint32_t>(_vertices.size());
        _vertices.push_back({Vec3(0, y, 0), n, part});
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
            _vertices.push_back({Vec3(std::cos(theta) * r, y, std::sin(theta) * r), n, part});
        }
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = base + 1 + static_cast<uint32_t>(s);
            // Angles run from +X to +Z, clockwise seen from above, so the bottom takes them in
            // order and the top in reverse to face outwards.
            if (cap == 0) {
                for (uint32_t i : {base, a, a + 1}) _indices.push_back(i);
            } else {
                for (uint32_t i : {base, a + 1, a}) _indices.push_back(i);
            }
        }
    }
}

void MeshLibrary::AddDisc(float radius, float part, int segments) {
    const uint32_t base = static_cast<uint32_t>(_vertices.size());
    _vertices.push_back({Vec3(0), Vec3(0, 1, 0), part});
    for (int s = 0; s <= segments; ++s) {
        const float theta = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
        _vertices.push_back(
            {Vec3(std::cos(theta) * radius, 0, std::sin(theta) * radius), Vec3(0, 1, 0), part});
    }
    for (int s = 0; s < segments; ++s) {
        const uint32_t a = base + 1 + static_cast<uint32_t>(s);
        // Reversed like a cylinder's top, so the disc faces up; it has no underside.
        for (uint32_t i : {base, a + 1, a}) _indices.push_back(i);
    }
}

void MeshLibrary::AddTile() {
    // A rounded square slab 1 x 0.2 x 1 whose bevelled top edge is the rim (detail colour).
    const int perCorner = 4;
    const float cornerRadius = 0.16f;
    // One closed outline of 20 points, five per corner; the straight edges are the gaps between
    // the arcs.
    auto outline = [&](float halfSize, float radius, std::vector<Vec2>& out) {
        out.clear();
        const Vec2 centers[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        for (int c = 0; c < 4; ++c) {
            const Vec2 center = centers[c] * (halfSize - radius);
            for (int i = 0; i <= perCorner; ++i) {
                const float a =
                    math::kPi * 0.5f * (static_cast<float>(c) + static_cast<float>(i) / perCorner);
                out.push_back(center + Vec2(std::cos(a), std::sin(a)) * radius);
            }
        }
    };
    std::vector<Vec2> outer, inner;
    outline(0.5f, cornerRadius, outer);
    // Taking 0.07 off both size and radius keeps the arc centres at 0.34, so the bevel is equally
    // wide all round and points with the same index lie opposite each other.
    outline(0.43f, cornerRadius - 0.07f, inner);
    const size_t n = outer.size();
    struct Ring {
        const std::vector<Vec2>* points;
        float y;
    };
    const Ring rings[3] = {{&outer, -0.1f}, {&outer, 0.04f}, {&inner, 0.1f}};
    for (int band = 0; band < 2; ++band) {
        const float part = band == 0 ? 0.0f : 1.0f;
        // Bands don't share vertices: the edge at y = 0.04 exists twice, with part 0 and a level
        // normal for the side, and with part 1 and a raised normal for the rim.
        const uint32_t base = static_cast<uint32_t>(_vertices.size());
        for (size_t i = 0; i <= n; ++i) {
            for (int k = 0; k < 2; ++k) {
                const Ring& ring = rings[band + k];
                const Vec2 p = (*ring.points)[i % n];
                const Vec3 pos(p.x, ring.y, p.y);
                _vertices.push_back({pos, glm::normalize(Vec3(p.x, band == 0 ? 0.0f : 0.6f, p.y)), part});
            }
        }
        for (size_t i = 0; i < n; ++i) {
            const uint32_t a = base + static_cast<uint32_t>(i) * 2;
            for (uint32_t j : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) _indices.push_back(j);
        }
    }
    // Top and bottom.
    for (int cap = 0; cap < 2; ++cap) {
        const std::vector<Vec2>& pts = cap == 0 ? inner : outer;
        const float y = cap == 0 ? 0.1f : -0.1f;
        const Vec3 normal(0, cap == 0 ? 1.0f : -1.0f, 0);
        const uint32_t base = static_cast<uint32_t>(_vertices.size());
        _vertices.push_back({Vec3(0, y, 0), normal, 0});
        for (const Vec2& p : pts) _vertices.push_back({Vec3(p.x, y, p.y), normal, 0});
        for (size_t i = 0; i < n; ++i) {
            const uint32_t a = base + 1 + static_cast<uint32_t>(i);
            // The last triangle wraps to the first point, which the caps don't repeat.
            const uint32_t b = base + 1 + static_cast<uint32_t>((i + 1) % n);
            if (cap == 0) {
                for (uint32_t j : {base, b, a}) _indices.push_back(j);
            } else {
                for (uint32_t j : {base, a, b}) _indices.push_back(j);
            }
        }
    }
}

MeshLibrary::MeshLibrary() {
    Begin(Box);
    AddBox(Vec3(0), Vec3(1), 0);
    End(Box);

    Begin(Sphere);
    AddSphere(Vec3(0), 0.5f, 0, 14, 10);
    End(Sphere);

    Begin(Capsule);
    AddCapsule(Vec3(0, -0.5f, 0), Vec3(0, 0.5f, 0), 0.5f, 0, 14);
    End(Capsule);

    Begin(Cylinder);
    AddCylinder(0.5f, -1, 1, 0.5f, 0, 16);
    End(Cylinder);

    Begin(Cone);
    // The cylinder's builder with a top radius of 0, at half the cylinder's height.
    AddCylinder(0.5f, -0.5f, 0.5f, 0, 0, 16);
    End(Cone);

    Begin(Plane);
    {
        const uint32_t base = static_cast<uint32_t>(_vertices.size());
        for (Vec2 c : {Vec2(-0.5f, -0.5f), Vec2(0.5f, -0.5f), Vec2(0.5f, 0.5f), Vec2(-0.5f, 0.5f)})
            _vertices.push_back({Vec3(c.x, 0, c.y), Vec3(0, 1, 0), 0});
        for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) _indices.push_back(base + i);
    }
    End(Plane);

    Begin(Disc);
    AddDisc(0.5f, 0);
    End(Disc);

    // Feet at the origin, facing +Z, about 1.75 tall: a body, a head (detail colour) and two arms.
    for (Kind kind : {Humanoid, HumanoidReach}) {
        Begin(kind);
        AddCapsule(Vec3(0, 0.34f, 0), Vec3(0, 0.92f, 0), 0.33f, 0);
        // The head spans 1.19 to 1.75 and the body ends at 1.25, so they overlap by 0.06 and leave
        // no gap.
        AddSphere(Vec3(0, 1.47f, 0.02f), 0.28f, 1, 12, 8);
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 shoulder(0.36f * side, 1.08f, 0);
            // The hands are the one difference between the two kinds: down beside the body, or
            // stretched forward to z = 0.62.
            const Vec3 hand =
                kind == Humanoid ? Vec3(0.42f * side, 0.55f, 0.02f) : Vec3(0.3f * side, 1.02f, 0.62f);
            AddCapsule(shoulder, hand, 0.1f, 0, 8);
        }
        // Eyes, so the way it faces reads from afar.
        for (float side : {-1.0f, 1.0f}) AddSphere(Vec3(0.1f * side, 1.52f, 0.26f), 0.05f, 3, 6, 4);
        End(kind);
    }

    // A clump of leaves, bottom at the origin, about 2 wide and 1.4 high; alternate spheres take the detail
    // colour so the clump shows its lumps.
    Begin(Bush);
    {
        // x, y, z hold the centre and w the radius.
        const Vec4 balls[] = {{0, 0.55f, 0, 0.62f},          {0.58f, 0.42f, 0.12f, 0.46f},
                              {-0.55f, 0.44f, -0.1f, 0.5f},  {0.12f, 0.45f, 0.55f, 0.44f},
                              {-0.12f, 0.5f, -0.55f, 0.46f}, {0.05f, 0.98f, 0.05f, 0.42f},
                              {-0.4f, 0.36f, 0.45f, 0.36f},  {0.45f, 0.38f, -0.45f, 0.38f}};
        int i = 0;
        for (const Vec4& b : balls) AddSphere(Vec3(b), b.w, static_cast<float>(i++ % 2), 10, 7);
    }
    End(Bush);

    Begin(Checker);
    // Box's geometry again; just part 2 sets it apart.
    AddBox(Vec3(0), Vec3(1), 2);
    End(Checker);

    Begin(Tile);
    AddTile();
    End(Tile);
}

}  // namespace horde
