#include "engine/core/Session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace horde {
namespace {

std::vector<std::string> gGone;

struct Counter {
    int value = 0;
    Event<int> changed;
};
struct First {
    ~First() { gGone.push_back("first"); }
};
// Asks for another part while it is being made: the table grows under a part that is not stored yet.
struct Second {
    Second() { Session::Current().Get<First>(); }
    ~Second() { gGone.push_back("second"); }
};

struct CounterEvents {
    static constexpr SessionEvent<&Counter::changed> Changed{};
};

// Reads a part from its OnDestroy, as game components do when the world is torn down.
class ReadsOnDestroy : public Component {
    HORDE_COMPONENT(ReadsOnDestroy)
public:
    void OnDestroy() override {
        gGone.push_back("object saw " + std::to_string(Session::Current().Get<Counter>().value));
    }
};

TEST(SessionTest, APartIsMadeOnFirstUseAndIsTheSameUntilReset) {
    Engine engine;
    Session& session = engine.session();
    EXPECT_EQ(session.Find<Counter>(), nullptr);
    session.Get<Counter>().value = 3;
    EXPECT_EQ(session.Find<Counter>(), &session.Get<Counter>());
    EXPECT_EQ(Session::Current().Get<Counter>().value, 3);
    session.Reset<Counter>();
    EXPECT_EQ(session.Find<Counter>(), nullptr);
    EXPECT_EQ(session.Get<Counter>().value, 0);
}

TEST(SessionTest, PartsOutliveTheObjectsAndGoLastMadeFirst) {
    gGone.clear();
    {
        Engine engine;
        GameObject::Create("reader")->AddComponent<ReadsOnDestroy>();
        engine.session().Get<Counter>().value = 7;
        engine.session().Get<Second>();  // makes First inside
        EXPECT_NE(engine.session().Find<First>(), nullptr);
    }
    // First is stored while Second is being made, so Second is the later part and goes first: a part may use
    // the parts its constructor asked for until its own end.
    EXPECT_EQ(gGone, (std::vector<std::string>{"object saw 7", "second", "first"}));
}

TEST(SessionTest, ASecondEngineSeesNoneOfTheFirstOnesStateOrHandlers) {
    int heard = 0;
    {
        Engine first;
        first.session().Get<Counter>().value = 5;
        CounterEvents::Changed.Subscribe([&](int) { ++heard; });
        CounterEvents::Changed.Raise(1);
        EXPECT_EQ(heard, 1);
    }
    Engine second;
    EXPECT_EQ(second.session().Find<Counter>(), nullptr);
    EXPECT_EQ(CounterEvents::Changed.SubscriberCount(), 0u);
    CounterEvents::Changed.Raise(2);
    EXPECT_EQ(heard, 1) << "a handler of the first engine's run is gone with it";
}

}  // namespace
}  // namespace horde
