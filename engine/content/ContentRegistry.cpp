/*
 * Keeps component and record types in two maps keyed by content name, where the first registration
 * of a name wins. The header's templates build a type description and pass it to Add; SetPhysics
 * amends a stored component, so it comes after. The Find methods return null for an unknown type,
 * else a pointer into a map, which stays valid while further types are added because std::map does
 * not move its elements.
 */
#include "engine/content/ContentRegistry.h"

#include <cassert>

#include "engine/core/Log.h"

namespace horde {

ContentRegistry& ContentRegistry::Instance() {
    // Process-wide on purpose: registration happens once at start-up and does not depend on an engine.
    static ContentRegistry registry;
    return registry;
}

// Adding the same C++ type again keeps the stored entry, including what SetPhysics put there. A
// different type under a taken name stops at the assert or, with asserts compiled out, is logged
// and dropped.
void ContentRegistry::Add(ContentComponentType type) {
    auto it = _components.find(type.name);
    if (it != _components.end()) {
        assert(it->second.type == type.type &&
               "two component types share one content name; give each class its own HORDE_COMPONENT(Name)");
        if (it->second.type != type.type)
            Log::Error("content: component type {} is registered twice; the first stays", type.name);
        return;
    }
    // Copied, because the key and the stored type each keep the name while `type` is moved from.
    std::string name = type.name;
    _components.emplace(std::move(name), std::move(type));
}

void ContentRegistry::SetPhysics(std::string_view name,
                                 RestingVolume (*restingVolume)(const std::vector<ParsedApplier>&,
                                                                const Vec3&),
                                 bool body) {
    auto it = _components.find(name);
    assert(it != _components.end() && "register the component type before SetPhysics");
    if (it == _components.end()) return;
    it->second.restingVolume = restingVolume;
    it->second.body = body;
}

void ContentRegistry::Add(ContentRecordType type) {
    auto it = _records.find(type.name);
    if (it != _records.end()) {
        assert(it->second.type == type.type && "two record types share one content name; rename one");
        if (it->second.type != type.type)
            Log::Error("content: record type {} is registered twice; the first stays", type.name);
        return;
    }
    std::string name = type.name;
    _records.emplace(std::move(name), std::move(type));
}

const ContentComponentType* ContentRegistry::FindComponent(std::string_view name) const {
    auto it = _components.find(name);
    return it == _components.end() ? nullptr : &it->second;
}

const ContentRecordType* ContentRegistry::FindRecord(std::string_view name) const {
    auto it = _records.find(name);
    return it == _records.end() ? nullptr : &it->second;
}

// The map is keyed by name, so this is a linear walk; a type registered under two names yields the
// alphabetically first.
const ContentRecordType* ContentRegistry::FindRecord(std::type_index type) const {
    for (const auto& [name, record] : _records)
        if (record.type == type) return &record;
    return nullptr;
}

}  // namespace horde
