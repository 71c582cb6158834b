#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/content/FieldInfo.h"

namespace horde {

// What content knows about one registered record type (a settings struct under content/settings/).
struct ContentRecordType {
    std::string name;
    std::type_index type = typeid(void);
    std::shared_ptr<void> (*make)() = nullptr;
    // The type's own check of a whole record, run once every record is read; nullptr when it has none.
    std::optional<std::string> (*validate)(const void* record) = nullptr;
    std::vector<FieldInfo> fields;

    const FieldInfo* FindField(std::string_view fieldName) const {
        for (const FieldInfo& f : fields)
            if (f.name == fieldName) return &f;
        return nullptr;
    }
};

}  // namespace horde
