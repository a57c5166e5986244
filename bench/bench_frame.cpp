// One frame (with its fixed steps) of the campaign on map 2 while every army marches, headless.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "campaign/army.h"
#include "campaign/province.h"
#include "frontend/game.h"
#include "platform/headless/headless_backend.h"
#include "platform/scene.h"

namespace {

void BM_CampaignFrameAllArmiesMarching(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "ml_bench_frame";
    std::filesystem::create_directories(data);
    auto backend = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1280, 720}, 1.0f / 60,
                                                               ML_AUDIO_DIR);
    platform::Engine engine(std::move(backend), 1, data, ML_DATA_DIR);
    engine.SetLogQuiet(true);
    frontend::StartCampaign(engine, 2, 1);
    engine.Frame();  // start-up: armies register with their provinces

    // March every army back and forth between two far points; the targets swap before arrival,
    // so every frame moves the armies. Marches still meet on the way and a battle on the map
    // can end an army, so each is held by a reference that notices.
    struct March { platform::ObjectRef<campaign::Army> army; platform::Vec3 a, b; bool toB; };
    std::vector<March> marches;
    for (auto* army : engine.CurrentScene()->FindObjectsOfType<campaign::Army>()) {
        const auto p = army->gameObject().Position();
        const platform::Vec3 far{p.x > 0 ? p.x - 12 : p.x + 12, p.y, p.z};
        army->PuskMove(far);
        marches.push_back({army, p, far, true});
    }
    if (marches.empty()) {
        state.SkipWithError("map 2 has no armies");
        return;
    }
    for (auto _ : state) {
        engine.Frame();
        for (auto& m : marches) {
            if (!m.army) continue;
            const platform::Vec3 target = m.toB ? m.b : m.a;
            const auto pos = m.army->gameObject().Position();
            if ((pos - target).xy().SqrLength() < 1) {
                m.toB = !m.toB;
                m.army->PuskMove(m.toB ? m.b : m.a);
            }
        }
    }
    state.counters["armies"] = static_cast<double>(marches.size());
}
BENCHMARK(BM_CampaignFrameAllArmiesMarching)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
