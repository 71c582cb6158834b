#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include "engine/content/Fields.h"

namespace horde {

// Decides when the rate-us pop-up is offered: every `numberOfSessionsToShow` won levels, until the player
// rated high. The first component created is the shared instance; without one nothing is counted. Grows with
// the pop-ups: the pop-up itself, its template and the build switch come later.
class RateUsManager : public Component {
    HORDE_COMPONENT(RateUsManager)
public:
    int numberOfSessionsToShow = 3;

    static void Describe(Fields<RateUsManager>& f) {
        f.Field("numberOfSessionsToShow", &RateUsManager::numberOfSessionsToShow);
    }

    static RateUsManager* Instance() { return _instance.Get(); }
    bool NeverShowPopup() const;

    void Awake() override;

    // Called by the game controller after every won level.
    static void IncreaseNumberOfSessions();
    // Offers the pop-up unless the player asked never to see it again.
    void Display();

    // How many times Display offered the pop-up in this run (snapshots and tests).
    int DisplayCount() const { return _displayCount; }

    static void ResetProcessState() { _instance.Reset(); }

private:
    static inline Ref<RateUsManager> _instance;
    int _displayCount = 0;
};

}  // namespace horde
