#include "game/tutorial/SteerHand.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace horde {

namespace {
// Below this the group reads as gone: a fade's last steps are not worth drawing or reporting.
constexpr float kVisibleAlpha = 0.01f;
}  // namespace

void SteerHand::Awake() {
    CanvasGroup* group = GetComponent<CanvasGroup>();
    if (!group) group = gameObject().AddComponent<CanvasGroup>();
    // The hint lies over the very place the player is told to press: it must never keep the press.
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
    group->SetAlpha(0);
    _group = group;
    TakeImages();
}

void SteerHand::TakeImages() {
    if (Image* hand = _hand.Get()) _restPosition = hand->transform().localPosition();
    if (Image* tap = _tap.Get()) tap->transform().SetLocalScale(Vec3(0));
}

void SteerHand::OnDestroy() {
    _fade.Kill();
    _loop.Kill();
}

void SteerHand::Show() {
    if (_shown) return;
    _shown = true;
    _fade.Kill();
    CanvasGroup* group = _group.Get();
    if (!group) return;
    // The drag starts with the fade-in, not with Show, so the first press is seen from its beginning.
    _fade = Sequence::Create()
                .AppendInterval(_showDelay)
                .AppendCallback([this] { StartDrag(); })
                .Append(DOFade(*group, 1, _fadeInSeconds))
                .SetTarget(*this);
}

void SteerHand::Hide() {
    if (!_shown) return;
    _shown = false;
    _fade.Kill();
    CanvasGroup* group = _group.Get();
    if (!group || group->alpha() <= kVisibleAlpha) {
        // Hidden before it faded in (the player steered at once): nothing to fade.
        if (group) group->SetAlpha(0);
        StopDrag();
        return;
    }
    _fade = Sequence::Create()
                .Append(DOFade(*group, 0, _fadeOutSeconds))
                .AppendCallback([this] { StopDrag(); })
                .SetTarget(*this);
}

void SteerHand::StartDrag() {
    Image* handImage = _hand.Get();
    if (!handImage) return;
    _loop.Kill();
    Transform& hand = handImage->transform();
    Transform* tap = _tap ? &_tap->transform() : nullptr;
    const Vec2 first = _path.empty() ? Vec2(0) : _path.front();
    auto at = [this](Vec2 offset) { return _restPosition + Vec3(offset, 0); };
    hand.SetLocalPosition(at(first));
    hand.SetLocalScale(Vec3(1));
    if (tap) tap->SetLocalScale(Vec3(0));

    Sequence seq = Sequence::Create().Append(DOScale(hand, _pressedScale, _pressSeconds));
    if (tap) seq.Join(DOScale(*tap, 1.0f, _pressSeconds));
    for (size_t i = 1; i < _path.size(); ++i)
        seq.Append(DOLocalMove(hand, at(_path[i]), _legSeconds).SetEase(Ease::InOutSine));
    seq.Append(DOScale(hand, 1.0f, _liftSeconds));
    if (tap) seq.Join(DOScale(*tap, 0.0f, _liftSeconds));
    // Lifted, the finger goes back to where the drag began, so every cycle presses at the same place.
    if (_path.size() > 1 && _path.back() != first) seq.Append(DOLocalMove(hand, at(first), _liftSeconds));
    seq.AppendInterval(_restSeconds);
    _loop = seq.SetLoops(-1, LoopType::Restart).SetTarget(*this);
}

void SteerHand::StopDrag() {
    _loop.Kill();
    if (Image* hand = _hand.Get()) {
        hand->transform().SetLocalPosition(_restPosition);
        hand->transform().SetLocalScale(Vec3(1));
    }
    if (Image* tap = _tap.Get()) tap->transform().SetLocalScale(Vec3(0));
}

bool SteerHand::IsVisible() const {
    const Image* hand = _hand.Get();
    if (!hand || !hand->gameObject().activeInHierarchy() || !hand->enabled()) return false;
    if (hand->transform().localScale().x <= 0) return false;
    return CanvasGroup::AlphaOf(hand->gameObject()) > kVisibleAlpha &&
           Canvas::IsDrawnUnderCanvases(hand->gameObject());
}

std::optional<Vec2> SteerHand::ScreenPosition() const {
    const Image* hand = _hand.Get();
    const RectTransform* rect = hand ? hand->GetComponent<RectTransform>() : nullptr;
    if (!rect) return std::nullopt;
    const Rect screen = rect->ScreenRect();
    return screen.center();
}

}  // namespace horde
