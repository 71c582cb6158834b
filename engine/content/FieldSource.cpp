/*
 * Turns one JSON value into a C++ value for the field codecs, checking its type, its range and the
 * field's bounds. A source ties the value to its load and to its JSON pointer; Element steps into
 * a list by extending that pointer, so an error names the exact place. The readers that parse here
 * write out only once all checks have passed, and otherwise return the result of a Fail call.
 * Layer names, node references, templates and records depend on more than the value itself, so
 * they are passed on to the load.
 */
#include "engine/content/FieldSource.h"

#include <fmt/format.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/content/ContentEnum.h"
#include "engine/content/ContentLoad.h"

namespace horde {

using Json = nlohmann::json;

namespace {

// The cast cannot check anything: the pointer must be to an nlohmann::json. Element keeps to this
// by pointing at a child value.
const Json& JsonOf(const void* json) {
    return *static_cast<const Json*>(json);
}

// " >= 0", " <= 10" or " from 0 to 10"; empty without bounds.
std::string BoundsText(const FieldOptions& options) {
    // An exclusive minimum needs its own wording: above 0 and up to 10 gives " > 0 and <= 10". The
    // leading space lets callers append the text as it is.
    if (options.min && options.max)
        return options.minExclusive ? fmt::format(" > {} and <= {}", *options.min, *options.max)
                                    : fmt::format(" from {} to {}", *options.min, *options.max);
    if (options.min) return fmt::format(" {} {}", options.minExclusive ? ">" : ">=", *options.min);
    if (options.max) return fmt::format(" <= {}", *options.max);
    return {};
}

bool InBounds(double value, const FieldOptions& options) {
    // A bound that is not set passes everything, NaN included, so callers with floating-point
    // input test for finite values first. With Above(0), 0 fails and 0.001 passes; the maximum
    // itself is allowed.
    bool aboveMin = !options.min || (options.minExclusive ? value > *options.min : value >= *options.min);
    return aboveMin && (!options.max || value <= *options.max);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Callers test for a negative result, as 0 is a valid digit.
    return -1;
}

// Reads the numbers of a JSON array of minCount..maxCount numbers into `out`; false if it is not such an
// array.
bool ReadNumbers(const Json& json, size_t minCount, size_t maxCount, float* out,
                 const FieldOptions& options = {}) {
    if (!json.is_array() || json.size() < minCount || json.size() > maxCount) return false;
    for (size_t i = 0; i < json.size(); ++i) {
        if (!json[i].is_number()) return false;
        double v = json[i].get<double>();
        // Checked as a double, before narrowing: 1e39 is a valid double but lies beyond FLT_MAX,
        // about 3.4e38. On false, out may already hold the numbers before the bad one.
        if (!std::isfinite(v) || std::fabs(v) > FLT_MAX || !InBounds(v, options)) return false;
        out[i] = static_cast<float>(v);
    }
    return true;
}

std::string NumbersText(const FieldOptions& options) {
    std::string bounds = BoundsText(options);
    return bounds.empty() ? "numbers" : "numbers" + bounds;
}

}  // namespace

bool FieldSource::IsNull() const {
    return JsonOf(_json).is_null();
}
bool FieldSource::IsArray() const {
    return JsonOf(_json).is_array();
}
bool FieldSource::IsNumber() const {
    return JsonOf(_json).is_number();
}

bool FieldSource::Fail(std::string_view expected) const {
    return _load->FailExpected(JsonOf(_json), _pointer, expected);
}

bool FieldSource::FailWith(std::string what) const {
    return _load->Fail(_pointer, std::move(what));
}

bool FieldSource::ReadBool(bool& out) const {
    const Json& json = JsonOf(_json);
    if (!json.is_boolean()) return Fail("true or false");
    out = json.get<bool>();
    return true;
}

bool FieldSource::ReadInt(int& out, const FieldOptions& options) const {
    const Json& json = JsonOf(_json);
    std::string expected = "an integer" + BoundsText(options);
    // The JSON library keeps 2.0 as a floating-point number, so it is refused here although its
    // value is whole.
    if (!json.is_number_integer()) return Fail(expected);
    int64_t value = 0;
    // The library parses non-negative integers as unsigned, and these can exceed the int64_t
    // range, so the comparison comes before the cast. 3000000000 is refused in this branch and
    // -3000000000 in the other.
    if (json.is_number_unsigned()) {
        uint64_t u = json.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT_MAX)) return Fail(expected + " that fits in 32 bits");
        value = static_cast<int64_t>(u);
    } else {
        value = json.get<int64_t>();
        if (value < INT_MIN || value > INT_MAX) return Fail(expected + " that fits in 32 bits");
    }
    // An int converts to double exactly, so the comparison with the bounds loses nothing.
    if (!InBounds(static_cast<double>(value), options)) return Fail(expected);
    out = static_cast<int>(value);
    return true;
}

bool FieldSource::ReadFloat(float& out, const FieldOptions& options) const {
    const Json& json = JsonOf(_json);
    std::string expected = "a number" + BoundsText(options);
    if (!json.is_number()) return Fail(expected);
    double value = json.get<double>();
    // Range and bounds have separate messages: under AtLeast(0), 1e39 reports "a number >= 0 in
    // float range" and -1 reports "a number >= 0".
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return Fail(expected + " in float range");
    if (!InBounds(value, options)) return Fail(expected);
    out = static_cast<float>(value);
    return true;
}

bool FieldSource::ReadString(std::string& out) const {
    const Json& json = JsonOf(_json);
    if (!json.is_string()) return Fail("a string");
    out = json.get<std::string>();
    return true;
}

bool FieldSource::ReadVec2(Vec2& out, const FieldOptions& options) const {
    float v[2];
    if (!ReadNumbers(JsonOf(_json), 2, 2, v, options)) return Fail("[x, y] (2 " + NumbersText(options) + ")");
    out = Vec2(v[0], v[1]);
    return true;
}

bool FieldSource::ReadVec3(Vec3& out, const FieldOptions& options) const {
    float v[3];
    if (!ReadNumbers(JsonOf(_json), 3, 3, v, options))
        return Fail("[x, y, z] (3 " + NumbersText(options) + ")");
    out = Vec3(v[0], v[1], v[2]);
    return true;
}

bool FieldSource::ReadColor(Color& out) const {
    constexpr const char* kExpected =
        "a colour [r, g, b], [r, g, b, a] (0 to 1) or \"#rrggbb\" / \"#rrggbbaa\"";
    const Json& json = JsonOf(_json);
    if (json.is_string()) {
        const std::string& text = json.get_ref<const std::string&>();
        // The two lengths are the # with three or with four pairs of digits.
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return Fail(kExpected);
        float channels[4] = {0, 0, 0, 1};
        // Each step takes the two digits of one channel: "#ff8000" gives 255, 128 and 0, thus 1,
        // about 0.502 and 0, and alpha keeps its initial 1.
        for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
            int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
            if (hi < 0 || lo < 0) return Fail(kExpected);
            channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    float v[4] = {0, 0, 0, 1};
    if (!ReadNumbers(json, 3, 4, v)) return Fail(kExpected);
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool FieldSource::ReadEulerRotation(Quat& out, const FieldOptions& options) const {
    float v[3];
    if (!ReadNumbers(JsonOf(_json), 3, 3, v, options))
        return Fail("Euler angles in degrees [x, y, z]" + BoundsText(options));
    // Any bounds were applied to the angles in degrees, before this conversion.
    out = math::Euler(Vec3(v[0], v[1], v[2]));
    return true;
}

bool FieldSource::ReadEnum(const ContentEnumTable& table, int64_t& out) const {
    const Json& json = JsonOf(_json);
    const ContentEnumTable::Entry* entry = nullptr;
    if (json.is_string()) entry = table.FindName(json.get_ref<const std::string&>());
    // A value may also be given by its number. One above INT64_MAX is turned away before the cast,
    // which would change it into a negative number that might match an entry.
    if (json.is_number_integer())
        entry = json.is_number_unsigned() ? (json.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)
                                                 ? table.FindValue(static_cast<int64_t>(json.get<uint64_t>()))
                                                 : nullptr)
                                          : table.FindValue(json.get<int64_t>());
    // Reached by an unknown name, an unlisted number and any other JSON type alike; the message
    // lists the names in table order.
    if (!entry) {
        std::string names;
        for (const auto& e : table.entries()) names += (names.empty() ? "" : ", ") + e.name;
        return Fail(fmt::format("one of {} (values of {})", names, table.typeName()));
    }
    out = entry->value;
    return true;
}

bool FieldSource::ReadLayerMask(int& out) const {
    const Json& json = JsonOf(_json);
    if (json.is_number_integer()) {
        // Any 32-bit pattern is accepted, written as signed or unsigned: -1 and 4294967295 both
        // end up as the mask with every bit set.
        if (json.is_number_unsigned() ? json.get<uint64_t>() > UINT32_MAX
                                      : (json.get<int64_t>() < INT32_MIN || json.get<int64_t>() > UINT32_MAX))
            return Fail("a layer mask: a list of layer names or numbers, or a 32-bit integer");
        out = static_cast<int>(static_cast<uint32_t>(json.get<int64_t>()));
        return true;
    }
    if (!json.is_array()) return Fail("a layer mask: a list of layer names or numbers, or a 32-bit integer");
    // Collected as unsigned so that layer 31 can be set without touching a sign bit. An empty list
    // gives 0, which is a valid mask.
    uint32_t mask = 0;
    for (size_t i = 0; i < json.size(); ++i) {
        int layer = 0;
        if (!_load->ReadLayer(json[i], _pointer + "/" + std::to_string(i), layer)) return false;
        // The shift needs a layer from 0 to 31. Layers 0 and 3 give 1 | 8 = 9, and a layer listed
        // twice sets its bit once.
        mask |= 1u << layer;
    }
    out = static_cast<int>(mask);
    return true;
}

bool FieldSource::ReadArraySize(size_t& count) const {
    const Json& json = JsonOf(_json);
    if (!json.is_array()) return Fail("a list [...]");
    count = json.size();
    return true;
}

FieldSource FieldSource::Element(size_t index) const {
    // The index is not checked: it must be below the count that ReadArraySize gave for this same
    // array. Element 2 of "/keys" gets the pointer "/keys/2".
    return FieldSource(*_load, &JsonOf(_json)[index], _pointer + "/" + std::to_string(index));
}

bool FieldSource::ReadNodeReference(const NodeRequirement& requirement, NodeReference& out) const {
    // No object is looked up at this stage; out receives a node number, which a FieldResolver
    // later maps to an object of one copy.
    return _load->AddNodeReference(JsonOf(_json), _pointer, requirement, out);
}

bool FieldSource::ReadTemplate(std::shared_ptr<Prefab>& out, bool copiedAtRunTime) const {
    return _load->FindTemplate(JsonOf(_json), _pointer, out, copiedAtRunTime);
}

bool FieldSource::ReadRecord(std::type_index type, std::shared_ptr<const void>& out) const {
    // The type goes along with the request because the pointer that comes back is untyped, and the
    // caller casts it to exactly that type.
    return _load->FindRecord(JsonOf(_json), _pointer, type, out);
}

}  // namespace horde
