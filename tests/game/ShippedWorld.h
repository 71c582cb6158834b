#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ContentTypes.h"
#include "engine/camera/FramingTransposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuildInput.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedSettings.h"
#include "game/horde/TouchInput.h"
#include "game/horde/Unit.h"
#include "game/horde/UnitMovement.h"
#include "game/horde/InfestedPool.h"
#include "game/opposition/BulletPool.h"
#include "game/opposition/BulletSettings.h"
#include "game/opposition/Enemy.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {

// The shipped content/ as the program loads it (templates and records through the real loader), read once per
// test binary: the database is plain data and every test instantiates its own copies.
inline const ContentDatabase& ShippedContent() {
    static const ContentDatabase content = [] {
        RegisterAllContentTypes(ContentRegistry::Instance());
        ContentDatabase loaded;
        const auto error = ContentLoader::LoadAll(HORDE_DEFAULT_CONTENT_DIR, loaded);
        EXPECT_FALSE(error) << error->Line();
        return loaded;
    }();
    return content;
}

// A flat walkable field (60 by 80 around the origin) with the shipped layers, a touch reader, the shipped
// infested pool records and the shipped bullet records, but no level: a test places the shipped humans and a
// unit of its own where its case needs them. The engine's fixed 1/60 s frames and 1/50 s physics steps keep
// every figure below exact from run to run.
class ShippedWorldFixture : public EngineFixture {
public:
    // Public, so that the cases of a table can set their scene up through the fixture.
    using EngineFixture::Frames;
    using EngineFixture::RestartEngine;
    using EngineFixture::Seconds;

    ShippedWorldFixture() { BuildWorld(); }

    // Everything above in the current engine (again after RestartEngine).
    void BuildWorld() {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        content().ApplyBuildSettings();
        NavMeshBuildInput ground;
        ground.groundBoxes.push_back(NavMeshBox{Vec3(0, -0.5f, 0), Vec3(60, 1, 80), math::Identity()});
        EXPECT_TRUE(engine->Service<NavMesh>().Build(ground));
        input = Make("TouchInput")->AddComponent<TouchInput>();
        std::vector<std::shared_ptr<const InfestedSettings>> records;
        for (const char* name : {"Infested_Weak", "Infested_Average", "Infested_Strong", "Infested_Super"}) {
            records.push_back(content().Record<InfestedSettings>(name));
            EXPECT_NE(records.back(), nullptr) << name;
        }
        auto poolTemplate = Prefab::FromBuilder("InfestedPool", [&](GameObject& root) {
            root.AddComponent<InfestedPool>()->SetSettings(records);
        });
        pool = poolTemplate->Instantiate()->GetComponent<InfestedPool>();
        std::vector<std::shared_ptr<const BulletSettings>> bullets;
        for (const char* name : {"Bullet_Police", "Bullet_SWAT", "Bullet_Military", "Bullet_Tutorial"})
            bullets.push_back(content().Record<BulletSettings>(name));
        bulletPool = MakeBulletPool(std::move(bullets));
    }

    static const ContentDatabase& content() { return ShippedContent(); }

    // A bullet pool woken with these records (content sets them before Awake, as here).
    BulletPool* MakeBulletPool(std::vector<std::shared_ptr<const BulletSettings>> records) {
        World& world = Engine::Current().world();
        world.BeginBatch();
        auto* made = Make("BulletPool")->AddComponent<BulletPool>();
        made->SetAllBulletSettings(std::move(records));
        world.EndBatch();
        return made;
    }

    // A unit at the origin with `points` follow points in a row one unit behind it (point i at
    // x = i - points / 2), moved by the shipped Weak record's speed; its first update has run.
    Unit* MakeUnit(int points) {
        GameObject* cameraObject = Make("UnitCamera");
        cameraObject->AddComponent<FramingTransposer>()->SetCameraDistance(10);
        VirtualCamera* camera = cameraObject->AddComponent<VirtualCamera>();
        auto speed = content().Record<InfestedSettings>("Infested_Weak");
        auto unitTemplate = Prefab::FromBuilder("Unit", [&](GameObject& root) {
            root.AddComponent<NavMeshAgent>();
            root.AddComponent<UnitMovement>()->SetSettings(speed);
            std::vector<Ref<Transform>> slots;
            for (int i = 0; i < points; ++i) {
                GameObject* slot = GameObject::Create("Slot", &root.transform());
                slot->transform().SetLocalPosition(Vec3(static_cast<float>(i - points / 2), 0, -1));
                slots.emplace_back(&slot->transform());
            }
            root.AddComponent<Unit>()->SetReferences(pool, camera, 20, 8, std::move(slots));
        });
        unit = unitTemplate->Instantiate()->GetComponent<Unit>();
        Frames(1);
        return unit;
    }

    // An infested of `type` from the pool, standing on the grid at `where` (its idle state).
    Infested* TakeInfested(Vec3 where, InfestedType type = InfestedType::Weak) {
        Infested* infested = pool->Take(type);
        infested->SetByMerge(where, false);
        return infested;
    }

    // A copy of a shipped human template ("Enemy_Police", "Civilian_Red", ...) standing at `where` and facing
    // `facing` (a world direction on the ground) from its creation on.
    Enemy* MakeHuman(const char* templateName, Vec3 where, Vec3 facing = Vec3(0, 0, 1)) {
        std::shared_ptr<Prefab> human = content().Template(templateName);
        EXPECT_NE(human, nullptr) << templateName;
        if (!human) return nullptr;
        GameObject* object = human->Instantiate(nullptr, where, math::LookRotation(facing));
        return object->GetComponent<Enemy>();
    }

    // Steps single frames until `done` holds, at most `maxFrames`; whether it came to hold.
    template <class F>
    bool FramesUntil(F done, int maxFrames = 240) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    TouchInput* input = nullptr;
    InfestedPool* pool = nullptr;
    BulletPool* bulletPool = nullptr;
    Unit* unit = nullptr;
};

// The world forward of a transform on the ground plane, normalised (zero if it looks straight up or down).
inline Vec3 GroundForward(const Transform& t) {
    Vec3 f = t.rotation() * Vec3(0, 0, 1);
    f.y = 0;
    const float length = glm::length(f);
    return length > 1e-6f ? f / length : Vec3(0);
}

}  // namespace horde::testing
