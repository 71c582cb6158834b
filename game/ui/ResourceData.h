#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "game/common/ResourceType.h"

namespace horde {

// One resource kind as the money counter shows it (a settings record,
// content/settings/ResourceData_<Kind>.json). The price and the mesh are carried for the designers; the game
// uses the kind and the icon.
class ResourceData {
public:
    using ResourceType = Enums::ResourceType;

    static void Describe(Fields<ResourceData>& f) {
        f.Field("_type", &ResourceData::_type)
            .Field("_price", &ResourceData::_price)
            .Field("_resourceIcon", &ResourceData::_resourceIcon)
            .Field("_resourceMesh", &ResourceData::_resourceMesh);
    }

    ResourceType Type() const { return _type; }
    int Price() const { return _price; }
    // The sprite name of the kind's icon.
    const std::string& ResourceIcon() const { return _resourceIcon; }
    // The built-in mesh kind of the resource's 3D look.
    const std::string& ResourceMesh() const { return _resourceMesh; }

    // Code-built records (tests) set their values here.
    void Set(ResourceType type, std::string icon) {
        _type = type;
        _resourceIcon = std::move(icon);
    }

private:
    ResourceType _type = ResourceType::Money;
    int _price = 0;
    std::string _resourceIcon;
    std::string _resourceMesh;
};

}  // namespace horde
