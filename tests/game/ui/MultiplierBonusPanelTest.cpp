/*
 * Exercises a bonus panel whose pointer sweeps over a list of ranges, each carrying a multiplier,
 * and checks which values the panel reports and how its range borders are adjusted. Each test
 * builds its panel through Make3 and then either places the pointer by hand or lets frames run.
 * The panel's two events append to the fixture's vectors, one for every change of range and one
 * for the value reported on stopping. The last two tests leave the pointer alone and compare only
 * the borders, first after an even split and then after one range was edited.
 */
#include "game/ui/MultiplierBonusPanel.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

using MoveType = MultiplierBonusPanel::MoveType;

class MultiplierBonusPanelTest : public EngineFixture {
protected:
    // A panel whose pointer travels from -60 to 60 over the ranges x2, x3, x2; it starts sweeping on its
    // first update, so tests that place the pointer by hand stop the sweep first.
    MultiplierBonusPanel* Make3(MoveType type) {
        GameObject* o = Make("Panel");
        pointer = &Make("Pointer", &o->transform())->transform();
        auto* panel = o->AddComponent<MultiplierBonusPanel>();
        panel->SetUp(pointer, type, Vec2(-60, 60), 1.0f);
        panel->Ranges() = {MultipierBonusData(2, Vec2(-60, -20)), MultipierBonusData(3, Vec2(-20, 20)),
                           MultipierBonusData(2, Vec2(20, 60))};
        // Recalculate takes no argument yet moves neighbouring borders, so each range has to be
        // tied to its panel before a test edits it.
        for (auto& range : panel->Ranges()) range.Init(*panel);
        panel->OnChangeMultiplyValue.Subscribe([this](float v) { changes.push_back(v); });
        panel->OnGetFinalMultiplyValue.Subscribe([this](float v) { finals.push_back(v); });
        return panel;
    }
    static std::vector<Vec2> Borders(const MultiplierBonusPanel& panel) {
        std::vector<Vec2> borders;
        for (const auto& range : panel.Ranges()) borders.push_back(range.MinMaxOffset());
        return borders;
    }

    Transform* pointer = nullptr;
    std::vector<float> changes;
    std::vector<float> finals;
};

TEST_F(MultiplierBonusPanelTest, StoppingBeforeAnyRangeWasEnteredReportsZero) {
    MultiplierBonusPanel* panel = Make3(MoveType::LocalMove);
    // With no ranges left, three frames of sweeping can enter nothing, so the final value is 0 and
    // no change is raised.
    panel->Ranges().clear();
    Frames(3);
    panel->StopMovePointer();
    EXPECT_EQ(finals, std::vector<float>{0});
    EXPECT_TRUE(changes.empty());
}

TEST_F(MultiplierBonusPanelTest, OnASharedBorderTheLaterRangeWinsAndStoppingThereReportsIt) {
    MultiplierBonusPanel* panel = Make3(MoveType::LocalMove);
    // Before its first update the panel has no current range.
    pointer->SetLocalPosition(Vec3(-20, 0, 0));
    // Borders are inclusive and the ranges are checked in list order: -20 ends the first range,
    // which raises 2, and starts the second, which raises 3 and stays current.
    panel->CheckCurrentMultiply();
    EXPECT_EQ(changes, (std::vector<float>{2, 3})) << "both ranges contain -20; the event comes twice";
    panel->StopMovePointer();
    EXPECT_EQ(finals, std::vector<float>{3});
}

TEST_F(MultiplierBonusPanelTest, ARotatedPointerIsReadBetweenMinus180And180) {
    MultiplierBonusPanel* panel = Make3(MoveType::LocalRotate);
    Frames(1);
    panel->StopMovePointer();
    // The first frame already entered the x2 range at the start of the travel, so that event is
    // dropped before angles are set by hand.
    changes.clear();
    pointer->SetLocalEulerAngles(Vec3(0, 0, 350));
    panel->CheckCurrentMultiply();
    EXPECT_EQ(changes, std::vector<float>{3}) << "350 degrees is -10, inside the middle range";
    // 300 degrees reads as -60, the inclusive lower border of the first range.
    pointer->SetLocalEulerAngles(Vec3(0, 0, 300));
    panel->CheckCurrentMultiply();
    EXPECT_EQ(changes, (std::vector<float>{3, 2}));
    panel->CheckCurrentMultiply();
    EXPECT_EQ(changes.size(), 2u) << "staying in a range raises nothing";
}

TEST_F(MultiplierBonusPanelTest, TheSweepGoesToTheFarEndAndBackReportingEachRangeItEnters) {
    Make3(MoveType::LocalRotate);
    Frames(1);
    // 120 degrees a second: each frame turns 2 degrees.
    EXPECT_NEAR(pointer->localEulerAngles().z, 302, 0.01f) << "starts at -60";
    // Sixty frames of 2 degrees lead from -58 to 62; the 2 degrees past the far end are turned
    // back, giving 58.
    Seconds(1.0);
    EXPECT_NEAR(pointer->localEulerAngles().z, 58, 0.01f);
    Seconds(1.0);
    EXPECT_NEAR(pointer->localEulerAngles().z, 302, 0.01f) << "back, and the next loop has begun";
    // There and back passes 2, 3, 2, 3, 2. A frame that lands on a shared border may add events,
    // so only the first three and the last are compared.
    ASSERT_GE(changes.size(), 5u);
    EXPECT_EQ(std::vector<float>(changes.begin(), changes.begin() + 3), (std::vector<float>{2, 3, 2}));
    EXPECT_EQ(changes.back(), 2) << "back in the first range";
}

TEST_F(MultiplierBonusPanelTest, AveragingSplitsTheTravelEvenly) {
    MultiplierBonusPanel* panel = Make3(MoveType::LocalMove);
    // These ranges start with both borders at 0 and without Init, so the borders and the global
    // range checked below come from AverageValues: 120 units over three ranges is 40 each.
    panel->Ranges() = {MultipierBonusData(2, Vec2(0)), MultipierBonusData(3, Vec2(0)),
                       MultipierBonusData(2, Vec2(0))};
    panel->AverageValues();
    EXPECT_EQ(Borders(*panel), (std::vector<Vec2>{{-60, -20}, {-20, 20}, {20, 60}}));
    EXPECT_EQ(panel->Ranges()[1].globalRange, Vec2(-60, 60));

    panel->Ranges().clear();
    panel->InitRanges();
    EXPECT_EQ(Borders(*panel), (std::vector<Vec2>{{-60, 60}}))
        << "an empty list gets one range over the travel";
}

TEST_F(MultiplierBonusPanelTest, RecalculatingKeepsTheRangesContiguous) {
    struct Case {
        const char* name;
        size_t changed;
        Vec2 newBorders;
        std::vector<Vec2> after;
    };
    // The outer borders stay pinned to the travel: in the first row the requested -50 becomes -60,
    // while the upper border -30 also becomes the lower border of the second range.
    const Case cases[] = {
        {"the first range starts at the travel's end", 0, {-50, -30}, {{-60, -30}, {-30, 20}, {20, 60}}},
        {"a middle range pulls both neighbours", 1, {-10, 30}, {{-60, -10}, {-10, 30}, {30, 60}}},
        {"a lower border below the previous one is raised, nothing else moves",
         1,
         {-70, 10},
         {{-60, -20}, {-60, 10}, {20, 60}}},
        {"an upper border past the next one falls back to the next's lower border",
         1,
         {-20, 70},
         {{-60, -20}, {-20, 20}, {20, 60}}},
        {"the last range ends at the travel's end", 2, {10, 40}, {{-60, -20}, {-20, 10}, {10, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine and panel for each row keep the borders edited by one case out of the
        // next.
        RestartEngine();
        MultiplierBonusPanel* panel = Make3(MoveType::LocalMove);
        // ChangeOffset only puts in the requested borders; Recalculate then fits them to the
        // travel and the neighbours, so it has to come second.
        panel->Ranges()[c.changed].ChangeOffset(c.newBorders);
        panel->Ranges()[c.changed].Recalculate();
        EXPECT_EQ(Borders(*panel), c.after);
    }
}

}  // namespace
}  // namespace horde::testing
