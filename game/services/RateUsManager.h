#pragma once

#include <memory>

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "game/services/RateUsPopUp.h"
#include "game/services/RateUsSettings.h"
#include "game/services/SharedInstance.h"

namespace horde {

// Decides when the rate-us pop-up is offered: every `numberOfSessionsToShow` won levels, until the player
// rated high. The pop-up is created under this object (a screen canvas over the game). With the build switch
// RateUs off the manager removes itself on its first update and nothing is counted.
class RateUsManager : public SharedInstance<RateUsManager> {
    HORDE_COMPONENT(RateUsManager)
public:
    // Won levels between two showings; taken from the settings record when one is set.
    int numberOfSessionsToShow = 3;

    static void Describe(Fields<RateUsManager>& f) {
        f.Field("numberOfSessionsToShow", &RateUsManager::numberOfSessionsToShow, FieldOptions::AtLeast(1))
            .Field("rateUsPopUpPrefab", &RateUsManager::rateUsPopUpPrefab)
            .Field("_settings", &RateUsManager::_settings);
    }

    bool NeverShowPopup() const;

    void Awake() override;
    void Start() override;

    // Called by the game controller after every won level.
    static void IncreaseNumberOfSessions();
    // Offers the pop-up unless the player asked never to see it again.
    void Display();

    RateUsPopUp* CurrentPopUp() const { return currentPopUp.Get(); }
    // Takes the pop-up away unanswered, as its close button would (the developer tools' level picker).
    void CloseCurrentPopUp() { ClosePopUp(); }
    // How many times Display offered the pop-up in this run (snapshots and tests).
    int DisplayCount() const { return _displayCount; }

    void SetUp(std::shared_ptr<Prefab> popUpTemplate, std::shared_ptr<const RateUsSettings> settings) {
        rateUsPopUpPrefab = std::move(popUpTemplate);
        _settings = std::move(settings);
    }

private:
    void PopUp_OnRatedHigh();
    void PopUp_OnRatedNotHigh() { ClosePopUp(); }
    void PopUp_OnClosed() { ClosePopUp(); }
    void ClosePopUp();

    std::shared_ptr<Prefab> rateUsPopUpPrefab;
    std::shared_ptr<const RateUsSettings> _settings;
    Ref<RateUsPopUp> currentPopUp;
    int _displayCount = 0;
};

}  // namespace horde
