#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace horde {

class MyButton;

// One star of the rate-us pop-up: its button selects it, and it shows or hides its filled star.
class RateUsStarElement : public Component {
    HORDE_COMPONENT(RateUsStarElement)
public:
    Event<RateUsStarElement*> OnSelected;

    static void Describe(Fields<RateUsStarElement>& f) {
        f.Field("star", &RateUsStarElement::star)
            .Field("_enabled", &RateUsStarElement::_enabled)
            .Field("_button", &RateUsStarElement::_button);
    }

    void Awake() override;
    void OnDestroy() override;

    // Shows (true) or hides the filled star.
    void Enable(bool value);
    bool IsEnabled() const { return _enabled; }

    void SetUp(GameObject* filledStar, MyButton* button) {
        star = filledStar;
        _button = button;
    }

private:
    void Clicked() { OnSelected.Raise(this); }

    Ref<GameObject> star;
    bool _enabled = false;
    Ref<MyButton> _button;
};

}  // namespace horde
