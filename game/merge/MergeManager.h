#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/content/Fields.h"
#include "engine/content/LayerMask.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/common/DataValueSavable.h"
#include "game/horde/InfestedType.h"
#include "game/merge/MergeCell.h"
#include "game/ui/MyButton.h"

namespace horde {

class Infested;
class InfestedPool;
class TouchInput;
class TouchInputView;
class TutorialBase;
class Unit;

// The merge phase of a level: builds the grid of merge cells in front of the merge camera, lets the player
// pick an infested up, drag it over the grid and drop it on a cell, buys new infested, keeps the squad (every
// infested on the grid, in the order they joined) saved after every change, and hands it to the horde when
// the level is started. The grid is laid out in _mergeCellsParent's local space: columns along x, rows along
// z, 1.65 world units apart; cell i is at row i / _cols, column i % _cols.
class MergeManager : public Component {
    HORDE_COMPONENT(MergeManager)
public:
    Event<> OnBuyInfestedButtonPressed;
    Event<> OnStartLevelPressed;
    // The player picked an infested up.
    Event<> OnPickUpInfested;
    // Two infested merged (not raised for a plain move or a refused drop).
    Event<> OnDropInfested;

    static void Describe(Fields<MergeManager>& f);

    static constexpr float kCellSpacing = 1.65f;      // world units between neighbouring cells
    static constexpr float kTouchRayLength = 100.0f;  // world units
    static constexpr float kPickUpRaise = 0.9f;       // world units on y
    static constexpr float kDragMinHeight = 1.0f;     // world y of the finger's point while dragging
    static constexpr float kStartGameDelay = 0.35f;   // seconds from the start press to the run's view
    static constexpr int kMergeCameraLivePriority = 100;
    // The cell every purchase goes to while the tutorial runs (row 0, column 2).
    static constexpr int kTutorialBuyCell = 2;

    // Local position of cell `index` in a grid `cols` wide.
    static Vec3 CellLocalPosition(int index, int cols);
    // The price of the next infested after `purchases` purchases: 100 while the tutorial runs, else
    // startCost + round-half-even(float(startCost * purchases) * costStep). None when it passes the int
    // range.
    static std::optional<int> InfestedCostFor(bool tutorialDone, int startCost, float costStep,
                                              int purchases);

    // The board comes up before the level's other components (the tutorial among them), so what they set on
    // its buttons and cells at their first update is not undone by the board's.
    static constexpr int kExecutionOrder = -100;
    int ExecutionOrder() const override { return kExecutionOrder; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    // The price of the next infested; none when it would overflow (the purchase is then refused).
    std::optional<int> _infestedCost();

    void OnMergeWasDone(Infested* infestedToRemove1, Infested* infestedToRemove2, Infested* infestedToAdd);
    void DisableAllMergeCells();
    void EnableAllMergeCElls();
    void EnableCell(int id);

    // Touch handlers; screen points in pixels, origin bottom left.
    void GrabTarget(Vec2 screenPosition);
    void DragTarget(Vec2 screenPosition);
    void ReleaseTarget();

    void CheckBuyAvailable();
    void BuyNewInfested();
    void StartLevel();
    void DisableStartButton();
    void EnableStartButton();

    const std::vector<Ref<MergeCell>>& MergeCells() const { return _mergeCells; }
    const std::vector<Ref<Infested>>& InfestedStartSquad() const { return _infestedStartSquad; }
    bool TargetIsGrabbed() const { return _targetIsGrabbed; }
    Infested* GrabbedInfested() const { return _grabbedInfested.Get(); }
    MergeCell* CurrentMergeCell() const { return _currentMergeCell.Get(); }
    int BuyButtonPressedCount() { return _buyButtonPressedCount.Value(); }
    bool LevelStarted() const { return _levelStarted; }

    struct Parts {
        Ref<InfestedPool> pool;
        Ref<Unit> unit;
        Ref<VirtualCamera> mergeCamera;
        Ref<Transform> mergeCellsParent;
        std::shared_ptr<const Prefab> mergeCellPrefab;
        Ref<MyButton> buyNewInfested;
        Ref<Text> infestedCostView;
        Ref<MyButton> startLevel;
        Ref<TutorialBase> tutorial;
    };
    // Code-built scenes set the references here (before the board wakes); content sets them through Describe.
    void SetParts(const Parts& parts);
    void SetGrid(int rows, int cols, LayerMask layerMask) {
        _rows = rows;
        _cols = cols;
        _layerMask = layerMask;
    }
    void SetCosts(int startInfestedCount, int newInfestedStartCost, float costStep) {
        _startInfestedCount = startInfestedCount;
        _newInfestedStartCost = newInfestedStartCost;
        _costStep = costStep;
    }

private:
    void CreateMergeCellsGrid();
    void RestoreSquad();
    void SaveSquad();
    MergeCell* FirstFreeCell() const;
    void PickUpTarget();
    void SetDragVariables(Vec2 screenPosition);
    Vec3 GetTouchWorldPos(Vec2 screenPosition) const;
    void SetCurrentMergeCell(MergeCell* cell);
    Routine WaitToStartGameRoutine();
    bool TutorialIsDone();
    // Shows or hides the joystick pad of the run.
    void TurnTouchPad(bool on);

    int _rows = 0;
    int _cols = 0;
    Ref<InfestedPool> _pool;
    LayerMask _layerMask;
    Ref<Unit> _unit;
    Ref<VirtualCamera> _mergeCamera;
    Ref<Transform> _mergeCellsParent;
    std::shared_ptr<const Prefab> _mergeCellPrefab;
    int _startInfestedCount = 0;
    Ref<MyButton> _buyNewInfested;
    Ref<Text> _infestedCostView;
    Ref<MyButton> _StartLevel;
    int _newInfestedStartCost = 0;
    float _costStep = 0;
    std::vector<std::unique_ptr<IntDataValueSavable>> _infestedLevels;
    std::vector<Ref<Infested>> _infestedStartSquad;
    // The level's tutorial; a level without one reads the tutorial's saved flag.
    Ref<TutorialBase> _tutorial;
    // The joystick pad of the run, found in the scene when the board first updates.
    Ref<TouchInputView> _touchInputView;
    IntDataValueSavable _infestedCountInUnit{"InfestedCountInUnit"};
    IntDataValueSavable _buyButtonPressedCount{"BuyButtonPressedCount"};
    std::vector<Ref<MergeCell>> _mergeCells;
    Ref<MergeCell> _currentMergeCell;
    Ref<MergeCell> _infestedOriginalMergeCell;
    Ref<Transform> _targetTransform;
    Ref<Infested> _grabbedInfested;
    Vec3 _offset{0};
    float _zCoord = 0;
    bool _targetIsGrabbed = false;
    // Whether the release in progress merged two infested (set by OnMergeWasDone).
    bool _releaseMerged = false;
    bool _levelStarted = false;
    Ref<TouchInput> _touchInput;
    RoutineHandle _waitToStartGameRoutine;
};

}  // namespace horde
