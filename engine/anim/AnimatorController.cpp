/*
 * Turns a controller description into the checked, index-based form that Animator runs. Create
 * goes through parameters first and layers second, because conditions refer to parameters by
 * index, and it stops at the first error. Names are compared by hash throughout, and transitions
 * end up holding state and parameter numbers. Animator uses those numbers, and divides by state
 * lengths, without testing them again, so the checks here guard code there.
 */
#include "engine/anim/AnimatorController.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/anim/Animator.h"

namespace horde {
namespace {

bool ModeFits(AnimatorController::ConditionMode mode, AnimatorController::ParameterType type) {
    using M = AnimatorController::ConditionMode;
    using T = AnimatorController::ParameterType;
    switch (mode) {
        case M::If:
            return type == T::Bool || type == T::Trigger;
        case M::IfNot:
            // A trigger cannot be tested for being unset, so IfNot takes bools only.
            return type == T::Bool;
        case M::Greater:
        case M::Less:
            return type == T::Float || type == T::Int;
        // Equality is for ints; a float can only be compared with Greater or Less.
        case M::Equals:
        case M::NotEqual:
            return type == T::Int;
    }
    return false;
}

}  // namespace

int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < _parameterHashes.size(); ++i)
        if (_parameterHashes[i] == hash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int layer, int hash) const {
    // Animator::Play passes its layer argument straight in, so an index out of range must count as
    // not found.
    if (layer < 0 || layer >= layerCount()) return -1;
    const auto& hashes = _layers[static_cast<size_t>(layer)].stateHashes;
    for (size_t i = 0; i < hashes.size(); ++i)
        if (hashes[i] == hash) return static_cast<int>(i);
    return -1;
}

std::optional<AnimatorController> AnimatorController::Create(Description description, std::string* error) {
    auto fail = [error](std::string message) -> std::optional<AnimatorController> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    AnimatorController c;
    const std::string& who = description.name;

    for (const Parameter& p : description.parameters) {
        if (p.name.empty()) return fail(fmt::format("animator '{}': a parameter has no name", who));
        const int hash = Animator::StringToHash(p.name);
        // Only the parameters before this one are in the list yet, so a hit means a duplicate, or
        // another name with the same hash.
        if (c.FindParameter(hash) >= 0)
            return fail(fmt::format("animator '{}': parameter '{}' is defined twice", who, p.name));
        if (!std::isfinite(p.defaultFloat))
            return fail(
                fmt::format("animator '{}': parameter '{}' has a default that is not a number", who, p.name));
        c._parameterHashes.push_back(hash);
    }
    if (description.layers.empty())
        return fail(fmt::format("animator '{}': a controller needs at least one layer", who));

    for (size_t li = 0; li < description.layers.size(); ++li) {
        const Layer& layer = description.layers[li];
        const std::string where = fmt::format("animator '{}', layer {} '{}'", who, li, layer.name);
        CompiledLayer compiled;
        if (layer.states.empty()) return fail(where + ": the layer has no state");
        // Written as a negated range so that NaN is refused as well.
        if (!(layer.defaultWeight >= 0 && layer.defaultWeight <= 1))
            return fail(where + ": defaultWeight must be between 0 and 1");
        // The base layer gets full weight whatever its description says, though a value out of
        // range was still refused above.
        compiled.defaultWeight = li == 0 ? 1.0f : layer.defaultWeight;
        for (const State& s : layer.states) {
            if (s.name.empty()) return fail(where + ": a state has no name");
            const int hash = Animator::StringToHash(s.name);
            for (int h : compiled.stateHashes)
                if (h == hash) return fail(fmt::format("{}: state '{}' is defined twice", where, s.name));
            if (!(s.length > 0) || !std::isfinite(s.length))
                return fail(fmt::format("{}: state '{}' needs a length above 0 seconds", where, s.name));
            // Zero and negative speeds pass: the state's time then stands still or runs backwards.
            if (!std::isfinite(s.speed))
                return fail(fmt::format("{}: state '{}' has a speed that is not a number", where, s.name));
            compiled.stateHashes.push_back(hash);
        }
        // Needs the loop above to be complete, so that a transition may name any state of its
        // layer.
        auto stateIndex = [&](const std::string& name) {
            const int hash = Animator::StringToHash(name);
            for (size_t i = 0; i < compiled.stateHashes.size(); ++i)
                if (compiled.stateHashes[i] == hash) return static_cast<int>(i);
            return -1;
        };
        if (!layer.defaultState.empty()) {
            compiled.defaultState = stateIndex(layer.defaultState);
            if (compiled.defaultState < 0)
                return fail(fmt::format("{}: default state '{}' is not a state of the layer", where,
                                        layer.defaultState));
        }
        for (size_t ti = 0; ti < layer.transitions.size(); ++ti) {
            const Transition& t = layer.transitions[ti];
            const std::string at = fmt::format("{}, transition {} ('{}' -> '{}')", where, ti,
                                               t.from.empty() ? "any state" : t.from, t.to);
            CompiledTransition ct{-1, -1, {}, t.hasExitTime, t.exitTime, t.canTransitionToSelf};
            // An empty source keeps -1, meaning any state; a misspelled one is an error and does
            // not fall back to that.
            if (!t.from.empty() && (ct.from = stateIndex(t.from)) < 0)
                return fail(at + ": unknown source state");
            if ((ct.to = stateIndex(t.to)) < 0) return fail(at + ": unknown target state");
            // With neither, nothing would hold the transition back and it could fire as soon as
            // its source state was entered.
            if (t.conditions.empty() && !t.hasExitTime)
                return fail(at + ": needs a condition or an exit time");
            if (t.hasExitTime && !(t.exitTime >= 0 && std::isfinite(t.exitTime)))
                return fail(at + ": exitTime must be a number of at least 0");
            for (const Condition& cond : t.conditions) {
                // Hashes were pushed once per parameter in order, so the index also fits
                // description.parameters: the third parameter gives 2 in both.
                const int p = c.FindParameter(Animator::StringToHash(cond.parameter));
                if (p < 0) return fail(fmt::format("{}: unknown parameter '{}'", at, cond.parameter));
                if (!ModeFits(cond.mode, description.parameters[static_cast<size_t>(p)].type))
                    return fail(fmt::format("{}: the condition does not fit the type of parameter '{}'", at,
                                            cond.parameter));
                if (!std::isfinite(cond.threshold))
                    return fail(
                        fmt::format("{}: the threshold for '{}' is not a number", at, cond.parameter));
                ct.conditions.push_back({p, cond.mode, cond.threshold});
            }
            compiled.transitions.push_back(std::move(ct));
        }
        c._layers.push_back(std::move(compiled));
    }
    // Moved last, since who and the layer, state and transition references above all point into
    // it.
    c._description = std::move(description);
    return c;
}

}  // namespace horde
