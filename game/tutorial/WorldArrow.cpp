#include "game/tutorial/WorldArrow.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace horde {

void WorldArrow::Awake() {
    transform().SetLocalScale(Vec3(0.0f));
}

void WorldArrow::Show() {
    _scaleUpTween.Kill();
    _showTween.Kill();
    _scaleUpTween = DOScale(transform(), 1.0f, 0.25f).OnComplete([this] {
        _showTween.Kill();
        // From wherever the arrow stands now, so a second Show bobs from where the last Hide left it.
        const Vec3 down = transform().position() - transform().up();
        _showTween = DOMove(transform(), down, 0.55f).SetLoops(-1, LoopType::Yoyo);
    });
}

void WorldArrow::Hide() {
    _scaleUpTween.Kill();
    _showTween.Kill();
    DOScale(transform(), 0.0f, 0.25f);
}

}  // namespace horde
