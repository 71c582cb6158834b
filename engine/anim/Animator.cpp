/*
 * Plays named states on layers from hashed names, with or without a controller. With one,
 * SetController copies its parameters and enters the default states, and LateUpdate advances the
 * layers, tests transitions against the parameters and moves on. Without one, parameters and
 * layers come into being as they are set, and a state changes through Play alone. The setters and
 * Play pass through Record first, which feeds both a running count per kind and hash and a bounded
 * ring of recent calls, so even a refused call is counted.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace horde {
namespace {

// Names seen by StringToHash. A memo of a pure function, not game state: it is not reset between engines, so
// hashes cached in statics by game code keep their names.
std::unordered_map<int, std::string>& HashNames() {
    // A function-local static is built on first use, so another file's static initializer may
    // already call StringToHash.
    static std::unordered_map<int, std::string> names;
    return names;
}

// Gives GetCurrentStateName something to return by reference that outlives the call when the layer
// does not exist.
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

}  // namespace

// FNV-1a over the bytes, kept in 32 bits by unsigned wraparound and then cast to int, so hashes
// may be negative. The first name seen for a hash keeps it: a second name that collides gets the
// same number and shows up under the first name.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    const int hash = static_cast<int>(h);
    auto& names = HashNames();
    if (names.find(hash) == names.end()) names.emplace(hash, std::string(name));
    return hash;
}

// Empty when no name with this hash went through StringToHash. The view stays valid, because
// entries are not erased and a rehash of the map does not move its strings.
std::string_view Animator::NameOfHash(int hash) {
    const auto& names = HashNames();
    auto it = names.find(hash);
    return it == names.end() ? std::string_view() : std::string_view(it->second);
}

// Layers made earlier, by SetController or by a setter, are left as they are; otherwise the
// animator starts with one layer at full weight.
void Animator::Awake() {
    if (_layers.empty()) {
        _layers.emplace_back();
        _layers.front().weight = 1;
    }
}

// Parameters, layers and warnings start afresh, while poses, call counts and history carry over. A
// null controller leaves the single default layer that Awake makes.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    _latestTrigger = 0;
    _parameters.clear();
    _layers.clear();
    _warned.clear();
    _warnedLayers.clear();
    if (!_controller) {
        Awake();
        return;
    }
    // The order must stay that of the description, since ConditionsHold and LateUpdate reach
    // parameters by index.
    for (const auto& p : _controller->description().parameters) {
        Parameter q;
        q.hash = StringToHash(p.name);
        q.name = p.name;
        q.type = p.type;
        q.floatValue = p.defaultFloat;
        q.intValue = p.defaultInt;
        // A trigger starts unset even if its description has a true default.
        q.boolValue = p.type == ParameterType::Bool && p.defaultBool;
        _parameters.push_back(std::move(q));
    }
    // Enter writes into _layers and reads _controller, so both must be in place before the loop.
    _layers.resize(static_cast<size_t>(_controller->layerCount()));
    for (int i = 0; i < _controller->layerCount(); ++i) {
        _layers[static_cast<size_t>(i)].weight = _controller->layer(i).defaultWeight;
        Enter(i, _controller->layer(i).defaultState, 0);
    }
}

// --- parameters --------------------------------------------------------------------------------------------

Animator::Parameter* Animator::Find(int hash) {
    for (Parameter& p : _parameters)
        if (p.hash == hash) return &p;
    return nullptr;
}

const Animator::Parameter* Animator::Find(int hash) const {
    return const_cast<Animator*>(this)->Find(hash);
}

// Finds the parameter a setter may write, or null if the call must be dropped. A controller fixes
// the set of parameters and their types, so a missing or mistyped one is refused with one warning
// per hash. Without a controller the parameter is created or takes on the new type. The pointer
// holds until _parameters next grows.
Animator::Parameter* Animator::Prepare(int hash, ParameterType type) {
    Parameter* p = Find(hash);
    if (_controller) {
        if (!p) {
            if (FirstWarning(hash))
                Log::Warning("Animator on '{}': no parameter '{}'", gameObject().name(), NameFor(hash));
            return nullptr;
        }
        if (p->type != type) {
            if (FirstWarning(hash))
                Log::Warning("Animator on '{}': parameter '{}' is not a {}", gameObject().name(), p->name,
                             TypeName(type));
            return nullptr;
        }
        return p;
    }
    if (!p) {
        Parameter q;
        q.hash = hash;
        q.name = std::string(NameOfHash(hash));
        _parameters.push_back(std::move(q));
        p = &_parameters.back();
    }
    p->type = type;
    return p;
}

void Animator::SetTrigger(int hash) {
    Record(CallKind::SetTrigger, hash, 1, -1);
    CheckPosed(hash);
    // Noted even if Prepare then refuses the trigger; entering a state on layer 0 sets it back to
    // 0.
    _latestTrigger = hash;
    if (Parameter* p = Prepare(hash, ParameterType::Trigger)) p->boolValue = true;
}

void Animator::ResetTrigger(int hash) {
    Record(CallKind::ResetTrigger, hash, 0, -1);
    if (Parameter* p = Prepare(hash, ParameterType::Trigger)) p->boolValue = false;
}

bool Animator::IsTriggerSet(int hash) const {
    const Parameter* p = Find(hash);
    return p && p->type == ParameterType::Trigger && p->boolValue;
}

void Animator::SetFloat(int hash, float value) {
    Record(CallKind::SetFloat, hash, value, -1);
    if (Parameter* p = Prepare(hash, ParameterType::Float)) p->floatValue = value;
}

float Animator::GetFloat(int hash) const {
    const Parameter* p = Find(hash);
    return p && p->type == ParameterType::Float ? p->floatValue : 0.0f;
}

void Animator::SetBool(int hash, bool value) {
    Record(CallKind::SetBool, hash, value ? 1.0f : 0.0f, -1);
    if (Parameter* p = Prepare(hash, ParameterType::Bool)) p->boolValue = value;
}

// A trigger reads as a bool too, true while it is set and not yet used up.
bool Animator::GetBool(int hash) const {
    const Parameter* p = Find(hash);
    return p && (p->type == ParameterType::Bool || p->type == ParameterType::Trigger) && p->boolValue;
}

void Animator::SetInteger(int hash, int value) {
    // The history holds floats, so an integer beyond 24 bits may be rounded there; the parameter
    // itself keeps the exact value.
    Record(CallKind::SetInteger, hash, static_cast<float>(value), -1);
    if (Parameter* p = Prepare(hash, ParameterType::Int)) p->intValue = value;
}

int Animator::GetInteger(int hash) const {
    const Parameter* p = Find(hash);
    return p && p->type == ParameterType::Int ? p->intValue : 0;
}

// --- states and layers -------------------------------------------------------------------------------------

Animator::Layer* Animator::LayerAt(int layer, bool create) {
    if (layer < 0) return nullptr;
    if (static_cast<size_t>(layer) < _layers.size()) return &_layers[static_cast<size_t>(layer)];
    if (!create || _controller || layer >= kMaxLayers) return nullptr;
    const size_t first = _layers.size();
    _layers.resize(static_cast<size_t>(layer) + 1);
    // A setter can come before Awake, which then finds layers present and would not give the first
    // one its weight.
    if (first == 0) _layers.front().weight = 1;
    return &_layers[static_cast<size_t>(layer)];
}

// Needs a controller and valid indices, as it checks neither. It leaves the parameters alone;
// using up triggers is left to LateUpdate.
void Animator::Enter(int layer, int state, float normalizedTime) {
    if (layer == 0) _latestTrigger = 0;
    Layer& l = _layers[static_cast<size_t>(layer)];
    l.state = state;
    l.stateHash = _controller->layer(layer).stateHashes[static_cast<size_t>(state)];
    l.stateName = _controller->state(layer, state).name;
    l.normalizedTime = normalizedTime;
    l.hasState = true;
}

// Jumps to a state at once, without testing transitions. A negative layer means the first layer
// that has the state under a controller, and layer 0 without one.
void Animator::Play(int stateHash, int layer, float normalizedTime) {
    Record(CallKind::Play, stateHash, normalizedTime, layer);
    if (layer <= 0) CheckPosed(stateHash);
    // Infinity or NaN would stay in the layer's time through later additions; the history still
    // shows the value as it was passed.
    if (!std::isfinite(normalizedTime)) normalizedTime = 0;
    if (_controller) {
        int found = -1;
        int state = -1;
        if (layer < 0) {
            for (int i = 0; i < _controller->layerCount() && state < 0; ++i)
                if ((state = _controller->FindState(i, stateHash)) >= 0) found = i;
        } else if ((state = _controller->FindState(layer, stateHash)) >= 0) {
            found = layer;
        }
        if (state < 0) {
            if (FirstWarning(stateHash))
                Log::Warning("Animator on '{}': no state '{}'{}", gameObject().name(), NameFor(stateHash),
                             layer < 0 ? std::string() : fmt::format(" on layer {}", layer));
            // An unknown state leaves the layer where it was.
            return;
        }
        Enter(found, state, normalizedTime);
        return;
    }
    Layer* l = LayerAt(layer < 0 ? 0 : layer, true);
    if (!l) {
        WarnBadLayer(layer);
        return;
    }
    // Does here what Enter does on the controller path.
    if (layer <= 0) _latestTrigger = 0;
    l->stateHash = stateHash;
    l->stateName.assign(NameOfHash(stateHash));
    l->normalizedTime = normalizedTime;
    l->hasState = true;
}

void Animator::SetLayerWeight(int layer, float weight) {
    Record(CallKind::SetLayerWeight, 0, weight, layer);
    Layer* l = LayerAt(layer, true);
    if (!l) {
        WarnBadLayer(layer);
        return;
    }
    // std::clamp would let NaN through, so it is caught first; 1.5 becomes 1 and -0.2 becomes 0.
    l->weight = std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= _layers.size()) return 0.0f;
    return _layers[static_cast<size_t>(layer)].weight;
}

const std::string& Animator::GetCurrentStateName(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= _layers.size()) return EmptyName();
    return _layers[static_cast<size_t>(layer)].stateName;
}

// 0 stands both for a missing layer and for one that has not entered a state.
int Animator::GetCurrentStateHash(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= _layers.size()) return 0;
    const Layer& l = _layers[static_cast<size_t>(layer)];
    return l.hasState ? l.stateHash : 0;
}

float Animator::GetCurrentNormalizedTime(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= _layers.size()) return 0.0f;
    return _layers[static_cast<size_t>(layer)].normalizedTime;
}

// Conditions are joined by "and", so a transition without conditions passes.
bool Animator::ConditionsHold(const AnimatorController::CompiledTransition& t) const {
    using M = AnimatorController::ConditionMode;
    for (const auto& c : t.conditions) {
        const Parameter& p = _parameters[static_cast<size_t>(c.parameter)];
        const float number = p.type == ParameterType::Int ? static_cast<float>(p.intValue) : p.floatValue;
        bool holds = false;
        switch (c.mode) {
            case M::If:
                holds = p.boolValue;
                break;
            case M::IfNot:
                holds = !p.boolValue;
                break;
            case M::Greater:
                // Strict on both sides: 3 against a threshold of 3 is neither greater nor less.
                holds = number > c.threshold;
                break;
            case M::Less:
                holds = number < c.threshold;
                break;
            case M::Equals:
                // The threshold is cut to a whole number, so 2.7 compares as 2.
                holds = p.intValue == static_cast<int>(c.threshold);
                break;
            case M::NotEqual:
                holds = p.intValue != static_cast<int>(c.threshold);
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Takes at most one transition per layer and frame.
void Animator::LateUpdate() {
    const float dt = Time::deltaTime() * _speed;
    if (!_controller) {
        // Without a controller a state has no length: its normalized time counts seconds.
        for (Layer& l : _layers)
            if (l.hasState) l.normalizedTime += dt;
        // There are no transitions to use up a trigger here, so it stays set until ResetTrigger.
        return;
    }
    for (int li = 0; li < _controller->layerCount(); ++li) {
        Layer& l = _layers[static_cast<size_t>(li)];
        const auto& layer = _controller->layer(li);
        const auto& state = _controller->state(li, l.state);
        // Time is in lengths of the state: a step of 0.1 s at speed 2 in a state 0.5 s long adds
        // 0.4. It is not wrapped at 1, so an exit time above 1 can be reached.
        l.normalizedTime += dt * state.speed / state.length;

        const AnimatorController::CompiledTransition* chosen = nullptr;
        // Transitions from any state (from below 0) go first, then those leaving the current
        // state. Within a pass the first in list order that passes wins, so reordering the list
        // changes behaviour.
        for (int pass = 0; pass < 2 && !chosen; ++pass) {
            const bool anyState = pass == 0;
            for (const auto& t : layer.transitions) {
                if ((t.from < 0) != anyState) continue;
                if (!anyState && t.from != l.state) continue;
                // Without this, a condition that stays true would restart the state on each frame.
                if (anyState && t.to == l.state && !t.canTransitionToSelf) continue;
                if (t.hasExitTime && l.normalizedTime < t.exitTime) continue;
                if (!ConditionsHold(t)) continue;
                chosen = &t;
                break;
            }
        }
        if (!chosen) continue;
        // The triggers that let the transition through are used up.
        for (const auto& c : chosen->conditions) {
            // This happens before the next layer is looked at, so a trigger used on layer 0 is
            // already gone for layer 1 in the same frame.
            Parameter& p = _parameters[static_cast<size_t>(c.parameter)];
            if (p.type == ParameterType::Trigger) p.boolValue = false;
        }
        Enter(li, chosen->to, 0);
        // Must follow Enter, as l.stateHash is the new state's only from then on.
        Record(CallKind::EnterState, l.stateHash, 0, li);
    }
}

// --- history -----------------------------------------------------------------------------------------------

void Animator::Record(CallKind kind, int hash, float value, int layer) {
    bool tallied = false;
    for (Tally& t : _tallies) {
        if (t.kind == kind && t.hash == hash) {
            ++t.count;
            tallied = true;
            break;
        }
    }
    if (!tallied) _tallies.push_back({kind, hash, 1});

    if (_historyCapacity == 0) return;
    Call* call;
    if (_historySize < _historyCapacity) {
        // The whole ring at once: growing it call by call reallocated it for each animator's first few
        // hundred calls, long into a level.
        if (_history.capacity() < _historyCapacity) _history.reserve(_historyCapacity);
        // After ClearHistory the old slots are still there and are reused; a new one is added once
        // those present are taken.
        if (_historySize == _history.size()) _history.emplace_back();
        call = &_history[(_historyStart + _historySize) % _history.size()];
        ++_historySize;
    } else {
        // Full: the oldest call is overwritten and the start moves on. With capacity 3, the fourth
        // call lands in slot 0 and the start becomes 1, where the second call lies.
        call = &_history[_historyStart];
        _historyStart = (_historyStart + 1) % _history.size();
    }
    call->frame = Time::frameCount();
    call->kind = kind;
    // A layer weight has no name, so its hash is 0; the layer field tells which one was set.
    call->name.assign(kind == CallKind::SetLayerWeight ? std::string_view() : NameOfHash(hash));
    call->hash = kind == CallKind::SetLayerWeight ? 0 : hash;
    call->value = value;
    call->layer = layer;
}

// One rule per hash: setting a name again replaces its pose.
void Animator::SetPose(std::string_view stateOrTrigger, AnimatorPose pose) {
    const int hash = StringToHash(stateOrTrigger);
    for (PoseRule& rule : _poses)
        if (rule.hash == hash) {
            rule.pose = pose;
            return;
        }
    _poses.push_back({hash, pose});
}

std::optional<AnimatorPose> Animator::PoseOf(int hash) const {
    for (const PoseRule& rule : _poses)
        if (rule.hash == hash) return rule.pose;
    return std::nullopt;
}

void Animator::SetWalkParameter(std::string_view name) {
    // 0 stands for no walk parameter.
    _walkParameter = name.empty() ? 0 : StringToHash(name);
}

// Silent for an animator without poses. Otherwise it warns once per hash, in a list of its own
// that SetController does not clear.
void Animator::CheckPosed(int hash) {
    if (_poses.empty() || PoseOf(hash)) return;
    if (std::find(_warnedPoses.begin(), _warnedPoses.end(), hash) != _warnedPoses.end()) return;
    _warnedPoses.push_back(hash);
    Log::Warning("Animator on '{}': no pose for '{}'; the figure stands idle in it", gameObject().name(),
                 NameFor(hash));
}

// A copy, so later calls that overwrite the ring do not change it.
std::vector<Animator::Call> Animator::history() const {
    std::vector<Call> out;
    out.reserve(_historySize);
    for (size_t i = 0; i < _historySize; ++i) out.push_back(historyAt(i));
    return out;
}

// Drops the recorded calls even if the capacity is unchanged. The start must go back to 0 along
// with the slots, or it could point past the end of the smaller ring.
void Animator::SetHistoryCapacity(size_t capacity) {
    _historyCapacity = capacity;
    ClearHistory();
    _history.clear();
    _history.shrink_to_fit();
}

void Animator::ClearHistory() {
    _historyStart = 0;
    _historySize = 0;
}

// Counts since the animator was made, including calls that have left the ring. The name is ignored
// for layer weights, which share one count across layers. EnterState counts transitions taken, not
// entries through Play or SetController.
int Animator::CountCalls(CallKind kind, std::string_view name) const {
    const int hash = kind == CallKind::SetLayerWeight ? 0 : StringToHash(name);
    for (const Tally& t : _tallies)
        if (t.kind == kind && t.hash == hash) return t.count;
    return 0;
}

// Parameters and states share this list, so a hash already warned about as one stays silent as the
// other until SetController clears it.
bool Animator::FirstWarning(int key) {
    if (std::find(_warned.begin(), _warned.end(), key) != _warned.end()) return false;
    _warned.push_back(key);
    return true;
}

void Animator::WarnBadLayer(int layer) {
    if (std::find(_warnedLayers.begin(), _warnedLayers.end(), layer) != _warnedLayers.end()) return;
    _warnedLayers.push_back(layer);
    Log::Warning("Animator on '{}': no layer {}", gameObject().name(), layer);
}

// Falls back to the number, such as "#42", for a hash whose name is unknown.
std::string Animator::NameFor(int hash) {
    const std::string_view name = NameOfHash(hash);
    return name.empty() ? fmt::format("#{}", hash) : std::string(name);
}

const char* Animator::TypeName(ParameterType type) {
    switch (type) {
        case ParameterType::Float:
            return "float";
        case ParameterType::Int:
            return "int";
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Trigger:
            return "trigger";
    }
    return "parameter";
}

}  // namespace horde
