#pragma once

#include <optional>
#include <string>
#include <vector>

namespace horde {

// The description of an animation graph that content files give: parameters, and per layer the states with
// the transitions between them. Animators share one controller (std::shared_ptr<const AnimatorController>);
// each keeps its own parameter values and current states.
//
// Rules:
// - A transition from "" leaves any state (checked before the current state's own transitions); it re-enters
// its
//   own target only with canTransitionToSelf.
// - A transition fires when all its conditions hold and, with hasExitTime, once the state's normalized time
//   (1 = one play of the state) reached exitTime. A transition needs a condition or an exit time.
// - A trigger stays set until a transition that tests it fires (which clears it) or ResetTrigger.
// - The base layer (index 0) starts at weight 1; the others at their defaultWeight.
class AnimatorController {
public:
    enum class ParameterType { Float, Int, Bool, Trigger };
    // If / IfNot test a bool or trigger; Greater / Less a float or int against `threshold`; Equals / NotEqual
    // an int.
    enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Float;
        float defaultFloat = 0;
        int defaultInt = 0;
        bool defaultBool = false;
    };
    struct Condition {
        std::string parameter;
        ConditionMode mode = ConditionMode::If;
        float threshold = 0;
    };
    struct Transition {
        std::string from;  // empty: any state
        std::string to;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1;
        bool canTransitionToSelf = false;
    };
    struct State {
        std::string name;
        float length = 1;  // seconds of one play at speed 1
        float speed = 1;
        bool loop = true;
    };
    struct Layer {
        std::string name;
        float defaultWeight = 0;
        std::string defaultState;  // empty: the first state
        std::vector<State> states;
        std::vector<Transition> transitions;
    };
    struct Description {
        std::string name;
        std::vector<Parameter> parameters;
        std::vector<Layer> layers;
    };

    // Checks the description (names unique and known, conditions fit their parameter's type, numbers sound).
    // On a fault: nothing, and one line in `error` naming the layer, state, transition or parameter.
    static std::optional<AnimatorController> Create(Description description, std::string* error = nullptr);

    // Resolved form, read by Animator.
    struct CompiledCondition {
        int parameter;
        ConditionMode mode;
        float threshold;
    };
    struct CompiledTransition {
        int from;  // -1: any state
        int to;
        std::vector<CompiledCondition> conditions;
        bool hasExitTime;
        float exitTime;
        bool canTransitionToSelf;
    };
    struct CompiledLayer {
        std::vector<int> stateHashes;
        int defaultState = 0;
        float defaultWeight = 0;
        std::vector<CompiledTransition> transitions;
    };

    const std::string& name() const { return _description.name; }
    const Description& description() const { return _description; }
    int layerCount() const { return static_cast<int>(_layers.size()); }
    const CompiledLayer& layer(int index) const { return _layers[static_cast<size_t>(index)]; }
    const State& state(int layer, int index) const {
        return _description.layers[static_cast<size_t>(layer)].states[static_cast<size_t>(index)];
    }
    // Index of the parameter / state with that name hash, or -1.
    int FindParameter(int hash) const;
    int FindState(int layer, int hash) const;

private:
    Description _description;
    std::vector<int> _parameterHashes;
    std::vector<CompiledLayer> _layers;
};

}  // namespace horde
