// The shipped merge board as a player reads it: the level badge of each cell, through picks, drops and merges
// made with the real touch path under the shipped level's merge camera.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchScreen.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "game/ContentTypes.h"
#include "game/horde/Infested.h"
#include "game/merge/MergeCell.h"
#include "game/merge/MergeManager.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// What a cell's badge shows: nothing, or a number in a colour.
struct Badge {
    std::string number;
    Color color;
    bool operator==(const Badge&) const = default;
};
std::ostream& operator<<(std::ostream& out, const std::optional<Badge>& b) {
    if (!b) return out << "no badge";
    return out << "badge " << b->number << " in (" << b->color.r << ", " << b->color.g << ", " << b->color.b
               << ")";
}

class ShippedBoardTest : public EngineFixture {
protected:
    // The shipped game on its first level, the tutorial done, with `squad` (type numbers) saved.
    void Load(const std::vector<int>& squad) {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        PlayerPrefs::SetInt("DataValue TutorialState", 1);
        PlayerPrefs::SetInt("DataValue InfestedCountInUnit", static_cast<int>(squad.size()));
        for (size_t i = 0; i < squad.size(); ++i)
            PlayerPrefs::SetInt("DataValue Infested_" + std::to_string(i), squad[i]);
        RegisterAllContentTypes(ContentRegistry::Instance());
        const auto error = ContentLoader::LoadAll(HORDE_DEFAULT_CONTENT_DIR, content);
        ASSERT_FALSE(error) << error->Line();
        content.ApplyBuildSettings();
        SceneManager::LoadScene(0);
        Frames(4);
        board = FindObjectOfType<MergeManager>();
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(board->MergeCells().size(), 9u);
        Seconds(2);  // the view settles on the merge camera
    }

    MergeCell* Cell(int i) const { return board->MergeCells()[static_cast<size_t>(i)].Get(); }
    // What a player sees in the corner of cell `i`.
    std::optional<Badge> BadgeOf(int i) const {
        const MergeCell* cell = Cell(i);
        EXPECT_NE(cell->LevelBadge(), nullptr);
        if (!cell->LevelBadge() || !cell->LevelBadge()->activeInHierarchy()) return std::nullopt;
        return Badge{cell->LevelBadgeNumber()->text(), cell->LevelBadgeRoundel()->color()};
    }
    static Badge BadgeFor(Infested* infested) {
        return Badge{std::to_string(static_cast<int>(infested->Type()) + 1), infested->BadgeColor()};
    }
    std::vector<std::optional<Badge>> AllBadges() const {
        std::vector<std::optional<Badge>> all;
        for (int i = 0; i < 9; ++i) all.push_back(BadgeOf(i));
        return all;
    }

    Vec2 ScreenOfCell(int i) const {
        const Vec3 s = Camera::main()->WorldToScreenPoint(Cell(i)->transform().position());
        return Vec2(s.x, s.y);
    }
    void Press(int cell) {
        engine->Service<TouchScreen>().Press(0, ScreenOfCell(cell));
        Frames(1);
    }
    // Twelve frames from cell `from` to cell `to`, still held.
    void MoveOver(int from, int to) {
        for (int k = 1; k <= 12; ++k) {
            const float t = static_cast<float>(k) / 12.0f;
            engine->Service<TouchScreen>().MoveTo(
                0, ScreenOfCell(from) + (ScreenOfCell(to) - ScreenOfCell(from)) * t);
            Frames(1);
        }
    }
    void Release() {
        engine->Service<TouchScreen>().Release(0);
        Frames(2);
    }
    void Drag(int from, int to) {
        Press(from);
        MoveOver(from, to);
        Release();
    }

    ContentDatabase content;
    MergeManager* board = nullptr;
};

TEST_F(ShippedBoardTest, EachTypeShowsItsLevelInItsOwnColourInACornerOfItsCell) {
    Load({0, 1, 2, 3});
    std::vector<Color> colours;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        MergeCell* cell = Cell(i);
        if (i >= 4) {
            EXPECT_EQ(BadgeOf(i), std::nullopt) << "an empty cell shows no badge";
            continue;
        }
        ASSERT_NE(cell->Occupant(), nullptr);
        EXPECT_EQ(BadgeOf(i), BadgeFor(cell->Occupant()));
        EXPECT_EQ(BadgeOf(i)->number, std::to_string(i + 1));
        colours.push_back(BadgeOf(i)->color);

        // The badge lies whole on the tile the cell draws, off the middle where the figure stands.
        const GameObject* tile =
            cell->transform().Find("Tile") ? &cell->transform().Find("Tile")->gameObject() : nullptr;
        ASSERT_NE(tile, nullptr);
        const Vec3 middle = cell->transform().position();
        const Vec3 half = tile->transform().lossyScale() * 0.5f;
        Vec3 centre(0);
        for (const Vec3& corner : cell->LevelBadge()->GetComponent<RectTransform>()->GetWorldCorners()) {
            EXPECT_LE(std::abs(corner.x - middle.x), half.x) << "corner x " << corner.x;
            EXPECT_LE(std::abs(corner.z - middle.z), half.z) << "corner z " << corner.z;
            EXPECT_GT(corner.y, middle.y) << "under the tile's face";
            centre += corner * 0.25f;
        }
        EXPECT_GT(std::abs(centre.x - middle.x), half.x * 0.4f);
        EXPECT_GT(std::abs(centre.z - middle.z), half.z * 0.4f);
    }
    for (size_t a = 0; a < colours.size(); ++a)
        for (size_t b = a + 1; b < colours.size(); ++b)
            EXPECT_NE(colours[a], colours[b]) << "types " << a << " and " << b << " share a badge colour";
}

TEST_F(ShippedBoardTest, AMergeShowsTheNextLevelAndTheEmptiedCellLosesItsBadge) {
    Load({0, 0, 2});
    Infested* strong = Cell(2)->Occupant();
    Drag(0, 1);
    ASSERT_NE(Cell(1)->Occupant(), nullptr);
    ASSERT_EQ(Cell(1)->Occupant()->Type(), InfestedType::Average);
    EXPECT_EQ(BadgeOf(0), std::nullopt);
    EXPECT_EQ(BadgeOf(1), (Badge{"2", Cell(1)->Occupant()->BadgeColor()}));
    EXPECT_EQ(BadgeOf(2), BadgeFor(strong));
    // The merge's pop settles at the board's size, not the run's.
    Seconds(0.5);
    EXPECT_FLOAT_EQ(Cell(1)->Occupant()->TransformToRescale()->localScale().x,
                    Cell(1)->Occupant()->BoardScale());

    // Refused (an Average on a Strong): it goes back and its badge with it.
    Drag(1, 2);
    EXPECT_EQ(BadgeOf(1), (Badge{"2", Cell(1)->Occupant()->BadgeColor()}));
    EXPECT_EQ(BadgeOf(2), (Badge{"3", strong->BadgeColor()}));
    EXPECT_NE(BadgeOf(1)->color, BadgeOf(2)->color);
}

TEST_F(ShippedBoardTest, ALiftedInfestedsBadgeIsHiddenUntilItIsPutDown) {
    Load({1, 3});
    const Badge average = *BadgeOf(0);
    const Badge super = *BadgeOf(1);
    Press(0);
    MoveOver(0, 4);
    ASSERT_TRUE(board->TargetIsGrabbed());
    std::vector<std::optional<Badge>> expected(9);
    expected[1] = super;
    EXPECT_EQ(AllBadges(), expected) << "while held, no cell shows the lifted one's badge";
    Release();
    expected[4] = average;
    EXPECT_EQ(AllBadges(), expected);
}

// The board draws its occupants smaller than the run does; the run must get them back at full size.
TEST_F(ShippedBoardTest, AtTheStartBadgesGoWithTheBoardAndBodiesGrowBackToTheirRunSize) {
    Load({0, 3});
    std::vector<Infested*> squad{Cell(0)->Occupant(), Cell(1)->Occupant()};
    for (Infested* infested : squad) {
        EXPECT_LT(infested->BoardScale(), 1.0f);
        EXPECT_FLOAT_EQ(infested->TransformToRescale()->localScale().x, infested->BoardScale());
    }
    board->StartLevel();
    Frames(1);
    EXPECT_EQ(AllBadges(), std::vector<std::optional<Badge>>(9));
    Seconds(1);
    for (Infested* infested : squad) EXPECT_EQ(infested->TransformToRescale()->localScale(), Vec3(1));
}

}  // namespace
}  // namespace horde::testing
