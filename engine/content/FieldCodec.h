/*
 * Maps each C++ type that a content field may have to the code that reads it from JSON and the
 * code that yields the member's value. Read runs while a file loads and fills a Stored form;
 * Resolve runs for each new object and turns that form into the value. For plain types both forms
 * are the same, while a node reference stays a node number until there is a copy to look it up in.
 * The field's type picks the codec at compile time, and a list hands its elements to the codec of
 * the element type.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/content/ContentComponentType.h"
#include "engine/content/ContentEnum.h"
#include "engine/content/FieldResolver.h"
#include "engine/content/FieldSource.h"
#include "engine/content/LayerMask.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"

#include "engine/tween/AnimationCurve.h"

namespace horde {

// Depends on a template parameter so that the assertion below fires only when the primary template
// is instantiated; a plain false could be rejected as soon as the header is parsed.
template <class>
inline constexpr bool kUnsupportedContentField = false;

// How a field type is read from a file (into `Stored`, when the file loads) and turned into the member's
// value for one new object (`Resolve`, when a copy is made; references become objects of that copy).
template <class V>
struct FieldCodec {
    // Reached by a type that has no specialisation, such as double: the build stops and lists what
    // is supported.
    static_assert(kUnsupportedContentField<V>,
                  "content fields are bool, int, float, std::string, Vec2, Vec3, Color, Quat, LayerMask, "
                  "AnimationCurve, enums declared with "
                  "HORDE_CONTENT_ENUM, Ref<GameObject>, Ref<Transform>, Ref<C> for a component type C, "
                  "std::shared_ptr<Prefab>, std::shared_ptr<const R> for a registered record type R, or "
                  "std::vector of these");
};

// Plain values: stored as they are read.
template <class V>
struct PlainFieldCodec {
    using Stored = V;
    // Returns a reference into the stored value, so the result must be used or copied while the
    // parsed field is alive.
    static const V& Resolve(const Stored& value, const FieldResolver&) { return value; }
};

template <>
struct FieldCodec<bool> : PlainFieldCodec<bool> {
    // Tells whether the min and max of FieldOptions apply to the type. A codec that sets this to
    // false never looks at them in Read.
    static constexpr bool kNumeric = false;
    static bool Read(const FieldSource& s, bool& out, const FieldOptions&) { return s.ReadBool(out); }
};
template <>
struct FieldCodec<int> : PlainFieldCodec<int> {
    static constexpr bool kNumeric = true;
    static bool Read(const FieldSource& s, int& out, const FieldOptions& o) { return s.ReadInt(out, o); }
};
template <>
struct FieldCodec<float> : PlainFieldCodec<float> {
    static constexpr bool kNumeric = true;
    static bool Read(const FieldSource& s, float& out, const FieldOptions& o) { return s.ReadFloat(out, o); }
};
template <>
struct FieldCodec<std::string> : PlainFieldCodec<std::string> {
    static constexpr bool kNumeric = false;
    static bool Read(const FieldSource& s, std::string& out, const FieldOptions&) {
        return s.ReadString(out);
    }
};
template <>
struct FieldCodec<Vec2> : PlainFieldCodec<Vec2> {
    static constexpr bool kNumeric = true;
    static bool Read(const FieldSource& s, Vec2& out, const FieldOptions& o) { return s.ReadVec2(out, o); }
};
template <>
struct FieldCodec<Vec3> : PlainFieldCodec<Vec3> {
    static constexpr bool kNumeric = true;
    static bool Read(const FieldSource& s, Vec3& out, const FieldOptions& o) { return s.ReadVec3(out, o); }
};
template <>
struct FieldCodec<Color> : PlainFieldCodec<Color> {
    static constexpr bool kNumeric = false;
    static bool Read(const FieldSource& s, Color& out, const FieldOptions&) { return s.ReadColor(out); }
};
template <>
struct FieldCodec<Quat> : PlainFieldCodec<Quat> {
    static constexpr bool kNumeric = false;
    // The angles are turned into a quaternion at load time, so making a copy costs no conversion.
    static bool Read(const FieldSource& s, Quat& out, const FieldOptions&) {
        return s.ReadEulerRotation(out);
    }
};

template <>
struct FieldCodec<LayerMask> : PlainFieldCodec<LayerMask> {
    static constexpr bool kNumeric = false;
    static bool Read(const FieldSource& s, LayerMask& out, const FieldOptions&) {
        return s.ReadLayerMask(out.value);
    }
};

// A list of keys, each [time, value] (flat tangents) or [time, value, inTangent, outTangent].
template <>
struct FieldCodec<AnimationCurve> : PlainFieldCodec<AnimationCurve> {
    static constexpr bool kNumeric = false;
    static bool Read(const FieldSource& s, AnimationCurve& out, const FieldOptions&) {
        constexpr const char* kKey = "a key [time, value] or [time, value, inTangent, outTangent]";
        if (!s.IsArray())
            return s.Fail("a curve: a list of keys [time, value] or [time, value, inTangent, outTangent]");
        size_t count = 0;
        // The result can be ignored, as the value is known to be an array by now.
        s.ReadArraySize(count);
        std::vector<Keyframe> keys;
        for (size_t i = 0; i < count; ++i) {
            FieldSource key = s.Element(i);
            size_t n = 0;
            // Three numbers are refused: a key gives both tangents or neither.
            if (!key.IsArray() || !key.ReadArraySize(n) || (n != 2 && n != 4)) return key.Fail(kKey);
            // The zeros serve as the flat tangents of a short key: [0.5, 1] fills two slots and
            // becomes 0.5, 1, 0, 0.
            float v[4] = {0, 0, 0, 0};
            for (size_t j = 0; j < n; ++j)
                if (!key.Element(j).ReadFloat(v[j])) return false;
            keys.push_back(Keyframe{v[0], v[1], v[2], v[3]});
        }
        std::string error;
        // FromKeys has the last word on the keys as a whole, and an empty list reaches it too. If
        // it returns nothing, its own text becomes the error of the field, and out is left as it
        // was.
        std::optional<AnimationCurve> curve = AnimationCurve::FromKeys(std::move(keys), &error);
        if (!curve) return s.FailWith(error);
        out = std::move(*curve);
        return true;
    }
};

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> : PlainFieldCodec<E> {
    // The table function is found by argument-dependent lookup on a pointer to the enum, which is
    // why it must be declared in the enum's namespace.
    static_assert(
        requires(const E* e) { HordeContentEnumTable(e); },
        "declare the enum's names with HORDE_CONTENT_ENUM next to the enum, in its namespace");
    static constexpr bool kNumeric = false;
    static bool Read(const FieldSource& s, E& out, const FieldOptions&) {
        int64_t value = 0;
        // The null pointer is passed for its type: it selects the table of E among the overloads.
        if (!s.ReadEnum(HordeContentEnumTable(static_cast<const E*>(nullptr)), value)) return false;
        out = static_cast<E>(value);
        return true;
    }
};

// Ref<GameObject>, Ref<Transform> (any node) and Ref<C> (the first component of type C, or derived, on the
// node).
template <class C>
struct FieldCodec<Ref<C>> {
    static_assert(std::is_same_v<C, GameObject> || std::is_base_of_v<Component, C>,
                  "a content reference names a GameObject, a Transform or a component type");
    using Stored = NodeReference;
    static constexpr bool kNumeric = false;
    // Every object has a Transform, so a reference to either of these two types asks nothing more
    // of the node.
    static constexpr bool kAnyNode = std::is_same_v<C, GameObject> || std::is_same_v<C, Transform>;

    static const char* ComponentName() {
        // A component type without a kTypeName can still be referenced. It gets a general wording,
        // so the text does not identify the type; the check itself is ComponentTypeIs.
        if constexpr (requires { C::kTypeName; })
            return C::kTypeName;
        else
            return "the required component";
    }
    static bool Read(const FieldSource& s, Stored& out, const FieldOptions&) {
        NodeRequirement requirement;
        // For GameObject and Transform the requirement stays at its default.
        if constexpr (!kAnyNode) requirement = {ComponentName(), &ComponentTypeIs<C>};
        return s.ReadNodeReference(requirement, out);
    }
    static Ref<C> Resolve(const Stored& stored, const FieldResolver& resolver) {
        // A reference that names no node gives an empty Ref, and so does a node the resolver finds
        // no object for.
        if (!stored.node) return {};
        // The stored form is only a number, so one parsed field yields a different object for each
        // copy.
        GameObject* object = resolver.ObjectAt(*stored.node);
        if (!object) return {};
        if constexpr (std::is_same_v<C, GameObject>)
            return object;
        else if constexpr (std::is_same_v<C, Transform>)
            return &object->transform();
        else
            return object->GetComponent<C>();
    }
};

// A template by name; every object configured from this file shares the one loaded template.
template <>
struct FieldCodec<std::shared_ptr<Prefab>> : PlainFieldCodec<std::shared_ptr<Prefab>> {
    static constexpr bool kNumeric = false;
    static bool Read(const FieldSource& s, std::shared_ptr<Prefab>& out, const FieldOptions& o) {
        // Of the options, a template uses only this flag, which brings in the limit on how many
        // objects it may hold.
        return s.ReadTemplate(out, o.copiedAtRunTime);
    }
};
template <>
struct FieldCodec<std::shared_ptr<const Prefab>> : PlainFieldCodec<std::shared_ptr<const Prefab>> {
    static constexpr bool kNumeric = false;
    static bool Read(const FieldSource& s, std::shared_ptr<const Prefab>& out, const FieldOptions& o) {
        // ReadTemplate fills a pointer to a non-const Prefab, so the value is read into a local
        // and converted on success; a failure leaves out untouched.
        std::shared_ptr<Prefab> prefab;
        if (!s.ReadTemplate(prefab, o.copiedAtRunTime)) return false;
        out = std::move(prefab);
        return true;
    }
};

// A record by name (content/settings/); shared, read-only.
template <class R>
struct FieldCodec<std::shared_ptr<const R>> : PlainFieldCodec<std::shared_ptr<const R>> {
    static constexpr bool kNumeric = false;
    static bool Read(const FieldSource& s, std::shared_ptr<const R>& out, const FieldOptions&) {
        std::shared_ptr<const void> record;
        if (!s.ReadRecord(std::type_index(typeid(R)), record)) return false;
        // The record arrives as an untyped pointer. The cast relies on the lookup having matched
        // the type_index of this same R.
        out = std::static_pointer_cast<const R>(record);
        return true;
    }
};

// A JSON array of any of the above; bounds apply to each element.
template <class V>
struct FieldCodec<std::vector<V>> {
    using ElementCodec = FieldCodec<V>;
    using Stored = std::vector<typename ElementCodec::Stored>;
    // A list is numeric when its elements are, so AtLeast(0) on a std::vector<float> refuses a
    // list with a single negative number.
    static constexpr bool kNumeric = ElementCodec::kNumeric;

    static bool Read(const FieldSource& s, Stored& out, const FieldOptions& options) {
        size_t count = 0;
        if (!s.ReadArraySize(count)) return false;
        out.clear();
        out.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            typename ElementCodec::Stored element{};
            // Each element has its own source, so an error points at that element and not at the
            // list. The first bad one ends the read and leaves the earlier ones in out, so out may
            // be used only after true.
            if (!ElementCodec::Read(s.Element(i), element, options)) return false;
            out.push_back(std::move(element));
        }
        return true;
    }
    static std::vector<V> Resolve(const Stored& stored, const FieldResolver& resolver) {
        std::vector<V> values;
        values.reserve(stored.size());
        // Keeps the file's order and count: a reference that resolves to nothing stays as an empty
        // entry, so indexes still match the file.
        for (const auto& element : stored) values.push_back(ElementCodec::Resolve(element, resolver));
        return values;
    }
};

}  // namespace horde
