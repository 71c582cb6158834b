#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <array>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshGround.h"
#include "engine/nav/NavMeshObstacle.h"

namespace horde {
namespace {

// Longest path an agent keeps, in polygons: well beyond what crosses a level-sized mesh (a longer one would
// end short of its destination, as a partial path).
constexpr int kMaxPathPolys = 512;
// Search nodes of the path planner; enough for a whole level-sized mesh.
constexpr int kMaxSearchNodes = 4096;
// Corners of the straightened path looked at when steering: enough to see the end (and brake) in time.
constexpr int kSteerCorners = 8;
// A transform further than this (metres) from where the agent last put it was moved from outside.
constexpr float kMovedOutsideTolerance = 1e-3f;
// A move of the transform from outside up to this long (metres) slides the agent there when nothing is in the
// way (closer than the tolerance, metres); longer ones place it at the nearest point of the mesh.
constexpr float kSlideAdoptDistance = 1.0f;
constexpr float kSlideAdoptTolerance = 0.01f;
// A step that ends further than this (metres) from where it aimed was stopped or deflected by an edge.
constexpr float kBlockedTolerance = 1e-4f;
// Below this speed (metres per second) the agent keeps its heading.
constexpr float kTurnMinSpeed = 0.01f;

const float* F(const Vec3& v) {
    return &v.x;
}
Vec3 V(const float* p) {
    return Vec3(p[0], p[1], p[2]);
}

}  // namespace

struct NavMesh::Slot {
    NavMeshAgent* agent = nullptr;  // registered between its OnEnable and OnDisable
    dtPathCorridor corridor;
};

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    NavMeshBuildSettings settings;
    int polygonCount = 0;
    Vec3 attachExtents{2.0f, 2.0f, 2.0f};

    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<int> freeSlots;
    size_t agentCount = 0;

    // Scratch of the queries (everything runs on the main thread).
    std::array<dtPolyRef, kMaxPathPolys> path{};
    std::array<float, (kMaxPathPolys + 1) * 3> cornerVerts{};
    std::array<unsigned char, kMaxPathPolys + 1> cornerFlags{};
    std::array<dtPolyRef, kMaxPathPolys + 1> cornerPolys{};

    bool Nearest(const Vec3& position, const Vec3& halfExtents, dtPolyRef& ref, Vec3& point) const {
        ref = 0;
        if (!query) return false;
        float pt[3];
        if (dtStatusFailed(query->findNearestPoly(F(position), F(halfExtents), &filter, &ref, pt)) || !ref)
            return false;
        point = V(pt);
        return true;
    }
};

NavMesh::NavMesh() : _impl(std::make_unique<Impl>()) {}

NavMesh::~NavMesh() {
    // Agents unregister in OnDisable, and the engine destroys objects before services; none should be left.
    for (auto& slot : _impl->slots) {
        if (slot->agent) {
            slot->agent->_mesh = nullptr;
            slot->agent->_slot = -1;
        }
    }
    ReleaseMesh();
}

void NavMesh::ReleaseMesh() {
    dtFreeNavMeshQuery(_impl->query);
    dtFreeNavMesh(_impl->mesh);
    _impl->query = nullptr;
    _impl->mesh = nullptr;
    _impl->polygonCount = 0;
    _impl->settings = NavMeshBuildSettings{};
}

bool NavMesh::Build(const NavMeshBuildInput& input) {
    ReleaseMesh();
    NavMeshBuilder::Tile tile;
    std::string error;
    bool ok = NavMeshBuilder::Build(input, tile, error);
    if (ok) {
        _impl->mesh = dtAllocNavMesh();
        if (!_impl->mesh || dtStatusFailed(_impl->mesh->init(tile.data, tile.size, DT_TILE_FREE_DATA))) {
            // The mesh did not take the tile.
            dtFree(tile.data);
            error = "the navigation library refused the baked tile";
            ok = false;
        }
    }
    if (ok) {
        _impl->query = dtAllocNavMeshQuery();
        if (!_impl->query || dtStatusFailed(_impl->query->init(_impl->mesh, kMaxSearchNodes))) {
            error = "out of memory for the path planner";
            ok = false;
        }
    }
    if (!ok) {
        ReleaseMesh();
        Log::Error("NavMesh build failed: {}", error);
        for (auto& slot : _impl->slots)
            if (slot->agent) Detach(*slot->agent);
        return false;
    }
    _impl->settings = input.settings;
    _impl->polygonCount = tile.polygonCount;
    // Agents move over to the new mesh where they stand, keeping their destinations.
    for (auto& slot : _impl->slots) {
        if (!slot->agent) continue;
        NavMeshAgent& a = *slot->agent;
        Vec3 feet = a.transform().position();
        feet.y -= a._baseOffset;
        Attach(a, feet);
    }
    return true;
}

bool NavMesh::BuildFromScene(const NavMeshBuildSettings& settings) {
    NavMeshBuildInput input;
    input.settings = settings;
    for (NavMeshGround* ground : FindObjectsOfType<NavMeshGround>())
        if (ground->enabled()) input.groundBoxes.push_back(ground->WorldBox());
    for (NavMeshObstacle* obstacle : FindObjectsOfType<NavMeshObstacle>())
        if (obstacle->enabled()) input.obstacles.push_back(obstacle->WorldBox());
    return Build(input);
}

void NavMesh::Clear() {
    ReleaseMesh();
    for (auto& slot : _impl->slots)
        if (slot->agent) Detach(*slot->agent);
}

bool NavMesh::isBuilt() const {
    return _impl->query != nullptr;
}
int NavMesh::polygonCount() const {
    return _impl->polygonCount;
}
const NavMeshBuildSettings& NavMesh::settings() const {
    return _impl->settings;
}
Vec3 NavMesh::attachExtents() const {
    return _impl->attachExtents;
}
size_t NavMesh::agentCount() const {
    return _impl->agentCount;
}

void NavMesh::SetAttachExtents(const Vec3& halfExtents) {
    if (!(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0) || !std::isfinite(halfExtents.x) ||
        !std::isfinite(halfExtents.y) || !std::isfinite(halfExtents.z)) {
        assert(false && "NavMesh::SetAttachExtents takes finite positive half extents");
        return;
    }
    _impl->attachExtents = halfExtents;
}

bool NavMesh::SamplePosition(const Vec3& position, float maxDistance, Vec3& out) const {
    if (!(maxDistance >= 0) || !std::isfinite(maxDistance)) return false;
    dtPolyRef ref;
    Vec3 point;
    if (!_impl->Nearest(position, Vec3(maxDistance), ref, point)) return false;
    if (glm::length(point - position) > maxDistance) return false;
    out = point;
    return true;
}

bool NavMesh::Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit) const {
    hit = NavMeshHit{};
    hit.position = from;
    dtPolyRef start;
    Vec3 origin;
    if (!_impl->Nearest(from, _impl->attachExtents, start, origin)) {
        hit.hit = true;
        return true;
    }
    dtRaycastHit ray{};
    ray.path = _impl->path.data();
    ray.maxPath = kMaxPathPolys;
    Vec3 end(to.x, origin.y, to.z);
    if (dtStatusFailed(_impl->query->raycast(start, F(origin), F(end), &_impl->filter, 0, &ray))) {
        hit.position = origin;
        hit.hit = true;
        return true;
    }
    const bool blocked = ray.t <= 1.0f;
    Vec3 point = blocked ? origin + (end - origin) * ray.t : end;
    if (ray.pathCount > 0) {
        float h = point.y;
        if (dtStatusSucceed(_impl->query->getPolyHeight(ray.path[ray.pathCount - 1], F(point), &h)))
            point.y = h;
    }
    hit.position = point;
    hit.normal = blocked ? V(ray.hitNormal) : Vec3(0.0f);
    hit.distance = glm::length(point - origin);
    hit.hit = blocked;
    return blocked;
}

// --- agents
// ----------------------------------------------------------------------------------------------------

void NavMesh::Register(NavMeshAgent& agent) {
    if (agent._slot >= 0) return;
    int index;
    if (!_impl->freeSlots.empty()) {
        index = _impl->freeSlots.back();
        _impl->freeSlots.pop_back();
    } else {
        auto slot = std::make_unique<Slot>();
        slot->corridor.init(kMaxPathPolys);
        index = static_cast<int>(_impl->slots.size());
        _impl->slots.push_back(std::move(slot));
    }
    _impl->slots[static_cast<size_t>(index)]->agent = &agent;
    agent._slot = index;
    ++_impl->agentCount;
}

void NavMesh::Unregister(NavMeshAgent& agent) {
    if (agent._slot < 0) return;
    Detach(agent);
    _impl->slots[static_cast<size_t>(agent._slot)]->agent = nullptr;
    _impl->freeSlots.push_back(agent._slot);
    agent._slot = -1;
    --_impl->agentCount;
}

void NavMesh::Detach(NavMeshAgent& agent) {
    agent._onMesh = false;
    agent._hasPath = false;
    agent._velocity = Vec3(0.0f);
}

bool NavMesh::Attach(NavMeshAgent& agent, const Vec3& position) {
    assert(agent._slot >= 0 && "NavMesh::Attach is for registered agents");
    Slot& slot = *_impl->slots[static_cast<size_t>(agent._slot)];
    const bool replan = agent._hasPath;
    agent._onMesh = false;
    agent._hasPath = false;
    agent._velocity = Vec3(0.0f);
    dtPolyRef ref;
    Vec3 point;
    if (!_impl->Nearest(position, _impl->attachExtents, ref, point)) {
        // Off the mesh: not tried again until the transform moves.
        agent._lastWritten = position;
        return false;
    }
    slot.corridor.reset(ref, F(point));
    agent._position = point;
    agent._onMesh = true;
    if (replan) Plan(agent, agent._requested);
    WriteTransform(agent);
    return true;
}

bool NavMesh::Plan(NavMeshAgent& agent, const Vec3& destination) {
    if (!agent._onMesh || !_impl->query) return false;
    Slot& slot = *_impl->slots[static_cast<size_t>(agent._slot)];
    dtPolyRef endRef;
    Vec3 endPoint;
    if (!_impl->Nearest(destination, _impl->attachExtents, endRef, endPoint)) return false;
    int count = 0;
    const dtStatus status =
        _impl->query->findPath(slot.corridor.getFirstPoly(), endRef, slot.corridor.getPos(), F(endPoint),
                               &_impl->filter, _impl->path.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    const dtPolyRef last = _impl->path[static_cast<size_t>(count - 1)];
    Vec3 target = endPoint;
    if (last != endRef) {
        float closest[3];
        if (dtStatusSucceed(_impl->query->closestPointOnPoly(last, F(endPoint), closest, nullptr)))
            target = V(closest);
    }
    slot.corridor.setCorridor(F(target), _impl->path.data(), count);
    agent._hasPath = true;
    agent._pathStatus = last == endRef ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;
    agent._destination = target;
    agent._requested = destination;
    return true;
}

void NavMesh::MoveAgent(NavMeshAgent& agent, const Vec3& offset) {
    if (!agent._onMesh || !_impl->query) return;
    Slot& slot = *_impl->slots[static_cast<size_t>(agent._slot)];
    const Vec3 target = agent._position + Vec3(offset.x, 0.0f, offset.z);
    if (!slot.corridor.movePosition(F(target), _impl->query, &_impl->filter)) return;
    agent._position = V(slot.corridor.getPos());
    // Without a destination the corridor is only the polygon under the agent; the move would otherwise leave
    // the polygons it crossed in it as a path back.
    if (!agent._hasPath) slot.corridor.reset(slot.corridor.getFirstPoly(), slot.corridor.getPos());
    WriteTransform(agent);
}

void NavMesh::ResetAgentPath(NavMeshAgent& agent) {
    agent._hasPath = false;
    agent._velocity = Vec3(0.0f);
    if (!agent._onMesh || agent._slot < 0) return;
    Slot& slot = *_impl->slots[static_cast<size_t>(agent._slot)];
    slot.corridor.reset(slot.corridor.getFirstPoly(), slot.corridor.getPos());
}

float NavMesh::RemainingDistance(const NavMeshAgent& agent) const {
    if (!agent._hasPath || !agent._onMesh || !_impl->query) return 0.0f;
    Slot& slot = *_impl->slots[static_cast<size_t>(agent._slot)];
    const int n =
        slot.corridor.findCorners(_impl->cornerVerts.data(), _impl->cornerFlags.data(),
                                  _impl->cornerPolys.data(), kMaxPathPolys + 1, _impl->query, &_impl->filter);
    float total = 0;
    Vec3 previous = agent._position;
    for (int i = 0; i < n; ++i) {
        Vec3 corner = V(&_impl->cornerVerts[static_cast<size_t>(i) * 3]);
        total += glm::length(corner - previous);
        previous = corner;
    }
    if (n == 0 || !(_impl->cornerFlags[static_cast<size_t>(n - 1)] & DT_STRAIGHTPATH_END))
        total += glm::length(V(slot.corridor.getTarget()) - previous);
    return total;
}

void NavMesh::WriteTransform(NavMeshAgent& agent) {
    agent._lastWritten = agent._position;
    agent.transform().SetPosition(agent._position + Vec3(0.0f, agent._baseOffset, 0.0f));
}

void NavMesh::OnTween(float deltaTime) {
    if (!_impl->query) return;
    // Slots in index order: the same agents enabled in the same order step in the same order.
    for (size_t i = 0; i < _impl->slots.size(); ++i) {
        Slot& slot = *_impl->slots[i];
        if (slot.agent) StepAgent(slot, deltaTime);
    }
}

void NavMesh::AdoptOutsideMove(Slot& slot, const Vec3& feet) {
    NavMeshAgent& a = *slot.agent;
    // A short move over the mesh (a moving parent, a nudge) slides there and keeps the path as it is;
    // anything else (a jump across an edge, onto another floor, off the mesh) places the agent anew.
    if (a._onMesh) {
        const Vec3 from = a._position;
        const Vec2 shift(feet.x - from.x, feet.z - from.z);
        if (glm::length(shift) <= kSlideAdoptDistance &&
            slot.corridor.movePosition(F(feet), _impl->query, &_impl->filter)) {
            const Vec3 reached = V(slot.corridor.getPos());
            if (glm::length(Vec2(reached.x - feet.x, reached.z - feet.z)) <= kSlideAdoptTolerance &&
                std::abs(reached.y - feet.y) <= _impl->settings.agentMaxClimb + kSlideAdoptTolerance) {
                a._position = reached;
                if (!a._hasPath) slot.corridor.reset(slot.corridor.getFirstPoly(), slot.corridor.getPos());
                a._lastWritten = feet;
                return;
            }
        }
    }
    Attach(a, feet);
}

void NavMesh::StepAgent(Slot& slot, float dt) {
    NavMeshAgent& a = *slot.agent;
    Transform& transform = a.transform();
    Vec3 seen = transform.position();
    seen.y -= a._baseOffset;
    // The transform shows exactly what the agent last wrote (a new base offset, say, has not been written
    // yet).
    const bool untouched = seen == a._position && a._lastWritten == a._position;
    if (glm::length(seen - a._lastWritten) > kMovedOutsideTolerance) AdoptOutsideMove(slot, seen);
    if (!a._onMesh || !(dt > 0)) return;

    const Vec3 start = a._position;
    Vec2 velocity(a._velocity.x, a._velocity.z);
    Vec2 desired(0.0f);
    // Metres this step may cover before the stopping point (when the end of the path is in sight).
    float limit = INFINITY;
    if (a._hasPath) {
        int n =
            slot.corridor.findCorners(_impl->cornerVerts.data(), _impl->cornerFlags.data(),
                                      _impl->cornerPolys.data(), kSteerCorners, _impl->query, &_impl->filter);
        if (n == 0) {
            // The corridor drops corners closer than a centimetre; the last one is still walked to, braking.
            dtVcopy(_impl->cornerVerts.data(), slot.corridor.getTarget());
            _impl->cornerFlags[0] = DT_STRAIGHTPATH_END;
            n = 1;
        }
        const bool endInSight = (_impl->cornerFlags[static_cast<size_t>(n - 1)] & DT_STRAIGHTPATH_END) != 0;
        float along = 0;
        Vec3 previous = start;
        for (int i = 0; i < n; ++i) {
            Vec3 corner = V(&_impl->cornerVerts[static_cast<size_t>(i) * 3]);
            along += glm::length(corner - previous);
            previous = corner;
        }
        Vec2 direction(0.0f);
        const Vec2 toCorner(_impl->cornerVerts[0] - start.x, _impl->cornerVerts[2] - start.z);
        const float toCornerLength = glm::length(toCorner);
        if (toCornerLength > 1e-6f) direction = toCorner / toCornerLength;
        float want = a._stopped ? 0.0f : a._speed;
        if (endInSight) {
            const float left = along - a._stoppingDistance;
            if (left <= 0) {
                want = 0;
                limit = 0;
            } else {
                // The fastest speed from which frames of this length, each slower by acceleration * dt, halt
                // within `left`: n frames from n * a * dt cover a * dt^2 * n (n + 1) / 2. For long frames'
                // sake this replaces the continuous sqrt(2 a d).
                const float ad = a._acceleration * dt;
                want = std::min(want, 0.5f * (std::sqrt(ad * ad + 8.0f * a._acceleration * left) - ad));
                if (n == 1) limit = left;
            }
        }
        desired = direction * want;
    }

    Vec2 change = desired - velocity;
    const float maxChange = a._acceleration * dt;
    const float changeLength = glm::length(change);
    if (changeLength > maxChange) change *= maxChange / changeLength;
    velocity += change;
    Vec2 step = velocity * dt;
    const float stepLength = glm::length(step);
    if (stepLength > limit) {
        step = limit > 0 ? step * (limit / stepLength) : Vec2(0.0f);
        velocity = step / dt;
    }

    if (step.x != 0 || step.y != 0) {
        const Vec3 target = start + Vec3(step.x, 0.0f, step.y);
        if (slot.corridor.movePosition(F(target), _impl->query, &_impl->filter))
            a._position = V(slot.corridor.getPos());
        if (!a._hasPath) slot.corridor.reset(slot.corridor.getFirstPoly(), slot.corridor.getPos());
        // Sliding along an edge keeps only the part of the velocity along it. Smaller differences are the
        // rounding of the positions and must not feed back into the speed.
        const Vec2 moved(a._position.x - start.x, a._position.z - start.z);
        if (glm::length(moved - step) > kBlockedTolerance) velocity = moved / dt;
    }
    a._velocity = Vec3(velocity.x, (a._position.y - start.y) / dt, velocity.y);

    if (a._updateRotation) {
        const Vec2 v(a._velocity.x, a._velocity.z);
        if (glm::length(v) > kTurnMinSpeed) {
            const Vec3 forward = transform.forward();
            const float current = std::atan2(forward.x, forward.z) * math::kRad2Deg;
            const float wanted = std::atan2(v.x, v.y) * math::kRad2Deg;
            float turn = std::remainder(wanted - current, 360.0f);
            const float maxTurn = a._angularSpeed * dt;
            turn = std::clamp(turn, -maxTurn, maxTurn);
            transform.SetRotation(glm::angleAxis((current + turn) * math::kDeg2Rad, Vec3(0, 1, 0)));
        }
    }
    // An agent that stands where it last put its transform leaves it alone: writing it again would only mark
    // the object's whole tree as moved (and its colliders for a sync).
    if (untouched && a._position == start) return;
    WriteTransform(a);
}

}  // namespace horde
