/*
 * Runs the board before a level: it builds the cells, refills them from the saved squad, sells new
 * infested and moves them by touch until the squad is handed to the unit. Awake builds and
 * restores, and Start then connects touch and buttons. A drag goes from GrabTarget through
 * DragTarget to ReleaseTarget, where the cell under the infested decides the drop and, on a merge,
 * reports back through OnMergeWasDone. The squad list, not the cells, is what gets counted, saved
 * and handed over, so a change to who is on the board must reach that list and then SaveSquad.
 */
#include "game/merge/MergeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/common/MySound.h"
#include "game/common/ResourceHandler.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedPool.h"
#include "game/horde/TouchInput.h"
#include "game/horde/TouchInputView.h"
#include "game/horde/Unit.h"
#include "game/merge/TutorialBase.h"
#include "game/views/Helper.h"
#include "game/views/LevelSearch.h"

namespace horde {

namespace {
// The price of every purchase while the tutorial runs, whatever the settings.
constexpr int kTutorialInfestedCost = 100;

// Checked on the raw number before it is cast to the enum; it relies on the types being numbered
// without gaps from Weak to Super.
bool IsKnownType(int number) {
    return number >= static_cast<int>(InfestedType::Weak) && number <= static_cast<int>(InfestedType::Super);
}
}  // namespace

void MergeManager::Describe(Fields<MergeManager>& f) {
    // Every cell and every infested of the start squad is made when the level loads; past these a board no
    // screen shows only exhausts memory (and the cell numbers would overflow).
    constexpr double kMaxRowsOrCols = 20;
    constexpr double kMaxStartInfested = 100;
    f.Field("_rows", &MergeManager::_rows, FieldOptions::Between(0, kMaxRowsOrCols))
        .Field("_cols", &MergeManager::_cols, FieldOptions::Between(0, kMaxRowsOrCols))
        .Field("_pool", &MergeManager::_pool)
        .Field("_layerMask", &MergeManager::_layerMask)
        .Field("_unit", &MergeManager::_unit)
        .Field("_mergeCamera", &MergeManager::_mergeCamera)
        .Field("_mergeCellsParent", &MergeManager::_mergeCellsParent)
        .Field("_mergeCellPrefab", &MergeManager::_mergeCellPrefab, FieldOptions::CopiedAtRunTime())
        .Field("_startInfestedCount", &MergeManager::_startInfestedCount,
               FieldOptions::Between(0, kMaxStartInfested))
        .Field("_buyNewInfested", &MergeManager::_buyNewInfested)
        .Field("_infestedCostView", &MergeManager::_infestedCostView)
        .Field("_StartLevel", &MergeManager::_StartLevel)
        .Field("_newInfestedStartCost", &MergeManager::_newInfestedStartCost, FieldOptions::AtLeast(0))
        .Field("_costStep", &MergeManager::_costStep, FieldOptions::AtLeast(0))
        .Field("_tutorial", &MergeManager::_tutorial);
}

void MergeManager::SetParts(const Parts& parts) {
    _pool = parts.pool;
    _unit = parts.unit;
    _mergeCamera = parts.mergeCamera;
    _mergeCellsParent = parts.mergeCellsParent;
    _mergeCellPrefab = parts.mergeCellPrefab;
    _buyNewInfested = parts.buyNewInfested;
    _infestedCostView = parts.infestedCostView;
    _StartLevel = parts.startLevel;
    _tutorial = parts.tutorial;
}

Vec3 MergeManager::CellLocalPosition(int index, int cols) {
    if (cols <= 0) return Vec3(0.0f);
    const int row = index / cols;
    const int col = index % cols;
    return Vec3(static_cast<float>(col) * kCellSpacing, 0.0f, static_cast<float>(row) * kCellSpacing);
}

// The rise is worked out from the total number of purchases, not added to the previous price, so
// rounding errors do not build up. With a start cost of 100, a step of 0.5 and 3 purchases, the
// product is 300, the rise 150 and the price 250.
std::optional<int> MergeManager::InfestedCostFor(bool tutorialDone, int startCost, float costStep,
                                                 int purchases) {
    if (!tutorialDone) return kTutorialInfestedCost;
    // A store written by hand may hold a negative count: prices never fall below the start cost.
    purchases = std::max(0, purchases);
    // Multiplied in 64 bits so that the range check sees the true product: 50000 * 50000 is
    // 2500000000, past the int limit, and gives no price instead of a wrapped one.
    const int64_t product = static_cast<int64_t>(startCost) * purchases;
    if (product > std::numeric_limits<int32_t>::max() || product < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    // Single precision for the product and the step, as the price has always been computed; only the final
    // rounding is in double, half-way cases going to the even neighbour (2.5 -> 2, 7.5 -> 8).
    const float raised = static_cast<float>(static_cast<int32_t>(product)) * costStep;
    const double rise = std::nearbyint(static_cast<double>(raised));
    const double cost = static_cast<double>(startCost) + rise;
    // A large step can push the price past the int range or to infinity, and casting such a double
    // to int is undefined, so the check has to come before the cast.
    if (!std::isfinite(cost) || cost > std::numeric_limits<int32_t>::max() ||
        cost < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return static_cast<int>(cost);
}

bool MergeManager::TutorialIsDone() {
    if (TutorialBase* tutorial = _tutorial.Get()) return tutorial->IsDone.Value();
    return TutorialBase::IsDoneSaved();
}

// Worked out afresh at each call, so the price follows the purchase count and the end of the
// tutorial without a stored copy to keep in step.
std::optional<int> MergeManager::_infestedCost() {
    return InfestedCostFor(TutorialIsDone(), _newInfestedStartCost, _costStep,
                           _buyButtonPressedCount.Value());
}

void MergeManager::Awake() {
    // The wait after the start button, its one routine: room made now, not on the press.
    ReserveRoutines(1);
    // The grid must exist before the squad is restored: RestoreSquad takes its upper limit from
    // the number of cells and places the infested in them.
    CreateMergeCellsGrid();
    RestoreSquad();
}

void MergeManager::CreateMergeCellsGrid() {
    _mergeCells.clear();
    if (!_mergeCellPrefab) return;
    for (int r = 0; r < _rows; ++r) {
        for (int c = 0; c < _cols; ++c) {
            GameObject* object = _mergeCellPrefab->Instantiate(_mergeCellsParent.Get());
            object->transform().SetLocalPosition(CellLocalPosition(r * _cols + c, _cols));
            auto* cell = object->GetComponent<MergeCell>();
            if (!cell) {
                Log::Error("MergeManager: the cell template '{}' has no MergeCell on its root",
                           _mergeCellPrefab->name());
                // The copies share one template, so a missing MergeCell shows at the first of
                // them. The stray object is removed and the board stays without cells, which also
                // keeps the buy button off, as there is never room.
                DestroyImmediate(object);
                _mergeCells.clear();
                return;
            }
            // Filled row by row, so a cell's place in the list equals its grid index; EnableCell
            // and the tutorial's purchase cell depend on this.
            _mergeCells.emplace_back(cell);
        }
    }
}

// Searches in index order, so row 0 fills from column 0 first. Null when every cell is occupied or
// there are no cells.
MergeCell* MergeManager::FirstFreeCell() const {
    for (const Ref<MergeCell>& ref : _mergeCells)
        if (MergeCell* cell = ref.Get(); cell && !cell->IsOccupied()) return cell;
    return nullptr;
}

void MergeManager::RestoreSquad() {
    // No play gets more on the board than its cells or the start squad: a larger saved size is a damaged
    // store, and taking it at its word would fill the pools for minutes (or past memory) at every start.
    const int largest = std::max(static_cast<int>(_mergeCells.size()), _startInfestedCount);
    const int saved = _infestedCountInUnit.Value();
    if (saved < 0)
        Log::Warning("saved squad size {} is negative; the start squad is restored", saved);
    else if (saved > largest)
        Log::Warning("saved squad size {} is more than the board holds ({}); the start squad is restored",
                     saved, largest);
    // Zero also brings the start squad, but without a warning. With 15 cells and a start squad of
    // 3, a saved 16 becomes 3 while a saved 15 is kept. Just the count is replaced; the types of
    // those positions are still read from the store below.
    if (saved <= 0 || saved > largest) {
        _infestedCountInUnit.SetValue(_startInfestedCount);
        _infestedCountInUnit.Save();
    }
    const int count = _infestedCountInUnit.Value();
    for (int i = 0; i < count; ++i)
        _infestedLevels.push_back(std::make_unique<IntDataValueSavable>("Infested_" + std::to_string(i)));
    InfestedPool* pool = _pool.Get();
    if (!pool) return;
    for (size_t i = 0; i < _infestedLevels.size(); ++i) {
        int number = _infestedLevels[i]->Value();
        if (!IsKnownType(number)) {
            // A damaged store: the squad still comes back, this position as the weakest type.
            Log::Warning("saved squad position {} has type {}, which is no infested type; restored as Weak",
                         i, number);
            number = static_cast<int>(InfestedType::Weak);
            // Written back, so the warning is given once and the store holds what is played.
            _infestedLevels[i]->SetValue(number);
            _infestedLevels[i]->Save();
        }
        Infested* infested = pool->Take(static_cast<InfestedType>(number));
        if (!infested) continue;
        _infestedStartSquad.emplace_back(infested);
        // More saved than cells: the surplus joins the squad but stands in no cell.
        if (MergeCell* cell = FirstFreeCell()) cell->PutInInfested(infested);
    }
}

// Writes the count and then one type per squad position, in squad order. Slots are added but never
// removed: when a merge takes the squad from 6 to 5, Infested_5 keeps its old value, and the saved
// count of 5 keeps RestoreSquad from reading it.
void MergeManager::SaveSquad() {
    _infestedCountInUnit.SetValue(static_cast<int>(_infestedStartSquad.size()));
    _infestedCountInUnit.Save();
    // The next key is numbered by the current slot count, so the names run on without a gap and
    // match those RestoreSquad builds.
    while (_infestedLevels.size() < _infestedStartSquad.size())
        _infestedLevels.push_back(
            std::make_unique<IntDataValueSavable>("Infested_" + std::to_string(_infestedLevels.size())));
    for (size_t i = 0; i < _infestedStartSquad.size(); ++i) {
        // A position whose infested has gone keeps its last saved type.
        if (Infested* infested = _infestedStartSquad[i].Get())
            _infestedLevels[i]->SetValue(static_cast<int>(infested->Type()));
        _infestedLevels[i]->Save();
    }
}

void MergeManager::Start() {
    // The instance is kept so that OnDisable unsubscribes from the same object. Without a touch
    // input the buttons still work, but nothing can be dragged.
    if ((_touchInput = TouchInput::Instance())) {
        _touchInput->OnTouchBegan.Subscribe(this, &MergeManager::GrabTarget);
        _touchInput->OnTouchStayScreenPos.Subscribe(this, &MergeManager::DragTarget);
        _touchInput->OnTouchEnded.Subscribe(this, &MergeManager::ReleaseTarget);
    }
    if (MyButton* buy = _buyNewInfested.Get()) buy->OnClick.Subscribe(this, &MergeManager::BuyNewInfested);
    if (MyButton* start = _StartLevel.Get()) start->OnClick.Subscribe(this, &MergeManager::StartLevel);
    CheckBuyAvailable();
    if (MyButton* start = _StartLevel.Get()) start->SetInteractable(true);
    // Once, when the board comes up: the pad of the run must not show during the merge phase. This level's
    // own pad: a restart starts the new board while the old level still exists until the end of the frame.
    _touchInputView = FindInOwnLevel<TouchInputView>(gameObject());
    TurnTouchPad(false);
    if (Unit* unit = _unit.Get()) unit->StopMovement();
    // Holds the merge view until WaitToStartGameRoutine sets the priority back to 0.
    if (VirtualCamera* camera = _mergeCamera.Get()) camera->SetPriority(kMergeCameraLivePriority);
}

// Undoes the touch and button subscriptions made in Start. Each reference is tested again because
// its object may already be gone when the level is torn down.
void MergeManager::OnDisable() {
    if (TouchInput* input = _touchInput.Get()) {
        input->OnTouchBegan.Unsubscribe(this, &MergeManager::GrabTarget);
        input->OnTouchStayScreenPos.Unsubscribe(this, &MergeManager::DragTarget);
        input->OnTouchEnded.Unsubscribe(this, &MergeManager::ReleaseTarget);
    }
    if (MyButton* buy = _buyNewInfested.Get()) buy->OnClick.Unsubscribe(this, &MergeManager::BuyNewInfested);
    if (MyButton* start = _StartLevel.Get()) start->OnClick.Unsubscribe(this, &MergeManager::StartLevel);
}

// Reached from inside ReleaseTarget, through the cell that accepted the drop. The two merged
// infested leave the squad and the result joins at the end: A, B, C, D with B and D merged into E
// becomes A, C, E. One that is not in the squad is passed over.
void MergeManager::OnMergeWasDone(Infested* infestedToRemove1, Infested* infestedToRemove2,
                                  Infested* infestedToAdd) {
    for (Infested* removed : {infestedToRemove1, infestedToRemove2}) {
        auto it = std::find(_infestedStartSquad.begin(), _infestedStartSquad.end(), removed);
        if (it != _infestedStartSquad.end()) _infestedStartSquad.erase(it);
    }
    _infestedStartSquad.emplace_back(infestedToAdd);
    SaveSquad();
    // ReleaseTarget reads this once the cell returns and then leaves out the drop sound, so a
    // merge is not heard as both.
    _releaseMerged = true;
    MySound::Play(MySoundTypes::Merge);
    OnDropInfested.Raise();
}

void MergeManager::DisableAllMergeCells() {
    for (const Ref<MergeCell>& ref : _mergeCells)
        if (MergeCell* cell = ref.Get()) cell->DisableCollider();
}

void MergeManager::EnableAllMergeCElls() {
    for (const Ref<MergeCell>& ref : _mergeCells)
        if (MergeCell* cell = ref.Get()) cell->EnableCollider();
}

// Ids outside the grid are ignored, so a caller need not know the size of the board.
void MergeManager::EnableCell(int id) {
    if (id < 0 || static_cast<size_t>(id) >= _mergeCells.size()) return;
    if (MergeCell* cell = _mergeCells[static_cast<size_t>(id)].Get()) cell->EnableCollider();
}

// Starts a drag if the touch ray meets a cell that holds an infested. The ray looks for the cell,
// not the figure standing on it, and a touch that finds none changes nothing, so the drag and
// release that follow it are ignored too.
void MergeManager::GrabTarget(Vec2 screenPosition) {
    if (_targetIsGrabbed) return;
    Camera* camera = Helper::Camera();
    if (!camera) return;
    RaycastHit hit;
    if (!Physics::Raycast(camera->ScreenPointToRay(screenPosition), hit, kTouchRayLength, _layerMask.value))
        return;
    MergeCell* cell = hit.collider ? hit.collider->gameObject().GetComponent<MergeCell>() : nullptr;
    Infested* infested = nullptr;
    if (!cell || !cell->TryGetInfested(infested)) return;

    // Both start as the same cell but serve different ends: the current one follows the drag and
    // receives the drop, while the original stays fixed as the place to return to if the drop is
    // refused.
    _currentMergeCell = cell;
    _infestedOriginalMergeCell = cell;
    cell->ReactOnCollision();

    _grabbedInfested = infested;
    // Subscribed just for the time it is held, so contacts of the other infested on the board
    // cannot move the drop target. ReleaseTarget removes it again.
    infested->OnMergeCellEnter.Subscribe(this, &MergeManager::SetCurrentMergeCell);
    _targetTransform = &infested->transform();

    _targetIsGrabbed = true;
    OnPickUpInfested.Raise();
    MySound::Play(MySoundTypes::PickUp);

    // The raise must come before the drag variables are measured. Measured first, the offset would
    // belong to the unraised position and the first drag would drop the infested by 0.9 again.
    PickUpTarget();
    SetDragVariables(screenPosition);
    infested->PlayPickUp();
}

void MergeManager::PickUpTarget() {
    if (Transform* target = _targetTransform.Get()) target->Translate(Vec3(0.0f, kPickUpRaise, 0.0f));
}

// Records the depth and the gap between finger and infested, so it does not jump to the finger.
// With the infested at x = 3.3 and the finger's point at 3.0 the offset is 0.3, and moving the
// finger to 4.0 puts the infested at 4.3. The depth is set first because GetTouchWorldPos uses it.
void MergeManager::SetDragVariables(Vec2 screenPosition) {
    Camera* camera = Helper::Camera();
    Transform* target = _targetTransform.Get();
    if (!camera || !target) return;
    _zCoord = camera->WorldToScreenPoint(target->position()).z;
    _offset = target->position() - GetTouchWorldPos(screenPosition);
}

Vec3 MergeManager::GetTouchWorldPos(Vec2 screenPosition) const {
    Camera* camera = Helper::Camera();
    if (!camera) return Vec3(0.0f);
    Vec3 point = camera->ScreenToWorldPoint(Vec3(screenPosition.x, screenPosition.y, _zCoord));
    // The limit applies to the finger's point, before the offset is added. If the infested was at
    // height 0.9 with the finger's point at 1.0, the offset is -0.1 and the infested cannot be
    // dragged below 0.9.
    point.y = std::max(point.y, kDragMinHeight);
    return point;
}

void MergeManager::DragTarget(Vec2 screenPosition) {
    if (!_targetIsGrabbed) return;
    if (Transform* target = _targetTransform.Get())
        target->SetPosition(GetTouchWorldPos(screenPosition) + _offset);
}

// Just entering a cell changes the target; leaving one does not, so a drop beside the grid still
// goes to the last cell entered. The old cell is reset before the new one reacts, which leaves the
// highlight on when both are the same cell.
void MergeManager::SetCurrentMergeCell(MergeCell* cell) {
    if (!cell) return;
    if (MergeCell* previous = _currentMergeCell.Get()) previous->ReactOnDeCollision();
    _currentMergeCell = cell;
    cell->ReactOnCollision();
}

// Ends the drag by offering the infested to the current cell and, if that fails, putting it back
// where it came from. The drag state is cleared first, so code that runs during the drop already
// sees nothing grabbed. An infested destroyed while held leaves nothing to place.
void MergeManager::ReleaseTarget() {
    if (!_targetIsGrabbed) return;
    _targetIsGrabbed = false;
    Infested* grabbed = _grabbedInfested.Get();
    _grabbedInfested.Reset();
    _targetTransform.Reset();
    if (!grabbed) return;
    grabbed->OnMergeCellEnter.Unsubscribe(this, &MergeManager::SetCurrentMergeCell);
    MergeCell* current = _currentMergeCell.Get();
    // Must be cleared before the cell is asked, since OnMergeWasDone sets it during that call.
    _releaseMerged = false;
    const bool placed = current && current->TryReleaseInfestedInCell(grabbed, _pool.Get(), this);
    if (!placed)
        if (MergeCell* original = _infestedOriginalMergeCell.Get()) original->PutInInfested(grabbed);
    // A merge has a sound of its own.
    if (!_releaseMerged) MySound::Play(MySoundTypes::Drop);
}

// Room is judged by squad size, not by empty cells: a lifted infested leaves its cell unoccupied
// but still counts, so a full board stays full while one is in the air. With no valid price the
// button is off and the label shows a dash.
void MergeManager::CheckBuyAvailable() {
    const std::optional<int> cost = _infestedCost();
    const bool affordable = cost && ResourceHandler::GetResourceCount(Enums::ResourceType::Money) >= *cost;
    const bool roomLeft = _infestedStartSquad.size() < _mergeCells.size();
    if (MyButton* buy = _buyNewInfested.Get()) buy->SetInteractable(affordable && roomLeft);
    if (Text* label = _infestedCostView.Get())
        label->SetText(cost ? std::to_string(*cost) : std::string("-"));
}

void MergeManager::BuyNewInfested() {
    const std::optional<int> cost = _infestedCost();
    if (!cost) {
        Log::Warning("the price of the next infested passes the largest amount of money; purchase refused");
        CheckBuyAvailable();
        return;
    }
    // The button is the usual guard; a purchase that the money does not cover is refused here as well.
    if (!ResourceHandler::TrySubtractResource(Enums::ResourceType::Money, *cost, true)) {
        CheckBuyAvailable();
        return;
    }
    // Counted after the payment, so a refused purchase does not raise the price. A damaged count
    // of -3 becomes 1, and a count at the int limit stays there instead of wrapping.
    _buyButtonPressedCount.SetValue(math::AddSaturated(std::max(0, _buyButtonPressedCount.Value()), 1));
    _buyButtonPressedCount.Save();
    Infested* infested = _pool ? _pool->Take(InfestedType::Weak) : nullptr;
    if (infested) _infestedStartSquad.emplace_back(infested);
    // Comes after both the count and the squad have grown, so the label shows the next price and
    // the button goes off when this purchase filled the board.
    CheckBuyAvailable();
    if (infested) {
        MergeCell* target = nullptr;
        // While the tutorial runs, the purchase goes to cell 2, where the tutorial can rely on
        // finding it; a grid of fewer than three cells falls back to the first free one.
        if (TutorialIsDone()) {
            target = FirstFreeCell();
        } else if (static_cast<size_t>(kTutorialBuyCell) < _mergeCells.size()) {
            target = _mergeCells[kTutorialBuyCell].Get();
        } else {
            target = FirstFreeCell();
        }
        if (target) target->PutInInfested(infested);
    }
    SaveSquad();
    MySound::Play(MySoundTypes::Buy);
    OnBuyInfestedButtonPressed.Raise();
}

// Works once per board; further presses return at the flag. The squad is handed over and the cells
// are hidden at once, while the touch pad and the change of view wait for the routine.
void MergeManager::StartLevel() {
    if (_levelStarted) return;
    _levelStarted = true;
    // An infested still held by the finger goes back to its cell before the squad leaves the grid.
    if (_targetIsGrabbed) ReleaseTarget();
    if (MyButton* start = _StartLevel.Get()) {
        start->SetInteractable(false);
        start->Show(false);
    }
    if (MyButton* buy = _buyNewInfested.Get()) buy->Show(false);
    if (Unit* unit = _unit.Get()) {
        std::vector<Infested*> squad;
        squad.reserve(_infestedStartSquad.size());
        // Passes on those still alive, in the order they joined, so the unit gets no null entries.
        for (const Ref<Infested>& infested : _infestedStartSquad)
            if (Infested* member = infested.Get()) squad.push_back(member);
        unit->AddSquad(squad);
    }
    for (const Ref<MergeCell>& ref : _mergeCells)
        if (MergeCell* cell = ref.Get()) cell->Hide();
    StopRoutine(_waitToStartGameRoutine);
    _waitToStartGameRoutine = StartRoutine(WaitToStartGameRoutine());
    OnStartLevelPressed.Raise();
}

// Leaves the merge view up for 0.35 seconds after the press, then turns the pad on and gives up
// the camera's priority together, so steering begins with the run's view.
Routine MergeManager::WaitToStartGameRoutine() {
    co_await Helper::GetWait(kStartGameDelay);
    TurnTouchPad(true);
    if (VirtualCamera* camera = _mergeCamera.Get()) camera->SetPriority(0);
}

// Does nothing when the level has no pad or before Start has looked it up.
void MergeManager::TurnTouchPad(bool on) {
    TouchInputView* view = _touchInputView.Get();
    if (!view) return;
    if (on)
        view->TurnOn();
    else
        view->TurnOff();
}

// Blocks presses on the button alone; a direct call to StartLevel still goes through.
void MergeManager::DisableStartButton() {
    if (MyButton* start = _StartLevel.Get()) start->SetInteractable(false);
}

void MergeManager::EnableStartButton() {
    if (MyButton* start = _StartLevel.Get()) start->SetInteractable(true);
}

}  // namespace horde
