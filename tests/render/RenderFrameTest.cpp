#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/camera/Screen.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ContentTypes.h"
#include "render/DrawList.h"
#include "render/FontAtlas.h"
#include "render/GameRenderer.h"
#include "render/GlBackend.h"
#include "render/MeshLibrary.h"
#include "render/RenderPhase.h"
#include "render/UiBatch.h"
#include "render/Window.h"
#include "tests/render/XvfbDisplay.h"
#include "tests/support/LogCapture.h"

namespace horde {
namespace {

namespace fs = std::filesystem;

struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // The pixel under a design point (design pixels, origin bottom left).
    std::array<int, 3> AtDesign(Vec2 design) const {
        const int x = std::clamp(static_cast<int>(design.x * width / Screen::kDesignWidth), 0, width - 1);
        const int y =
            std::clamp(static_cast<int>((1 - design.y / Screen::kDesignHeight) * height), 0, height - 1);
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Distinct colours, coarsely quantised: a blank or single-colour picture has a handful.
    size_t DistinctColours() const {
        std::set<int> seen;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 7)
            seen.insert((rgba[i] >> 3) << 10 | (rgba[i + 1] >> 3) << 5 | (rgba[i + 2] >> 3));
        return seen.size();
    }
};

int ColourDistance(const std::array<int, 3>& pixel, const Color& c) {
    return std::abs(pixel[0] - static_cast<int>(c.r * 255)) +
           std::abs(pixel[1] - static_cast<int>(c.g * 255)) +
           std::abs(pixel[2] - static_cast<int>(c.b * 255));
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _display = new testing::XvfbDisplay(); }
    static void TearDownTestSuite() {
        delete _display;
        _display = nullptr;
    }
    void SetUp() override {
        // No silent skip: without an X server the window layer is untested, and that is a failure.
        ASSERT_TRUE(_display->ok()) << "the window tests need Xvfb: " << _display->error;
    }
    static testing::XvfbDisplay* _display;
};
testing::XvfbDisplay* WindowTest::_display = nullptr;

// The first frames of the shipped game, drawn by the real renderer into a window on the private X server.
TEST_F(WindowTest, FirstFramesShowTheGameWithItsInterfaceWhereTheLayoutPutsIt) {
    std::string why;
    auto window = Window::TryOpen(Window::Options{}, &why);
    ASSERT_TRUE(window) << why;

    RegisterAllContentTypes(ContentRegistry::Instance());
    ContentDatabase content;
    if (auto error = ContentLoader::LoadAll(HORDE_CONTENT_DIR, content)) FAIL() << error->Line();
    Engine engine(Engine::Options{.seed = 1});
    PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
    content.ApplyBuildSettings();
    auto renderer = GameRenderer::Create(HORDE_CONTENT_DIR, &why);
    ASSERT_TRUE(renderer) << why;
    const Viewport vp = window->viewport();
    ASSERT_EQ(vp.width, 540);
    ASSERT_EQ(vp.height, 960);
    engine.Service<RenderPhase>().SetDraw([&] { renderer->Render(vp.width, vp.height); });
    engine.world().RequestLoad(0);
    engine.world().ProcessSceneLoads();
    // The loader hands over to the game scene, the level loads and the game window fades in.
    engine.StepFrames(60);

    Picture picture;
    ASSERT_TRUE(renderer->ReadPixels(picture.rgba, picture.width, picture.height));
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);
    EXPECT_GT(picture.DistinctColours(), 40u) << "the frame looks blank";
    EXPECT_GT(renderer->lastFrameStats().meshInstances, 0);
    EXPECT_GT(renderer->lastFrameStats().uiQuads, 0);

    // Every button a tap would find shows its image's colour inside the rectangle the layout gives it (near
    // its left edge, away from the label), and its label's letters inside it in the label's colour.
    int checked = 0;
    for (const char* name : {"policy_accept", "tap_to_play", "start", "buy", "settings", "restart"}) {
        SCOPED_TRACE(name);
        const auto found = Button::FindButtonByScriptName(name);
        if (!found) continue;
        const Image* image = found->button->GetComponent<Image>();
        ASSERT_NE(image, nullptr);
        if (image->EffectiveColor().a < 0.99f) continue;
        const Rect r = found->button->GetComponent<RectTransform>()->ScreenRect();
        const Vec2 probe(r.x + r.width * 0.06f, r.y + r.height * 0.3f);
        EXPECT_LT(ColourDistance(picture.AtDesign(probe), image->color()), 90)
            << "at design (" << probe.x << ", " << probe.y << ")";
        const Vec2 outside(r.x + r.width * 0.5f, r.y - r.height * 0.6f);
        EXPECT_GT(ColourDistance(picture.AtDesign(outside), image->color()), 30)
            << "the button's colour reaches below it, at design (" << outside.x << ", " << outside.y << ")";
        if (const Text* label = found->button->gameObject().GetComponentInChildren<Text>()) {
            int letterPixels = 0;
            for (float x = r.x; x < r.x + r.width; x += 2)
                for (float y = r.y; y < r.y + r.height; y += 2)
                    if (ColourDistance(picture.AtDesign(Vec2(x, y)), label->color()) < 60) ++letterPixels;
            EXPECT_GT(letterPixels, 20) << "no letters of '" << label->text() << "' in the button";
        }
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no button of the first screen was visible to check";
}

// The back end on a draw list made by hand: the world canvases' quads go through the view, the screen's
// through the screen projection, each from its own part of the one interface buffer, over the sky's gradient.
TEST_F(WindowTest, TheBackEndDrawsEachPartOfTheInterfaceThroughItsOwnProjection) {
    std::string why;
    auto window = Window::TryOpen(Window::Options{}, &why);
    ASSERT_TRUE(window) << why;
    FontAtlas font;
    ASSERT_TRUE(font.Build(HORDE_SYSTEM_FONT, &why)) << why;
    GlBackend backend;
    ASSERT_TRUE(backend.Init(MeshLibrary(), font, &why)) << why;

    DrawList list;
    list.hasCamera = true;
    list.viewProj = Mat4(1.0f);  // world units are clip space: the left half of the picture is x < 0
    list.skyTop = Vec3(0, 0, 1);
    list.skyHorizon = Vec3(1, 1, 0);
    list.screenProj = glm::ortho(0.0f, 540.0f, 0.0f, 960.0f, -1.0f, 1.0f);
    UiBatch ui(font);
    ui.AddShape(Mat4(1.0f), Rect{-1, -1, 0.5f, 2}, UiBatch::Solid, 0, Color{0, 1, 0, 1});  // left quarter
    list.worldUiQuads = ui.quadCount();
    ui.AddShape(Mat4(1.0f), Rect{405, 0, 135, 960}, UiBatch::Solid, 0, Color{1, 0, 0, 1});  // right quarter
    ui.SwapVertices(list.uiVertices);
    RenderStats stats;
    backend.Draw(list, 540, 960, stats);
    EXPECT_EQ(stats.drawCalls, 3);  // the sky and one per projection
    EXPECT_EQ(stats.uiQuads, 2);

    Picture picture;
    ASSERT_TRUE(backend.ReadPixels(picture.rgba, picture.width, picture.height));
    const auto at = [&](int x, int y) {  // top row first
        const size_t i = (static_cast<size_t>(y) * picture.width + x) * 4;
        return std::array<int, 3>{picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]};
    };
    EXPECT_EQ(at(60, 480), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(at(480, 480), (std::array<int, 3>{255, 0, 0}));
    // Between them the sky: blue at the top, yellow at the bottom.
    EXPECT_LT(ColourDistance(at(270, 2), Color{0, 0, 1, 1}), 40);
    EXPECT_LT(ColourDistance(at(270, 957), Color{1, 1, 0, 1}), 40);
}

Picture LoadPng(const std::string& path) {
    Picture picture;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &n, 4);
    if (!data) return picture;
    picture.rgba.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 4);
    stbi_image_free(data);
    return picture;
}

RunOptions WindowedRun(const fs::path& dir) {
    RunOptions options;
    options.contentDir = HORDE_CONTENT_DIR;
    options.prefsPath = (dir / "prefs.sqlite3").string();
    options.seed = 1;
    options.seedGiven = true;
    options.frames = 30;
    options.screenshotPath = (dir / "shot.png").string();
    return options;
}

// A store that cannot be used is named on screen for the whole run (headless runs say it on stderr and end
// with exit 1), and the picture still shows the saved level.
TEST_F(WindowTest, AStoreThatCannotBeUsedIsNamedOnScreen) {
    const fs::path dir = fs::temp_directory_path() / ("horde_notice_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const Vec2 strip(12, 100);  // at the bottom left, below the buttons and beside the words
    RunOptions options = WindowedRun(dir);
    ASSERT_EQ(RunGame(options), 0);
    const Picture usable = LoadPng(*options.screenshotPath);
    ASSERT_GT(usable.width, 0);
    const Color notice{0.55f, 0.11f, 0.11f, 1};
    EXPECT_GT(ColourDistance(usable.AtDesign(strip), notice), 90);

    fs::remove(options.prefsPath + ".lock");
    fs::create_directories(options.prefsPath + ".lock");
    ASSERT_EQ(RunGame(options), 0);
    const Picture unusable = LoadPng(*options.screenshotPath);
    ASSERT_GT(unusable.width, 0);
    EXPECT_LT(ColourDistance(unusable.AtDesign(strip), notice), 60);
    fs::remove_all(dir);
}

TEST_F(WindowTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    const fs::path dir = fs::temp_directory_path() / ("horde_shot_full_" + std::to_string(getpid()));
    fs::create_directories(dir);
    RunOptions options = WindowedRun(dir);
    options.screenshotPath = "/dev/full";
    EXPECT_EQ(RunGame(options), 2);
    fs::remove_all(dir);
}

// The real command line: a windowed run writes the last frame as a PNG of the window's picture at exit.
TEST_F(WindowTest, ScreenshotFlagWritesThePngOfTheLastFrame) {
    const fs::path dir = fs::temp_directory_path() / ("horde_shot_" + std::to_string(getpid()));
    fs::create_directories(dir);
    RunOptions options;
    options.contentDir = HORDE_CONTENT_DIR;
    options.prefsPath = (dir / "prefs.sqlite3").string();
    options.seed = 1;
    options.seedGiven = true;
    options.frames = 30;
    options.screenshotPath = (dir / "shot.png").string();
    ASSERT_EQ(RunGame(options), 0);

    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(options.screenshotPath->c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << "no readable PNG at " << *options.screenshotPath;
    Picture picture;
    picture.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    picture.width = w;
    picture.height = h;
    stbi_image_free(data);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_GT(picture.DistinctColours(), 40u);
    fs::remove_all(dir);
}

// A face under content/fonts that stb would crash on: the window still opens and draws its letters, with the
// default face and a warning naming the file.
TEST_F(WindowTest, ADamagedFontInTheContentFolderFallsBackToTheDefaultFace) {
    const fs::path dir = fs::temp_directory_path() / ("horde_font_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(HORDE_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
    fs::create_directories(dir / "content" / "fonts");
    const fs::path broken = dir / "content" / "fonts" / "Broken.ttf";
    std::ofstream(broken, std::ios::binary) << std::string(100, '\xFF');
    RunOptions options;
    options.contentDir = (dir / "content").string();
    options.prefsPath = (dir / "prefs.sqlite3").string();
    options.seed = 1;
    options.seedGiven = true;
    options.frames = 30;
    options.screenshotPath = (dir / "shot.png").string();
    testing::LogCapture log;
    ASSERT_EQ(RunGame(options), 0);
    EXPECT_TRUE(
        log.ContainsPrefix("cannot use the font '" + broken.string() + "': it is not a TrueType font"));
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace horde
