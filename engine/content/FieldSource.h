#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/content/FieldInfo.h"
#include "engine/core/Math.h"

namespace horde {

class ContentEnumTable;
class ContentLoad;
class Prefab;
struct ContentComponentType;

// A reference to a node of the same file; `node` is empty for "" or null. The node number is filled in once
// the whole file is read, since references may point forward.
struct NodeReference {
    std::shared_ptr<const size_t> node;
};

// What a reference asks of the node it names: any node, or one with a component the check accepts.
struct NodeRequirement {
    const char* componentName = nullptr;  // for messages; nullptr: any node will do
    bool (*accepts)(const ContentComponentType& type) = nullptr;
};

// One JSON value of a content file being loaded, with its place (file and JSON pointer). Field readers go
// through it; every Read* returns false after recording "expected ..., got ..." on the load (the first error
// wins).
class FieldSource {
public:
    FieldSource(ContentLoad& load, const void* json, std::string pointer)
        : _load(&load), _json(json), _pointer(std::move(pointer)) {}

    const std::string& pointer() const { return _pointer; }
    ContentLoad& load() const { return *_load; }

    bool IsNull() const;
    bool IsArray() const;
    bool IsNumber() const;

    bool ReadBool(bool& out) const;
    bool ReadInt(int& out, const FieldOptions& options = {}) const;
    bool ReadFloat(float& out, const FieldOptions& options = {}) const;
    bool ReadString(std::string& out) const;
    bool ReadVec2(Vec2& out, const FieldOptions& options = {}) const;
    bool ReadVec3(Vec3& out, const FieldOptions& options = {}) const;
    // [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
    bool ReadColor(Color& out) const;
    // Euler angles in degrees [x, y, z].
    bool ReadEulerRotation(Quat& out, const FieldOptions& options = {}) const;
    bool ReadEnum(const ContentEnumTable& table, int64_t& out) const;
    // A list of layer names or numbers from build.json, or an integer mask; bit n = layer n.
    bool ReadLayerMask(int& out) const;
    // A JSON array; its elements are read through Element.
    bool ReadArraySize(size_t& count) const;
    FieldSource Element(size_t index) const;

    // "#id" naming a node of this file that meets `requirement`, or "" / null for none.
    bool ReadNodeReference(const NodeRequirement& requirement, NodeReference& out) const;
    // The name of a template (content/templates/, content/levels/), or "" / null for none. `copiedAtRunTime`:
    // see FieldOptions.
    bool ReadTemplate(std::shared_ptr<Prefab>& out, bool copiedAtRunTime = false) const;
    // The name of a record of the registered record type `type` (content/settings/), or "" / null for none.
    bool ReadRecord(std::type_index type, std::shared_ptr<const void>& out) const;

    // Records "expected <expected>, got <this value>" at this place; returns false.
    bool Fail(std::string_view expected) const;
    // Records `what` as is at this place; returns false.
    bool FailWith(std::string what) const;

private:
    ContentLoad* _load;
    const void* _json;  // the nlohmann::json value, kept out of this header
    std::string _pointer;
};

}  // namespace horde
