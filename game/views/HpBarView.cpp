#include "game/views/HpBarView.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/views/Helper.h"

namespace horde {

void HpBarView::Awake() {
    // The hide and the loss slide; room made now, so that the first hit in play allocates nothing.
    ReserveRoutines(2);
}

void HpBarView::Init(int maxHp) {
    _maxHp = maxHp;
    SetFill(1);
    Hide();
}

void HpBarView::Hide() {
    _isShown = false;
    if (GameObject* base = _hpBarBase.Get()) base->SetActive(false);
}

void HpBarView::Show() {
    if (_isShown) return;
    _isShown = true;
    if (GameObject* base = _hpBarBase.Get()) base->SetActive(true);
}

float HpBarView::Fill() const {
    const Image* image = _fillImage.Get();
    return image ? image->fillAmount() : 0.0f;
}

void HpBarView::SetFill(float fill) {
    if (Image* image = _fillImage.Get()) image->SetFillAmount(fill);
}

void HpBarView::SetHpValue(int currentHp) {
    Show();
    const float fill = static_cast<float>(currentHp) / static_cast<float>(_maxHp);
    SetFill(fill);
    if (_hideHpBarRoutine) StopRoutine(_hideHpBarRoutine);
    _hideHpBarRoutine = StartRoutine(HideHpBarRoutine());
    // An empty bar would stand over the dead until the hide: it goes at once.
    if (fill <= 0) Hide();
}

void HpBarView::AnimateHpValue(int currentHp) {
    Show();
    if (_hPLossRoutine) StopRoutine(_hPLossRoutine);
    _hPLossRoutine = StartRoutine(HpLossRoutine(static_cast<float>(currentHp)));
}

Routine HpBarView::HideHpBarRoutine() {
    co_await Helper::GetWait(kHideSeconds);
    Hide();
    _hideHpBarRoutine = {};
}

Routine HpBarView::HpLossRoutine(float currentHp) {
    const float start = Fill();
    const float end = currentHp / static_cast<float>(_maxHp);
    float progress = 0;
    for (;;) {
        progress += Time::deltaTime() / kLossSeconds;
        const float fill = start + std::clamp(progress, 0.0f, 1.0f) * (end - start);
        SetFill(fill);
        // A loss past 0 empties the bar before the slide ends; an empty bar is not left over the dying.
        if (fill <= 0) break;
        co_await NextFrame();
        if (progress >= 1) break;
    }
    Hide();
    _hPLossRoutine = {};
}

}  // namespace horde
