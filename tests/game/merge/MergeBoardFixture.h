/*
 * Gives merge-phase tests a board they can play by touch. A test first puts what the level should
 * find into an in-memory store, then calls Build, which creates the object tree in one world batch
 * and runs two frames. From there it acts through screen points: cell positions are projected by
 * the main camera and sent to TouchScreen as press, moves and release. Results are read from the
 * cells, from the saved keys and from counters raised by the board's events.
 */
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchScreen.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/ResourceHandler.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedPool.h"
#include "game/horde/InfestedSettings.h"
#include "game/horde/TouchInput.h"
#include "game/horde/TouchInputView.h"
#include "game/horde/Unit.h"
#include "game/merge/BuyButton.h"
#include "game/merge/MergeCell.h"
#include "game/merge/MergeCellsInteractor.h"
#include "game/merge/MergeManager.h"
#include "game/ui/MyButton.h"
#include "game/ui/VibrationHandler.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {

// A level's merge phase built in code as the shipped levels hold it: a camera above and in front of the grid,
// the pool (one record per type, two of each made in advance), the horde with ten slots, the level's touch
// reader, the board with its buttons and cost label. Infested carry a merge sensor: a thin trigger post that
// reaches two metres below their feet, so a raised infested still meets the flat cell colliders.
class MergeBoardFixture : public EngineFixture {
protected:
    static constexpr int kInfestedLayer = 8;
    // The mask handed to the board holds this layer's bit alone, 1 << 10, so bodies and sensors on
    // layer 8 fall outside it.
    static constexpr int kCellLayer = 10;

    // A fresh store for each test, so no squad, tutorial flag or cost left by another test can
    // reach this one.
    MergeBoardFixture() { PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>()); }

    // Writes the count under one key and each type under its index: {0, 0, 2} gives a count of 3
    // and Infested_0 = 0, Infested_1 = 0, Infested_2 = 2. Call it before Build, so the squad is
    // there when the objects wake. Saving a shorter squad later leaves the higher keys in place;
    // only the count shrinks.
    static void SaveSquad(const std::vector<int>& types) {
        PlayerPrefs::SetInt("DataValue InfestedCountInUnit", static_cast<int>(types.size()));
        for (size_t i = 0; i < types.size(); ++i)
            PlayerPrefs::SetInt("DataValue Infested_" + std::to_string(i), types[i]);
    }
    // -1 means the key was never written, which keeps it apart from a saved 0.
    static int Saved(const std::string& key) { return PlayerPrefs::GetInt("DataValue " + key, -1); }
    static void SetTutorialDone(bool done) { PlayerPrefs::SetInt("DataValue TutorialState", done ? 1 : 0); }

    static std::shared_ptr<Prefab> InfestedTemplate() {
        return Prefab::FromBuilder("TestInfested", [](GameObject& root) {
            root.SetLayer(kInfestedLayer);
            root.AddComponent<Infested>();
            GameObject* sensor = GameObject::Create("MergeSensor", &root.transform());
            sensor->SetLayer(kInfestedLayer);
            auto* box = sensor->AddComponent<BoxCollider>();
            box->SetIsTrigger(true);
            box->SetCenter(Vec3(0, -0.5f, 0));
            // In height the post runs from -0.5 - 1.5 = -2 to -0.5 + 1.5 = 1. A cell's collider
            // spans 0 to 0.4, so the two still overlap with the infested raised by up to 2.4.
            box->SetSize(Vec3(0.1f, 3.0f, 0.1f));
            sensor->AddComponent<MergeCellsInteractor>();
        });
    }
    static std::shared_ptr<Prefab> CellTemplate() {
        return Prefab::FromBuilder("TestCell", [](GameObject& root) {
            root.SetLayer(kCellLayer);
            auto* box = root.AddComponent<BoxCollider>();
            box->SetIsTrigger(true);
            box->SetCenter(Vec3(0, 0.2f, 0));
            // With cell centres 1.65 apart, 1.5 wide colliders leave a gap of 0.15. The sensor
            // post is 0.1 wide, so while upright and unrotated it cannot touch two neighbouring
            // cells at once.
            box->SetSize(Vec3(1.5f, 0.4f, 1.5f));
            GameObject* highlight = GameObject::Create("Highlight", &root.transform());
            root.AddComponent<MergeCell>()->SetParts(highlight, box);
        });
    }

    MyButton* MakeButton(const char* scriptName, Transform* parent, bool buy) {
        GameObject* object = Make(scriptName, parent);
        object->AddComponent<Image>();
        object->AddComponent<Button>()->SetScriptName(scriptName);
        if (!buy) return object->AddComponent<MyButton>();
        auto* button = object->AddComponent<BuyButton>();
        Image* lock = Make("Lock", &object->transform())->AddComponent<Image>();
        costLabel = Make("Cost", &object->transform())->AddComponent<Text>();
        button->SetParts({lock}, costLabel, Color::White(), Color{0.3f, 0.3f, 0.3f, 1});
        return button;
    }

    void Build(int rows = 2, int cols = 3, int startCount = 1, int startCost = 10, float costStep = 0.25f) {
        VibrationHandler::Instance();
        // Nothing wakes until EndBatch, so components can be added first and given their
        // references afterwards. Without the batch they would wake before SetParts, SetSettings
        // and SetReferences had run.
        engine->world().BeginBatch();
        camera = Make("Main Camera")->AddComponent<Camera>();
        camera->SetIsMain(true);

        GameObject* level = Make("Level");
        GameObject* touch = Make("TouchInput", &level->transform());
        touch->AddComponent<TouchInput>();
        pad = touch->AddComponent<TouchInputView>();

        std::vector<std::shared_ptr<const InfestedSettings>> records;
        for (InfestedType type :
             {InfestedType::Weak, InfestedType::Average, InfestedType::Strong, InfestedType::Super}) {
            // All four records carry the same numbers, so whatever differs between infested in a
            // test comes from the type.
            auto record = std::make_shared<InfestedSettings>();
            record->Prefab = InfestedTemplate();
            record->Type = type;
            record->AttackRadius = 2;
            record->AttackTime = 1;
            record->Damage = 1;
            record->HitPoints = 10;
            record->CountInPool = 2;
            record->Speed = 5;
            records.push_back(record);
        }
        pool = Make("Pool", &level->transform())->AddComponent<InfestedPool>();
        pool->SetSettings(records);

        GameObject* anchor = Make("Unit", &level->transform());
        // Well beyond the grid, whose second row lies at z = 1.65, so the horde's slots stay clear
        // of the cells.
        anchor->transform().SetPosition(Vec3(0, 0, 10));
        std::vector<Ref<Transform>> slots;
        for (int i = 0; i < 10; ++i) {
            GameObject* slot = Make("Slot", &anchor->transform());
            // Two rows of five around the anchor. Slot 7 gets x = 7 % 5 - 2 = 0 and z = 7 / 5 = 1;
            // the division has to stay an integer one, or the second row would slant.
            slot->transform().SetLocalPosition(
                Vec3(static_cast<float>(i % 5) - 2, 0, static_cast<float>(i / 5)));
            slots.emplace_back(&slot->transform());
        }
        unit = anchor->AddComponent<Unit>();
        unit->SetReferences(pool, nullptr, 10, 5, slots);

        // Above and in front of the grid's middle, looking down at it; the live view of the merge phase.
        GameObject* mergeCameraObject = Make("MergeCamera", &level->transform());
        // Takes the first cell at the origin and a step of 1.65. For 2 rows and 3 columns the
        // middle is (1.65, 0, 0.825), which puts the camera at (1.65, 9, -4.175). The step has to
        // match the board's own spacing to keep the grid centred.
        const Vec3 middle(1.65f * static_cast<float>(cols - 1) / 2, 0,
                          1.65f * static_cast<float>(rows - 1) / 2);
        mergeCameraObject->transform().SetPosition(middle + Vec3(0, 9, -5));
        mergeCameraObject->transform().LookAt(middle);
        mergeCamera = mergeCameraObject->AddComponent<VirtualCamera>();

        GameObject* grid = Make("Cells", &level->transform());
        cellsParent = &grid->transform();
        GameObject* canvas = Make("Buttons", &level->transform());
        // The cast holds because passing true makes MakeButton add a BuyButton. The same call also
        // fills costLabel, so it must come before the board's SetParts, which would otherwise
        // receive null.
        buy = static_cast<BuyButton*>(MakeButton("buy", &canvas->transform(), true));
        start = MakeButton("start", &canvas->transform(), false);

        board = Make("MergeBoard", &level->transform())->AddComponent<MergeManager>();
        board->SetParts(
            {pool, unit, mergeCamera, cellsParent, CellTemplate(), buy, costLabel, start, nullptr});
        board->SetGrid(rows, cols, LayerMask{1 << kCellLayer});
        board->SetCosts(startCount, startCost, costStep);
        // Subscribed before EndBatch, so an event raised while the board wakes or in its first
        // frames is counted as well.
        board->OnPickUpInfested.Subscribe([this] { ++pickUps; });
        board->OnDropInfested.Subscribe([this] { ++merges; });
        board->OnBuyInfestedButtonPressed.Subscribe([this] { ++purchases; });
        board->OnStartLevelPressed.Subscribe([this] { ++starts; });
        if (beforeFirstFrame) beforeFirstFrame();
        engine->world().EndBatch();
        Frames(2);  // the board's first update, and a physics step so the sensors meet their cells
    }

    // There is no range check, and board is null until Build has run.
    MergeCell* Cell(int i) const { return board->MergeCells()[static_cast<size_t>(i)].Get(); }
    Infested* In(int i) const { return Cell(i)->Occupant(); }
    Vec2 ScreenOf(const Vec3& world) const {
        const Vec3 s = camera->WorldToScreenPoint(world);
        return Vec2(s.x, s.y);
    }
    Vec2 ScreenOfCell(int i) const { return ScreenOf(Cell(i)->transform().position()); }

    // Through the real touch screen: down at `from`, twelve frames to `to`, released on the next frame.
    void Drag(Vec2 from, Vec2 to) {
        TouchScreen& screen = engine->Service<TouchScreen>();
        screen.Press(0, from);
        Frames(1);
        // Step 3 stands at a quarter of the way and step 12 at exactly `to`, so the finger spends
        // a frame on the target before it lifts. The steps between let the sensors meet the cells
        // on the path.
        for (int k = 1; k <= 12; ++k) {
            const float t = static_cast<float>(k) / 12.0f;
            screen.MoveTo(0, from + (to - from) * t);
            Frames(1);
        }
        screen.Release(0);
        Frames(2);
    }
    // Both points are worked out before the press, so the path stays straight even if the view or
    // a cell moves during the drag.
    void DragCell(int from, int to) { Drag(ScreenOfCell(from), ScreenOfCell(to)); }

    // Build fills these pointers. The objects belong to the world, so a test must not delete them.
    Camera* camera = nullptr;
    InfestedPool* pool = nullptr;
    Unit* unit = nullptr;
    VirtualCamera* mergeCamera = nullptr;
    Transform* cellsParent = nullptr;
    BuyButton* buy = nullptr;
    MyButton* start = nullptr;
    Text* costLabel = nullptr;
    MergeManager* board = nullptr;
    TouchInputView* pad = nullptr;
    // merges counts OnDropInfested events. Build does not reset the counters.
    int pickUps = 0, merges = 0, purchases = 0, starts = 0;
    // Runs once the board exists and before anything wakes (a test wires its own parts to the board here).
    std::function<void()> beforeFirstFrame;
};

}  // namespace horde::testing
