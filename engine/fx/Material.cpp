/*
 * Stores colours and floats as two lists of name and value, searched in order. A set overwrites
 * the entry it finds or appends one, so a name occurs at most once in each list.
 */
#include "engine/fx/Material.h"

namespace horde {

std::shared_ptr<Material> Material::Create(std::string name) {
    return std::make_shared<Material>(std::move(name));
}

std::shared_ptr<Material> Material::Clone() const {
    // The write count is not carried over to the copy.
    auto copy = std::make_shared<Material>(_name + " (Instance)");
    copy->_colors = _colors;
    copy->_floats = _floats;
    return copy;
}

const Material::ColorProperty* Material::FindColor(std::string_view property) const {
    for (const ColorProperty& p : _colors)
        if (p.name == property) return &p;
    return nullptr;
}

const Material::FloatProperty* Material::FindFloat(std::string_view property) const {
    for (const FloatProperty& p : _floats)
        if (p.name == property) return &p;
    return nullptr;
}

void Material::SetColor(std::string_view property, const Color& value) {
    // Counts every call, even one that stores the value already there.
    ++_writes;
    if (auto* p = const_cast<ColorProperty*>(FindColor(property))) {
        p->value = value;
        return;
    }
    _colors.push_back({std::string(property), value});
}

Color Material::GetColor(std::string_view property) const {
    const ColorProperty* p = FindColor(property);
    // A name that was never set reads as Color::Clear(), with no sign that it was missing.
    return p ? p->value : Color::Clear();
}

void Material::SetFloat(std::string_view property, float value) {
    ++_writes;
    if (auto* p = const_cast<FloatProperty*>(FindFloat(property))) {
        p->value = value;
        return;
    }
    _floats.push_back({std::string(property), value});
}

float Material::GetFloat(std::string_view property) const {
    const FloatProperty* p = FindFloat(property);
    // Zero stands for a missing name as well as a stored zero; only FindFloat tells them apart.
    return p ? p->value : 0.0f;
}

}  // namespace horde
