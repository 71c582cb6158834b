/*
 * Gives the content tests components and records whose fields span many kinds of JSON value, from
 * plain numbers to node references and curves. A static Describe ties JSON keys to members or
 * setters, and RegisterTestContent enters the types in a registry so that content can name them.
 * The member initialisers matter as much as the fields: a key absent from the JSON leaves them in
 * place, and tests compare against them.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ContentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"

// Small component and record types that exist only for the content tests.
namespace horde::contenttest {

enum class Kind { Weak = 0, Average = 1, Strong = 2 };
// JSON may give the name or the number, so "Strong" and 2 mean the same; renumbering an enumerator
// changes what existing numbers in content mean.
HORDE_CONTENT_ENUM(Kind, {{"Weak", Kind::Weak}, {"Average", Kind::Average}, {"Strong", Kind::Strong}});

struct Settings {
    int speed = 1;
    float damage = 0.5f;
    Kind kind = Kind::Weak;
    // Written in JSON as the name of another Settings record. It points to const because one
    // loaded record is shared by its users.
    std::shared_ptr<const Settings> next;
    std::shared_ptr<Prefab> prefab;
    static void Describe(Fields<Settings>& f) {
        f.Field("speed", &Settings::speed, FieldOptions::AtLeast(0))
            .Field("damage", &Settings::damage)
            .Field("kind", &Settings::kind)
            .Field("next", &Settings::next)
            .Field("prefab", &Settings::prefab);
    }
};

struct OtherSettings {
    int value = 0;
    static void Describe(Fields<OtherSettings>& f) { f.Field("value", &OtherSettings::value); }
};

struct LevelList {
    std::vector<std::shared_ptr<Prefab>> levels;
    static void Describe(Fields<LevelList>& f) { f.Field("levels", &LevelList::levels); }
    // Returns the complaint as text, or nullopt to accept. Emptiness is the sole check here.
    static std::optional<std::string> Validate(const LevelList& list) {
        if (list.levels.empty()) return "expected at least one level";
        return std::nullopt;
    }
};

// A record type that wrongly holds a node reference: records have no nodes.
struct NodeHoldingRecord {
    Ref<GameObject> target;
    static void Describe(Fields<NodeHoldingRecord>& f) { f.Field("target", &NodeHoldingRecord::target); }
};

class Walker : public Component {
    HORDE_COMPONENT(Walker)
public:
    static void Describe(Fields<Walker>& f) {
        // Min names the field again by its key, so the string has to match the one given to Field.
        // The limits of _counts apply to its numbers, both ends included: [0, 9, 4] passes.
        f.Field("_speed", &Walker::_speed)
            .Min("_speed", 0)
            .Field("_radius", &Walker::_radius)
            .Field("_label", &Walker::_label)
            .Field("_flag", &Walker::_flag)
            .Field("_size", &Walker::_size)
            .Field("_offset", &Walker::_offset)
            .Field("_tint", &Walker::_tint)
            .Field("_turn", &Walker::_turn)
            .Field("_kind", &Walker::_kind)
            .Field("_target", &Walker::_target)
            .Field("_anchor", &Walker::_anchor)
            .Field("_counts", &Walker::_counts, FieldOptions::Between(0, 9))
            .Field("_slots", &Walker::_slots)
            .Field("_kinds", &Walker::_kinds)
            .Field("_mask", &Walker::_mask);
    }

    // Defaults such as 7 and 1.5 let a written 0 be told from an absent key.
    int _speed = 7;
    float _radius = 1.5f;
    std::string _label = "default";
    bool _flag = false;
    Vec2 _size{0};
    Vec3 _offset{0};
    Color _tint = Color::White();
    // Order is w, x, y, z, so this is no rotation; JSON gives Euler degrees instead.
    Quat _turn{1, 0, 0, 0};
    Kind _kind = Kind::Average;
    Ref<GameObject> _target;
    Ref<Transform> _anchor;
    std::vector<int> _counts;
    std::vector<Ref<Transform>> _slots;
    std::vector<Kind> _kinds;
    LayerMask _mask;
};

// Describes nothing of its own: it takes Walker's fields.
class FastWalker : public Walker {
    HORDE_COMPONENT(FastWalker)
};

// Records what it saw when it woke, to show that fields are set before Awake.
class Leader : public Component {
    HORDE_COMPONENT(Leader)
public:
    static void Describe(Fields<Leader>& f) {
        f.Field("_walker", &Leader::_walker)
            .Field("_spawn", &Leader::_spawn)
            .Field("_settings", &Leader::_settings)
            .Field("_number", &Leader::_number);
    }
    // Copies the fields as they stand at wake-up. A numberAtAwake still at -1 means Awake has not
    // run, while 0 is the untouched default of _number.
    void Awake() override {
        walkerAtAwake = _walker.Get();
        numberAtAwake = _number;
    }

    Ref<Walker> _walker;
    std::shared_ptr<Prefab> _spawn;
    std::shared_ptr<const Settings> _settings;
    int _number = 0;
    Walker* walkerAtAwake = nullptr;
    int numberAtAwake = -1;
};

// State behind a setter, as engine components have it.
class Sphere : public Component {
    HORDE_COMPONENT(Sphere)
public:
    static void Describe(Fields<Sphere>& f) {
        // The two setters differ in form: a function pointer (through the unary plus) taking a
        // const reference, and a plain lambda taking its value by copy.
        f.Property(
             "radius", +[](Sphere& s, const float& r) { s.SetRadius(r); }, FieldOptions::AtLeast(0))
            .Property("solid", [](Sphere& s, bool solid) { s._solid = solid; });
    }
    // Counts calls even when the radius stays the same, so a test can tell one call from two.
    void SetRadius(float radius) {
        _radius = radius;
        ++setCalls;
    }
    float radius() const { return _radius; }
    bool solid() const { return _solid; }
    int setCalls = 0;

private:
    float _radius = 0.5f;
    bool _solid = true;
};

// Component is not the first base, so the component and the described object sit at different addresses.
class Padding {
public:
    // The virtual destructor also affects layout: under common ABIs a base without virtual
    // functions could be placed after Component, which would then share Mixed's address.
    virtual ~Padding() = default;
    // Known values that a write through the wrong address would disturb.
    double pad[3] = {1, 2, 3};
};
class Mixed : public Padding, public Component {
    HORDE_COMPONENT(Mixed)
public:
    static void Describe(Fields<Mixed>& f) { f.Field("_value", &Mixed::_value); }
    int _value = 0;
};

class Curved : public Component {
    HORDE_COMPONENT(Curved)
public:
    static void Describe(Fields<Curved>& f) { f.Field("_curve", &Curved::_curve); }
    AnimationCurve _curve;
};

// Records are given their JSON type name here, whereas components are registered by class alone.
inline void RegisterTestContent(ContentRegistry& registry) {
    registry.AddComponent<Curved>();
    registry.AddComponent<Walker>();
    registry.AddComponent<FastWalker>();
    registry.AddComponent<Leader>();
    registry.AddComponent<Sphere>();
    registry.AddComponent<Mixed>();
    registry.AddRecord<Settings>("Settings");
    registry.AddRecord<OtherSettings>("OtherSettings");
    registry.AddRecord<LevelList>("LevelList");
    registry.AddRecord<NodeHoldingRecord>("NodeHoldingRecord");
}

}  // namespace horde::contenttest
