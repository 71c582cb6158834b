/*
 * Animates the arrow picture with two chained tweens: the scale-up starts the endless pulse when
 * it completes, so stopping the arrow means killing both. The picture must be set before Show;
 * without it only the arrow's own transform is scaled.
 */
#include "game/tutorial/Arrow.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace horde {

void Arrow::Awake() {
    TakeImage();
}

void Arrow::TakeImage() {
    if (_arrow) _arrowHandRectTransform = &RectTransform::Ensure(_arrow->gameObject());
    if (_arrowHandRectTransform) _arrowHandRectTransform->transform().SetLocalScale(Vec3(0.0f));
}

void Arrow::Show() {
    // Neither Hide nor SuperHide scales this transform back; they act on the picture alone.
    DOScale(transform(), 1.0f, 0.25f);
    if (!_arrowHandRectTransform) return;
    _showTween.Kill();
    _swipeTween.Kill();
    _showTween = DOScale(_arrowHandRectTransform->transform(), 1.0f, 0.25f).OnComplete([this] {
        _swipeTween.Kill();
        _swipeTween =
            DOScale(_arrowHandRectTransform->transform(), 0.75f, 0.55f).SetLoops(-1, LoopType::Yoyo);
    });
}

void Arrow::Hide() {
    _showTween.Kill();
    _swipeTween.Kill();
    if (_arrowHandRectTransform) DOScale(_arrowHandRectTransform->transform(), 0.0f, 0.25f);
}

void Arrow::SuperHide() {
    if (_arrowHandRectTransform) _arrowHandRectTransform->transform().SetLocalScale(Vec3(0.0f));
}

}  // namespace horde
