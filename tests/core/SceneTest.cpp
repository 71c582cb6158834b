/*
 * Checks loading scenes in place, adding one beside the active scene, and unloading it. The
 * fixture registers three scenes that each build one root object with a Probe, so the list of
 * Probe names tells which scenes are present. Load requests take effect while frames run, so a
 * test must run frames before it looks at the result.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

class Probe : public Component {
    HORDE_COMPONENT(Probe)
};

class SceneTest : public testing::EngineFixture {
protected:
    SceneTest() {
        // Returns a scene builder that keeps the name pointer by value. The names are string
        // literals, so they are still valid when a scene is loaded later.
        auto make = [](const char* name) {
            return [name](Scene&) { GameObject::Create(name)->AddComponent<Probe>(); };
        };
        SceneManager::SetBuildScenes({{"Loader", "scenes/loader", make("loader-root")},
                                      {"Game", "scenes/game", make("game-root")},
                                      {"Level", "scenes/level", make("level-root")}});
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (Probe* p : FindObjectsOfType<Probe>()) names.push_back(p->name());
        return names;
    }
};

TEST_F(SceneTest, LoadInPlaceHappensAtFrameEndAndKeepsOnlySurvivors) {
    SceneManager::LoadScene(0);
    Frames(1);
    GameObject* keeper = Make("keeper");
    keeper->AddComponent<Probe>();
    DontDestroyOnLoad(keeper);
    // The front root is loader-root, since keeper was created after it. A Ref is kept because the
    // object is gone after the next frame.
    Ref<GameObject> loaderRoot = SceneManager::GetActiveScene()->rootObjects().front().get();
    SceneManager::LoadScene(1);
    EXPECT_TRUE(loaderRoot);  // still there for the rest of the frame
    Frames(1);
    EXPECT_FALSE(loaderRoot);
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"keeper", "game-root"}));
}

TEST_F(SceneTest, AdditiveLoadReportsProgressThenJoinsAndUnloadsAgain) {
    SceneManager::LoadScene(1);
    Frames(1);
    // Scene 2 takes two frames: after the first the progress lies between 0 and 1, and after the
    // second the operation is done and has raised completed once.
    auto op = SceneManager::LoadSceneAsync(2, LoadSceneMode::Additive);
    int completed = 0;
    op->completed.Subscribe([&] { ++completed; });
    EXPECT_FALSE(op->isDone());
    Frames(1);
    EXPECT_FALSE(op->isDone());
    EXPECT_GT(op->progress(), 0.0f);
    EXPECT_LT(op->progress(), 1.0f);
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"game-root", "level-root"}));
    // The active scene is still the game scene: new objects go there.
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);

    auto unload = SceneManager::UnloadSceneAsync(2);
    Frames(1);
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(Names(), (std::vector<std::string>{"game-root"}));
}

}  // namespace
}  // namespace horde
