#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace horde::testing {

// A fresh engine per test, stepped by hand on the headless clock (1/60 s frames, 1/50 s physics steps).
// The game's shared stores live in the engine's session, so each engine starts from their defaults. The
// engine goes in TearDown, while the members of derived fixtures still exist: tearing the world down still
// runs callbacks (OnDisable, trigger exits) that may write into them.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() : engine(std::make_unique<Engine>(Engine::Options{.seed = 1})) {}
    void TearDown() override { engine.reset(); }
    ~EngineFixture() override { engine.reset(); }

    // A fresh engine in place of the current one (a new run of the game, or an empty world per table case).
    void RestartEngine() {
        engine.reset();
        engine = std::make_unique<Engine>(Engine::Options{.seed = 1});
    }

    void Frames(int n = 1) { engine->StepFrames(n); }
    void Seconds(double s) { engine->StepSeconds(s); }
    GameObject* Make(const char* name, Transform* parent = nullptr) {
        return GameObject::Create(name, parent);
    }

    std::unique_ptr<Engine> engine;
};

}  // namespace horde::testing
