// Timers: the frames they fire on (those of the routine they stand for), what a timer's call may do to the
// timers, the tree and the events around it, and how they live with pooled objects.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

std::vector<std::string> gLog;
uint64_t gBase = 0;  // frames are logged from here

class Clock : public Component {
    HORDE_COMPONENT(Clock)
public:
    std::string tag;
    std::function<void()> onTick;  // run at every call
    std::vector<uint64_t> timerFrames, routineFrames;
    // When set, Update starts the timer and the routine it stands for in the same frame.
    float startInUpdate = -1;
    bool restartOnEnable = false;
    float period = 0.1f;
    bool quiet = false;  // keeps no log, so that a pool's frames allocate nothing
    TimerHandle handle;

    void Tick() {
        timerFrames.push_back(Time::frameCount());
        if (!quiet) gLog.push_back(tag + "@" + std::to_string(Time::frameCount() - gBase));
        if (onTick) onTick();
    }
    void Other() { gLog.push_back(tag + ".other"); }
    Routine Repeat(float seconds) {
        for (;;) {
            co_await WaitForSeconds(seconds);
            routineFrames.push_back(Time::frameCount());
        }
    }
    void Start(float seconds) {
        handle = StartTimer<&Clock::Tick>(seconds);
        StartRoutine(Repeat(seconds));
    }
    void Update() override {
        if (startInUpdate < 0) return;
        Start(startInUpdate);
        startInUpdate = -1;
    }
    void OnEnable() override {
        if (restartOnEnable) handle = StartTimer<&Clock::Tick>(period);
    }
};

class TimerTest : public testing::EngineFixture {
protected:
    TimerTest() {
        gLog.clear();
        gBase = 0;
    }
    Clock* MakeClock(const std::string& tag, Transform* parent = nullptr) {
        auto* c = Make(tag.c_str(), parent)->AddComponent<Clock>();
        c->tag = tag;
        return c;
    }
    std::vector<std::string> Take() { return std::exchange(gLog, {}); }
};

TEST_F(TimerTest, FiresOnTheFramesOfTheRoutineThatRepeatsTheSameWait) {
    struct Case {
        float seconds;
        bool fromUpdate;  // started inside a frame rather than between frames
    };
    const Case cases[] = {{0.0f, false}, {0.0f, true},  {0.1f, false}, {0.1f, true},
                          {0.25f, true}, {1.0f, false}, {1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.seconds << (c.fromUpdate ? " from Update" : " between frames"));
        Clock* clock = MakeClock("c");
        Frames(3);  // not from time 0: the sums of frame times are what must agree
        if (c.fromUpdate) {
            clock->startInUpdate = c.seconds;
        } else {
            clock->Start(c.seconds);
        }
        Frames(150);
        EXPECT_GE(clock->timerFrames.size(), 2u);
        EXPECT_EQ(clock->timerFrames, clock->routineFrames);
        DestroyImmediate(&clock->gameObject());
    }
}

TEST_F(TimerTest, TimersDueInOneFrameRunInTheOrderTheyWereStarted) {
    Clock* b = MakeClock("b");
    Clock* a = MakeClock("a");
    a->StartTimer<&Clock::Tick>(0.1f);
    b->StartTimer<&Clock::Tick>(0.1f);
    a->StartTimer<&Clock::Other>(0.1f);
    Frames(6);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a@6", "b@6", "a.other"}));
}

class Phases : public Component {
    HORDE_COMPONENT(Phases)
public:
    void Tick() { gLog.push_back("timer"); }
    Routine Sleep() {
        co_await WaitForSeconds(0.1f);
        gLog.push_back("timed routine");
    }
    Routine Frames() {
        for (int i = 0; i < 6; ++i) co_await NextFrame{};
        gLog.push_back("next-frame routine");
    }
};

// A routine turned into a timer moves within its frame: after the timed routines, before those waiting a
// frame. Game code relies on that place when it decides which routines may become timers.
TEST_F(TimerTest, TimersRunAfterTheTimedRoutinesAndBeforeThoseWaitingAFrame) {
    auto* p = Make("p")->AddComponent<Phases>();
    p->StartRoutine(p->Frames());
    p->StartTimer<&Phases::Tick>(0.1f);
    p->StartRoutine(p->Sleep());
    Frames(6);
    EXPECT_EQ(Take(), (std::vector<std::string>{"timed routine", "timer", "next-frame routine"}));
}

// What a timer's call does to itself and to a timer started after it, due in the same frame.
TEST_F(TimerTest, ACallMayChangeTheTimersTheTreeAndTheEventsAroundIt) {
    struct Case {
        const char* what;
        std::function<void(Clock& first, Clock& second)> action;  // done inside first's call, once
        std::vector<std::string> expected;                        // over frames 6 to 12
    };
    Event<> raised;
    const std::vector<Case> cases = {
        {"stops itself",
         [](Clock& f, Clock&) { f.StopTimer(f.handle); },
         {"first@6", "second@6", "second@12"}},
        {"stops the later one", [](Clock&, Clock& s) { s.StopTimer(s.handle); }, {"first@6", "first@12"}},
        {"stops every timer of both",
         [](Clock& f, Clock& s) {
             f.StopAllTimers();
             s.StopAllTimers();
         },
         {"first@6"}},
        {"starts one that runs every frame",
         [](Clock&, Clock& s) { s.StartTimer<&Clock::Other>(0.0f); },
         {"first@6", "second@6", "second.other", "second.other", "second.other", "second.other",
          "second.other", "first@12", "second@12", "second.other"}},
        {"destroys its own object",
         [](Clock& f, Clock&) { DestroyImmediate(&f.gameObject()); },
         {"first@6", "second@6", "second@12"}},
        {"destroys the later one's object",
         [](Clock&, Clock& s) { DestroyImmediate(&s.gameObject()); },
         {"first@6", "first@12"}},
        {"deactivates the later one's object",
         [](Clock&, Clock& s) { s.gameObject().SetActive(false); },
         {"first@6", "first@12"}},
        {"takes the later one back and hands it out again, as a pool does; its OnEnable starts a new timer",
         [](Clock&, Clock& s) {
             s.gameObject().SetActive(false);
             s.restartOnEnable = true;
             s.gameObject().SetActive(true);
         },
         {"first@6", "first@12", "second@12"}},
        {"moves the later one under an inactive parent",
         [this](Clock&, Clock& s) {
             GameObject* shelf = Make("shelf");
             shelf->SetActive(false);
             s.transform().SetParent(&shelf->transform());
         },
         {"first@6", "first@12"}},
        {"raises an event whose handler stops both",
         [&raised](Clock&, Clock&) { raised.Raise(); },
         {"first@6"}},
        {"disables the later component, which keeps its timer",
         [](Clock&, Clock& s) { s.SetEnabled(false); },
         {"first@6", "second@6", "first@12", "second@12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock* first = MakeClock("first");
        Clock* second = MakeClock("second");
        first->handle = first->StartTimer<&Clock::Tick>(0.1f);
        second->handle = second->StartTimer<&Clock::Tick>(0.1f);
        const Ref<Clock> f(first), s(second);
        gBase = Time::frameCount();
        const auto subscription = raised.Subscribe(
            [f, s] {
                if (f) f->StopAllTimers();
                if (s) s->StopAllTimers();
            },
            nullptr);
        first->onTick = [&c, f, s] {
            if (f && s && f->timerFrames.size() == 1) c.action(*f, *s);
        };
        Frames(5);
        Take();
        Frames(7);
        EXPECT_EQ(Take(), c.expected);
        raised.Unsubscribe(subscription);
        for (const Ref<Clock>& r : {f, s})
            if (r) DestroyImmediate(&r->gameObject());
    }
}

TEST_F(TimerTest, DeactivationStopsTimersAndAnInactiveObjectStartsNone) {
    Clock* c = MakeClock("c");
    c->handle = c->StartTimer<&Clock::Tick>(0.0f);
    Frames(2);
    c->gameObject().SetActive(false);
    EXPECT_FALSE(c->handle.IsRunning());
    EXPECT_FALSE(c->StartTimer<&Clock::Tick>(0.0f).IsRunning());
    Frames(3);
    c->gameObject().SetActive(true);
    Frames(3);
    EXPECT_EQ(c->timerFrames, (std::vector<uint64_t>{1, 2}));  // nothing restarts it but its own code
}

TEST_F(TimerTest, AStaleHandleStopsNothingOnceItsSlotServesAnotherTimer) {
    Clock* c = MakeClock("c");
    TimerHandle old = c->StartTimer<&Clock::Tick>(0.0f);
    TimerHandle stale = old;
    c->StopTimer(old);
    EXPECT_FALSE(stale.IsRunning());
    const TimerHandle fresh = c->StartTimer<&Clock::Other>(0.0f);
    EXPECT_EQ(fresh.slot, stale.slot);  // the slot is reused, so the generation must tell them apart
    c->StopTimer(stale);
    c->StopTimer(stale);
    EXPECT_TRUE(fresh.IsRunning());
    Frames(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.other", "c.other"}));
}

TEST_F(TimerTest, PooledObjectsRestartTheirTimersInOnEnableKeepThePeriodAndAllocateNothingOnceWarm) {
    std::vector<Clock*> pool;
    for (int i = 0; i < 40; ++i) {
        Clock* c = MakeClock("p");
        c->restartOnEnable = true;
        c->quiet = true;
        c->timerFrames.reserve(64);
        c->handle = c->StartTimer<&Clock::Tick>(c->period);
        pool.push_back(c);
    }
    auto cycle = [&] {
        for (Clock* c : pool) c->gameObject().SetActive(false);
        Frames(1);
        for (Clock* c : pool) c->gameObject().SetActive(true);
        Frames(2);
    };
    for (int round = 0; round < 3; ++round) cycle();
    const uint64_t before = bench::Allocations();
    for (int round = 0; round < 3; ++round) cycle();
    for (Clock* c : pool) c->gameObject().SetActive(false);
    Frames(1);
    for (Clock* c : pool) c->gameObject().SetActive(true);
    const uint64_t activated = Time::frameCount();
    Frames(12);
    EXPECT_EQ(bench::Allocations() - before, 0u);
    // Started again at each reactivation (a cycle is too short for a period): the period counts from the
    // last.
    for (Clock* c : pool) {
        ASSERT_EQ(c->timerFrames.size(), 2u);
        EXPECT_EQ(c->timerFrames[0], activated + 6);
        EXPECT_EQ(c->timerFrames[1], activated + 12);
    }
    EXPECT_EQ(engine->scheduler().TimerCount(), pool.size());
}

}  // namespace
}  // namespace horde
