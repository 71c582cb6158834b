#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace horde {

// The kinds of figure pose the renderer can draw. Content says which state or trigger shows which, so the
// renderer never reads the game's animation names.
enum class AnimatorPose : uint8_t {
    Idle,     // a slow sway and breath
    Walk,     // a bob and a forward tilt
    Lean,     // bent forward, as when striking
    Carried,  // lifted and dangling
    Fall,     // tipping over onto the back, then lying
    Rise      // getting up from lying
};

// Animation state of an object: parameters (floats, ints, bools, triggers), the current state of each layer
// and the layer weights. Nothing is skinned here: the renderer poses a figure by the pose content gives its
// latest trigger or state (SetPose), and tests read the history of calls.
//
// With a controller, parameters and states are the controller's: the animator advances each layer's
// normalized time in LateUpdate (before the game's LateUpdates) and takes at most one transition per layer
// per frame. Without one, every call is simply recorded: parameters appear when first set, Play sets the
// state name of the layer, and layers appear when first named (up to kMaxLayers).
//
// Names are hashed with StringToHash (hash once, keep the int); every call has an overload taking the hash.
// Play switches state at once (the new state is readable right away).
class Animator : public Component {
    HORDE_COMPONENT(Animator)
public:
    static constexpr int kMaxLayers = 16;
    using ParameterType = AnimatorController::ParameterType;

    enum class CallKind {
        SetTrigger,
        ResetTrigger,
        SetFloat,
        SetInteger,
        SetBool,
        Play,
        SetLayerWeight,
        EnterState
    };
    struct Call {
        uint64_t frame = 0;  // Time::frameCount() of the call
        CallKind kind = CallKind::SetTrigger;
        std::string name;  // parameter or state name (empty if only its hash was ever seen)
        int hash = 0;      // of the parameter or state; 0 for SetLayerWeight
        float value = 0;   // the float, int or bool (0/1) set, the weight, or Play's normalized time
        int layer = -1;    // Play, SetLayerWeight, EnterState
    };
    struct Parameter {
        int hash = 0;
        std::string name;
        ParameterType type = ParameterType::Float;
        float floatValue = 0;
        int intValue = 0;
        bool boolValue = false;  // bools and triggers
        bool warned = false;
    };

    // A stable 32-bit FNV-1a hash of the name: the same in every run and on every machine. Also remembers the
    // name, so calls made by hash still record it.
    static int StringToHash(std::string_view name);
    // The name that was hashed to `hash`, or empty.
    static std::string_view NameOfHash(int hash);

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return _controller.get(); }

    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int hash);
    bool IsTriggerSet(std::string_view name) const { return IsTriggerSet(StringToHash(name)); }
    bool IsTriggerSet(int hash) const;

    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int hash, float value);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int hash) const;
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int hash, bool value);
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int hash) const;
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    void SetInteger(int hash, int value);
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int hash) const;

    // Enters `state` on `layer` at `normalizedTime` (0 = its start). Layer -1: the first layer that has the
    // state (the base layer without a controller). An unknown state is logged once and ignored.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0) {
        Play(StringToHash(state), layer, normalizedTime);
    }
    void Play(int stateHash, int layer = -1, float normalizedTime = 0);

    // Weights are clamped to [0, 1]; a bad layer index is logged once and ignored (reads 0).
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    int layerCount() const { return static_cast<int>(_layers.size()); }

    // Current state of a layer: its name (empty if none yet), hash and normalized time (1 = one play).
    const std::string& GetCurrentStateName(int layer) const;
    int GetCurrentStateHash(int layer) const;
    float GetCurrentNormalizedTime(int layer) const;
    bool IsInState(int layer, std::string_view state) const {
        return GetCurrentStateHash(layer) == StringToHash(state);
    }

    // The trigger set most recently, unless a base-layer state was entered since; 0 when there is none. The
    // renderer poses a figure by it: without a controller a trigger is all there is to tell what the figure
    // does, however many parameter calls (a speed set every frame) come after it.
    int latestTrigger() const { return _latestTrigger; }

    // Which pose a state or trigger shows. Once any pose is given, a trigger set or a base-layer state played
    // that has none is logged once: a renamed trigger then reads as a warning, not as a figure that silently
    // stands idle.
    void SetPose(std::string_view stateOrTrigger, AnimatorPose pose);
    // The pose of a state or trigger by name hash; nothing when content gave it none.
    std::optional<AnimatorPose> PoseOf(int hash) const;
    bool hasPoses() const { return !_poses.empty(); }
    // A float parameter above the walk threshold makes a figure that would stand idle walk (a speed blend).
    // An empty name: none.
    void SetWalkParameter(std::string_view name);
    void SetWalkThreshold(float threshold) { _walkThreshold = threshold; }
    // The walk parameter's hash, or 0 when there is none.
    int walkParameter() const { return _walkParameter; }
    float walkThreshold() const { return _walkThreshold; }

    // Playback speed of every layer (1 = normal).
    float speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }

    const std::vector<Parameter>& parameters() const { return _parameters; }

    // The most recent calls, oldest first, up to historyCapacity() (older ones are dropped).
    size_t historySize() const { return _historySize; }
    const Call& historyAt(size_t i) const { return _history[(_historyStart + i) % _history.size()]; }
    std::vector<Call> history() const;
    size_t historyCapacity() const { return _historyCapacity; }
    void SetHistoryCapacity(size_t capacity);
    void ClearHistory();
    // Calls of a kind and name over the animator's whole life (not limited by the history capacity); for
    // SetLayerWeight the name is ignored and every layer counts.
    int CountCalls(CallKind kind, std::string_view name) const;

    void Awake() override;
    void LateUpdate() override;
    int ExecutionOrder() const override { return -1000; }

private:
    struct Layer {
        int state = -1;  // controller state index
        int stateHash = 0;
        std::string stateName;  // kept for the renderer and for animators without a controller
        float normalizedTime = 0;
        float weight = 0;
        bool hasState = false;
    };
    struct Tally {
        CallKind kind;
        int hash;
        int count;
    };

    Parameter* Find(int hash);
    const Parameter* Find(int hash) const;
    Parameter* Prepare(int hash, ParameterType type);
    Layer* LayerAt(int layer, bool create);
    void Enter(int layer, int state, float normalizedTime);
    void Record(CallKind kind, int hash, float value, int layer);
    bool FirstWarning(int key);
    void CheckPosed(int hash);
    void WarnBadLayer(int layer);
    static std::string NameFor(int hash);
    static const char* TypeName(ParameterType type);
    bool ConditionsHold(const AnimatorController::CompiledTransition& t) const;

    struct PoseRule {
        int hash;
        AnimatorPose pose;
    };

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<PoseRule> _poses;
    std::vector<int> _warnedPoses;
    int _walkParameter = 0;
    float _walkThreshold = 0;
    int _latestTrigger = 0;
    std::vector<Parameter> _parameters;
    std::vector<Layer> _layers;
    std::vector<int> _warned;  // hashes already warned about, so a per-frame mistake logs once
    std::vector<int> _warnedLayers;
    float _speed = 1;

    std::vector<Call> _history;  // ring buffer; entries are reused so steady recording does not allocate
    size_t _historyStart = 0;
    size_t _historySize = 0;
    size_t _historyCapacity = 256;
    std::vector<Tally> _tallies;
};

}  // namespace horde
