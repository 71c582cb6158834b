// Rendering a shipped level at the window's default size (540 x 960): wall time and heap allocations per
// frame, drawn into a window on the display in DISPLAY or, without one, on a private Xvfb; and the extract
// (reading the scene into the frame's draw list) alone, which needs no display.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "game/ContentTypes.h"
#include "game/common/Statistics.h"
#include "game/flow/PrefabsContainer.h"
#include "render/DrawList.h"
#include "render/FontAtlas.h"
#include "render/FrameExtract.h"
#include "render/GameRenderer.h"
#include "render/RenderPhase.h"
#include "render/Window.h"
#include "tests/render/XvfbDisplay.h"

namespace horde {
namespace {

struct RenderRig {
    std::unique_ptr<testing::XvfbDisplay> display;
    std::unique_ptr<Window> window;
    ContentDatabase content;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GameRenderer> renderer;
    std::string error;
    int level = 0;

    // Without a window: the level only, for the extract.
    bool Open(bool withWindow = true) {
        if (withWindow && !std::getenv("DISPLAY")) {
            display = std::make_unique<testing::XvfbDisplay>();
            if (!display->ok()) return (error = display->error, false);
        }
        if (withWindow && !(window = Window::TryOpen(Window::Options{.vsync = false}, &error))) return false;
        RegisterAllContentTypes(ContentRegistry::Instance());
        if (auto e = ContentLoader::LoadAll(HORDE_CONTENT_DIR, content)) return (error = e->Line(), false);
        engine = std::make_unique<Engine>(Engine::Options{.seed = 1});
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        content.ApplyBuildSettings();
        if (withWindow && !(renderer = GameRenderer::Create(HORDE_CONTENT_DIR, &error))) return false;
        // The last level of the list is the busiest.
        if (auto levels = content.Record<PrefabsContainer>("PrefabsContainer"))
            level = static_cast<int>(levels->Levels().size()) - 1;
        engine->world().RequestLoad(0);
        engine->world().ProcessSceneLoads();
        engine->StepFrames(2);
        Statistics::SetCurrentLevelIndex(level);
        engine->world().RequestLoad(1);
        engine->world().ProcessSceneLoads();
        engine->StepFrames(90);
        return true;
    }
};

// One frame of drawing alone (the scene stands still), finished on the GPU.
void BM_RenderLevelFrame(benchmark::State& state) {
    RenderRig rig;
    if (!rig.Open()) {
        state.SkipWithError(("no window to render into: " + rig.error).c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) rig.renderer->Render(540, 960);  // warm: buffers reach their size
    glFinish();
    const uint64_t before = bench::Allocations();
    for (auto _ : state) {
        rig.renderer->Render(540, 960);
        glFinish();
    }
    const uint64_t allocations = bench::Allocations() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    const auto& stats = rig.renderer->lastFrameStats();
    state.counters["draw calls"] = stats.drawCalls;
    state.counters["meshes"] = stats.meshInstances;
    state.counters["ui quads"] = stats.uiQuads;
    state.counters["level"] = rig.level;
}
BENCHMARK(BM_RenderLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Reading the standing scene into the frame's draw list, without drawing it.
void BM_ExtractLevelFrame(benchmark::State& state) {
    RenderRig rig;
    FontAtlas font;
    if (!rig.Open(false) || !font.Build(HORDE_SYSTEM_FONT, &rig.error)) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    FrameExtract extract(font);
    DrawList list;
    for (int i = 0; i < 30; ++i) extract.Extract(list);  // warm: the lists reach their size
    const uint64_t before = bench::Allocations();
    for (auto _ : state) {
        extract.Extract(list);
        benchmark::DoNotOptimize(list.uiVertices.data());
    }
    const uint64_t allocations = bench::Allocations() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    size_t meshes = 0;
    for (const auto* lists : {&list.plain, &list.outlined})
        for (const auto& kind : *lists) meshes += kind.size();
    state.counters["meshes"] = static_cast<double>(meshes);
    state.counters["ui quads"] = static_cast<double>(list.uiQuads());
}
BENCHMARK(BM_ExtractLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A whole frame as the window plays it: the game's step with the render step inside it.
void BM_PlayAndRenderLevelFrame(benchmark::State& state) {
    RenderRig rig;
    if (!rig.Open()) {
        state.SkipWithError(("no window to render into: " + rig.error).c_str());
        return;
    }
    GameRenderer* renderer = rig.renderer.get();
    rig.engine->Service<RenderPhase>().SetDraw([renderer] { renderer->Render(540, 960); });
    rig.engine->StepFrames(30);
    glFinish();
    const uint64_t before = bench::Allocations();
    for (auto _ : state) {
        rig.engine->Step();
        glFinish();
    }
    const uint64_t allocations = bench::Allocations() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PlayAndRenderLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace horde
