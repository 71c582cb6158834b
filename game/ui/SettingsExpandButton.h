#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerExitHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "game/ui/HideSettingsButton.h"
#include "game/ui/MyButton.h"

namespace horde {

// The settings button: each click opens or closes the settings panel with a 0.3 s fade; the panel takes
// touches only once it has fully faded in. Holding the button for 5 s in all (several shorter holds add up)
// is the developer gesture that writes "ShowMediationDebugger" to the log.
class SettingsExpandButton : public MyButton,
                             public IPointerDownHandler,
                             public IPointerUpHandler,
                             public IPointerExitHandler {
    HORDE_COMPONENT(SettingsExpandButton)
public:
    static void Describe(Fields<SettingsExpandButton>& f) {
        f.Inherit<MyButton>()
            .Field("_childCanvas", &SettingsExpandButton::_childCanvas)
            .Field("_settingsButton", &SettingsExpandButton::_settingsButton)
            .Field("_holdSeconds", &SettingsExpandButton::_holdSeconds)
            .Min("_holdSeconds", 0);
    }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void ClickButton() override;
    void CloseSettings();
    // The panel takes touches (and blocks rays) exactly when `value`.
    void SetEnableClick(bool value);

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerExit(const PointerEventData& eventData) override;

    bool IsActivated() const { return _isActivated; }
    float HoldTime() const { return _holdTime; }

    // Code-built scenes set the panel and its close button here (before the object wakes).
    void SetPanel(CanvasGroup* childCanvas, HideSettingsButton* closeButton) {
        _childCanvas = childCanvas;
        _settingsButton = closeButton;
    }

private:
    void FadePanel(bool open);

    Ref<CanvasGroup> _childCanvas;
    Ref<HideSettingsButton> _settingsButton;
    bool _isActivated = false;
    float _holdTime = 0;
    bool _isPressed = false;
    // How long the developer gesture holds, seconds.
    float _holdSeconds = 5.0f;
};

}  // namespace horde
