#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace horde {

// The value names of an enum that content files may use; a value is read by its name or by its number.
class ContentEnumTable {
public:
    struct Entry {
        std::string name;
        int64_t value;
    };

    template <class E>
    static ContentEnumTable Make(const char* typeName,
                                 std::initializer_list<std::pair<const char*, E>> entries) {
        ContentEnumTable table;
        table._typeName = typeName;
        for (const auto& [name, value] : entries)
            table._entries.push_back({name, static_cast<int64_t>(value)});
        return table;
    }

    const std::string& typeName() const { return _typeName; }
    const std::vector<Entry>& entries() const { return _entries; }
    const Entry* FindName(std::string_view name) const {
        for (const Entry& e : _entries)
            if (e.name == name) return &e;
        return nullptr;
    }
    const Entry* FindValue(int64_t value) const {
        for (const Entry& e : _entries)
            if (e.value == value) return &e;
        return nullptr;
    }

private:
    std::string _typeName;
    std::vector<Entry> _entries;
};

}  // namespace horde

// Makes an enum readable from content, at namespace scope in the enum's own namespace, next to the enum:
//     HORDE_CONTENT_ENUM(InfestedType, {{"Weak", InfestedType::Weak}, {"Average", InfestedType::Average}});
// Only the listed values are accepted, by name or by number. The table is found through the enum's namespace.
#define HORDE_CONTENT_ENUM(Enum_, ...)                                            \
    inline const ::horde::ContentEnumTable& HordeContentEnumTable(const Enum_*) { \
        static const ::horde::ContentEnumTable table =                            \
            ::horde::ContentEnumTable::Make<Enum_>(#Enum_, __VA_ARGS__);          \
        return table;                                                             \
    }                                                                             \
    static_assert(true, "HORDE_CONTENT_ENUM ends with a semicolon")
