#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/content/ContentComponentType.h"
#include "engine/content/ContentRecordType.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"

namespace horde {

// The component and record types that content files may name. Registration is explicit: each folder with
// content types has a Register<Folder>Content(ContentRegistry&) that the app calls at start-up. Registering a
// type again is harmless; two types under one name is a programming error.
class ContentRegistry {
public:
    static ContentRegistry& Instance();

    // T needs HORDE_COMPONENT(Name); its fields come from T::Describe (or a base's) if it has one.
    template <class T>
    void AddComponent() {
        ContentComponentType type = ComponentType<T>();
        DescribeFields<T>(type.fields);
        Add(std::move(type));
    }
    // For types that cannot describe themselves (engine components, described by engine/content).
    template <class T>
    void AddComponent(void (*describe)(Fields<T>& f)) {
        ContentComponentType type = ComponentType<T>();
        Fields<T> fields(type.fields);
        if (describe) describe(fields);
        Add(std::move(type));
    }

    // R: a default-constructible struct with Describe, and optionally
    //     static std::optional<std::string> Validate(const R&);   // "expected at least one level"
    template <class R>
    void AddRecord(const char* typeName) {
        AddRecordOf<R>(typeName, [](ContentRecordType& type) { DescribeFields<R>(type.fields); });
    }
    // For record types that cannot describe themselves (engine records, described by engine/content).
    template <class R>
    void AddRecord(const char* typeName, void (*describe)(Fields<R>& f)) {
        AddRecordOf<R>(typeName, [describe](ContentRecordType& type) {
            Fields<R> fields(type.fields);
            if (describe) describe(fields);
        });
    }

private:
    template <class R, class Describe>
    void AddRecordOf(const char* typeName, Describe describe) {
        static_assert(std::is_default_constructible_v<R>, "a record type is default-constructible");
        ContentRecordType type;
        type.name = typeName;
        type.type = std::type_index(typeid(R));
        type.make = [] { return std::static_pointer_cast<void>(std::make_shared<R>()); };
        if constexpr (requires(const R& r) {
                          { R::Validate(r) } -> std::convertible_to<std::optional<std::string>>;
                      })
            type.validate = [](const void* record) -> std::optional<std::string> {
                return R::Validate(*static_cast<const R*>(record));
            };
        describe(type);
        Add(std::move(type));
    }

public:
    // What the loader needs to know of a physics type (ContentComponentType::restingVolume and body); the
    // type must be registered first.
    void SetPhysics(std::string_view name,
                    RestingVolume (*restingVolume)(const std::vector<ParsedApplier>&, const Vec3&),
                    bool body);

    const ContentComponentType* FindComponent(std::string_view name) const;
    const ContentRecordType* FindRecord(std::string_view name) const;
    const ContentRecordType* FindRecord(std::type_index type) const;

    // Every registered type by name, for tools and tests that walk them all (every field's bounds, say).
    const std::map<std::string, ContentComponentType, std::less<>>& components() const { return _components; }
    const std::map<std::string, ContentRecordType, std::less<>>& records() const { return _records; }

private:
    template <class T>
    static ContentComponentType ComponentType() {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent registers component types");
        static_assert(
            requires { T::kTypeName; }, "put HORDE_COMPONENT(Name) at the top of the class body");
        ContentComponentType type;
        type.name = T::kTypeName;
        type.type = std::type_index(typeid(T));
        type.create = &CreateComponent<T>;
        type.cast = [](Component& c) -> void* { return static_cast<T*>(&c); };
        type.throwPointer = [] { throw static_cast<T*>(nullptr); };
        return type;
    }

    void Add(ContentComponentType type);
    void Add(ContentRecordType type);

    std::map<std::string, ContentComponentType, std::less<>> _components;
    std::map<std::string, ContentRecordType, std::less<>> _records;
};

}  // namespace horde
