#pragma once

#include <cassert>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/content/FieldCodec.h"
#include "engine/content/FieldInfo.h"

namespace horde {

template <class T>
void DescribeFields(std::vector<FieldInfo>& out);

template <class V>
struct IsFieldList : std::false_type {};
template <class E>
struct IsFieldList<std::vector<E>> : std::true_type {
    using Element = E;
};

// What FieldInfo::shape records for a field of type V.
template <class V>
constexpr NumericShape NumericShapeOf() {
    using K = NumericShape::Kind;
    if constexpr (std::is_same_v<V, int>)
        return {K::Int, false};
    else if constexpr (std::is_same_v<V, float>)
        return {K::Float, false};
    else if constexpr (std::is_same_v<V, Vec2>)
        return {K::Vec2, false};
    else if constexpr (std::is_same_v<V, Vec3>)
        return {K::Vec3, false};
    else if constexpr (IsFieldList<V>::value)
        return {NumericShapeOf<typename IsFieldList<V>::Element>().kind, true};
    else
        return {};
}

// The designer-set fields of a component or record type T, declared once in T's static member
//     static void Describe(Fields<T>& f) { f.Field("_unit", &T::_unit).Field("_size", &T::_size,
//     FieldOptions::AtLeast(0)); }
// Each value is read when its file loads (so every error is found before anything is created) and set on each
// new object before it wakes. Fields absent from a file keep their C++ default; unknown ones are errors.
template <class T>
class Fields {
public:
    explicit Fields(std::vector<FieldInfo>& out) : _out(&out) {}

    // A member of T (or of one of its bases).
    template <class V, class B>
    requires std::is_base_of_v<B, T> Fields& Field(const char* name, V B::*member,
                                                   FieldOptions options = {}) {
        using Codec = FieldCodec<V>;
        Add(name, Codec::kNumeric, NumericShapeOf<V>(), options,
            [member](const FieldSource& s, const FieldOptions& o, FieldApplier& out) {
                typename Codec::Stored stored{};
                if (!Codec::Read(s, stored, o)) return false;
                out = [member, stored = std::move(stored)](void* object, const FieldResolver& resolver) {
                    static_cast<T*>(object)->*member = Codec::Resolve(stored, resolver);
                };
                return true;
            });
        return *this;
    }

    // A value applied through a setter, for state that is not a plain member (engine components).
    template <class V>
    Fields& Property(const char* name, void (*set)(T&, const V&), FieldOptions options = {}) {
        return AddProperty<V>(name, set, options);
    }
    template <class V>
    Fields& Property(const char* name, void (*set)(T&, V), FieldOptions options = {}) {
        return AddProperty<std::remove_cvref_t<V>>(name, set, options);
    }
    // A captureless lambda `[](T& t, const V& v) { ... }`.
    template <class F>
    requires std::is_class_v<F> && requires(F f) { +f; }
    Fields& Property(const char* name, F set, FieldOptions options = {}) {
        return Property(name, +set, options);
    }

    // Bounds of a field declared above: a pool size that must not be negative is `.Min("_size", 0)`.
    Fields& Min(std::string_view name, double min) {
        if (FieldInfo* f = Numeric(name)) f->options.min = min;
        return *this;
    }
    Fields& Max(std::string_view name, double max) {
        if (FieldInfo* f = Numeric(name)) f->options.max = max;
        return *this;
    }

    // The fields of a base type B, as B describes them.
    template <class B>
    requires std::is_base_of_v<B, T> &&(!std::is_same_v<B, T>)Fields& Inherit() {
        std::vector<FieldInfo> inherited;
        DescribeFields<B>(inherited);
        for (FieldInfo& f : inherited) {
            auto read = std::move(f.read);
            Add(f.name, f.numeric, f.shape, f.options,
                [read = std::move(read)](const FieldSource& s, const FieldOptions& o, FieldApplier& out) {
                    FieldApplier applyToBase;
                    if (!read(s, o, applyToBase)) return false;
                    out = [applyToBase = std::move(applyToBase)](void* object,
                                                                 const FieldResolver& resolver) {
                        applyToBase(static_cast<B*>(static_cast<T*>(object)), resolver);
                    };
                    return true;
                });
        }
        return *this;
    }

private:
    template <class V, class Setter>
    Fields& AddProperty(const char* name, Setter set, const FieldOptions& options) {
        using Codec = FieldCodec<V>;
        Add(name, Codec::kNumeric, NumericShapeOf<V>(), options,
            [set](const FieldSource& s, const FieldOptions& o, FieldApplier& out) {
                typename Codec::Stored stored{};
                if (!Codec::Read(s, stored, o)) return false;
                out = [set, stored = std::move(stored)](void* object, const FieldResolver& resolver) {
                    set(*static_cast<T*>(object), Codec::Resolve(stored, resolver));
                };
                return true;
            });
        return *this;
    }

    void Add(std::string name, bool numeric, NumericShape shape, const FieldOptions& options,
             decltype(FieldInfo::read) read) {
        assert(name != "type" &&
               "\"type\" names the component or record type in content; call the field otherwise");
        if (name == "type") return;
        if constexpr (std::is_base_of_v<Component, T>) {
            assert(name != "enabled" &&
                   "\"enabled\" switches any component on or off in content; rename the field");
            if (name == "enabled") return;
        }
        for (const FieldInfo& f : *_out) {
            assert(f.name != name && "a field is described twice; give each field one Field/Property line");
            if (f.name == name) return;
        }
        _out->push_back(FieldInfo{std::move(name), numeric, options, std::move(read), shape});
    }

    FieldInfo* Numeric(std::string_view name) {
        for (FieldInfo& f : *_out)
            if (f.name == name) {
                assert(f.numeric &&
                       "bounds apply to int, float, Vec2 and Vec3 fields (or lists of them) only");
                return f.numeric ? &f : nullptr;
            }
        assert(false && "declare the field with Field or Property before giving it bounds");
        return nullptr;
    }

    std::vector<FieldInfo>* _out;
};

template <class F>
struct DescribedType {
    static_assert(kUnsupportedContentField<F>, "Describe must be `static void Describe(Fields<T>& f)`");
};
template <class X>
struct DescribedType<void (*)(Fields<X>&)> {
    using type = X;
};

// T's fields: from T::Describe, or, when T declares none of its own, from the nearest base that does.
template <class T>
void DescribeFields(std::vector<FieldInfo>& out) {
    if constexpr (requires { &T::Describe; }) {
        using Described = typename DescribedType<decltype(&T::Describe)>::type;
        Fields<T> fields(out);
        if constexpr (std::is_same_v<Described, T>) {
            T::Describe(fields);
        } else {
            static_assert(std::is_base_of_v<Described, T>, "Describe takes Fields of its own type");
            fields.template Inherit<Described>();
        }
    }
}

}  // namespace horde
