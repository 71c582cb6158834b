/*
 * Counts won levels in the preference store and shows the rate-us pop-up when the count reaches
 * the threshold. IncreaseNumberOfSessions finds the shared instance, updates the stored count and
 * calls Display, which creates the pop-up and subscribes to its three events. Each of those events
 * ends in ClosePopUp, which unsubscribes, forgets the pop-up and scales it away. A high rating
 * also sets the stored flag that makes Display return early from then on.
 */
#include "game/services/RateUsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/platform/UrlOpener.h"
#include "engine/tween/Tweens.h"
#include "game/services/MyBuildSettings.h"
#include "game/services/RateUsHandler.h"

namespace horde {

namespace {
constexpr float kScaleSeconds = 0.25f;

// Scales the pop-up's content away, then removes the pop-up.
void ScaleAwayAndDestroy(RateUsPopUp& popUp) {
    // A Ref instead of a pointer, because the pop-up may be destroyed by something else before the
    // tween ends; the callback then finds null and does nothing.
    Ref<GameObject> object(&popUp.gameObject());
    Transform* content = popUp.ContentTransform();
    if (!content) {
        Destroy(object.Get());
        return;
    }
    DOScale(*content, 0.0f, kScaleSeconds).OnComplete([object] {
        if (GameObject* o = object.Get()) Destroy(o);
    });
}
}  // namespace

bool RateUsManager::NeverShowPopup() const {
    return RateUsHandler::NeverShowPopup();
}

void RateUsManager::Awake() {
    // The settings record wins over the value given in content.
    if (_settings) numberOfSessionsToShow = _settings->numberOfSessionsToShow;
    SharedInstance::Awake();
}

void RateUsManager::Start() {
    if (MyBuildSettings::RateUs()) return;
    // Gone for the rest of the run: from now on wins are not counted.
    Unregister();
    Destroy(&gameObject());
}

void RateUsManager::IncreaseNumberOfSessions() {
    RateUsManager* instance = Instance();
    if (!instance) return;
    // The saturating add keeps a count already at the largest int from overflowing.
    const int sessions = math::AddSaturated(RateUsHandler::NumberOfSessions(), 1);
    RateUsHandler::SetNumberOfSessions(sessions);
    // With a threshold of 3 and a stored 0, two wins store 1 and 2; the third reaches 3, stores 0
    // and calls Display. A stored count already above the threshold triggers too. The count
    // restarts even if Display then shows nothing.
    if (sessions >= instance->numberOfSessionsToShow) {
        RateUsHandler::SetNumberOfSessions(0);
        instance->Display();
    }
}

void RateUsManager::Display() {
    if (NeverShowPopup()) return;
    // Counted before the template is checked, so an offer that fails for want of a usable template
    // still counts, while one refused by the stored flag does not.
    ++_displayCount;
    if (!rateUsPopUpPrefab) {
        Log::Warning("RateUsManager: set rateUsPopUpPrefab; the pop-up cannot be shown");
        return;
    }
    GameObject* object = rateUsPopUpPrefab->Instantiate(&transform());
    RateUsPopUp* popUp = object ? object->GetComponent<RateUsPopUp>() : nullptr;
    if (!popUp) {
        Log::Warning("RateUsManager: the pop-up template '{}' has no RateUsPopUp", rateUsPopUpPrefab->name());
        // Without its component the object could never report a close, so it is removed at once.
        if (object) Destroy(object);
        return;
    }
    currentPopUp = popUp;
    if (Transform* content = popUp->ContentTransform()) {
        content->SetLocalScale(Vec3(0.0f));
        DOScale(*content, 1.0f, kScaleSeconds);
    }
    popUp->OnRatedHigh.Subscribe(this, &RateUsManager::PopUp_OnRatedHigh);
    popUp->OnRatedNotHigh.Subscribe(this, &RateUsManager::PopUp_OnRatedNotHigh);
    popUp->OnClosed.Subscribe(this, &RateUsManager::PopUp_OnClosed);
}

void RateUsManager::PopUp_OnRatedHigh() {
    if (_settings)
        UrlOpener::Open(_settings->storePageURL);
    else
        Log::Warning("RateUsManager: set _settings; no store page to open");
    // Set even when there is no store page to open; the other two answers leave the flag alone, so
    // the pop-up can come back.
    RateUsHandler::SetNeverShowPopup(true);
    ClosePopUp();
}

void RateUsManager::ClosePopUp() {
    RateUsPopUp* popUp = currentPopUp.Get();
    if (!popUp) return;
    // A second close (the close button during the scale-away) finds nothing to do.
    popUp->OnRatedHigh.Unsubscribe(this, &RateUsManager::PopUp_OnRatedHigh);
    popUp->OnRatedNotHigh.Unsubscribe(this, &RateUsManager::PopUp_OnRatedNotHigh);
    popUp->OnClosed.Unsubscribe(this, &RateUsManager::PopUp_OnClosed);
    // Forgotten before the animation starts, so CurrentPopUp is already null while the pop-up
    // shrinks.
    currentPopUp.Reset();
    ScaleAwayAndDestroy(*popUp);
}

}  // namespace horde
