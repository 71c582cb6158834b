#pragma once

#include <memory>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/ResourceType.h"
#include "game/ui/ResourceData.h"

namespace horde {

// One counter of the money view: an icon and the amount. The amount shown may lag the store while icons fly
// in; it catches up as they land.
class ResourceViewElement : public Component {
    HORDE_COMPONENT(ResourceViewElement)
public:
    using ResourceType = Enums::ResourceType;

    static void Describe(Fields<ResourceViewElement>& f) {
        f.Field("_resourceCountText", &ResourceViewElement::_resourceCountText)
            .Field("_resourceIcon", &ResourceViewElement::_resourceIcon);
    }

    // `resourceData` may be null (a kind without a record): the counter then shows no icon and counts
    // `type`.
    void Init(std::shared_ptr<const ResourceData> resourceData, bool autoHide,
              ResourceType type = ResourceType::Money);
    void SetIcon();
    // Shows the store's amount.
    void UpdateResourceCount();
    void AddResource(int value);
    void SubtractResource(int value);
    void SetResourceCount(int value);
    void RefreshText();
    // Active unless auto-hidden at an amount of 0; `force` shows it whatever the amount.
    void SetCanvasShow(bool force);
    // A short pop of the icon: up to 1.15 in 0.1 s, back to 1 in 0.3 s.
    void ScaleIcon();

    ResourceType Type() const { return _resourceData ? _resourceData->Type() : _type; }
    // World position of the icon, where flying icons land.
    Vec3 ResourceIconPosition() const;
    int CurrentResourceCount() const { return _currentResourceCount; }
    Image* ResourceIcon() const { return _resourceIcon.Get(); }
    Text* ResourceCountText() const { return _resourceCountText.Get(); }

    // Code-built scenes set the parts here; content sets them through Describe.
    void SetParts(Text* countText, Image* icon) {
        _resourceCountText = countText;
        _resourceIcon = icon;
    }

private:
    Ref<Text> _resourceCountText;
    Ref<Image> _resourceIcon;
    int _currentResourceCount = 0;
    // Spent while it was still flying in: taken off the coins that land next instead of below 0.
    int _owedToFigure = 0;
    std::shared_ptr<const ResourceData> _resourceData;
    bool _autoHide = false;
    ResourceType _type = ResourceType::Money;
};

}  // namespace horde
