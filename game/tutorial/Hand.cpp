/*
 * Shows a hand by scaling it up and then running an endless sequence that the caller of
 * ScaleUpThen supplies, which lets a subclass change the gesture and keep the start and stop.
 */
#include "game/tutorial/Hand.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace horde {

void Hand::Awake() {
    TakeImages();
}

void Hand::TakeImages() {
    if (_hand) _handRectTransform = &RectTransform::Ensure(_hand->gameObject());
    if (_tap) _tapRectTransform = &RectTransform::Ensure(_tap->gameObject());
    if (_handRectTransform) _handRectTransform->transform().SetLocalScale(Vec3(0.0f));
    if (_tapRectTransform) _tapRectTransform->transform().SetLocalScale(Vec3(0.0f));
}

void Hand::ScaleUpThen(std::function<Sequence()> buildLoop) {
    // Without a hand picture the loop is never built, so the builders may use _handRectTransform
    // unchecked.
    if (!_handRectTransform) return;
    _showTween.Kill();
    _tapSeq.Kill();
    _showTween = DOScale(_handRectTransform->transform(), 1.0f, 0.25f).OnComplete([this, buildLoop] {
        _tapSeq.Kill();
        _tapSeq = buildLoop();
    });
}

void Hand::Show() {
    ScaleUpThen([this] {
        Transform& hand = _handRectTransform->transform();
        Sequence seq = Sequence::Create().Append(DOScale(hand, 0.75f, 0.35f));
        if (_tapRectTransform) {
            Transform& tap = _tapRectTransform->transform();
            seq.Append(DOScale(tap, 1.0f, 0.25f)).Append(DOScale(tap, 0.0f, 0.25f));
        } else {
            // Stands in for the two 0.25 s tap steps, so the cycle lasts 0.35 + 0.5 + 0.35 = 1.2 s
            // with or without a tap picture.
            seq.AppendInterval(0.5f);
        }
        seq.Append(DOScale(hand, 1.0f, 0.35f));
        return seq.SetLoops(-1, LoopType::Restart);
    });
}

void Hand::Hide() {
    _showTween.Kill();
    _tapSeq.Kill();
    if (!_handRectTransform) return;
    Transform& hand = _handRectTransform->transform();
    // The rotation is reset only once the hand has shrunk to nothing, so the turn is not seen.
    DOScale(hand, 0.0f, 0.25f).OnComplete([this] {
        if (_handRectTransform) _handRectTransform->transform().SetLocalRotation(math::Identity());
    });
}

}  // namespace horde
