// The merge board of the shipped game as the frame's extract draws it: every type's figure and every level
// badge inside the tile of its cell, seen through the merge camera of the shipped level.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ContentTypes.h"
#include "game/horde/Infested.h"
#include "game/merge/MergeCell.h"
#include "game/merge/MergeManager.h"
#include "render/DrawList.h"
#include "render/FontAtlas.h"
#include "render/FrameExtract.h"
#include "render/MeshLibrary.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// A screen rectangle in normalised device coordinates (x and y from -1 to 1).
struct NdcBox {
    Vec2 lo{1e9f};
    Vec2 hi{-1e9f};
    void Add(const Mat4& viewProj, const Vec3& world) {
        const Vec4 clip = viewProj * Vec4(world, 1);
        const Vec2 ndc = Vec2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    bool Contains(const NdcBox& inner) const {
        return inner.lo.x >= lo.x && inner.lo.y >= lo.y && inner.hi.x <= hi.x && inner.hi.y <= hi.y;
    }
};

std::ostream& operator<<(std::ostream& out, const NdcBox& b) {
    return out << "[" << b.lo.x << ", " << b.lo.y << "] .. [" << b.hi.x << ", " << b.hi.y << "]";
}

// The screen box of a mesh instance: every vertex of its kind through its model matrix (a figure's bounding
// box would count corners no part of it reaches, such as the head as far forward as the hands).
NdcBox BoxOf(const DrawList& list, const MeshLibrary& meshes, MeshLibrary::Kind kind, const Mat4& model) {
    const MeshLibrary::Range& range = meshes.range(kind);
    NdcBox box;
    for (uint32_t i = range.firstIndex; i < range.firstIndex + range.indexCount; ++i)
        box.Add(list.viewProj, Vec3(model * Vec4(meshes.vertices()[meshes.indices()[i]].position, 1)));
    return box;
}

// Mesh instances of `kind` standing on the cell at `cell` (their origin within `reach` on the ground).
std::vector<const DrawList::MeshInstance*> InstancesOn(const DrawList& list, MeshLibrary::Kind kind,
                                                       Vec3 cell, float reach) {
    std::vector<const DrawList::MeshInstance*> found;
    for (const DrawList::MeshLists* lists : {&list.plain, &list.outlined})
        for (const DrawList::MeshInstance& instance : (*lists)[kind]) {
            const Vec3 origin(instance.model[3]);
            if (std::abs(origin.x - cell.x) < reach && std::abs(origin.z - cell.z) < reach)
                found.push_back(&instance);
        }
    return found;
}

// The shipped game on its first level, with the tutorial behind the player and a squad saved, which comes
// back into the first cells of the board.
class BoardLookTest : public EngineFixture {
protected:
    BoardLookTest() {
        std::string error;
        EXPECT_TRUE(font.Build(HORDE_SYSTEM_FONT, &error)) << error;
        RegisterAllContentTypes(ContentRegistry::Instance());
        const auto loadError = ContentLoader::LoadAll(HORDE_DEFAULT_CONTENT_DIR, content);
        EXPECT_FALSE(loadError) << loadError->Line();
    }

    void Load(const std::vector<int>& squad) {
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        PlayerPrefs::SetInt("DataValue TutorialState", 1);
        PlayerPrefs::SetInt("DataValue InfestedCountInUnit", static_cast<int>(squad.size()));
        for (size_t i = 0; i < squad.size(); ++i)
            PlayerPrefs::SetInt("DataValue Infested_" + std::to_string(i), squad[i]);
        content.ApplyBuildSettings();
        SceneManager::LoadScene(0);
        Frames(4);
        board = FindObjectOfType<MergeManager>();
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(board->MergeCells().size(), static_cast<size_t>(kCells));
        Seconds(2);  // the view settles on the merge camera
    }

    void Extract() {
        FrameExtract extract(font);
        extract.Extract(list);
    }
    // The screen box of the tile the extract draws for `cell`.
    NdcBox TileOf(const MergeCell& cell) {
        const auto tiles = InstancesOn(list, MeshLibrary::Tile, cell.transform().position(), 0.1f);
        EXPECT_EQ(tiles.size(), 1u) << "one tile drawn per cell";
        return tiles.empty() ? NdcBox{} : BoxOf(list, meshes, MeshLibrary::Tile, tiles[0]->model);
    }

    static constexpr int kCells = 9;
    ContentDatabase content;
    FontAtlas font;
    MeshLibrary meshes;
    DrawList list;
    MergeManager* board = nullptr;
};

TEST_F(BoardLookTest, EveryTypesFigureStaysInsideItsCellThroughItsIdleSway) {
    // Cell i holds type (i + shift) % 4: four shifts put every type in every row of the grid, and the slanted
    // camera sees each row differently.
    for (int shift = 0; shift < 4; ++shift) {
        std::vector<int> squad;
        for (int i = 0; i < kCells; ++i) squad.push_back((i + shift) % 4);
        Load(squad);
        // Frames spread over more than a sway, so a figure leaning out at one moment is caught.
        for (int step = 0; step < 10; ++step) {
            Seconds(0.23);
            Extract();
            ASSERT_TRUE(list.hasCamera);
            for (int i = 0; i < kCells; ++i) {
                const MergeCell& cell = *board->MergeCells()[static_cast<size_t>(i)].Get();
                ASSERT_NE(cell.Occupant(), nullptr);
                SCOPED_TRACE("cell " + std::to_string(i) + ", type " +
                             std::to_string(static_cast<int>(cell.Occupant()->Type())) + ", step " +
                             std::to_string(step));
                const NdcBox tile = TileOf(cell);
                const auto figures =
                    InstancesOn(list, MeshLibrary::HumanoidReach, cell.transform().position(), 0.7f);
                ASSERT_EQ(figures.size(), 1u);
                const NdcBox figure = BoxOf(list, meshes, MeshLibrary::HumanoidReach, figures[0]->model);
                EXPECT_TRUE(tile.Contains(figure)) << "figure " << figure << " outside its tile " << tile;
            }
        }
    }
}

TEST_F(BoardLookTest, BadgesAreDrawnInsideTheTilesOfOccupiedCellsOnly) {
    Load({3, 2, 1, 0, 0});
    Extract();
    ASSERT_TRUE(list.hasCamera);
    const auto& cells = board->MergeCells();
    std::vector<NdcBox> tiles;
    for (const Ref<MergeCell>& cell : cells) tiles.push_back(TileOf(*cell.Get()));
    std::vector<int> quadsOnCell(cells.size(), 0);
    // Every quad of a world canvas on the board is a badge's: it lies inside one tile, that of an occupied
    // cell, whole.
    for (size_t q = 0; q < list.worldUiQuads; ++q) {
        NdcBox quad;
        Vec3 centre(0);
        for (size_t v = 0; v < 4; ++v) {
            const UiBatch::Vertex& vertex = list.uiVertices[q * 4 + v];
            quad.Add(list.viewProj, Vec3(vertex.x, vertex.y, vertex.z));
            centre += Vec3(vertex.x, vertex.y, vertex.z) * 0.25f;
        }
        size_t nearest = 0;
        for (size_t c = 1; c < cells.size(); ++c) {
            const auto distance = [&](size_t k) {
                const Vec3 d = cells[k].Get()->transform().position() - centre;
                return d.x * d.x + d.z * d.z;
            };
            if (distance(c) < distance(nearest)) nearest = c;
        }
        SCOPED_TRACE("quad " + std::to_string(q) + " nearest cell " + std::to_string(nearest));
        EXPECT_NE(cells[nearest].Get()->Occupant(), nullptr) << "a badge drawn on an empty cell";
        EXPECT_TRUE(tiles[nearest].Contains(quad)) << "badge quad " << quad << " outside " << tiles[nearest];
        ++quadsOnCell[nearest];
    }
    for (size_t c = 0; c < cells.size(); ++c) {
        SCOPED_TRACE("cell " + std::to_string(c));
        // The roundel, its rim and the digit.
        if (cells[c].Get()->Occupant()) {
            EXPECT_GE(quadsOnCell[c], 3);
        }
    }
}

}  // namespace
}  // namespace horde::testing
