/*
 * Runs a pointer back and forth over a row of ranges and turns its position into a multiplier.
 * Awake pairs the content lists into ranges, Start sets off a looping tween and a routine that
 * compares the pointer with the ranges once a frame, and StopMovePointer ends both and raises the
 * last multiplier found. The editing methods split the travel evenly or move neighbouring borders.
 * Neighbours are found by their place in the list, so its order must follow the travel.
 */
#include "game/ui/MultiplierBonusPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace horde {

void MultipierBonusData::Init(MultiplierBonusPanel& panel) {
    multiplierBonusPanel = &panel;
    globalRange = panel.MoveRangePointer();
}

void MultipierBonusData::Recalculate() {
    if (MultiplierBonusPanel* panel = multiplierBonusPanel.Get()) panel->RecalculateRanges(*this);
}

void MultiplierBonusPanel::Describe(Fields<MultiplierBonusPanel>& f) {
    f.Field("moveDuration", &MultiplierBonusPanel::moveDuration)
        .Min("moveDuration", 0)
        .Field("isInverseMove", &MultiplierBonusPanel::isInverseMove)
        .Field("moveCurve", &MultiplierBonusPanel::moveCurve)
        .Field("moveType", &MultiplierBonusPanel::moveType)
        .Field("moveRangePointer", &MultiplierBonusPanel::moveRangePointer)
        .Field("pointer", &MultiplierBonusPanel::pointer)
        .Field("_rangeMultipliers", &MultiplierBonusPanel::_rangeMultipliers)
        .Field("_rangeBorders", &MultiplierBonusPanel::_rangeBorders);
}

void MultiplierBonusPanel::Awake() {
    if (_rangeMultipliers.size() != _rangeBorders.size())
        Log::Warning("MultiplierBonusPanel '{}': {} multipliers for {} ranges; the extra ones are ignored",
                     name(), _rangeMultipliers.size(), _rangeBorders.size());
    const size_t n = std::min(_rangeMultipliers.size(), _rangeBorders.size());
    // Entry i of one list belongs to entry i of the other; the range list itself is not a content
    // field and is filled here.
    for (size_t i = 0; i < n; ++i) {
        _multiplierBonusDatas.emplace_back(_rangeMultipliers[i], _rangeBorders[i]);
        _multiplierBonusDatas.back().Init(*this);
    }
}

void MultiplierBonusPanel::Start() {
    StartMovePointer();
}

void MultiplierBonusPanel::StartMovePointer() {
    Transform* target = pointer.Get();
    if (!target) {
        Log::Warning("MultiplierBonusPanel '{}': no pointer to move; set `pointer`", name());
        return;
    }
    // A repeated call must first end the old tween, or two of them would drive the same pointer.
    _moveSequance.Kill();
    _moveSequance = Sequence::Create();
    const float a = moveRangePointer.x;
    const float b = moveRangePointer.y;
    switch (moveType) {
        case MoveType::LocalRotate: {
            const float from = isInverseMove ? b : a;
            const float to = isInverseMove ? a : b;
            target->SetLocalEulerAngles(Vec3(0, 0, from));
            // There and back make one cycle, so restarting the loop causes no jump. With travel
            // (-90, 90) and isInverseMove set, the pointer starts at 90, turns to -90 and returns.
            _moveSequance.Append(DOLocalRotate(*target, Vec3(0, 0, to), moveDuration).SetEase(moveCurve))
                .Append(DOLocalRotate(*target, Vec3(0, 0, from), moveDuration).SetEase(moveCurve));
            break;
        }
        case MoveType::LocalMove: {
            Vec3 position = target->localPosition();
            position.x = a;
            target->SetLocalPosition(position);
            _moveSequance.Append(DOLocalMoveX(*target, b, moveDuration).SetEase(moveCurve))
                .Append(DOLocalMoveX(*target, a, moveDuration).SetEase(moveCurve));
            break;
        }
    }
    _moveSequance.SetLoops(-1, LoopType::Restart).SetTarget(*target);
    StopRoutine(_checkerChangeMultiply);
    _checkerChangeMultiply = StartRoutine(CheckEveryFrame());
}

Routine MultiplierBonusPanel::CheckEveryFrame() {
    for (;;) {
        CheckCurrentMultiply();
        co_await NextFrame();
    }
}

void MultiplierBonusPanel::CheckCurrentMultiply() {
    Transform* target = pointer.Get();
    if (!target) return;
    float v = 0;
    switch (moveType) {
        case MoveType::LocalRotate:
            v = target->localEulerAngles().z;
            // Borders may be negative while the angle can be read as 0 to 360: 315 becomes -45 and
            // falls into a range such as [-90, -45].
            if (v > 180) v -= 360;
            break;
        case MoveType::LocalMove:
            v = target->localPosition().x;
            break;
    }
    // Every range is checked: on a shared border the later one ends up current.
    for (size_t i = 0; i < _multiplierBonusDatas.size(); ++i) {
        const MultipierBonusData& data = _multiplierBonusDatas[i];
        // The index test ties the event to entering a range, not to each frame spent inside it.
        // Between ranges nothing matches and the last multiplier stays.
        if (data.minMaxOffset.x <= v && v <= data.minMaxOffset.y && _currentMultipierBonusData != int(i)) {
            _currentMultipierBonusData = static_cast<int>(i);
            _currentMultiplyValue = data.multiplyScoreValue;
            OnChangeMultiplyValue.Raise(_currentMultiplyValue);
        }
    }
}

// Reports the multiplier of the last check without measuring again. Tween and checker stop first,
// so a listener may start the pointer anew.
void MultiplierBonusPanel::StopMovePointer() {
    StopRoutine(_checkerChangeMultiply);
    _moveSequance.Kill();
    OnGetFinalMultiplyValue.Raise(_currentMultiplyValue);
}

void MultiplierBonusPanel::OnValidate() {
    if (!_multiplierBonusDatas.empty()) return;
    _multiplierBonusDatas.emplace_back();
    _multiplierBonusDatas.back().Init(*this);
}

void MultiplierBonusPanel::InitRanges() {
    if (_multiplierBonusDatas.empty()) _multiplierBonusDatas.emplace_back();
    _multiplierBonusDatas.back().Init(*this);
    AverageValues();
}

void MultiplierBonusPanel::AverageValues() {
    const size_t n = _multiplierBonusDatas.size();
    if (n == 0) return;
    const float x = moveRangePointer.x;
    const float y = moveRangePointer.y;
    // For travel (-90, 90) and four ranges the step is (90 + 90) / 4 = 45, giving [-90, -45],
    // [-45, 0], [0, 45] and [45, 90].
    const float step = (std::abs(y) + std::abs(x)) / static_cast<float>(n);
    const float low = std::min(x, y), high = std::max(x, y);
    for (size_t i = 0; i < n; ++i) {
        MultipierBonusData& data = _multiplierBonusDatas[i];
        data.Init(*this);
        data.ChangeOffset(Vec2(std::clamp(x + step * static_cast<float>(i), low, high),
                               std::clamp(x + step * static_cast<float>(i + 1), low, high)));
    }
}

// Starts from the even split, so borders edited by hand are overwritten; the multipliers stay.
void MultiplierBonusPanel::RecalculateAllRanges() {
    InitRanges();
    // By index: RecalculateRanges finds the range by its place in the list.
    for (size_t i = 0; i < _multiplierBonusDatas.size(); ++i) {
        _multiplierBonusDatas[i].Init(*this);
        RecalculateRanges(_multiplierBonusDatas[i]);
    }
}

void MultiplierBonusPanel::RecalculateRanges(const MultipierBonusData& changed) {
    auto& list = _multiplierBonusDatas;
    // The range is recognised by its address: the argument must be an element of this list, as a
    // copy is not found and changes nothing.
    size_t i = 0;
    while (i < list.size() && &list[i] != &changed) ++i;
    if (i == list.size()) return;
    MultipierBonusData& data = list[i];
    if (i == 0) {
        data.minMaxOffset.x = moveRangePointer.x;
    } else {
        MultipierBonusData& previous = list[i - 1];
        if (data.minMaxOffset.x < previous.minMaxOffset.x) {
            data.minMaxOffset.x = previous.minMaxOffset.x;
            return;
        }
        // The edited border wins: with the previous range at [-45, 0], a new lower border of 10
        // stretches it to [-45, 10].
        previous.minMaxOffset.y = data.minMaxOffset.x;
    }
    if (i + 1 == list.size()) {
        data.minMaxOffset.y = moveRangePointer.y;
        return;
    }
    MultipierBonusData& next = list[i + 1];
    // With the next range at [45, 90], an upper border of 60 moves its start to 60, while 100 lies
    // past its end and is pulled back to 45.
    if (data.minMaxOffset.y > next.minMaxOffset.y)
        data.minMaxOffset.y = next.minMaxOffset.x;
    else
        next.minMaxOffset.x = data.minMaxOffset.y;
}

}  // namespace horde
