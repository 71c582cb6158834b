#pragma once

#include <functional>
#include <optional>
#include <string>

namespace horde {

class FieldResolver;
class FieldSource;

// Bounds of a numeric field (and of each element of a numeric list), checked when the file is read.
// Written FieldOptions::AtLeast(0), Above(0) or Between(0, 9). For Vec2 and Vec3 they bound every coordinate.
struct FieldOptions {
    std::optional<double> min;
    std::optional<double> max;
    bool minExclusive = false;  // min itself is refused (a mass must be above 0)
    // For a template field: the template is copied again and again while the game runs (a pool's stock, a
    // grid of cells, an icon per coin), so what one copy holds is multiplied by a count no file states. Such
    // a template may hold at most ContentLoader::kMaxObjectsPerRunTimeCopy objects.
    bool copiedAtRunTime = false;

    static FieldOptions AtLeast(double min) {
        FieldOptions o;
        o.min = min;
        return o;
    }
    static FieldOptions Above(double min) {
        FieldOptions o;
        o.min = min;
        o.minExclusive = true;
        return o;
    }
    static FieldOptions AtMost(double max) {
        FieldOptions o;
        o.max = max;
        return o;
    }
    static FieldOptions CopiedAtRunTime() {
        FieldOptions o;
        o.copiedAtRunTime = true;
        return o;
    }
    static FieldOptions Between(double min, double max) {
        FieldOptions o;
        o.min = min;
        o.max = max;
        return o;
    }
};

// The JSON shape of a numeric field's value, for tools that write values of a field they only know by its
// info (a test that puts every bounded field at the ends of its bounds, say). `list`: a JSON array of that
// shape.
struct NumericShape {
    enum class Kind { None, Int, Float, Vec2, Vec3 };
    Kind kind = Kind::None;
    bool list = false;
};

// Sets one parsed field on one object: `object` points at the described type (a component or a record).
using FieldApplier = std::function<void(void* object, const FieldResolver& resolver)>;

// One designer-set field of a described type, type-erased.
struct FieldInfo {
    std::string name;
    bool numeric = false;
    FieldOptions options;
    // Reads the field's JSON value; on success `out` applies it. Errors are recorded on the source's load.
    std::function<bool(const FieldSource& source, const FieldOptions& options, FieldApplier& out)> read;
    NumericShape shape;
};

}  // namespace horde
