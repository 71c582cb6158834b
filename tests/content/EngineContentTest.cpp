/*
 * Loads small JSON templates through the content loader and checks that the engine components
 * built from them hold the values the JSON gave. The fixture adds the engine's component types to
 * the registry its base class filled with test types, and every load here looks types up in that
 * one registry. Most tests write a single template, load it, instantiate it and read the
 * components back through their getters. Refused values are checked through the text of the load
 * error instead. Build settings need one more step, since they reach physics by being applied from
 * the database after a load.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/content/ContentFixture.h"

#include "engine/camera/Camera.h"
#include "engine/camera/FramingTransposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/Outline.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshGround.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace horde {
namespace {

// The engine's own component types, registered as the app registers them.
class EngineContentTest : public testing::ContentFixture {
protected:
    // The base constructor runs first, so the registry already holds the test types when the
    // engine's are added. Both sets must be in place before the first load.
    EngineContentTest() { RegisterEngineContent(registry); }

    // Returns a fresh copy of the template, which takes its name T from the file name. LoadOk has
    // already failed the test when the load goes wrong, so null only tells the caller to stop;
    // callers assert on it before they use any component.
    GameObject* One(const std::string& json) {
        Write("templates/T.json", json);
        if (!LoadOk()) return nullptr;
        return db.Template("T")->Instantiate();
    }
    // Overwrites the same template file on each call, so one test can try many inputs in turn. A
    // load that succeeds gives the text "no error", which turns an unexpected success into a
    // readable string mismatch instead of a read from an empty optional.
    std::string ErrorOf(const std::string& json) {
        Write("templates/T.json", json);
        std::optional<ContentError> error = Load();
        return error ? error->Line() : "no error";
    }
};

TEST_F(EngineContentTest, CollidersAndBodiesTakeTheirSizesAndFlags) {
    // Sizes such as 2.5 and 0.25 are exact in binary floating point, so they can be compared with
    // EXPECT_EQ. The sphere and the capsule get different radii, which would expose a value that
    // landed in the wrong component of the same node.
    GameObject* t = One(R"({"components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 2.5, "center": [0, 1, 0]},
        {"type": "BoxCollider", "size": [1, 2, 3]},
        {"type": "CapsuleCollider", "radius": 0.25, "height": 3, "direction": 2},
        {"type": "Rigidbody", "mass": 4, "isKinematic": true, "useGravity": false,
         "velocity": [0, 0, 5]}]})");
    ASSERT_NE(t, nullptr);
    auto* sphere = t->GetComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger());
    EXPECT_EQ(sphere->radius(), 2.5f);
    EXPECT_EQ(sphere->center(), Vec3(0, 1, 0));
    EXPECT_EQ(t->GetComponent<BoxCollider>()->size(), Vec3(1, 2, 3));
    // The box leaves isTrigger out, so this shows both the default and that the sphere's flag does
    // not carry over to the next component in the list.
    EXPECT_FALSE(t->GetComponent<BoxCollider>()->isTrigger());
    auto* capsule = t->GetComponent<CapsuleCollider>();
    EXPECT_EQ(capsule->radius(), 0.25f);
    EXPECT_EQ(capsule->height(), 3.0f);
    EXPECT_EQ(capsule->direction(), 2);
    auto* body = t->GetComponent<Rigidbody>();
    EXPECT_EQ(body->mass(), 4.0f);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(body->useGravity());
    EXPECT_EQ(body->velocity(), Vec3(0, 0, 5));
}

// The setters assert on these; content must refuse them when the file loads instead.
TEST_F(EngineContentTest, SizesThatSettersRefuseAreContentErrors) {
    struct Case {
        const char* component;
        const char* expected;
    };
    // The bounds differ in kind: a mass of 0 is refused because its limit is exclusive, while
    // walkThreshold may be 0 and fails only below it. Direction 3 is the first integer past the
    // range 0 to 2. One bad element, the -1 in the box size, refuses the vector as a whole, and
    // the message quotes all three numbers.
    const Case cases[] = {
        {R"({"type": "SphereCollider", "radius": -1})",
         "/components/0/radius: expected a number from 0 to 100000, got -1"},
        {R"({"type": "BoxCollider", "size": [1, -1, 1]})",
         "/components/0/size: expected [x, y, z] (3 numbers from 0 to 100000), got [1,-1,1]"},
        {R"({"type": "CapsuleCollider", "direction": 3})",
         "/components/0/direction: expected an integer from 0 to 2, got 3"},
        {R"({"type": "Rigidbody", "mass": 0})", "/components/0/mass: expected a number > 0, got 0"},
        {R"({"type": "Animator", "walkThreshold": -0.5})",
         "/components/0/walkThreshold: expected a number >= 0, got -0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // Each component is wrapped as the sole entry of the list, which is why every expected
        // path begins with /components/0.
        EXPECT_EQ(ErrorOf(std::string(R"({"components": [)") + c.component + "]}"),
                  In("templates/T.json", c.expected));
    }
}

TEST_F(EngineContentTest, AnimatorsTakeThePosesOfTheirStatesAndTriggers) {
    GameObject* t = One(R"({"components": [{"type": "Animator",
        "poseWalk": ["Run", "Go"], "poseFall": ["Down"], "walkParameter": "Pace", "walkThreshold": 0.2}]})");
    ASSERT_NE(t, nullptr);
    const Animator* animator = t->GetComponent<Animator>();
    // A pose field lists several state or trigger names, and each is looked up by its hash. Run
    // and Go both lead to Walk, while Idle appears in neither list and so has no pose at all.
    EXPECT_EQ(animator->PoseOf(Animator::StringToHash("Run")), AnimatorPose::Walk);
    EXPECT_EQ(animator->PoseOf(Animator::StringToHash("Go")), AnimatorPose::Walk);
    EXPECT_EQ(animator->PoseOf(Animator::StringToHash("Down")), AnimatorPose::Fall);
    EXPECT_EQ(animator->PoseOf(Animator::StringToHash("Idle")), std::nullopt);
    EXPECT_EQ(animator->walkParameter(), Animator::StringToHash("Pace"));
    // 0.2 has no exact binary form, so this comparison allows for rounding where the others in
    // this file use exact equality.
    EXPECT_FLOAT_EQ(animator->walkThreshold(), 0.2f);
    // A pose that is not one of the kinds the renderer draws is a misspelt field, refused like any other.
    EXPECT_NE(
        ErrorOf(R"({"components": [{"type": "Animator", "poseDance": ["Run"]}]})").find("/components/0"),
        std::string::npos);
}

TEST_F(EngineContentTest, BuildSettingsGivePhysicsItsCollisionMatrix) {
    // A layer's number is its position in the list, and empty names hold their places: Default is
    // 0, seven blanks take 1 to 7, and Horde is 8. Dropping a blank would shift Horde and make the
    // checks below ask about the wrong layer.
    Write("build.json", R"({"layers": ["Default", "", "", "", "", "", "", "", "Horde"],
                            "ignoredCollisions": [["Horde", "Horde"]]})");
    ASSERT_TRUE(LoadOk());
    db.ApplyBuildSettings();
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 8));
    // Ignoring Horde against itself must leave its collisions with other layers alone, so the pair
    // 8 and 0 still collides.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 0));

    // Settings applied again from other content replace the old matrix.
    Write("build.json", "{}");
    // The second load goes into the same database, so this also covers a reload in which the layer
    // names and the ignored pair are gone.
    ASSERT_TRUE(LoadOk());
    db.ApplyBuildSettings();
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
}

TEST_F(EngineContentTest, VirtualCameraFollowsANodeOfItsOwnCopy) {
    // The id "target" names a node inside the template, and "#target" refers to it from a sibling.
    // The children keep their JSON order, so index 0 is the target and index 1 holds the virtual
    // camera.
    GameObject* t = One(R"({
        "components": [{"type": "Camera", "isMain": true, "fieldOfView": 40, "nearClipPlane": 0.5,
                        "farClipPlane": 200}],
        "children": [
            {"id": "target", "name": "Target"},
            {"name": "Follow", "components": [
                {"type": "VirtualCamera", "priority": 20, "follow": "#target", "lookAt": "#target"},
                {"type": "FramingTransposer", "cameraDistance": 12, "damping": [0, 0.5, 1]}]}]})");
    ASSERT_NE(t, nullptr);
    auto* camera = t->GetComponent<Camera>();
    EXPECT_TRUE(camera->isMain());
    EXPECT_EQ(camera->fieldOfView(), 40.0f);
    EXPECT_EQ(camera->nearClipPlane(), 0.5f);
    EXPECT_EQ(camera->farClipPlane(), 200.0f);
    auto* virtualCamera = t->children()[1]->GetComponent<VirtualCamera>();
    ASSERT_NE(virtualCamera, nullptr);
    EXPECT_EQ(virtualCamera->priority(), 20);
    // Compares addresses, not positions: the reference must point at the transform inside this
    // very copy. A pointer to a node of the template or of another copy would fail here even if it
    // had the same name and values.
    EXPECT_EQ(virtualCamera->follow(), &t->children()[0]->transform());
    EXPECT_EQ(virtualCamera->lookAt(), &t->children()[0]->transform());
    auto* framing = t->children()[1]->GetComponent<FramingTransposer>();
    EXPECT_EQ(framing->cameraDistance(), 12.0f);
    EXPECT_EQ(framing->damping(), Vec3(0, 0.5f, 1));
}

TEST_F(EngineContentTest, InterfaceElementsTakeTheirLookAndEnumsByName) {
    GameObject* t = One(R"({
        "components": [{"type": "Canvas", "sortingOrder": 3}, {"type": "CanvasGroup", "alpha": 0.5}],
        "children": [{"name": "Buy", "components": [
            {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [300, 120]},
            {"type": "Image", "color": "#ff0000", "imageType": "Filled", "fillMethod": "Radial360",
             "fillAmount": 0.25},
            {"type": "Button", "scriptName": "buy"}]},
          {"name": "Label", "components": [
            {"type": "Text", "text": "LEVEL 1", "fontSize": 48, "alignment": "UpperCenter",
             "raycastTarget": false}]}]})");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetComponent<Canvas>()->sortingOrder(), 3);
    EXPECT_EQ(t->GetComponent<CanvasGroup>()->alpha(), 0.5f);
    GameObject* buy = t->children()[0].get();
    EXPECT_EQ(buy->GetComponent<RectTransform>()->sizeDelta(), Vec2(300, 120));
    auto* image = buy->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    // Six hex digits give no alpha, which then becomes 1; ff is 255 of 255, so red is 1 as well.
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(image->type(), ImageType::Filled);
    EXPECT_EQ(image->fillMethod(), FillMethod::Radial360);
    EXPECT_EQ(image->fillAmount(), 0.25f);
    EXPECT_EQ(buy->GetComponent<Button>()->scriptName(), "buy");
    auto* text = t->children()[1]->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "LEVEL 1");
    EXPECT_EQ(text->fontSize(), 48);
    EXPECT_EQ(text->alignment(), TextAnchor::UpperCenter);
    EXPECT_FALSE(text->raycastTarget());
}

TEST_F(EngineContentTest, AgentsAndBakeBoxesTakeTheirSettings) {
    GameObject* t = One(R"({"components": [
        {"type": "NavMeshGround", "size": [10, 1, 40]},
        {"type": "NavMeshAgent", "speed": 6, "acceleration": 20, "stoppingDistance": 0.5,
         "updateRotation": false}]})");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetComponent<NavMeshGround>()->size(), Vec3(10, 1, 40));
    auto* agent = t->GetComponent<NavMeshAgent>();
    EXPECT_EQ(agent->speed(), 6.0f);
    EXPECT_EQ(agent->acceleration(), 20.0f);
    EXPECT_EQ(agent->stoppingDistance(), 0.5f);
    EXPECT_FALSE(agent->updateRotation());
    // This rewrites T.json and loads again, so it comes after the checks on the first copy.
    EXPECT_EQ(ErrorOf(R"({"components": [{"type": "NavMeshAgent", "speed": -1}]})"),
              In("templates/T.json", "/components/0/speed: expected a number >= 0, got -1"));
}

TEST_F(EngineContentTest, EffectsTakeTheirModulesCurvesAndStartSwitchedOffWhenAsked) {
    GameObject* t = One(R"({"components": [
        {"type": "MeshRenderer", "meshKind": "capsule", "baseColor": [0, 1, 0]},
        {"type": "ParticleSystem", "duration": 2, "loop": false, "maxParticles": 30, "rateOverTime": 0,
         "burstCount": 12},
        {"type": "TrailRenderer", "time": 0.4, "widthCurve": [[0, 1], [1, 0]]},
        {"type": "Outline", "enabled": false, "outlineWidth": 3}]})");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetComponent<MeshRenderer>()->meshKind(), "capsule");
    auto* particles = t->GetComponent<ParticleSystem>();
    EXPECT_EQ(particles->main().duration, 2.0f);
    EXPECT_FALSE(particles->main().loop);
    EXPECT_EQ(particles->main().maxParticles, 30);
    EXPECT_EQ(particles->emission().rateOverTime, 0.0f);
    EXPECT_EQ(particles->emission().burstCount, 12);
    auto* trail = t->GetComponent<TrailRenderer>();
    EXPECT_EQ(trail->time(), 0.4f);
    // The curve has the keys (0, 1) and (1, 0), so halfway along the trail the width is 0.5.
    EXPECT_EQ(trail->widthCurve().Evaluate(0.5f), 0.5f);
    auto* outline = t->GetComponent<Outline>();
    // A component switched off in content is still created and found by GetComponent, and its
    // other fields are still filled in.
    EXPECT_FALSE(outline->enabled());
    EXPECT_EQ(outline->outlineWidth(), 3.0f);
}

}  // namespace
}  // namespace horde
