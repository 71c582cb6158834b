/*
 * Checks how a renderer shares or copies its material and how tweens drive material properties
 * over time. The tests give a renderer a shared material, and the first call to material() swaps
 * it for a copy that the renderer keeps, so writes and tweens aimed at that copy leave the shared
 * one alone. Time moves only through Frames, which the timings put at 60 frames to the second.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/fx/MaterialTweens.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

constexpr const char* kEmission = "_EmissionColor";

class MaterialTest : public testing::EngineFixture {
protected:
    // The body stays on the shared material until a test calls material() on it, so two bodies
    // given the same pointer start out on one object.
    MeshRenderer* Body(const char* name, std::shared_ptr<Material> shared) {
        MeshRenderer* r = Make(name)->AddComponent<MeshRenderer>();
        r->SetMeshKind("capsule");
        r->SetSharedMaterial(std::move(shared));
        return r;
    }
};

TEST_F(MaterialTest, AnOwnMaterialIsACopyMadeOnceAndTheSharedOneStaysUntouched) {
    auto skin = Material::Create("Skin");
    skin->SetColor(kEmission, Color::Black());
    skin->SetFloat("_Glossiness", 0.25f);
    MeshRenderer* a = Body("a", skin);
    MeshRenderer* b = Body("b", skin);

    Material& own = a->material();
    EXPECT_EQ(&own, &a->material());
    EXPECT_EQ(a->instancesMade(), 1);
    EXPECT_EQ(own.name(), "Skin (Instance)");
    EXPECT_EQ(own.GetFloat("_Glossiness"), 0.25f);  // copied with every property
    own.SetColor(kEmission, Color{1, 0, 0, 1});
    EXPECT_EQ(skin->GetColor(kEmission), Color::Black());
    // currentMaterial() reads without making a copy, so b still has no material of its own after
    // this check.
    EXPECT_EQ(b->currentMaterial()->GetColor(kEmission), Color::Black());
    EXPECT_EQ(a->currentMaterial().get(), &own);
    EXPECT_FALSE(b->hasOwnMaterial());

    // A new shared material drops the copy.
    a->SetSharedMaterial(Material::Create("Other"));
    EXPECT_FALSE(a->hasOwnMaterial());
    // The count runs on across shared materials: this call makes the second copy. The reference
    // own must not be used from here on, because the renderer has let go of what it referred to.
    EXPECT_EQ(a->material().name(), "Other (Instance)");
    EXPECT_EQ(a->instancesMade(), 2);
}

TEST_F(MaterialTest, PropertiesThatDoNotExistReadAsClear) {
    Material m;
    EXPECT_FALSE(m.HasProperty(kEmission));
    EXPECT_EQ(m.GetColor(kEmission), Color::Clear());
    EXPECT_EQ(m.GetFloat("_Cutoff"), 0.0f);
    // The main colour has its own default: color() gives white where GetColor on a missing name
    // gives clear.
    EXPECT_EQ(m.color(), Color::White());
    m.SetColor(Color{0.5f, 0.5f, 0.5f, 1});
    EXPECT_TRUE(m.HasColor(Material::kMainColor));
    EXPECT_EQ(m.color().r, 0.5f);
    EXPECT_EQ(m.writeCount(), 1);
}

TEST_F(MaterialTest, HitFlashesOfTheOwnMaterialAlwaysEndOnBlack) {
    auto skin = Material::Create("Skin");
    MeshRenderer* body = Body("body", skin);
    const Color hit{1, 0.2f, 0.2f, 1};
    auto flash = [&] {
        Material& m = body->material();
        // The callback runs after flash has returned. Capturing m binds the material itself, which
        // body keeps alive, and not the local name.
        DOColor(m, hit, kEmission, 0.1f).SetEase(Ease::Linear).OnComplete([&m] {
            DOColor(m, Color::Black(), kEmission, 0.1f);
        });
    };
    flash();
    Frames(6);  // at the hit colour
    EXPECT_EQ(body->material().GetColor(kEmission), hit);
    Frames(2);
    // The first pair is due to reach black at about frame 12, while the second climbs to the hit
    // colour over frames 8 to 14 and falls back by about 20. The last one to write therefore ends
    // on black.
    flash();  // a second hit in quick succession does not stop the first pair
    Frames(30);
    EXPECT_EQ(body->material().GetColor(kEmission), Color::Black());
    EXPECT_FALSE(skin->HasProperty(kEmission));
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(MaterialTest, MaterialTweensStopWithTheMaterial) {
    GameObject* o = Make("body");
    MeshRenderer* body = o->AddComponent<MeshRenderer>();
    int completions = 0;
    Tween glow =
        DOColor(body->material(), Color::White(), kEmission, 1.0f).OnComplete([&] { ++completions; });
    Tween fade = DOFloat(body->material(), 1.0f, "_Dissolve", 1.0f).OnComplete([&] { ++completions; });
    Frames(5);
    // Killing by material target.
    EXPECT_EQ(Tweens::Kill(body->material()), 1 + 1);
    // One kill by target ends both tweens, and completions staying at 0 shows that killing does
    // not run OnComplete.
    EXPECT_FALSE(glow.IsActive());

    Tween late =
        DOColor(body->material(), Color::White(), kEmission, 1.0f).OnComplete([&] { ++completions; });
    DestroyImmediate(o);  // frees the renderer's own material
    // A full second, long enough for the late tween to have completed had it outlived its
    // material.
    Frames(60);
    EXPECT_FALSE(late.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST_F(MaterialTest, FloatTweensReadTheirStartWhenTheyStart) {
    Material m;
    m.SetFloat("_Dissolve", 0.5f);
    DOFloat(m, 1.0f, "_Dissolve", 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    Frames(10);
    // Ten frames are about 0.17 s, still inside the 0.25 s delay, so this write lands before the
    // tween reads its start.
    m.SetFloat("_Dissolve", 0.0f);
    Frames(20);  // 0.25 s into the tween
    // Halfway from 0 to 1 gives 0.5; a start taken at creation would give 0.75 here.
    EXPECT_NEAR(m.GetFloat("_Dissolve"), 0.5f, 1e-3);
    Frames(20);
    EXPECT_EQ(m.GetFloat("_Dissolve"), 1.0f);
}

}  // namespace
}  // namespace horde
