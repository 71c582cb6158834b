/*
 * Exercises the infested locator, the hiding bushes and the fire by moving real physics bodies in
 * and out of their trigger volumes. A test takes infested from a pool through At, moves them, runs
 * a few frames so that physics can report the contact, and then reads the list, the counters or
 * the hit points. Checks made with no frame in between prove that a change came through an event
 * and not through physics. Subscriber counts are compared before and after, to show that handlers
 * are released when an entry goes.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/opposition/BushesToHide.h"
#include "game/opposition/Fire.h"
#include "tests/game/horde/HordeFixture.h"
#include "tests/game/opposition/OppositionTestScene.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// A locator of radius 5 at the origin and infested from a pool, with bodies the sensors can touch.
class SensorTest : public EngineFixture {
protected:
    SensorTest() {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        pool = MakePool(6, 0);
        GameObject* o = Make("Sensor");
        auto* sphere = o->AddComponent<SphereCollider>();
        sphere->SetIsTrigger(true);
        sphere->SetRadius(5.0f);
        locator = o->AddComponent<InfestedLocator>();
        locator->SetRetreatDistance(2.0f);
        locator->SetIsRunNearZombies(true);
        // Retreat settings are read when the check starts: enable again with them in place.
        locator->SetEnabled(false);
        locator->SetEnabled(true);
        // Counts announcements, which are not the same as list entries: an infested can become
        // listed without adding to this.
        locator->OnLocateInfested.Subscribe([this] { ++located; });
    }
    // Gives the infested a solid body of radius 0.3 for the triggers to touch and puts it in
    // place. The locator learns of it once frames have run, so callers follow with Frames before
    // they look at the list.
    Infested* At(const Vec3& position) {
        Infested* infested = pool->Take(InfestedType::Weak);
        infested->gameObject().AddComponent<SphereCollider>()->SetRadius(0.3f);
        infested->transform().SetPosition(position);
        return infested;
    }
    // Compares by identity, so another infested taken from the same pool does not count as this
    // one.
    bool Listed(const Infested* infested) const {
        for (const Ref<Infested>& r : locator->DetectedInfesteds())
            if (r.Get() == infested) return true;
        return false;
    }

    InfestedPool* pool = nullptr;
    InfestedLocator* locator = nullptr;
    int located = 0;
};

TEST_F(SensorTest, AHiddenInfestedIsListedOnlyOnceItShowsItselfAndIsNotAnnounced) {
    Infested* infested = At(Vec3(0, 0, 30));
    Frames(2);
    // Hidden while still 30 away, so it is already hidden when it crosses into the sphere of
    // radius 5.
    infested->HideInfested();
    infested->transform().SetPosition(Vec3(0, 0, 3));
    Frames(3);
    EXPECT_EQ(located, 0);
    EXPECT_FALSE(locator->HasInfestedInRange());
    // The infested does not move here, so no new trigger entry can happen; the listing has to come
    // from its becoming visible.
    infested->ShowInfested();
    Frames(3);
    EXPECT_TRUE(Listed(infested)) << "listed again while staying inside";
    EXPECT_EQ(located, 0) << "no entry, no announcement";
}

TEST_F(SensorTest, HidingOrDyingInsideDropsTheInfestedAtOnceAndForGood) {
    Infested* a = At(Vec3(0, 0, 3));
    Infested* b = At(Vec3(1, 0, 3));
    Frames(3);
    ASSERT_TRUE(Listed(a) && Listed(b));
    EXPECT_EQ(located, 2);
    // Read once the infested is listed, so the number includes the locator's own handler. That is
    // why exactly one fewer is expected after the death.
    const size_t deathSubscribers = a->OnDeath.SubscriberCount();
    a->TakeDamage(100);
    EXPECT_FALSE(Listed(a)) << "dropped through its OnDeath, before any physics step";
    EXPECT_EQ(a->OnDeath.SubscriberCount(), deathSubscribers - 1)
        << "a reused pool object does not call back";
    // No frame runs before the next check, so the list must be emptied by the hide event itself.
    b->HideInfested();
    EXPECT_FALSE(locator->HasInfestedInRange());
    // The dead body still overlaps the sphere during these frames, which gives the locator the
    // chance to list it again by mistake.
    Frames(3);
    EXPECT_FALSE(Listed(a)) << "a dead infested staying inside is not listed again";
}

// Each listed infested holds the locator's two handlers, kept beside its entry: one that leaves from the
// middle of the list takes its own handlers, and the others still drop the right infested when they die.
TEST_F(SensorTest, EveryListedInfestedKeepsItsOwnHandlersWhileOthersComeAndGo) {
    Infested* a = At(Vec3(0, 0, 3));
    Infested* b = At(Vec3(1, 0, 3));
    Infested* c = At(Vec3(-1, 0, 3));
    Frames(3);
    ASSERT_TRUE(Listed(a) && Listed(b) && Listed(c));
    const size_t deathBefore = b->OnDeath.SubscriberCount();
    const size_t hideBefore = b->OnHide.SubscriberCount();
    // 30 away is well past the sphere's radius of 5 plus the body's 0.3, so this is a true exit
    // while the infested is alive and visible.
    b->transform().SetPosition(Vec3(0, 0, 30));
    Frames(3);
    EXPECT_FALSE(Listed(b));
    EXPECT_EQ(b->OnDeath.SubscriberCount(), deathBefore - 1);
    EXPECT_EQ(b->OnHide.SubscriberCount(), hideBefore - 1);
    // With b gone the list is one shorter and c may sit at a new index. A handler that remembered
    // the old index would drop the wrong entry or none, so both c and a are checked.
    c->TakeDamage(100);
    EXPECT_FALSE(Listed(c));
    EXPECT_TRUE(Listed(a));
    a->HideInfested();
    EXPECT_FALSE(locator->HasInfestedInRange());

    // A locator that goes while it lists an infested leaves no handler behind.
    a->ShowInfested();
    Frames(3);
    ASSERT_TRUE(Listed(a));
    // Counted while the infested is listed again, so the locator's new handler is included and its
    // removal shows as one fewer.
    const size_t listedDeath = a->OnDeath.SubscriberCount();
    // Takes effect within the call, so the count can be compared on the next line. The fixture's
    // locator pointer must not be used after this.
    DestroyImmediate(&locator->gameObject());
    EXPECT_EQ(a->OnDeath.SubscriberCount(), listedDeath - 1);
    // Raises OnDeath with the locator gone; a handler left behind would run on a destroyed object.
    a->TakeDamage(100);
}

TEST_F(SensorTest, TheCloseFlagIsCheckedOnceASecondAndKeptWhileTheListIsEmpty) {
    // At distance 1 it is inside both the sensor radius of 5 and the retreat distance of 2, yet
    // the flag stays off until the timed check runs.
    Infested* near = At(Vec3(0, 0, 1));
    Frames(3);
    EXPECT_FALSE(locator->HasInfestedInCloseRange()) << "the first check comes 1 s after enabling";
    Seconds(1.0);
    EXPECT_TRUE(locator->HasInfestedInCloseRange());
    near->transform().SetPosition(Vec3(0, 0, 40));
    Frames(3);
    EXPECT_FALSE(locator->HasInfestedInRange()) << "leaving empties the list at once";
    // Long enough for at least one more timed check, so the flag is seen to survive a check made
    // on an empty list.
    Seconds(2.0);
    EXPECT_TRUE(locator->HasInfestedInCloseRange()) << "kept while nothing is listed";
    // Back inside the sphere at distance 4 but beyond the retreat distance of 2. Waiting 1.1 s
    // covers a full check interval, so a check with a listed infested clears the flag.
    near->transform().SetPosition(Vec3(0, 0, 4));
    Seconds(1.1);
    EXPECT_FALSE(locator->HasInfestedInCloseRange());
}

TEST_F(SensorTest, AnyListedInfestedCloserThanTheRetreatDistanceSetsTheFlag) {
    // Runs the scene in both orders, so a check that looked at just the first or just the last
    // entry would fail in one of them.
    for (bool closerFirst : {true, false}) {
        SCOPED_TRACE(closerFirst ? "the first listed is closer" : "the second listed is closer");
        // Ends the world the fixture built, so the pool, the locator and the preferences store are
        // set up afresh for each pass; the old pointers are overwritten below.
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        pool = MakePool(2, 0);
        GameObject* o = Make("Sensor");
        o->AddComponent<SphereCollider>()->SetIsTrigger(true);
        o->GetComponent<SphereCollider>()->SetRadius(5.0f);
        World& world = Engine::Current().world();
        // The batch delays waking until the retreat settings are in, so the off-and-on step of the
        // fixture's constructor is not needed here.
        world.BeginBatch();
        locator = o->AddComponent<InfestedLocator>();
        locator->SetRetreatDistance(2.0f);
        locator->SetIsRunNearZombies(true);
        world.EndBatch();
        Infested* first = At(Vec3(0, 0, closerFirst ? 1.0f : 4.0f));
        // Lets the first infested be listed before the second exists, which fixes their order in
        // the list. The assertion on the front entry below confirms it.
        Frames(3);
        At(Vec3(0, 0, closerFirst ? 4.0f : 1.0f));
        Frames(3);
        ASSERT_EQ(locator->DetectedInfesteds().front().Get(), first);
        Seconds(1.0);
        EXPECT_TRUE(locator->HasInfestedInCloseRange());
    }
}

TEST_F(SensorTest, GetInfestedPicksAListedOneOrNone) {
    EXPECT_EQ(locator->GetInfested(), nullptr);
    Infested* only = At(Vec3(0, 0, 3));
    Frames(3);
    // Asked repeatedly because a pick that may differ between calls must still give the one listed
    // infested every time.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(locator->GetInfested(), only);
}

TEST_F(SensorTest, BushesHideEveryInfestedThatEntersAndLeavingEitherOfTwoShowsIt) {
    // Builds a bush 6 wide and 4 deep around z. The one at 20 covers z from 18 to 22, the one at
    // 22 covers 20 to 24.
    auto bush = [&](float z) {
        GameObject* o = Make("Bush");
        o->transform().SetPosition(Vec3(0, 0, z));
        auto* box = o->AddComponent<BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize(Vec3(6, 2, 4));
        return o->AddComponent<BushesToHide>();
    };
    BushesToHide* first = bush(20);
    bush(22);  // overlaps the first between z = 20 and z = 22
    int entered = 0;
    first->OnInfestedEnter.Subscribe([&] { ++entered; });
    std::vector<Infested*> horde;
    // Spread over x from -2 to 2, inside the bush's reach of 3 to either side, and started at z =
    // 60 so that the later move is an entry.
    for (int i = 0; i < 5; ++i) horde.push_back(At(Vec3(static_cast<float>(i) - 2.0f, 0, 60)));
    Frames(2);
    for (Infested* infested : horde)
        infested->transform().SetPosition(infested->transform().position() - Vec3(0, 0, 39));
    Frames(3);  // in the overlap, z = 21
    EXPECT_EQ(entered, 5) << "one for each infested";
    for (Infested* infested : horde) EXPECT_FALSE(infested->IsVisible());
    // Into the part only the second bush covers: it left the first.
    horde[0]->transform().SetPosition(Vec3(0, 0, 23.5f));
    Frames(3);
    EXPECT_TRUE(horde[0]->IsVisible()) << "visible, although still inside the second bush";
}

TEST_F(SensorTest, FireHurtsOncePerEntry) {
    GameObject* o = Make("Fire");
    o->transform().SetPosition(Vec3(0, 0, 20));
    auto* box = o->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(Vec3(4, 2, 4));
    o->AddComponent<Fire>()->SetDamage(1);
    Infested* infested = At(Vec3(0, 0, 60));
    Frames(2);
    // Read before the first contact, so the checks below do not depend on the hit points set for
    // this type.
    const int full = infested->CurrentHitPoints();
    infested->transform().SetPosition(Vec3(0, 0, 20));
    // A full second inside spans many physics steps, so damage dealt per step or per frame would
    // take more than the single point expected.
    Seconds(1.0);
    EXPECT_EQ(infested->CurrentHitPoints(), full - 1) << "nothing more while it stays";
    infested->transform().SetPosition(Vec3(0, 0, 60));
    Frames(3);
    EXPECT_EQ(infested->CurrentHitPoints(), full - 1) << "nothing on leaving";
    // A second entry after a real exit costs one more point, which shows that the fire does not
    // remember whom it has hurt.
    infested->transform().SetPosition(Vec3(0, 0, 20));
    Frames(3);
    EXPECT_EQ(infested->CurrentHitPoints(), full - 2);
}

}  // namespace
}  // namespace horde::testing
