#include "render/FrameExtract.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/fx/Material.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/Outline.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "render/FontAtlas.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde {
namespace {

// The extract runs without any graphics context: these tests build a small scene on the headless engine and
// read the draw list it makes.
class FrameExtractTest : public testing::EngineFixture {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(font.Build(HORDE_SYSTEM_FONT, &error)) << error;
    }

    Camera* MakeCamera() {
        GameObject* object = Make("camera");
        object->transform().SetPosition(Vec3(0, 10, -10));
        Camera* camera = object->AddComponent<Camera>();
        camera->SetIsMain(true);
        return camera;
    }
    MeshRenderer* MakeMesh(const char* name, const char* kind, Vec3 position, Transform* parent = nullptr) {
        GameObject* object = Make(name, parent);
        object->transform().SetPosition(position);
        MeshRenderer* mesh = object->AddComponent<MeshRenderer>();
        mesh->SetMeshKind(kind);
        return mesh;
    }
    // A root canvas with one full-size image of `color`.
    Canvas* MakeCanvas(const char* name, RenderMode mode, Color color, int sortingOrder = 0) {
        GameObject* object = Make(name);
        Canvas* canvas = object->AddComponent<Canvas>();
        canvas->SetRenderMode(mode);
        canvas->SetSortingOrder(sortingOrder);
        object->AddComponent<RectTransform>()->SetSizeDelta(Vec2(100, 40));
        object->AddComponent<Image>()->SetColor(color);
        return canvas;
    }

    FontAtlas font;
    DrawList list;
};

struct PoseCase {
    const char* name;
    const char* trigger;        // set first, when not null
    const char* played;         // then played on the base layer, when not null
    std::optional<float> pace;  // the walk parameter's value
    AnimatorPose expected;
    int warnings = 0;
    int paceCallsAfter = 0;  // the walk parameter set again this many times after the trigger and the play
};
const PoseCase kPoseCases[] = {
    {"a trigger shows the pose content gives it", "Strike", nullptr, std::nullopt, AnimatorPose::Lean},
    {"a state played after the trigger wins", "Strike", "Down", std::nullopt, AnimatorPose::Fall},
    {"a name without a pose stands idle", "GoAttack", nullptr, std::nullopt, AnimatorPose::Idle, 1},
    {"the walk parameter above its threshold walks an idle figure", nullptr, "Rest", 0.5f,
     AnimatorPose::Walk},
    {"the walk parameter at its threshold does not", nullptr, "Rest", 0.1f, AnimatorPose::Idle},
    {"the walk parameter does not undo a posed action", "Strike", nullptr, 0.5f, AnimatorPose::Lean},
    {"a walking trigger walks while the walk parameter is above its threshold", "Go", nullptr, 0.5f,
     AnimatorPose::Walk},
    {"a walking trigger stands still with the walk parameter at rest", "Go", nullptr, 0.0f,
     AnimatorPose::Idle},
    // A speed set every frame pushes the trigger out of the recent calls; the figure keeps running.
    {"a trigger outlasts the history of later parameter calls", "Go", nullptr, 0.5f, AnimatorPose::Walk, 0,
     600},
    {"a struck figure stays struck through them too", "Strike", nullptr, 0.5f, AnimatorPose::Lean, 0, 600},
    {"a state played after the trigger wins however many calls follow", "Go", "Down", 0.5f,
     AnimatorPose::Fall, 0, 600},
};

TEST_F(FrameExtractTest, PosesComeFromTheAnimatorsTableNotFromNames) {
    for (const PoseCase& c : kPoseCases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture log;
        Animator* animator = Make("figure")->AddComponent<Animator>();
        animator->SetPose("Strike", AnimatorPose::Lean);
        animator->SetPose("Down", AnimatorPose::Fall);
        animator->SetPose("Rest", AnimatorPose::Idle);
        animator->SetPose("Go", AnimatorPose::Walk);
        animator->SetWalkParameter("Pace");
        animator->SetWalkThreshold(0.1f);
        if (c.pace) animator->SetFloat("Pace", *c.pace);
        if (c.trigger) animator->SetTrigger(c.trigger);
        if (c.played) animator->Play(c.played);
        for (int i = 0; i < c.paceCallsAfter; ++i) animator->SetFloat("Pace", *c.pace);
        EXPECT_EQ(FrameExtract::CurrentPose(*animator), c.expected);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), static_cast<size_t>(c.warnings));
    }
}

// A trigger renamed in code but not in content would leave its figure standing idle; the animator says so.
TEST_F(FrameExtractTest, ATriggerWithoutAPoseIsLoggedOnceWhenTheAnimatorHasPoses) {
    testing::LogCapture log;
    Animator* posed = Make("posed")->AddComponent<Animator>();
    posed->SetPose("Strike", AnimatorPose::Lean);
    for (int i = 0; i < 3; ++i) posed->SetTrigger("Strike2");
    posed->Play("Strike");
    posed->Play("Nap", 1);  // other layers carry no figure pose
    Animator* plain = Make("plain")->AddComponent<Animator>();
    plain->SetTrigger("Anything");
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    EXPECT_NE(log.lines().back().find("no pose for 'Strike2'"), std::string::npos) << log.lines().back();
    EXPECT_NE(log.lines().back().find("'posed'"), std::string::npos) << log.lines().back();
}

// The poses against their closed forms: a lean tips the figure 28 degrees forward about X, a fall lies it on
// its back (84 degrees) and lifts it 0.25 once the fall is over (0.4 s of state time).
TEST_F(FrameExtractTest, PoseMatricesTipTheFigureAsTheyShould) {
    Animator* animator = Make("figure")->AddComponent<Animator>();
    animator->SetPose("Strike", AnimatorPose::Lean);
    animator->SetPose("Down", AnimatorPose::Fall);
    animator->SetTrigger("Strike");
    const float lean = 28.0f * math::kDeg2Rad;
    const Vec4 head = FrameExtract::PoseMatrix(*animator, 7, 0) * Vec4(0, 1, 0, 1);
    EXPECT_NEAR(head.y, std::cos(lean), 1e-5f);
    EXPECT_NEAR(head.z, std::sin(lean), 1e-5f);

    animator->Play("Down");
    Seconds(0.5);
    const float fall = -84.0f * math::kDeg2Rad;
    const Vec4 lying = FrameExtract::PoseMatrix(*animator, 7, 0) * Vec4(0, 1, 0, 1);
    EXPECT_NEAR(lying.y, std::cos(fall) + 0.25f, 1e-5f);
    EXPECT_NEAR(lying.z, std::sin(fall), 1e-5f);
}

TEST_F(FrameExtractTest, MeshesGoToTheirListsWithOutlinesShadowsAndFlashes) {
    MakeCamera();
    MeshRenderer* figure = MakeMesh("figure", "humanoid", Vec3(2, 0, 3));
    Outline* outline = figure->gameObject().AddComponent<Outline>();
    outline->SetOutlineColor(Color{1, 0, 0, 1});
    outline->SetOutlineWidth(5);
    MeshRenderer* hand = MakeMesh("hand", "sphere", Vec3(0, 1, 0), &figure->transform());  // outlined too
    MeshRenderer* crate = MakeMesh("crate", "box", Vec3(-4, 0.5f, 0));
    crate->material().SetColor(Material::kEmissionColor, Color{0.5f, 0.25f, 0, 1});
    MakeMesh("hidden", "cone", Vec3(0, 0, 0))->gameObject().SetActive(false);
    MakeMesh("unknown", "teapot", Vec3(9, 0.5f, 9));  // an unknown kind draws as a box
    (void)hand;
    Frames(1);
    FrameExtract extract(font);
    extract.Extract(list);

    ASSERT_TRUE(list.hasCamera);
    EXPECT_EQ(list.outlined[MeshLibrary::Humanoid].size(), 1u);
    EXPECT_EQ(list.outlined[MeshLibrary::Sphere].size(), 1u);
    ASSERT_EQ(list.hulls[MeshLibrary::Humanoid].size(), 1u);
    EXPECT_FLOAT_EQ(list.hulls[MeshLibrary::Humanoid][0].extra.w, 0.06f);  // 5 design pixels
    EXPECT_EQ(list.hulls[MeshLibrary::Humanoid][0].colorA, Vec4(1, 0, 0, 1));
    EXPECT_TRUE(list.plain[MeshLibrary::Humanoid].empty());
    EXPECT_TRUE(list.plain[MeshLibrary::Cone].empty());
    EXPECT_TRUE(list.outlined[MeshLibrary::Cone].empty());
    ASSERT_EQ(list.plain[MeshLibrary::Box].size(), 2u);
    EXPECT_EQ(Vec3(list.plain[MeshLibrary::Box][0].extra), Vec3(0.5f, 0.25f, 0));
    EXPECT_EQ(Vec3(list.plain[MeshLibrary::Box][1].model[3]), Vec3(9, 0.5f, 9));

    // Boxes cast none; the figure's lies at its feet, the raised sphere's on the ground below it.
    ASSERT_EQ(list.shadows.size(), 2u);
    EXPECT_FLOAT_EQ(list.shadows[0].positionSize.x, 2);
    EXPECT_FLOAT_EQ(list.shadows[0].positionSize.y, 0.025f);
    EXPECT_FLOAT_EQ(list.shadows[0].positionSize.z, 3);
    EXPECT_FLOAT_EQ(list.shadows[1].positionSize.y, 0.025f);
}

// A glow is light on the ground, not a body: a flat plate would cover the feet standing in it and cast a
// shadow. Particles go to the pass their settings ask for: over the bodies, added to them, or over the screen
// interface (fireworks in front of a result window's dimmer).
TEST_F(FrameExtractTest, GlowsAndParticlesGoToThePassTheirSettingsAsk) {
    MakeCamera();
    MeshRenderer* glow = MakeMesh("glow", "glow", Vec3(1, 0, 2));
    glow->transform().SetLocalScale(Vec3(4, 1, 4));
    glow->SetBaseColor(Color{1, 0.5f, 0.1f, 0.8f});
    struct Case {
        const char* name;
        bool additive;
        bool overInterface;
        std::vector<DrawList::SpriteInstance> DrawList::*list;
    };
    const Case cases[] = {
        {"plain", false, false, &DrawList::particles},
        {"additive", true, false, &DrawList::additiveParticles},
        {"over the interface", false, true, &DrawList::overlayParticles},
        {"over the interface wins over additive", true, true, &DrawList::overlayParticles},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = Make(c.name)->AddComponent<ParticleSystem>();
        system->main().additive = c.additive;
        system->main().overInterface = c.overInterface;
        system->Emit(3);
    }
    Frames(1);
    FrameExtract extract(font);
    extract.Extract(list);

    for (const auto& kinds : {&list.plain, &list.outlined})
        for (const auto& meshes : *kinds) EXPECT_TRUE(meshes.empty()) << "a glow draws no mesh";
    EXPECT_TRUE(list.shadows.empty());
    ASSERT_EQ(list.glows.size(), 1u);
    EXPECT_FLOAT_EQ(list.glows[0].positionSize.x, 1);
    EXPECT_FLOAT_EQ(list.glows[0].positionSize.z, 2);
    EXPECT_FLOAT_EQ(list.glows[0].positionSize.w, 2) << "half its 4 across";
    EXPECT_EQ(list.glows[0].color, Vec4(1, 0.5f, 0.1f, 0.8f));
    EXPECT_EQ(list.particles.size(), 3u);
    EXPECT_EQ(list.additiveParticles.size(), 3u);
    EXPECT_EQ(list.overlayParticles.size(), 6u);
}

TEST_F(FrameExtractTest, WorldCanvasesComeFirstThenScreenCanvasesBySortingOrder) {
    MakeCamera();
    MakeCanvas("top", RenderMode::ScreenSpaceOverlay, Color{0, 0, 1, 1}, 5);
    MakeCanvas("bar", RenderMode::WorldSpace, Color{0, 1, 0, 1});
    MakeCanvas("bottom", RenderMode::ScreenSpaceOverlay, Color{1, 0, 0, 1}, 1);
    Canvas* faded = MakeCanvas("faded", RenderMode::ScreenSpaceOverlay, Color{1, 1, 1, 1}, 3);
    faded->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0);
    Frames(1);
    FrameExtract extract(font);
    extract.Extract(list);

    ASSERT_EQ(list.worldUiQuads, 1u);
    ASSERT_EQ(list.screenUiQuads(), 2u);
    auto quadColor = [&](size_t quad) {
        const uint8_t* c = list.uiVertices[quad * 4].color;
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    EXPECT_EQ(quadColor(0), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(quadColor(1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(quadColor(2), (std::array<int, 3>{0, 0, 255}));

    extract.SetInterfaceHidden(true);
    extract.Extract(list);
    EXPECT_EQ(list.worldUiQuads, 1u) << "bars over heads are not windows";
    EXPECT_EQ(list.screenUiQuads(), 0u);
}

TEST_F(FrameExtractTest, WithoutACameraOnlyTheSkyAndTheScreenInterfaceRemain) {
    MakeMesh("crate", "box", Vec3(0));
    MakeCanvas("bar", RenderMode::WorldSpace, Color{0, 1, 0, 1});
    MakeCanvas("window", RenderMode::ScreenSpaceOverlay, Color{1, 0, 0, 1});
    Frames(1);
    FrameExtract extract(font);
    extract.Extract(list);
    EXPECT_FALSE(list.hasCamera);
    EXPECT_EQ(list.worldUiQuads, 0u);
    EXPECT_EQ(list.screenUiQuads(), 1u);
    EXPECT_FLOAT_EQ(list.skyTop.x, 0.16f);
}

// A played haptic shakes the view for a quarter of a second of game time, then it stands as before.
TEST_F(FrameExtractTest, AShakeMovesTheViewForAQuarterSecondOnly) {
    MakeCamera();
    Frames(1);
    FrameExtract extract(font);
    extract.Extract(list);
    const Mat4 still = list.viewProj;
    extract.Shake(1);
    Frames(3);
    extract.Extract(list);
    EXPECT_NE(list.viewProj, still);
    Seconds(0.3);
    extract.Extract(list);
    EXPECT_EQ(list.viewProj, still);
}

}  // namespace
}  // namespace horde
