#pragma once

#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/services/RateUsStarElement.h"
#include "game/ui/MyButton.h"

namespace horde {

// The rate-us pop-up: one rating per pop-up. A star lights itself and the ones before it; the fourth star or
// a later one is a high rating.
class RateUsPopUp : public Component {
    HORDE_COMPONENT(RateUsPopUp)
public:
    Event<> OnRatedHigh;
    Event<> OnRatedNotHigh;
    Event<> OnClosed;

    // A store address prefix kept with the pop-up; the store page opened is the rate-us settings record's.
    static constexpr const char* GOOGLE_PLAY_LINK = "https://play.google.com/store/apps/details?id=";

    static void Describe(Fields<RateUsPopUp>& f) {
        f.Field("content", &RateUsPopUp::content)
            .Field("closeButton", &RateUsPopUp::closeButton)
            .Field("starElements", &RateUsPopUp::starElements);
    }

    Transform* ContentTransform() const { return content.Get(); }
    const std::vector<Ref<RateUsStarElement>>& StarElements() const { return starElements; }
    // Stars lit now, counting from the first.
    int LitStars() const;

    void Awake() override;
    void OnDestroy() override;

    void SetUp(Transform* contentTransform, MyButton* close, std::vector<Ref<RateUsStarElement>> stars) {
        content = contentTransform;
        closeButton = close;
        starElements = std::move(stars);
    }

private:
    void StarSelected(RateUsStarElement* star);
    void CloseClicked() { OnClosed.Raise(); }
    void UnsubscribeStars();

    Ref<Transform> content;
    Ref<MyButton> closeButton;
    std::vector<Ref<RateUsStarElement>> starElements;
};

}  // namespace horde
