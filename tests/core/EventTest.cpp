#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Event.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

struct Listener {
    std::vector<std::string>* log;
    std::string name;
    Event<int>* event = nullptr;
    Listener* victim = nullptr;
    void OnValue(int v) { log->push_back(name + ":" + std::to_string(v)); }
    void RemoveSelf(int v) {
        log->push_back(name + ":" + std::to_string(v));
        event->Unsubscribe(this, &Listener::RemoveSelf);
    }
    void RemoveVictim(int v) {
        log->push_back(name + ":" + std::to_string(v));
        event->Unsubscribe(victim, &Listener::OnValue);
    }
    void AddVictim(int v) {
        log->push_back(name + ":" + std::to_string(v));
        event->Subscribe(victim, &Listener::OnValue);
    }
    void RemoveNext(int v) {
        log->push_back(name + ":" + std::to_string(v));
        if (victim) event->Unsubscribe(victim, &Listener::RemoveNext);
    }
};

TEST(EventTest, RaiseWithoutSubscribersDoesNothing) {
    Event<int> e;
    EXPECT_NO_THROW(e.Raise(1));
    EXPECT_FALSE(e.HasSubscribers());
}

TEST(EventTest, UnsubscribeByIdentityRemovesOnlyThatPair) {
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> e;
    e.Subscribe(&a, &Listener::OnValue);
    e.Subscribe(&b, &Listener::OnValue);
    // An entry is identified by object and method together, so a may appear twice and lose only
    // one of its entries.
    e.Subscribe(&a, &Listener::RemoveSelf);  // same object, other method
    a.event = &e;
    EXPECT_TRUE(e.Unsubscribe(&a, &Listener::OnValue));
    // The pair is already gone, so a second removal reports false and changes nothing.
    EXPECT_FALSE(e.Unsubscribe(&a, &Listener::OnValue));
    e.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b:1", "a:1"}));
}

TEST(EventTest, HandlersChangingTheListDuringRaise) {
    struct Case {
        const char* name;
        void (Listener::*first)(int);
        std::vector<std::string> firstRaise;
        std::vector<std::string> secondRaise;
    };
    const Case cases[] = {
        {"removes itself", &Listener::RemoveSelf, {"x:1", "v:1", "z:1"}, {"v:2", "z:2"}},
        {"removes a later one", &Listener::RemoveVictim, {"x:1", "z:1"}, {"x:2", "z:2"}},
        {"adds one", &Listener::AddVictim, {"x:1", "v:1", "z:1"}, {"x:2", "v:2", "z:2", "v:2"}},
    };
    // The member function given at run time, or named at compile time for the two that follow x.
    for (bool named : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (named ? ", named" : ""));
            std::vector<std::string> log;
            Event<int> e;
            Listener victim{&log, "v"}, last{&log, "z"};
            Listener x{&log, "x", &e, &victim};
            e.Subscribe(&x, c.first);
            if (named) {
                e.Subscribe<&Listener::OnValue>(&victim);
                e.Subscribe<&Listener::OnValue>(&last);
            } else {
                e.Subscribe(&victim, &Listener::OnValue);
                e.Subscribe(&last, &Listener::OnValue);
            }
            e.Raise(1);
            EXPECT_EQ(log, c.firstRaise);
            log.clear();
            e.Raise(2);
            EXPECT_EQ(log, c.secondRaise);
        }
    }
}

// Handlers of one member function named at compile time are called in one run; one that removes the next
// of that run must end the run before it.
TEST(EventTest, AHandlerRemovingTheNextOfItsOwnRunEndsTheRunBeforeIt) {
    std::vector<std::string> log;
    Event<int> e;
    Listener c{&log, "c", &e}, b{&log, "b", &e};
    Listener a{&log, "a", &e, &b};
    e.Subscribe<&Listener::RemoveNext>(&a);
    e.Subscribe<&Listener::RemoveNext>(&b);
    e.Subscribe<&Listener::RemoveNext>(&c);
    e.Raise(1);
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "c:1", "a:2", "c:2"}));
    EXPECT_TRUE(e.Unsubscribe(&c, &Listener::RemoveNext));
    EXPECT_EQ(e.SubscriberCount(), 1u);
}

TEST(EventTest, CallableHandlersUnsubscribeById) {
    Event<> e;
    int calls = 0;
    // A lambda offers no object and method to name it by, so the returned id is the handle for
    // removing it.
    Event<>::Id id = e.Subscribe([&] { ++calls; });
    e.Raise();
    EXPECT_TRUE(e.Unsubscribe(id));
    e.Raise();
    EXPECT_EQ(calls, 1);
}

class Subscriber : public Component {
    HORDE_COMPONENT(Subscriber)
public:
    int calls = 0;
    void OnPing() { ++calls; }
};

class EventLifetimeTest : public testing::EngineFixture {};

TEST_F(EventLifetimeTest, DestroyedComponentSubscriberIsSkippedNotCalled) {
    Event<> e;
    auto* a = Make("a")->AddComponent<Subscriber>();
    auto* b = Make("b")->AddComponent<Subscriber>();
    e.Subscribe(a, &Subscriber::OnPing);
    e.Subscribe(b, &Subscriber::OnPing);
    DestroyImmediate(&a->gameObject());
    e.Raise();  // ASan would flag a call into the freed component
    EXPECT_EQ(b->calls, 1);
}

// Handlers move as others are removed; a destroyed subscriber must still take off its own handler, and only
// it, wherever its handler has moved to by then.
TEST_F(EventLifetimeTest, SubscribersDestroyedInAnyOrderTakeOffOnlyTheirOwnHandlers) {
    struct Case {
        std::vector<int> destroyed;  // indexes of subscribers, in order, with a raise after each
        int unsubscribedFirst;       // an index removed by Unsubscribe before them, or -1
    };
    const Case cases[] = {{{0}, -1}, {{4}, -1}, {{1, 3}, -1}, {{3, 1, 0}, 2}, {{4, 0, 2, 1}, -1}, {{2}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.destroyed));
        Event<> e;
        Event<> other;  // each also subscribes here, so every object has links to two events
        std::vector<Subscriber*> subs;
        for (int i = 0; i < 5; ++i) {
            subs.push_back(Make("s")->AddComponent<Subscriber>());
            if (i % 2 == 0) {
                e.Subscribe(subs.back(), &Subscriber::OnPing);
            } else {
                e.Subscribe<&Subscriber::OnPing>(subs.back());  // named at compile time: tracked alike
            }
            other.Subscribe(subs.back(), &Subscriber::OnPing);
        }
        std::vector<bool> gone(5, false);
        if (c.unsubscribedFirst >= 0) {
            EXPECT_TRUE(e.Unsubscribe(subs[c.unsubscribedFirst], &Subscriber::OnPing));
            gone[c.unsubscribedFirst] = true;
        }
        for (int victim : c.destroyed) {
            std::vector<int> before;
            for (int i = 0; i < 5; ++i) before.push_back(gone[i] || i == victim ? -1 : subs[i]->calls);
            DestroyImmediate(&subs[victim]->gameObject());
            gone[victim] = true;
            e.Raise();  // ASan would flag a call into a freed component
            for (int i = 0; i < 5; ++i)
                if (before[i] >= 0) {
                    EXPECT_EQ(subs[i]->calls, before[i] + 1) << "subscriber " << i;
                }
        }
        size_t live = 0;
        for (bool g : gone) live += g ? 0 : 1;
        EXPECT_EQ(e.SubscriberCount(), live);
        EXPECT_EQ(other.SubscriberCount(), 5 - c.destroyed.size());
    }
}

TEST_F(EventLifetimeTest, AnEventThatGoesFirstLeavesNothingForItsSubscribersToTouchLater) {
    auto* a = Make("a")->AddComponent<Subscriber>();
    auto* b = Make("b")->AddComponent<Subscriber>();
    {
        Event<> e;
        e.Subscribe(a, &Subscriber::OnPing);
        e.Subscribe(b, &Subscriber::OnPing);
        e.Raise();
    }
    // Their destruction would drop handlers of the freed event (ASan) if it had left its links behind.
    DestroyImmediate(&a->gameObject());
    Event<> next;  // may take the same memory
    next.Subscribe(b, &Subscriber::OnPing);
    DestroyImmediate(&b->gameObject());
    EXPECT_EQ(next.SubscriberCount(), 0u);
}

// An event in a component that a subscriber is destroyed with, in either order of their components.
class Broadcaster : public Component {
    HORDE_COMPONENT(Broadcaster)
public:
    Event<> ping;
};

TEST_F(EventLifetimeTest, AnEventAndItsSubscriberOnOneObjectGoTogether) {
    for (bool eventFirst : {true, false}) {
        GameObject* o = Make("both");
        Broadcaster* events = nullptr;
        Subscriber* sub = nullptr;
        if (eventFirst) events = o->AddComponent<Broadcaster>();
        sub = o->AddComponent<Subscriber>();
        if (!eventFirst) events = o->AddComponent<Broadcaster>();
        events->ping.Subscribe(sub, &Subscriber::OnPing);
        auto* outside = Make("outside")->AddComponent<Subscriber>();
        events->ping.Subscribe(outside, &Subscriber::OnPing);
        DestroyImmediate(o);
        DestroyImmediate(&outside->gameObject());  // its link to the freed event must be gone
    }
}

TEST_F(EventLifetimeTest, ASubscriberAddedDuringARaiseAndDestroyedBeforeItEndsIsNeverCalled) {
    Event<> e;
    auto* trigger = Make("trigger")->AddComponent<Subscriber>();
    auto* late = Make("late")->AddComponent<Subscriber>();
    auto* keeper = Make("keeper")->AddComponent<Subscriber>();
    e.Subscribe(trigger, &Subscriber::OnPing);
    bool done = false;
    e.Subscribe([&] {
        if (std::exchange(done, true)) return;
        e.Subscribe(keeper, &Subscriber::OnPing);
        e.Subscribe(late, &Subscriber::OnPing);  // waits for the next raise
        DestroyImmediate(&late->gameObject());
    });
    e.Raise();
    e.Raise();
    EXPECT_EQ(trigger->calls, 2);
    EXPECT_EQ(keeper->calls, 1);
    EXPECT_EQ(e.SubscriberCount(), 3u);
}

struct IPinged {
    virtual ~IPinged() = default;
    virtual void OnPinged() = 0;
};

class InterfaceSubscriber : public Component, public IPinged {
    HORDE_COMPONENT(InterfaceSubscriber)
public:
    // The counter lives in the test, so it can still be read after the component is freed.
    int* calls = nullptr;
    void OnPinged() override { ++*calls; }
};

TEST_F(EventLifetimeTest, SubscriberReachedThroughAnInterfaceIsTrackedAsTheComponentItIs) {
    Event<> e;
    int calls = 0;
    auto* a = Make("a")->AddComponent<InterfaceSubscriber>();
    a->calls = &calls;
    IPinged* asInterface = a;
    e.Subscribe(asInterface, &IPinged::OnPinged);
    e.Raise();
    EXPECT_EQ(calls, 1);
    DestroyImmediate(&a->gameObject());
    e.Raise();  // ASan would flag a call into the freed component
    EXPECT_EQ(calls, 1);
    // Dropped with the component, so a new object that takes its memory is not mistaken for it.
    EXPECT_EQ(e.SubscriberCount(), 0u);
    EXPECT_FALSE(e.Unsubscribe(asInterface, &IPinged::OnPinged));
}

// A component's state machine subscribes its states' member functions, tied to the component.
class StateHost : public Component {
    HORDE_COMPONENT(StateHost)
public:
    // A plain struct with no lifetime the event could follow, so the host is passed along when
    // subscribing.
    struct State {
        int* calls = nullptr;
        void OnPing() { ++*calls; }
    } state;
};

TEST_F(EventLifetimeTest, PlainMemberTiedToALifetimeIsSkippedOnceItDiesAndResubscribesWithoutAllocating) {
    Event<> e;
    int calls = 0;
    auto* host = Make("host")->AddComponent<StateHost>();
    host->state.calls = &calls;
    // A state entered again and again (an infested leaving its horde and joining it again).
    Event<>::Id id = e.Subscribe(&host->state, &StateHost::State::OnPing, *host);
    e.Raise();
    EXPECT_TRUE(e.Unsubscribe(id));
    // Read after the first subscribe and unsubscribe, so storage made on first use is not counted.
    const uint64_t before = bench::Allocations();
    for (int i = 0; i < 100; ++i) {
        id = e.Subscribe(&host->state, &StateHost::State::OnPing, *host);
        // The last round, i = 99, stays subscribed, so the next raise brings calls from 1 to 2.
        if (i + 1 < 100) e.Unsubscribe(id);
    }
    EXPECT_EQ(bench::Allocations() - before, 0u);
    e.Raise();
    EXPECT_EQ(calls, 2);
    DestroyImmediate(&host->gameObject());
    e.Raise();  // ASan would flag a call into the freed state
    EXPECT_EQ(calls, 2);
}

TEST(EventTest, ClearRemovesEveryHandlerOutsideAndInsideARaise) {
    for (bool duringRaise : {false, true}) {
        SCOPED_TRACE(duringRaise ? "during a raise" : "outside a raise");
        Event<> e;
        int calls = 0;
        for (int i = 0; i < 3; ++i) e.Subscribe([&] { ++calls; });
        if (duringRaise) {
            // Subscribed last, so the three counting handlers run before it clears the list, its
            // own entry included.
            e.Subscribe([&] { e.Clear(); });
            e.Raise();
            // Drops the three calls made before the clearing, so the final check counts only the
            // second raise.
            calls = 0;
        } else {
            e.Clear();
        }
        EXPECT_FALSE(e.HasSubscribers());
        e.Raise();
        EXPECT_EQ(calls, 0);
    }
}

// The subscribe-only side: outsiders subscribe and unsubscribe through it but cannot raise.
template <class V>
concept CanRaise = requires(V view) {
    view.Raise(1);
};
static_assert(!CanRaise<const EventView<int>>, "a view must not raise its event");
static_assert(CanRaise<Event<int>&>);

TEST(EventViewTest, SubscriptionsThroughAViewAreTheEventsOwn) {
    std::vector<std::string> log;
    Event<int> e;
    const EventView<int> view = e.View();
    Listener a{&log, "a"};
    view.Subscribe(&a, &Listener::OnValue);
    const auto id = view.Subscribe([&](int v) { log.push_back("f:" + std::to_string(v)); });
    EXPECT_EQ(view.SubscriberCount(), 2u);
    e.Raise(1);
    EXPECT_TRUE(view.Unsubscribe(&a, &Listener::OnValue));
    EXPECT_TRUE(view.Unsubscribe(id));
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "f:1"}));
}

TEST(ScopedSubscriptionTest, EndsWithItsHolderAndMovesWithoutEndingTwice) {
    Event<int> e;
    int calls = 0;
    {
        ScopedSubscription held = e.View().SubscribeScoped([&](int) { ++calls; });
        e.Raise(1);
        ScopedSubscription moved = std::move(held);
        EXPECT_FALSE(held.Active());
        EXPECT_TRUE(moved.Active());
        e.Raise(2);
        held.Reset();  // the moved-from one owns nothing
        EXPECT_EQ(e.SubscriberCount(), 1u);
    }
    EXPECT_FALSE(e.HasSubscribers());
    e.Raise(3);
    EXPECT_EQ(calls, 2);
}

TEST(ScopedSubscriptionTest, AHandlerMayEndItsOwnSubscriptionWhileTheEventIsRaised) {
    Event<int> e;
    ScopedSubscription self;
    int calls = 0;
    self = e.View().SubscribeScoped([&](int) {
        ++calls;
        self.Reset();
    });
    e.Raise(1);
    e.Raise(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(e.HasSubscribers());
}

class Publisher : public Component {
    HORDE_COMPONENT(Publisher)
    Event<> _pinged;

public:
    const EventView<> Pinged{_pinged, this};
    void Ping() { _pinged.Raise(); }
};

TEST_F(EventLifetimeTest, AScopedSubscriptionThatOutlivesTheEventsOwnerEndsQuietly) {
    auto* publisher = Make("publisher")->AddComponent<Publisher>();
    auto* subscriber = Make("subscriber")->AddComponent<Subscriber>();
    ScopedSubscription held = publisher->Pinged.SubscribeScoped(subscriber, &Subscriber::OnPing);
    publisher->Ping();
    EXPECT_EQ(subscriber->calls, 1);
    DestroyImmediate(&publisher->gameObject());
    EXPECT_FALSE(held.Active());
    held.Reset();  // ASan would flag an unsubscribe from the freed event
}

}  // namespace
}  // namespace horde
