/*
 * Checks the two kinds of coroutine the engine resumes: routines, which belong to a component, and
 * tasks, which do not stop with an object. Host and PhaseProbe supply routines that count their
 * steps or note the frame they resumed in, and the tests run frames and compare those records with
 * the expected timing. Deactivating the object stops its routines, while a task goes on
 * regardless. Further tests cover stopping from inside, errors, delayed calls, allocations, and
 * tearing the engine down while coroutines are still suspended.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde {
namespace {

class Host : public Component {
    HORDE_COMPONENT(Host)
public:
    std::vector<uint64_t> resumedAt;
    int steps = 0;

    Routine WaitOnce(float seconds) {
        co_await WaitForSeconds(seconds);
        resumedAt.push_back(Time::frameCount());
    }
    Routine Forever(float seconds) {
        while (true) {
            co_await WaitForSeconds(seconds);
            ++steps;
        }
    }
    Routine Frames() {
        while (true) {
            co_await NextFrame{};
            resumedAt.push_back(Time::frameCount());
        }
    }
    Routine StopsItself() {
        ++steps;
        StopAllRoutines();
        co_await NextFrame{};
        ++steps;  // never reached
    }
    // StopsOther reads this when it resumes, one frame after its start, so the handle must be
    // stored here by then.
    RoutineHandle other;
    Routine StopsOther() {
        co_await NextFrame{};
        StopRoutine(other);
        ++steps;
    }
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};

// Records where in the frame its routines resume, relative to its own FixedUpdate and LateUpdate.
class PhaseProbe : public Component {
    HORDE_COMPONENT(PhaseProbe)
public:
    std::vector<std::string> log;
    void FixedUpdate() override { log.push_back("FixedUpdate"); }
    void LateUpdate() override { log.push_back("LateUpdate"); }
    Routine AfterStep() {
        co_await WaitForFixedUpdate{};
        log.push_back("after step");
    }
    Routine AtEndOfFrame() {
        co_await WaitForEndOfFrame{};
        log.push_back("end of frame");
    }
};

class RoutineTest : public testing::EngineFixture {
protected:
    // A plain pointer to an object the engine holds; it must not be used after the object is
    // destroyed or the engine reset.
    Host* host = Make("host")->AddComponent<Host>();
};

struct WaitCase {
    float seconds;
    uint64_t framesLater;  // first frame at which at least `seconds` of 1/60 s frames have passed
};

TEST_F(RoutineTest, WaitResumesOnFirstFrameWithEnoughTimeNeverEarlier) {
    // A wait of 0.02 s takes two frames because one lasts just 0.0167 s, and a wait of zero still
    // goes to the next frame. As a float, 0.1 lies slightly above 6/60, so an exact comparison in
    // double precision would wake that case a frame late.
    const WaitCase cases[] = {{0.0f, 1},   {1.0f / 60.0f, 1}, {0.02f, 2}, {0.1f, 6},
                              {0.25f, 15}, {0.75f, 45},       {1.5f, 90}};
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        host->resumedAt.clear();
        Frames(1);
        uint64_t startFrame = Time::frameCount();
        host->StartRoutine(host->WaitOnce(c.seconds));
        Frames(static_cast<int>(c.framesLater) + 3);
        ASSERT_EQ(host->resumedAt.size(), 1u);
        EXPECT_EQ(host->resumedAt[0], startFrame + c.framesLater);
    }
}

TEST_F(RoutineTest, RepeatingWaitKeepsItsPeriod) {
    host->StartRoutine(host->Forever(0.1f));
    // One second is 60 frames and a 0.1 s wait takes six of them, which gives 10 steps. If each
    // wait slipped by one frame, 60 / 7 would leave 8.
    Seconds(1.0);
    EXPECT_EQ(host->steps, 10);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrameStartingNextFrame) {
    Frames(1);
    host->StartRoutine(host->Frames());
    uint64_t f = Time::frameCount();
    Frames(3);
    EXPECT_EQ(host->resumedAt, (std::vector<uint64_t>{f + 1, f + 2, f + 3}));
}

TEST_F(RoutineTest, PhysicsStepAndEndOfFrameWaitsResumeAtTheirPointsOfTheFrame) {
    auto* probe = Make("probe")->AddComponent<PhaseProbe>();
    Frames(2);  // started, and at least one physics step behind us
    probe->log.clear();
    // Started before AfterStep although it resumes later, so the order in the log comes from the
    // phases of the frame and not from the order of starting.
    probe->StartRoutine(probe->AtEndOfFrame());
    probe->StartRoutine(probe->AfterStep());
    Frames(1);
    // Frame 3 (t = 0.05 s) holds the physics step due at 0.04 s: the step's waiters resume right after it,
    // the end-of-frame waiters after LateUpdate.
    EXPECT_EQ(probe->log,
              (std::vector<std::string>{"FixedUpdate", "after step", "LateUpdate", "end of frame"}));
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingTheComponentDoesNot) {
    RoutineHandle h = host->StartRoutine(host->Forever(0.1f));
    host->SetEnabled(false);
    Seconds(0.2);
    EXPECT_EQ(host->steps, 2);
    EXPECT_TRUE(h.IsRunning());
    // Stops the routine at once, before another frame runs. Activating the object again does not
    // revive it, so the count stays at 2.
    host->gameObject().SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    host->gameObject().SetActive(true);
    Seconds(0.5);
    EXPECT_EQ(host->steps, 2);
}

TEST_F(RoutineTest, StoppedRoutineNeverResumesAndItsStaleHandleIsHarmless) {
    RoutineHandle h = host->StartRoutine(host->Forever(0.1f));
    RoutineHandle copy = h;
    host->StopRoutine(h);
    EXPECT_FALSE(copy.IsRunning());
    // A new routine may reuse the slot; the stale handle must not stop it.
    RoutineHandle fresh = host->StartRoutine(host->Forever(0.1f));
    host->StopRoutine(copy);
    EXPECT_TRUE(fresh.IsRunning());
    // These are 21 frames, in which the fresh routine wakes at the 6th, 12th and 18th. If the
    // first routine were still alive as well, the count would be 6.
    Seconds(0.35);
    EXPECT_EQ(host->steps, 3);
}

TEST_F(RoutineTest, RoutineMayStopItselfOrAnotherFromInside) {
    host->StartRoutine(host->StopsItself());
    Frames(3);
    EXPECT_EQ(host->steps, 1);
    host->steps = 0;
    host->other = host->StartRoutine(host->Forever(0.05f));
    host->StartRoutine(host->StopsOther());
    Seconds(0.5);
    EXPECT_EQ(host->steps, 1);  // only StopsOther's own step: the other was stopped before its first wake
}

TEST_F(RoutineTest, DestroyedOwnerNeverResumes) {
    host->StartRoutine(host->Frames());
    Destroy(&host->gameObject());
    Frames(1);  // the routine resumes this frame, then the object goes at its end
    Frames(3);
    SUCCEED();  // ASan would report a resumed frame of a destroyed component
}

TEST_F(RoutineTest, ThrowingRoutineEndsAndIsLogged) {
    testing::LogCapture log;
    RoutineHandle h = host->StartRoutine(host->Throws());
    Frames(2);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"routine failed: boom"});
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
}

TEST_F(RoutineTest, InactiveObjectCannotStartRoutines) {
    host->gameObject().SetActive(false);
    RoutineHandle h = host->StartRoutine(host->Forever(0.1f));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, InvokeCallsAfterDelayUnlessCancelledOrDestroyed) {
    auto* a = Make("a")->AddComponent<Host>();
    auto* b = Make("b")->AddComponent<Host>();
    auto* c = Make("c")->AddComponent<Host>();
    int fired = 0;
    // The amounts 1, 10 and 100 show in the sum which calls ran. The delay of 0.23 s ends in the
    // 14th frame: the first check, after 12 frames, is too early for it and the second, after 15,
    // is past it.
    a->InvokeCallable([&] { fired += 1; }, 0.23f);
    b->InvokeCallable([&] { fired += 10; }, 0.23f);
    c->InvokeCallable([&] { fired += 100; }, 0.23f);
    b->CancelInvoke();
    DestroyImmediate(&c->gameObject());
    Seconds(0.2);
    EXPECT_EQ(fired, 0);
    Seconds(0.05);
    EXPECT_EQ(fired, 1);
}

TEST_F(RoutineTest, CancelInvokeFromAnInvokedMethodCancelsTheOtherComponentsCallDueTheSameFrame) {
    auto* first = Make("first")->AddComponent<Host>();
    auto* second = Make("second")->AddComponent<Host>();
    int fired = 0;
    // Both calls fall due in the same frame, and this one was registered first. The engine must
    // notice the cancellation while it is working through that frame's calls, or the second would
    // still fire.
    first->InvokeCallable([&] { second->CancelInvoke(); }, 0.1f);
    second->InvokeCallable([&] { ++fired; }, 0.1f);
    EXPECT_TRUE(second->IsInvoking());
    Seconds(0.5);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(second->IsInvoking());
}

// --- tasks
// ------------------------------------------------------------------------------------------------------

Task CountFrames(int& counter, int frames, CancellationToken token) {
    // The counter is held by reference across suspensions, so it must outlive the task.
    // Cancellation is noticed at the top of a turn, before counting, which means a cancelled task
    // ends at its next wake and not inside Cancel.
    for (int i = 0; i < frames; ++i) {
        if (token.IsCancellationRequested()) co_return;
        ++counter;
        co_await NextFrame{};
    }
}

Task Fails() {
    co_await NextFrame{};
    throw std::runtime_error("target gone");
}

Task AwaitsBoth(int& counter, std::vector<std::string>& log) {
    co_await CountFrames(counter, 3, {});
    log.push_back("first done");
    try {
        // Awaiting a failed task throws its exception here, where it is caught, so the outer task
        // itself completes without a fault.
        co_await Fails();
    } catch (const std::exception& e) {
        log.push_back(e.what());
    }
}

TEST_F(RoutineTest, TaskRunsFirstStepInsideTheCallAndGoesOnWhileItsObjectIsInactive) {
    int counter = 0;
    host->gameObject().SetActive(false);
    Task t = CountFrames(counter, 4, {});
    EXPECT_EQ(counter, 1);
    Frames(2);
    // One count came from the call itself and two from the frames. The fourth comes in the third
    // frame, and one more wake lets the loop end.
    EXPECT_EQ(counter, 3);
    Frames(5);
    EXPECT_EQ(counter, 4);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_FALSE(t.IsFaulted());
}

TEST_F(RoutineTest, CancelledTaskCompletesWithoutError) {
    int counter = 0;
    CancellationTokenSource source;
    Task t = CountFrames(counter, 100, source.Token());
    Frames(2);
    source.Cancel();
    Frames(2);
    EXPECT_EQ(counter, 3);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_FALSE(t.IsFaulted());
}

TEST_F(RoutineTest, TaskFailureIsHeldNotThrownAndRethrownToAwaiters) {
    Task failing = Fails();
    EXPECT_NO_THROW(Frames(2));
    EXPECT_TRUE(failing.IsCompleted());
    EXPECT_TRUE(failing.IsFaulted());

    int counter = 0;
    std::vector<std::string> log;
    Task both = AwaitsBoth(counter, log);
    Frames(6);
    EXPECT_TRUE(both.IsCompleted());
    EXPECT_FALSE(both.IsFaulted());
    EXPECT_EQ(log, (std::vector<std::string>{"first done", "target gone"}));
}

// A leap or a delayed action starts a task with its own cancellation source each time; once as many have
// run as are alive at once, starting, cancelling and finishing them allocates nothing.
TEST_F(RoutineTest, TasksAndCancellationSourcesAllocateNothingOnceWarm) {
    int counter = 0;
    auto round = [&] {
        std::vector<CancellationTokenSource> sources(20);
        std::vector<Task> tasks;
        // Without this, the vector would allocate again as it grows and break the count of two
        // allocations per round.
        tasks.reserve(sources.size());
        for (CancellationTokenSource& source : sources)
            tasks.push_back(CountFrames(counter, 3, source.Token()));
        // The first task has already counted once and stops at that; the other 19 count three
        // times each. A round thus adds 19 * 3 + 1 = 58, and the six rounds, warm-up included, add
        // 348.
        sources[0].Cancel();
        Frames(4);
        for (const Task& t : tasks) EXPECT_TRUE(t.IsCompleted());
    };
    round();
    const uint64_t before = bench::Allocations();
    for (int i = 0; i < 5; ++i) round();
    // The two vectors of a round are its only allocations.
    EXPECT_EQ(bench::Allocations() - before, 5u * 2u);
    EXPECT_EQ(counter, 6 * (19 * 3 + 1));
}

TEST_F(RoutineTest, EngineTeardownWithSuspendedRoutinesAndTasksLeaksNothing) {
    int counter = 0;
    host->StartRoutine(host->Forever(10.0f));
    Task t = CountFrames(counter, 1000, {});
    Frames(1);
    // The task handle t is still in scope and is destroyed after the engine, so its destructor
    // must cope with that. The host pointer may not be used from here on.
    engine.reset();  // LeakSanitizer checks the coroutine frames are gone
    SUCCEED();
}

}  // namespace
}  // namespace horde
