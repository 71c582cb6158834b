#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace horde {

// A shared look: named colour and float properties ("_Color", "_EmissionColor", ...). An asset, not a
// component: hold it by std::shared_ptr; renderers share one until one asks for its own copy
// (Renderer::material()). Setting a property that does not exist yet adds it; reading one that does not exist
// gives clear (0, 0, 0, 0) or 0.
class Material : public std::enable_shared_from_this<Material> {
public:
    static constexpr std::string_view kMainColor = "_Color";
    // Added on top of the lit colour: a hit flash.
    static constexpr std::string_view kEmissionColor = "_EmissionColor";

    explicit Material(std::string name = "Material") : _name(std::move(name)) {}
    static std::shared_ptr<Material> Create(std::string name = "Material");
    // An independent copy with every property, named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    void SetColor(std::string_view property, const Color& value);
    Color GetColor(std::string_view property) const;
    bool HasColor(std::string_view property) const { return FindColor(property) != nullptr; }
    // The main colour, "_Color" (white until set).
    Color color() const { return HasColor(kMainColor) ? GetColor(kMainColor) : Color::White(); }
    void SetColor(const Color& value) { SetColor(kMainColor, value); }

    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    bool HasFloat(std::string_view property) const { return FindFloat(property) != nullptr; }

    bool HasProperty(std::string_view property) const { return HasColor(property) || HasFloat(property); }

    struct ColorProperty {
        std::string name;
        Color value;
    };
    struct FloatProperty {
        std::string name;
        float value = 0;
    };
    const std::vector<ColorProperty>& colors() const { return _colors; }
    const std::vector<FloatProperty>& floats() const { return _floats; }
    // Property writes so far (SetColor and SetFloat), for headless checks.
    int writeCount() const { return _writes; }

private:
    const ColorProperty* FindColor(std::string_view property) const;
    const FloatProperty* FindFloat(std::string_view property) const;

    std::string _name;
    std::vector<ColorProperty> _colors;
    std::vector<FloatProperty> _floats;
    int _writes = 0;
};

}  // namespace horde
