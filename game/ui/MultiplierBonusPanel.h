#pragma once

#include <vector>

#include "engine/content/ContentEnum.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Sequence.h"
#include "game/ui/MultipierBonusData.h"

namespace horde {

// A bonus widget: a pointer swings (rotation about its local z, degrees) or slides (local x) back and forth
// over a row of ranges, each standing for a money multiplier; the panel reports the range the pointer enters
// and, when stopped, the final multiplier. Nothing in the game connects it to the money: a scene may bind
// StopMovePointer to a button.
class MultiplierBonusPanel : public Component {
    HORDE_COMPONENT(MultiplierBonusPanel)
public:
    enum class MoveType { LocalRotate = 0, LocalMove = 1 };

    // The pointer entered another range; its multiplier.
    Event<float> OnChangeMultiplyValue;
    // The pointer was stopped; the multiplier under it (0 before any range was entered).
    Event<float> OnGetFinalMultiplyValue;

    static void Describe(Fields<MultiplierBonusPanel>& f);

    Vec2 MoveRangePointer() const { return moveRangePointer; }
    float CurrentMultiplyValue() const { return _currentMultiplyValue; }
    const std::vector<MultipierBonusData>& Ranges() const { return _multiplierBonusDatas; }
    std::vector<MultipierBonusData>& Ranges() { return _multiplierBonusDatas; }

    // Builds the ranges from the designer's lists (one multiplier per border pair).
    void Awake() override;
    void Start() override;

    void StartMovePointer();
    void StopMovePointer();
    void CheckCurrentMultiply();

    // Editor helpers (the designers' tools run them; plain functions on the list).
    void OnValidate();
    void InitRanges();
    void AverageValues();
    void RecalculateAllRanges();
    void RecalculateRanges(const MultipierBonusData& data);

    // Code-built panels and tests set the pointer and its travel here.
    void SetUp(Transform* pointerTransform, MoveType type, Vec2 travel, float duration,
               bool inverse = false) {
        pointer = pointerTransform;
        moveType = type;
        moveRangePointer = travel;
        moveDuration = duration;
        isInverseMove = inverse;
    }

private:
    Routine CheckEveryFrame();

    float moveDuration = 1.0f;
    bool isInverseMove = false;
    AnimationCurve moveCurve = AnimationCurve::Linear(0, 0, 1, 1);
    MoveType moveType = MoveType::LocalRotate;
    Vec2 moveRangePointer{0};
    Ref<Transform> pointer;
    std::vector<MultipierBonusData> _multiplierBonusDatas;
    float _currentMultiplyValue = 0;
    Sequence _moveSequance;
    // Index into the list, -1 for none (the list may grow under the editor helpers).
    int _currentMultipierBonusData = -1;
    RoutineHandle _checkerChangeMultiply;

    // The ranges as content lists them: multipliers, and the borders [lower, upper] of each.
    std::vector<float> _rangeMultipliers;
    std::vector<Vec2> _rangeBorders;
};

HORDE_CONTENT_ENUM(MultiplierBonusPanel::MoveType,
                   {{"LocalRotate", MultiplierBonusPanel::MoveType::LocalRotate},
                    {"LocalMove", MultiplierBonusPanel::MoveType::LocalMove}});

}  // namespace horde
