#include "game/ui/SettingsExpandButton.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

namespace horde {

namespace {
constexpr float kPanelFadeSeconds = 0.3f;
}  // namespace

void SettingsExpandButton::Awake() {
    MyButton::Awake();
    if (HideSettingsButton* close = _settingsButton.Get())
        close->OnClick.Subscribe(this, &SettingsExpandButton::CloseSettings);
}

void SettingsExpandButton::OnDestroy() {
    if (HideSettingsButton* close = _settingsButton.Get())
        close->OnClick.Unsubscribe(this, &SettingsExpandButton::CloseSettings);
    MyButton::OnDestroy();
}

void SettingsExpandButton::ClickButton() {
    MyButton::ClickButton();
    // In any case, interactable or not: the panel is the settings button's own.
    _isActivated = !_isActivated;
    FadePanel(_isActivated);
}

void SettingsExpandButton::CloseSettings() {
    _isActivated = false;
    FadePanel(false);
}

// A new fade does not stop one that is running: the one that ends last decides the alpha and the input.
void SettingsExpandButton::FadePanel(bool open) {
    CanvasGroup* panel = _childCanvas.Get();
    if (!panel) return;
    Ref<SettingsExpandButton> self(this);
    DOFade(*panel, open ? 1.0f : 0.0f, kPanelFadeSeconds).SetEase(Ease::OutExpo).OnComplete([self, open] {
        if (SettingsExpandButton* button = self.Get()) button->SetEnableClick(open);
    });
}

void SettingsExpandButton::SetEnableClick(bool value) {
    if (CanvasGroup* panel = _childCanvas.Get()) {
        panel->SetInteractable(value);
        panel->SetBlocksRaycasts(value);
    }
}

void SettingsExpandButton::OnPointerDown(const PointerEventData& /*eventData*/) {
    _isPressed = true;
}

void SettingsExpandButton::OnPointerUp(const PointerEventData& /*eventData*/) {
    _isPressed = false;
}

void SettingsExpandButton::OnPointerExit(const PointerEventData& /*eventData*/) {
    _isPressed = false;
}

// The held time survives lifting the finger, so shorter holds add up.
void SettingsExpandButton::Update() {
    if (!_isPressed) return;
    _holdTime += Time::deltaTime();
    if (_holdTime >= _holdSeconds) {
        Log::Info("ShowMediationDebugger");
        _isPressed = false;
        _holdTime = 0;
    }
}

}  // namespace horde
