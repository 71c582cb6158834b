#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BotSight.h"

namespace horde {
namespace {

using Box = BotSight::Box;
using Person = BotSight::Person;

// A horde at x = 0, z = 10 with the finish line far ahead; each case adds what lies on the road.
BotSight::View Road() {
    BotSight::View view;
    view.horde = Vec2(0, 10);
    view.spread = 1.0f;
    view.members = 3;
    view.endZ = 100;
    return view;
}

struct SteerCase {
    std::string what;
    BotSight::View view;
    // The sign of the sideways part wanted: -1 left, 0 straight on, 1 right.
    int side;
};

TEST(BotSightTest, SteersAroundWallsFireAndGunsAndTowardPeopleItCanTake) {
    std::vector<SteerCase> cases;
    cases.push_back({"an empty road: straight on", Road(), 0});
    {
        auto v = Road();
        v.walls.push_back(Box{-8, 2, 16, 17});  // a wall across the left and middle
        cases.push_back({"a wall from the left: pass it on the right", v, 1});
    }
    {
        auto v = Road();
        v.walls.push_back(Box{-2, 8, 16, 17});
        cases.push_back({"a wall from the right: pass it on the left", v, -1});
    }
    {
        auto v = Road();
        v.walls.push_back(Box{-8, 2, 40, 41});
        cases.push_back({"a wall beyond the look-ahead does not matter yet", v, 0});
    }
    {
        auto v = Road();
        v.fires.push_back(Box{-1.2f, 1.2f, 14, 16});
        v.walls.push_back(Box{-8, -3, 14, 16});  // only the right side is open
        cases.push_back({"fire ahead with a wall on its left: right", v, 1});
    }
    {
        auto v = Road();
        v.people.push_back(Person{Vec2(4, 16), false, 1});
        cases.push_back({"a civilian to the right: go and take them", v, 1});
    }
    {
        auto v = Road();
        v.people.push_back(Person{Vec2(-0.5f, 16), true, 8});  // far more health than three members
        cases.push_back({"a well-armed soldier ahead of a small horde: keep out of the way", v, 1});
    }
    {
        auto v = Road();
        v.members = 10;
        v.people.push_back(Person{Vec2(5, 16), true, 3});
        cases.push_back({"an officer a big horde outnumbers: attack", v, 1});
    }
    for (SteerCase& c : cases) {
        const Vec2 d = BotSight::Choose(c.view);
        EXPECT_NEAR(glm::length(d), 1.0f, 1e-4f) << c.what;
        EXPECT_GT(d.y, 0.0f) << c.what;  // always on toward the finish line
        if (c.side == 0)
            EXPECT_NEAR(d.x, 0.0f, 0.05f) << c.what;
        else
            EXPECT_GT(d.x * static_cast<float>(c.side), 0.2f) << c.what;
    }
}

TEST(BotSightTest, RightInFrontOfAWallItGoesMostlySideways) {
    auto v = Road();
    v.walls.push_back(Box{-8, 2, 11, 12});
    const Vec2 d = BotSight::Choose(v);
    EXPECT_GT(d.x, 0.9f);
}

}  // namespace
}  // namespace horde
