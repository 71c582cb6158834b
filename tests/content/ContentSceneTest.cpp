/*
 * Loads a small project of two scenes and checks that the live objects, layer names and collision
 * rules match its JSON. The constructor writes the files; each test then calls LoadOk, which fills
 * the database, before it reads from it. Scenes become objects only after the build settings are
 * applied, a scene is loaded by its index and a frame has run. The last test replaces the build
 * settings to check the defaults.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/content/ContentFixture.h"

namespace horde {
namespace {

using contenttest::Leader;
using contenttest::Walker;

class ContentSceneTest : public testing::ContentFixture {
protected:
    ContentSceneTest() {
        // A layer's number is its place in the list, so the empty strings hold numbers open: UI is
        // 5, Horde 8 and Humans 9. Collision pairs may mix names and numbers, as in ["UI", 9].
        Write("build.json", R"({
            "scenes": ["scenes/loader.json", "scenes/game.json"],
            "layers": ["Default", "TransparentFX", "", "", "", "UI", "", "", "Horde", "Humans"],
            "ignoredCollisions": [["Horde", "Horde"], ["UI", 9]]
        })");
        Write("scenes/loader.json", R"({"scene": "Loader", "objects": [{"name": "Loader"}]})");
        // The leader in the first root refers to the walker in the second: references cross roots.
        Write("scenes/game.json", R"({"scene": "Game", "objects": [
            {"name": "Controller",
             "components": [{"type": "Leader", "_walker": "#walker", "_spawn": "Unit"}]},
            {"name": "World", "children": [{"name": "Walker", "id": "walker", "active": false,
                                            "components": [{"type": "Walker", "_target": "#walker"}]}]}
        ]})");
        // The leader's _spawn names this template, and a name that cannot be found would make the
        // whole load fail.
        Write("templates/Unit.json", R"({"components": [{"type": "Walker"}]})");
    }

    std::vector<std::string> RootNames() {
        std::vector<std::string> names;
        for (const auto& root : SceneManager::GetActiveScene()->rootObjects()) names.push_back(root->name());
        return names;
    }
};

TEST_F(ContentSceneTest, BuildScenesPopulateTheirObjectsWithReferencesAcrossRoots) {
    ASSERT_TRUE(LoadOk());
    ASSERT_EQ(db.buildScenes().size(), 2u);
    EXPECT_EQ(db.buildScenes()[0].name, "Loader");
    EXPECT_EQ(db.buildScenes()[1].name, "Game");
    EXPECT_EQ(db.buildScenes()[1].path, "scenes/game.json");

    // Hands the scene list to the scene manager, so it must come before LoadScene(1), which picks
    // "Game" by its place in that list.
    db.ApplyBuildSettings();
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
    SceneManager::LoadScene(1);
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Game");
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Controller", "World"}));

    const auto& roots = SceneManager::GetActiveScene()->rootObjects();
    Leader* leader = roots[0]->GetComponent<Leader>();
    GameObject* walkerObject = roots[1]->children()[0].get();
    Walker* walker = walkerObject->GetComponent<Walker>();
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(leader->_walker.Get(), walker);
    EXPECT_EQ(leader->walkerAtAwake, walker) << "every root exists and is configured before any wakes";
    EXPECT_EQ(walker->_target.Get(), walkerObject);
    EXPECT_FALSE(walkerObject->activeSelf());
    EXPECT_EQ(leader->_spawn, db.Template("Unit"));

    // Loading the scene again makes new objects from the same parsed file.
    SceneManager::LoadScene(1);
    Frames(1);
    Leader* again = SceneManager::GetActiveScene()->rootObjects()[0]->GetComponent<Leader>();
    ASSERT_NE(again, nullptr);
    // The old leader belonged to the scene that was replaced, so its pointer is compared here but
    // not followed.
    EXPECT_NE(again, leader);
    EXPECT_TRUE(again->_walker);
}

TEST_F(ContentSceneTest, LayerNamesAndTheCollisionMatrixComeFromBuildSettings) {
    ASSERT_TRUE(LoadOk());
    EXPECT_EQ(db.layerNames()[8], "Horde");
    EXPECT_EQ(db.layerNames()[2], "");
    EXPECT_EQ(db.LayerIndex("Humans"), 9);
    EXPECT_EQ(db.LayerIndex("Nope"), std::nullopt);
    // Empty entries mark unnamed layers, so looking up "" must not return layer 2, the first of
    // them.
    EXPECT_EQ(db.LayerIndex(""), std::nullopt);

    struct Pair {
        int a, b;
        bool collide;
    };
    // An ignored pair counts in both orders, 5 with 9 and 9 with 5. Layer 31 has no name but still
    // collides, while -1 is no layer and collides with nothing.
    const Pair pairs[] = {{8, 8, false}, {5, 9, false}, {9, 5, false}, {8, 9, true},
                          {0, 0, true},  {5, 5, true},  {31, 8, true}, {-1, 0, false}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(::testing::Message() << p.a << " with " << p.b);
        EXPECT_EQ(db.LayersCollide(p.a, p.b), p.collide);
    }
    EXPECT_EQ(db.ignoredLayerPairs(), (std::vector<std::pair<int, int>>{{8, 8}, {5, 9}}));
}

TEST_F(ContentSceneTest, WithoutBuildSettingsEveryLayerCollidesAndOnlyDefaultIsNamed) {
    Write("build.json", "{}");
    ASSERT_TRUE(LoadOk());
    EXPECT_TRUE(db.LayersCollide(3, 17));
    EXPECT_EQ(db.LayerIndex("Default"), 0);
    EXPECT_TRUE(db.buildScenes().empty());
}

}  // namespace
}  // namespace horde
