#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace horde {

class Enemy;
class Level;
class LevelManagerController;
class Unit;

// What the bot looks at during a run, and where it would steer. It reads only what a player sees on screen:
// where the horde, the finish line, walls, fire, bushes and people are, whether a person is armed (a gun in
// hand), standing (alive) and how full their health bar is. The list of things is gathered once per level;
// their positions are read when the bot looks again.
class BotSight {
public:
    // The joystick direction to hold now, in screen axes (x right, y up = world +Z), unit length; nullopt
    // when no run is in progress (no level, or no horde to steer).
    std::optional<Vec2> SteerDirection();

    // One lateral choice, exposed for tests: the x the horde should aim for, given what lies ahead.
    struct Box {
        float minX, maxX, minZ, maxZ;
    };
    struct Person {
        Vec2 position;  // world x, z
        bool armed;
        int hitPoints;
    };
    struct View {
        Vec2 horde;           // world x, z of the horde's centre
        float spread = 1.0f;  // how far the outermost members stand from the centre, sideways
        int members = 1;
        float endZ = 0.0f;
        std::vector<Box> walls;
        std::vector<Box> fires;
        std::vector<Box> bushes;
        std::vector<Person> people;
        // The lane chosen at the last look, kept by Choose.
        std::optional<float> previousTarget;
    };
    static Vec2 Choose(View& view);

private:
    void Gather(Level& level);

    Ref<LevelManagerController> _controller;
    Ref<Level> _level;
    Ref<Unit> _unit;
    Vec3 _end{0.0f};
    std::vector<Box> _walls, _fires, _bushes;
    std::vector<Ref<Enemy>> _people;
    View _view;
};

}  // namespace horde
