// One frame (with its fixed steps) of the campaign on map 2, headless, with 5 to 200 armies that
// all march or all stand.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "campaign/army.h"
#include "campaign/province.h"
#include "frontend/game.h"
#include "platform/headless/headless_backend.h"
#include "platform/scene.h"
#include "save/save_system.h"

namespace {
// The timed frames apart from the set-up's, for a profiler (callgrind --toggle-collect=*LoopFrame*).
__attribute__((noinline)) void LoopFrame(platform::Engine& e) { e.Frame(); }

void BM_CampaignFrame(benchmark::State& state) {
    const int wanted = static_cast<int>(state.range(0));
    const bool marching = state.range(1) != 0;
    const auto data = std::filesystem::temp_directory_path() / "ml_bench_frame";
    std::filesystem::create_directories(data);
    auto backend = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1280, 720}, 1.0f / 60,
                                                               ML_AUDIO_DIR);
    platform::Engine engine(std::move(backend), 1, data, ML_DATA_DIR);
    engine.SetLogQuiet(true);
    frontend::StartCampaign(engine, 2, 1);
    engine.Frame();  // start-up: armies register with their provinces
    platform::Scene& scene = *engine.CurrentScene();
    auto* saves = scene.FindObjectOfType<save::SaveSystem>(true);
    if (!saves || saves->LibraryProvinces2.empty()) {
        state.SkipWithError("map 2 has no provinces");
        return;
    }
    // The map's own armies make way for `wanted` armies of every player, spread over the provinces.
    for (auto* a : scene.FindObjectsOfType<campaign::Army>()) a->DestroyArmy();
    engine.Frame();
    // Each starts out marching toward a far point, so none finds another standing in its province
    // (which would merge them or open a battle); a standing army then simply stops where it is.
    const auto& provinces = saves->LibraryProvinces2;
    struct March { platform::ObjectRef<campaign::Army> army; platform::Vec3 a, b; bool toB; };
    std::vector<March> marches;
    for (int i = 0; i < wanted; ++i) {
        campaign::Province* p = provinces[static_cast<size_t>(i) % provinces.size()];
        campaign::Army* army = p->CreateArmyOnLoad(1 + i % 4, {0, 1, 2, 0, 1, 2});
        if (!army) continue;
        const auto at = p->CenterPosition();
        const platform::Vec3 far{at.x > 0 ? at.x - 6 : at.x + 6, at.y, at.z};
        army->IsMove = true;
        army->PointDest = far.xy();
        marches.push_back({army, at, far, true});
    }
    engine.Frame();
    engine.Frame();
    // A marching army goes back and forth between its home and the far point; its destination is
    // moved before it arrives, so it never stands, meets nobody and marches every frame.
    for (auto& m : marches)
        if (m.army && !marching) m.army->IsMove = false;
    double marchingFrames = 0;
    for (auto _ : state) {
        LoopFrame(engine);
        if (!marching) continue;
        for (auto& m : marches) {
            campaign::Army* army = m.army;
            if (!army) continue;
            const platform::Vec3 target = m.toB ? m.b : m.a;
            if ((army->gameObject().Position() - target).xy().SqrLength() < 1) {
                m.toB = !m.toB;
                army->PointDest = (m.toB ? m.b : m.a).xy();
            }
            if (!army->IsMove) army->PuskMove(m.toB ? m.b : m.a);  // should not happen; keeps it honest
            marchingFrames += army->IsMove ? 1 : 0;
        }
    }
    int alive = 0;
    for (auto& m : marches) alive += m.army ? 1 : 0;
    state.counters["armies"] = alive;
    state.counters["marching"] = marching ? marchingFrames / static_cast<double>(state.iterations()) : 0;
}
BENCHMARK(BM_CampaignFrame)
    ->ArgNames({"armies", "marching"})
    ->ArgsProduct({{5, 20, 60, 200}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
