// What callbacks may do to the frame's dispatch while it runs: the update lists, the timed queues, delayed
// calls and events, each changed from inside one of its own callbacks.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

// Shared by all tickers, so the order of entries is the order in which they were updated.
std::vector<std::string> gCalls;

class Ticker : public Component {
    HORDE_COMPONENT(Ticker)
public:
    std::string tag;
    std::function<void()> onUpdate;  // run once, at the first Update after it is set
    void Update() override {
        gCalls.push_back(tag);
        // The member is emptied before the call, so the action runs once, and a new action set
        // from inside it would be kept for the next Update.
        if (auto f = std::exchange(onUpdate, nullptr)) f();
    }
};

class DispatchTest : public testing::EngineFixture {
protected:
    DispatchTest() { gCalls.clear(); }
    Ticker* MakeTicker(const std::string& tag) {
        // Each ticker gets its own object, so deactivating or destroying one object touches no
        // other ticker.
        auto* t = Make(tag.c_str())->AddComponent<Ticker>();
        t->tag = tag;
        return t;
    }
    std::vector<std::string> Take() { return std::exchange(gCalls, {}); }
};

struct WalkCase {
    const char* name;
    std::function<void(Ticker& target)> change;  // made by the first component's Update to the second
    // Tags logged in the frame where the change is made, then in the frame after it.
    std::vector<std::string> thatFrame;
    std::vector<std::string> nextFrame;
};

TEST_F(DispatchTest, AChangeAnUpdateMakesToALaterComponentHoldsForTheRestOfThatWalk) {
    const WalkCase cases[] = {
        {"disabled", [](Ticker& t) { t.SetEnabled(false); }, {"actor", "last"}, {"actor", "last"}},
        {"object deactivated",
         [](Ticker& t) { t.gameObject().SetActive(false); },
         {"actor", "last"},
         {"actor", "last"}},
        {"destroyed at once",
         [](Ticker& t) { DestroyImmediate(&t.gameObject()); },
         {"actor", "last"},
         {"actor", "last"}},
        {"destroyed at the end of the frame",
         [](Ticker& t) { Destroy(&t.gameObject()); },
         {"actor", "target", "last"},
         {"actor", "last"}},
        {"disabled and enabled again",
         [](Ticker& t) {
             // Switching off and on within one call must not cost the target its turn or its place
             // between the other two.
             t.SetEnabled(false);
             t.SetEnabled(true);
         },
         {"actor", "target", "last"},
         {"actor", "target", "last"}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case in a fresh world; otherwise tickers of the previous case would log as
        // well.
        RestartEngine();
        Ticker* actor = MakeTicker("actor");
        Ticker* target = MakeTicker("target");
        MakeTicker("last");
        // Lets all three start and tick once, and Take then discards that frame, so the change
        // falls into an ordinary walk.
        Frames(1);
        Take();
        // The action holds c by reference and target by raw pointer; both are still alive when it
        // runs in the next frame.
        actor->onUpdate = [&c, target] { c.change(*target); };
        Frames(1);
        EXPECT_EQ(Take(), c.thatFrame);
        Frames(1);
        EXPECT_EQ(Take(), c.nextFrame);
    }
}

TEST_F(DispatchTest, AnEarlierComponentReenabledByALaterOneWaitsForTheNextWalk) {
    Ticker* first = MakeTicker("first");
    Ticker* second = MakeTicker("second");
    Frames(1);
    first->SetEnabled(false);
    Take();
    // By the time second runs, the walk has already passed the place of first, so first has to
    // wait. It then returns to its old place in front and is not appended at the end.
    second->onUpdate = [first] { first->SetEnabled(true); };
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"second"}));
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(DispatchTest, ComponentsCreatedAndDestroyedInBulkDuringAWalkKeepTheOrder) {
    Ticker* a = MakeTicker("a");
    Ticker* b = MakeTicker("b");
    MakeTicker("c");
    Frames(1);
    Take();
    std::vector<GameObject*> made;
    // Enough to outgrow the lists' storage while the walk is on; they join the walk after their Start.
    a->onUpdate = [&] {
        // None of the new tickers logs in this frame, because they have not started yet.
        for (int i = 0; i < 200; ++i) made.push_back(&MakeTicker("new" + std::to_string(i))->gameObject());
    };
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a", "b", "c"}));
    // Every other one goes before its turn.
    b->onUpdate = [&] {
        // Removes indexes 0, 2, up to 198, which is 100 of the 200 objects. Their pointers in made
        // dangle afterwards; that does no harm because onUpdate runs only once.
        for (size_t i = 0; i < made.size(); i += 2) DestroyImmediate(made[i]);
    };
    std::vector<std::string> expected{"a", "b", "c"};
    // The survivors are new1, new3, up to new199, in the order of their creation and after the
    // three older tickers.
    for (int i = 1; i < 200; i += 2) expected.push_back("new" + std::to_string(i));
    Frames(1);
    EXPECT_EQ(Take(), expected);
    // A second frame shows that the lists are still whole after the removals.
    Frames(1);
    EXPECT_EQ(Take(), expected);
}

// --- timed routines

class Sleeper : public Component {
    HORDE_COMPONENT(Sleeper)
public:
    // Must be set before a routine wakes, since waking writes through it; MakeSleeper does that.
    std::vector<std::string>* log = nullptr;
    std::function<void()> onWake;
    // The tag is taken by value because the routine goes on after the caller's argument is gone; a
    // reference would dangle after the wait.
    Routine SleepOnce(float seconds, std::string tag) {
        co_await WaitForSeconds(seconds);
        log->push_back(tag + "@" + std::to_string(Time::frameCount()));
        if (onWake) onWake();
    }
    // Has no end of its own; it runs until it is stopped from outside, for example by deactivating
    // its object.
    Routine SleepForever(float seconds, std::string tag) {
        for (;;) {
            co_await WaitForSeconds(seconds);
            log->push_back(tag + "@" + std::to_string(Time::frameCount()));
        }
    }
};

class TimedRoutineTest : public testing::EngineFixture {
protected:
    Sleeper* MakeSleeper() {
        auto* s = Make("sleeper")->AddComponent<Sleeper>();
        s->log = &log;
        return s;
    }
    std::vector<std::string> log;
};

TEST_F(TimedRoutineTest, SleepersOfDifferentDurationsDueInOneFrameWakeInTheOrderTheyFellDue) {
    Sleeper* s = MakeSleeper();
    s->StartRoutine(s->SleepOnce(0.3f, "0.3"));
    s->StartRoutine(s->SleepOnce(0.1f, "0.1 first"));
    s->StartRoutine(s->SleepOnce(0.2f, "0.2"));
    s->StartRoutine(s->SleepOnce(0.1f, "0.1 second"));
    engine->Step(0.5);  // one long frame: all four are due in it
    // The order follows the due time, not the order of starting: 0.3 was started first but wakes
    // last. The two waits of 0.1 are due together and keep their starting order.
    EXPECT_EQ(log, (std::vector<std::string>{"0.1 first@1", "0.1 second@1", "0.2@1", "0.3@1"}));
}

TEST_F(TimedRoutineTest, MoreDistinctDurationsThanTheSchedulerHasQueuesStillWakeEachOnItsFrame) {
    // Longest first, so that most arrive before sleepers that wake earlier.
    Sleeper* s = MakeSleeper();
    std::vector<std::string> expected;
    for (int i = 60; i >= 1; --i) {
        // A wait of i/60 seconds should end on frame i: 30/60 is half a second and ends on frame
        // 30.
        const float seconds = static_cast<float>(i) / 60.0f;
        s->StartRoutine(s->SleepOnce(seconds, std::to_string(i)));
    }
    for (int i = 1; i <= 60; ++i) expected.push_back(std::to_string(i) + "@" + std::to_string(i));
    // One frame more than the longest wait, so a sleeper that is a frame late still logs and shows
    // its wrong frame number.
    Frames(61);
    EXPECT_EQ(log, expected);
}

TEST_F(TimedRoutineTest, AWokenRoutineStopsAnotherDueTheSameFrameAndStartsOneThatSleepsNoTime) {
    Sleeper* s = MakeSleeper();
    Sleeper* other = MakeSleeper();
    // Declared before the action that captures it by reference, because the handle is assigned
    // only after the action is set.
    RoutineHandle victim;
    s->onWake = [&] {
        other->StopRoutine(victim);
        // A wait of no time resumes next frame, not in the phase that started it (which would never end).
        other->StartRoutine(other->SleepOnce(0.0f, "zero"));
    };
    s->StartRoutine(s->SleepOnce(0.1f, "first"));
    // Same wait as the first routine but started later, so it comes second in frame 6 and is
    // stopped before its turn.
    victim = other->StartRoutine(other->SleepOnce(0.1f, "victim"));
    Frames(8);
    EXPECT_EQ(log, (std::vector<std::string>{"first@6", "zero@7"}));
}

TEST_F(TimedRoutineTest, RepeatingSleepersOfManyPooledObjectsKeepTheirPeriodAcrossReuse) {
    // The pool pattern: objects deactivated (their routines stop, stale entries stay queued) and taken again
    // (a new routine with the same wait).
    std::vector<Sleeper*> pool;
    for (int i = 0; i < 50; ++i) pool.push_back(MakeSleeper());
    for (int round = 0; round < 3; ++round) {
        for (Sleeper* p : pool) {
            p->gameObject().SetActive(true);
            p->StartRoutine(p->SleepForever(0.1f, "p"));
        }
        // Three frames are fewer than the six that a wait of 0.1 takes, so the objects go back to
        // the pool with their waits still pending. A wait begun at frame 0 falls due at frame 6,
        // when the second round, begun at frame 4, is already running; it must not wake anything.
        Frames(3);
        for (Sleeper* p : pool) p->gameObject().SetActive(false);
        Frames(1);
    }
    log.clear();
    for (Sleeper* p : pool) {
        p->gameObject().SetActive(true);
        p->StartRoutine(p->SleepForever(0.1f, "p"));
    }
    // Leftovers from the third round fall due two frames from here, inside the measured span, so a
    // stale wake would spoil the count.
    const uint64_t start = Time::frameCount();
    // Twelve frames hold two waits of six, so 50 sleepers make 100 entries: the first 50 at start
    // + 6, the rest at start + 12.
    Frames(12);
    ASSERT_EQ(log.size(), 100u);  // each woke twice, and only the routines now running did
    for (size_t i = 0; i < 50; ++i) EXPECT_EQ(log[i], "p@" + std::to_string(start + 6));
    for (size_t i = 50; i < 100; ++i) EXPECT_EQ(log[i], "p@" + std::to_string(start + 12));
}

// --- delayed calls by member function

class Invoker : public Component {
    HORDE_COMPONENT(Invoker)
public:
    std::vector<std::string>* log = nullptr;
    bool destroySelf = false;
    void Fire() {
        log->push_back(name() + ".Fire@" + std::to_string(Time::frameCount()));
        // Frees this component while its own member function runs, so nothing may touch a member
        // after this line; the log entry is written first.
        if (destroySelf) DestroyImmediate(&gameObject());
    }
    void Second() { log->push_back(name() + ".Second"); }
};

TEST_F(TimedRoutineTest, InvokedMemberThatDestroysItsObjectCancelsItsOwnCallsDueTheSameFrame) {
    auto* a = Make("a")->AddComponent<Invoker>();
    auto* b = Make("b")->AddComponent<Invoker>();
    a->log = b->log = &log;
    a->destroySelf = true;
    a->Invoke(&Invoker::Fire, 0.1f);
    // Due in the same frame as Fire, which destroys the object first, so this call must be
    // dropped.
    a->Invoke(&Invoker::Second, 0.1f);
    b->Invoke(&Invoker::Fire, 0.1f);
    b->Invoke(&Invoker::Second, 0.1f);
    EXPECT_TRUE(a->IsInvoking());
    // A wait of 0.1 takes six frames, so nothing may have fired after five.
    Frames(5);
    EXPECT_TRUE(log.empty());
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Fire@6", "b.Fire@6", "b.Second"}));
    // Only b can be asked, as a has been freed.
    EXPECT_FALSE(b->IsInvoking());
}

// --- events

class Listener : public Component {
    HORDE_COMPONENT(Listener)
public:
    std::vector<std::string>* log = nullptr;
    Event<int>* event = nullptr;
    std::function<void(int)> action;
    void OnValue(int v) {
        log->push_back(name() + ":" + std::to_string(v));
        // Runs after the entry is logged, so the log shows the handler before anything its action
        // sets off.
        if (action) action(v);
    }
};

class EventDispatchTest : public testing::EngineFixture {
protected:
    Listener* MakeListener(const char* name) {
        auto* l = Make(name)->AddComponent<Listener>();
        l->log = &log;
        l->event = &event;
        // Handlers are called in the order of subscribing, which here is the order of creation.
        event.Subscribe(l, &Listener::OnValue);
        return l;
    }
    std::vector<std::string> log;
    Event<int> event;
};

TEST_F(EventDispatchTest, AHandlerDestroyingALaterSubscribersObjectDuringTheRaiseSkipsIt) {
    Listener* a = MakeListener("a");
    Listener* b = MakeListener("b");
    MakeListener("c");
    // Held as a Ref, which tests false once its target is destroyed, so the second raise does not
    // try to destroy b again.
    a->action = [victim = Ref<Listener>(b)](int) {
        if (victim) DestroyImmediate(&victim->gameObject());
    };
    event.Raise(1);  // ASan would report the call into b's freed memory
    event.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "c:1", "a:2", "c:2"}));
}

TEST_F(EventDispatchTest, AHandlerRaisingTheSameEventAgainReachesEveryoneAndTheListStaysWhole) {
    Listener* a = MakeListener("a");
    Listener* b = MakeListener("b");
    MakeListener("c");
    a->action = [this](int v) {
        // The nested raise sends 2 and only 1 triggers it, so the recursion stops after one level.
        if (v == 1) event.Raise(2);
    };
    // Unsubscribing and subscribing inside the nested raise.
    b->action = [this, b](int v) {
        if (v != 2) return;
        // Moves b to the end of the list while two raises are walking it.
        event.Unsubscribe(b, &Listener::OnValue);
        event.Subscribe(b, &Listener::OnValue);
    };
    event.Raise(1);
    // The nested raise runs in full before the outer one goes on to c. The outer one does not call
    // b: its old entry is gone, and the new one was added during the raise.
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2", "b:2", "c:2", "c:1"}));
    log.clear();
    event.Raise(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a:3", "c:3", "b:3"}));
    // The entry that was removed and added again counts once.
    EXPECT_EQ(event.SubscriberCount(), 3u);
}

}  // namespace
}  // namespace horde
