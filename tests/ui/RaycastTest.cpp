/*
 * Checks which UI element is topmost under a screen point and which elements a ray passes by. The
 * tests build small canvas trees and mostly ask TopAt, which answers with the name of the topmost
 * hit object or "-" when nothing is hit. Others read the event system directly, through its full
 * hit list, its registered graphics or a plain yes or no for a point, and one checks how group
 * alpha reaches an image's colour. Rectangles are given from the parent's bottom-left corner, on a
 * 1080 by 1920 screen.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

namespace horde {
namespace {

class RaycastTest : public testing::UiFixture {};

TEST_F(RaycastTest, LaterSiblingsAndChildrenDrawOnTop) {
    Canvas* canvas = MakeCanvas("canvas");
    Image* back = MakeImage("back", *canvas, {0, 0, 500, 500});
    MakeImage("front", *canvas, {200, 200, 500, 500});
    // Placed from the parent's corner, it covers 50 to 150 both ways, so (10, 10) hits only its
    // parent. It is made after "front", but "front" starts at 200 and does not compete at (100,
    // 100).
    MakeImage("inside back", back->transform(), {50, 50, 100, 100});
    EXPECT_EQ(TopAt({100, 100}), "inside back") << "a child draws over its parent";
    EXPECT_EQ(TopAt({10, 10}), "back");
    EXPECT_EQ(TopAt({300, 300}), "front") << "the later sibling draws over the earlier one";
    EXPECT_EQ(TopAt({600, 600}), "front");
    EXPECT_EQ(TopAt({900, 100}), "-");

    std::vector<RaycastResult> hits;
    engine->Service<EventSystem>().RaycastAll({300, 300}, hits);
    // Only "front" and "back" hold (300, 300); "inside back" ends at 150 and must not be listed.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].gameObject->name(), "back") << "every element under the point, topmost first";
}

TEST_F(RaycastTest, DeeperTreesCompareByTheirBranchesNotByDepth) {
    Canvas* canvas = MakeCanvas("canvas");
    // The panels have no image, so only the two leaves can be hit. The order is settled where the
    // branches part, at the panels, and the second panel is the later sibling. Comparing by depth
    // would wrongly pick the deep leaf.
    GameObject* first = MakeRect("first panel", *canvas, {0, 0, 1080, 1920});
    GameObject* deep = MakeRect("deep", first->transform(), {0, 0, 1080, 1920});
    MakeImage("deep leaf", deep->transform(), {0, 0, 400, 400});
    GameObject* second = MakeRect("second panel", *canvas, {0, 0, 1080, 1920});
    MakeImage("shallow leaf", second->transform(), {0, 0, 400, 400});
    EXPECT_EQ(TopAt({100, 100}), "shallow leaf");
}

TEST_F(RaycastTest, SortingOrderBeatsCreationAndScreenCanvasesBeatWorldCanvases) {
    // The popup canvas is made first, so creation order alone would put the window on top; sorting
    // order 10 against 0 decides otherwise. Raising the window to 11 turns the result round.
    Canvas* top = MakeCanvas("popup canvas", 10);
    Canvas* low = MakeCanvas("window canvas", 0);
    MakeImage("popup", *top, {0, 0, 300, 300});
    MakeImage("window", *low, {0, 0, 300, 300});
    EXPECT_EQ(TopAt({100, 100}), "popup");
    low->SetSortingOrder(11);
    EXPECT_EQ(TopAt({100, 100}), "window");

    // A world canvas right in front of the camera is still under every screen canvas.
    auto* camera = Make("camera")->AddComponent<Camera>();
    camera->SetIsMain(true);
    // Its order of 100 is higher than that of both screen canvases, so the last check shows that
    // the render mode is compared before the sorting order.
    Canvas* world = MakeCanvas("world canvas", 100);
    world->SetRenderMode(RenderMode::WorldSpace);
    world->transform().SetPosition(Vec3(0, 0, 2));
    world->GetComponent<RectTransform>()->SetSizeDelta(Vec2(100, 100));
    // The image sits on the canvas object itself, so a hit reports the canvas's own name.
    Image* label = world->gameObject().AddComponent<Image>();
    (void)label;
    EXPECT_EQ(TopAt({540, 960}), "world canvas");
    // Covers x 400 to 700 and y 800 to 1100, which takes in the screen centre. The earlier popup
    // and window end at 300 and left the centre to the world canvas.
    MakeImage("over the world", *low, {400, 800, 300, 300});
    EXPECT_EQ(TopAt({540, 960}), "over the world");
}

TEST_F(RaycastTest, NearerWorldCanvasWinsOverAFartherOneWithTheSameOrder) {
    auto* camera = Make("camera")->AddComponent<Camera>();
    camera->SetIsMain(true);
    // Both canvases are centred on the camera's axis and keep the same sorting order, so only
    // their depth can tell them apart at the screen centre.
    auto makeWorld = [&](const char* name, float z) {
        Canvas* c = MakeCanvas(name);
        c->SetRenderMode(RenderMode::WorldSpace);
        c->transform().SetPosition(Vec3(0, 0, z));
        c->GetComponent<RectTransform>()->SetSizeDelta(Vec2(4, 4));
        c->gameObject().AddComponent<Image>();
        return c;
    };
    // The nearer one is made first, so a rule by which later canvases win would give the wrong
    // answer here.
    makeWorld("near bar", 5);
    makeWorld("far bar", 20);
    EXPECT_EQ(TopAt({540, 960}), "near bar");
}

TEST_F(RaycastTest, HiddenOrSwitchedOffElementsAreNotHit) {
    struct Case {
        const char* name;
        void (*hide)(Image& top, Canvas& canvas, GameObject& panel);
        // "under" when only the panel's branch drops out, "top" when the change does not stop rays
        // from hitting it, and "-" when the whole canvas is off.
        const char* expected;
    };
    const Case cases[] = {
        {"nothing hidden", [](Image&, Canvas&, GameObject&) {}, "top"},
        {"inactive object", [](Image& top, Canvas&, GameObject&) { top.gameObject().SetActive(false); },
         "under"},
        {"inactive parent", [](Image&, Canvas&, GameObject& panel) { panel.SetActive(false); }, "under"},
        {"disabled image", [](Image& top, Canvas&, GameObject&) { top.SetEnabled(false); }, "under"},
        {"not a raycast target", [](Image& top, Canvas&, GameObject&) { top.SetRaycastTarget(false); },
         "under"},
        {"group lets rays through",
         [](Image&, Canvas&, GameObject& panel) {
             panel.AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
         },
         "under"},
        {"disabled group has no effect",
         [](Image&, Canvas&, GameObject& panel) {
             // Once disabled, the group counts as absent, so its setting to let rays through no
             // longer applies.
             auto* g = panel.AddComponent<CanvasGroup>();
             g->SetBlocksRaycasts(false);
             g->SetEnabled(false);
         },
         "top"},
        {"transparent group still blocks",
         [](Image&, Canvas&, GameObject& panel) { panel.AddComponent<CanvasGroup>()->SetAlpha(0); }, "top"},
        {"not interactable group still blocks",
         [](Image&, Canvas&, GameObject& panel) {
             panel.AddComponent<CanvasGroup>()->SetInteractable(false);
         },
         "top"},
        {"disabled nested canvas",
         [](Image&, Canvas&, GameObject& panel) { panel.AddComponent<Canvas>()->SetEnabled(false); },
         "under"},
        {"disabled root canvas", [](Image&, Canvas& canvas, GameObject&) { canvas.SetEnabled(false); }, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The changes are not undone, so each case starts from a fresh scene.
        RestartEngine();
        Canvas* canvas = MakeCanvas("canvas");
        MakeImage("under", *canvas, {0, 0, 500, 500});
        // The panel holds "top" but not "under", so a group or nested canvas added to it leaves
        // "under" as it was.
        GameObject* panel = MakeRect("panel", *canvas, {0, 0, 1080, 1920});
        Image* top = MakeImage("top", panel->transform(), {0, 0, 500, 500});
        c.hide(*top, *canvas, *panel);
        EXPECT_EQ(TopAt({100, 100}), c.expected);
    }
}

TEST_F(RaycastTest, ReenabledElementsAreHitAgain) {
    Canvas* canvas = MakeCanvas("canvas");
    Image* image = MakeImage("image", *canvas, {0, 0, 100, 100});
    image->gameObject().SetActive(false);
    EXPECT_EQ(TopAt({50, 50}), "-");
    image->gameObject().SetActive(true);
    EXPECT_EQ(TopAt({50, 50}), "image");
    DestroyImmediate(&image->gameObject());
    EXPECT_EQ(TopAt({50, 50}), "-");
    // Destroying the image must also take it off the event system's list, or a pointer to a dead
    // object would stay there. It was the only graphic in this scene.
    EXPECT_TRUE(engine->Service<EventSystem>().graphics().empty());
}

TEST_F(RaycastTest, LabelsAreHitButUngroupedElementsOutsideACanvasAreNot) {
    Canvas* canvas = MakeCanvas("canvas");
    GameObject* label = MakeRect("label", *canvas, {0, 0, 200, 50});
    label->AddComponent<Text>()->SetText("LEVEL 3");
    EXPECT_EQ(TopAt({10, 10}), "label");

    GameObject* loose = Make("no canvas");
    // Made far larger than the screen so that a miss at (900, 900) cannot be put down to its size.
    // The label ends at (200, 50) and is out of the way.
    RectTransform::Ensure(*loose).SetSizeDelta(Vec2(5000, 5000));
    loose->AddComponent<Image>();
    EXPECT_EQ(TopAt({900, 900}), "-") << "nothing draws an element outside a canvas";
}

TEST_F(RaycastTest, GroupAlphaMultipliesDownTheTree) {
    Canvas* canvas = MakeCanvas("canvas");
    GameObject* window = MakeRect("window", *canvas, {0, 0, 1080, 1920});
    window->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    GameObject* panel = MakeRect("panel", window->transform(), {0, 0, 500, 500});
    panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Image* image = MakeImage("image", panel->transform(), {0, 0, 100, 100});
    image->SetColor(Color{1, 0, 0, 0.8f});
    // The image's own alpha is multiplied by each group above it: 0.8 * 0.5 * 0.5 = 0.2. The
    // colour channels are left alone, so red stays at 1.
    EXPECT_NEAR(image->EffectiveColor().a, 0.2f, 1e-6f);
    EXPECT_EQ(image->EffectiveColor().r, 1.0f);
    // The 7 is cut to 1, so only the window's group still dims the image: 0.8 * 0.5 * 1 = 0.4.
    panel->GetComponent<CanvasGroup>()->SetAlpha(7);
    EXPECT_NEAR(image->EffectiveColor().a, 0.4f, 1e-6f) << "alpha is kept in 0..1";
}

TEST_F(RaycastTest, IsPointerOverUIAnswersForAPoint) {
    Canvas* canvas = MakeCanvas("canvas");
    MakeImage("pad", *canvas, {0, 0, 100, 100});
    EventSystem& events = engine->Service<EventSystem>();
    // No touch is down here; the answer comes from the point alone.
    EXPECT_TRUE(events.IsPointerOverUI({50, 50}));
    EXPECT_FALSE(events.IsPointerOverUI({500, 500}));
}

}  // namespace
}  // namespace horde
