#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace horde {

// One key of a curve. Tangents are slopes (value per unit of time) on each side of the key; an infinite
// tangent makes the segment on that side a step that holds the earlier key's value.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

// A value over time made of keys joined by cubic Hermite segments. Before the first key and after the last
// the curve holds the end value. Keys are kept sorted by time; an empty curve reads 0 everywhere.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // For code: the keys must have finite times and values (asserted); they are sorted here.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // For outside data (content files): refuses a key whose time or value is not finite, or whose tangent is
    // NaN, with one line in `error` naming the key.
    static std::optional<AnimationCurve> FromKeys(std::vector<Keyframe> keys, std::string* error = nullptr);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // From (t0, v0) to (t1, v1) with flat tangents at both ends (smoothstep).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return _keys; }
    size_t length() const { return _keys.size(); }
    bool empty() const { return _keys.empty(); }
    // Time of the last key (0 for an empty curve).
    float endTime() const { return _keys.empty() ? 0.0f : _keys.back().time; }
    // Inserts a key in time order; a key at the same time as an existing one replaces it.
    void AddKey(const Keyframe& key);
    // Removes every key; the storage stays for the keys of the next curve.
    void Clear() { _keys.clear(); }

    bool operator==(const AnimationCurve&) const = default;

private:
    void Sort();
    std::vector<Keyframe> _keys;
};

}  // namespace horde
