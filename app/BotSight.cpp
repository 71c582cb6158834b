#include "app/BotSight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/BoxCollider.h"
#include "game/flow/Level.h"
#include "game/flow/LevelEndTrigger.h"
#include "game/flow/LevelManagerBase.h"
#include "game/flow/LevelManagerController.h"
#include "game/horde/Infested.h"
#include "game/horde/Unit.h"
#include "game/opposition/BushesToHide.h"
#include "game/opposition/Enemy.h"
#include "game/opposition/EnemyGun.h"
#include "game/opposition/Fire.h"

namespace horde {

namespace {

// How far ahead the bot plans, and the lanes it considers (the road is 16 wide).
constexpr float kLookAhead = 14.0f;
constexpr float kLaneMin = -6.5f, kLaneMax = 6.5f, kLaneStep = 0.5f;
// How far forward the aim point lies: a lateral change of this much is a 45 degree turn.
constexpr float kAimDistance = 3.0f;

// The flat world box of a transformed box (centre and size in local space), widened to cover any turn.
BotSight::Box FlatBox(const Transform& t, const Vec3& center, const Vec3& size) {
    const Vec3 scale = t.lossyScale();
    const Vec3 c = t.TransformPoint(center);
    const Vec3 half = glm::abs(size * scale) * 0.5f;
    // A turned box: take the circle around it on the ground, which is never smaller.
    const bool turned = std::abs(t.forward().x) > 0.01f;
    const float hx = turned ? std::hypot(half.x, half.z) : half.x;
    const float hz = turned ? std::hypot(half.x, half.z) : half.z;
    return {c.x - hx, c.x + hx, c.z - hz, c.z + hz};
}

// 0 for a box the horde will not reach within the look-ahead, up to 1 for one right in front of it.
float Nearness(const BotSight::Box& box, Vec2 horde) {
    if (box.maxZ < horde.y - 1.0f || box.minZ > horde.y + kLookAhead) return 0.0f;
    const float gap = std::max(0.0f, box.minZ - horde.y);
    return 1.0f - gap / (kLookAhead + 1.0f);
}

bool Covers(const BotSight::Box& box, float x, float margin) {
    return x > box.minX - margin && x < box.maxX + margin;
}

}  // namespace

Vec2 BotSight::Choose(View& view) {
    const Vec2 horde = view.horde;
    const float margin = view.spread + 0.7f;
    float bestX = horde.x, bestCost = 1e30f;
    for (float x = kLaneMin; x <= kLaneMax + 1e-3f; x += kLaneStep) {
        // Stay near the current lane and the middle of the road when nothing else matters.
        float cost = 0.05f * std::abs(x - horde.x) + 0.02f * std::abs(x);
        // Keep to the lane chosen last time unless something else matters more, so the bot does not
        // waver between two equal ways.
        if (view.previousTarget) cost += 0.3f * std::abs(x - *view.previousTarget);
        for (const Box& wall : view.walls)
            if (Covers(wall, x, margin)) cost += 100.0f * Nearness(wall, horde);
        for (const Box& fire : view.fires)
            if (Covers(fire, x, margin)) cost += 40.0f * Nearness(fire, horde);
        for (const Box& bush : view.bushes)
            if (Covers(bush, x, 0.0f)) cost -= 0.5f * Nearness(bush, horde);
        for (const Person& person : view.people) {
            const Box around{person.position.x - 1.5f, person.position.x + 1.5f, person.position.y - 2.0f,
                             person.position.y + 2.0f};
            const float near = Nearness(around, horde);
            if (near <= 0.0f || !Covers(around, x, margin)) continue;
            // The unarmed are a free meal; the armed are worth it only for a horde that outnumbers their
            // health, else the bot keeps out of their way.
            if (!person.armed)
                cost -= 3.0f * near;
            else if (view.members >= person.hitPoints)
                cost -= 2.0f * near;
            else
                cost += 20.0f * near;
        }
        if (cost < bestCost - 1e-4f) {
            bestCost = cost;
            bestX = x;
        }
    }
    // Right in front of a wall: go sideways first, then forward.
    float forward = kAimDistance;
    for (const Box& wall : view.walls)
        if (Covers(wall, horde.x, margin) && wall.minZ > horde.y && wall.minZ - horde.y < 2.5f)
            forward = 0.5f;
    if (view.endZ < horde.y) forward = -forward;  // past the line (never in practice): turn back to it
    const Vec2 d(bestX - horde.x, forward);
    view.previousTarget = bestX;
    const float length = glm::length(d);
    return length > 1e-5f ? d / length : Vec2(0, 1);
}

void BotSight::Gather(Level& level) {
    _level = &level;
    _walls.clear();
    _fires.clear();
    _bushes.clear();
    _people.clear();
    GameObject& root = level.gameObject();
    _unit = root.GetComponentInChildren<Unit>();
    if (auto* end = root.GetComponentInChildren<LevelEndTrigger>()) _end = end->transform().position();
    std::vector<NavMeshObstacle*> obstacles;
    root.GetComponentsInChildren<NavMeshObstacle>(obstacles);
    for (const NavMeshObstacle* o : obstacles)
        _walls.push_back(FlatBox(o->transform(), o->center(), o->size()));
    std::vector<Fire*> fires;
    root.GetComponentsInChildren<Fire>(fires);
    for (const Fire* f : fires) {
        const auto* box = f->GetComponent<BoxCollider>();
        _fires.push_back(FlatBox(f->transform(), box ? box->center() : Vec3(0), box ? box->size() : Vec3(2)));
    }
    std::vector<BushesToHide*> bushes;
    root.GetComponentsInChildren<BushesToHide>(bushes);
    for (const BushesToHide* b : bushes) {
        const auto* box = b->GetComponent<BoxCollider>();
        _bushes.push_back(
            FlatBox(b->transform(), box ? box->center() : Vec3(0), box ? box->size() : Vec3(2)));
    }
    std::vector<Enemy*> people;
    root.GetComponentsInChildren<Enemy>(people);
    for (Enemy* e : people) _people.emplace_back(e);
}

std::optional<Vec2> BotSight::SteerDirection() {
    // One search per scene: the controller lives as long as the game scene.
    if (!_controller) _controller = FindObjectOfType<LevelManagerController>();
    LevelManagerController* controller = _controller.Get();
    LevelManagerBase* manager = controller ? controller->Current() : nullptr;
    Level* level = manager ? manager->CurrentLevel() : nullptr;
    if (!level) return std::nullopt;
    if (_level.Get() != level) {
        Gather(*level);
        _view.previousTarget.reset();
    }
    Unit* unit = _unit.Get();
    if (!unit) return std::nullopt;

    _view.walls = _walls;
    _view.fires = _fires;
    _view.bushes = _bushes;
    _view.people.clear();
    const Vec3 centre = unit->transform().position();
    _view.horde = Vec2(centre.x, centre.z);
    _view.endZ = _end.z;
    _view.members = 0;
    for (const Ref<Infested>& member : unit->Members())
        if (const Infested* infested = member.Get(); infested && infested->IsAlive()) ++_view.members;
    _view.members = std::max(_view.members, 1);
    // How wide the formation stands: its rings of follow points (members away attacking do not widen it).
    _view.spread = _view.members <= 6 ? 1.3f : _view.members <= 17 ? 2.4f : 3.2f;
    for (const Ref<Enemy>& ref : _people) {
        const Enemy* e = ref.Get();
        if (!e || !e->IsAlive() || !e->gameObject().activeInHierarchy()) continue;
        const Vec3 p = e->transform().position();
        _view.people.push_back({Vec2(p.x, p.z), e->GetComponent<EnemyGun>() != nullptr, e->HitPoints()});
    }
    return Choose(_view);
}

}  // namespace horde
