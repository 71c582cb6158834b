#include "game/tutorial/InfestedHand.h"

#include "engine/tween/Tweens.h"

namespace horde {

void InfestedHand::Show() {
    ScaleUpThen([this] {
        Transform& hand = _handRectTransform->transform();
        // The drop point is read when the loop is built, so a board laid out later still gets the gesture.
        const Vec3 target = _movePos ? _movePos->position() : hand.position();
        Sequence seq = Sequence::Create().Append(DOScale(hand, 0.75f, 0.35f));
        if (_tapRectTransform)
            seq.Append(DOScale(_tapRectTransform->transform(), 1.0f, 0.25f));
        else
            seq.AppendInterval(0.25f);
        seq.Append(DOMove(hand, target, 0.75f));
        if (_tapRectTransform)
            seq.Append(DOScale(_tapRectTransform->transform(), 0.0f, 0.25f));
        else
            seq.AppendInterval(0.25f);
        seq.Append(DOScale(hand, 1.0f, 0.35f));
        return seq.SetLoops(-1, LoopType::Restart);
    });
}

}  // namespace horde
