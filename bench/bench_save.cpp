// The save file of a late-game campaign (map 2, 40 armies, every skill of the human player):
//   * saving at the start of a human turn: gathering, checking, encoding, the synced atomic write;
//   * the same without the disk (gathering, checking, encoding);
//   * loading into a running campaign scene: read, decode, check, rebuild, and the frame in which
//     the new armies take their places;
//   * continuing from the menu's press: the campaign scene built and the save loaded, to its
//     first frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "late_campaign.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder(const char* name) {
    const fs::path p = fs::temp_directory_path() / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void Counters(benchmark::State& state, const fs::path& file) {
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(fs::file_size(file, ec));
}

void BM_SaveLateCampaign(benchmark::State& state) {
    const fs::path data = Folder("ml_bench_save");
    auto engine = bench::HeadlessEngine(data);
    save::SaveSystem& saves = bench::BuildLateCampaign(*engine);
    for (auto _ : state)
        if (!saves.Save()) state.SkipWithError("not saved");
    Counters(state, saves.FilePath());
    state.counters["armies"] = static_cast<double>(saves.ArmyOwn.size());
    state.counters["studied"] = static_cast<double>(std::count(saves.IsUpgradeList.begin(), saves.IsUpgradeList.end(), true));
    state.counters["nodes"] = static_cast<double>(saves.IsUpgradeList.size());
}
BENCHMARK(BM_SaveLateCampaign)->Unit(benchmark::kMillisecond);

void BM_SaveLateCampaignWithoutDisk(benchmark::State& state) {
    const fs::path data = Folder("ml_bench_save_encode");
    auto engine = bench::HeadlessEngine(data);
    save::SaveSystem& saves = bench::BuildLateCampaign(*engine);
    for (auto _ : state) {
        saves.Collect();
        if (saves.Check(saves)) state.SkipWithError("refused");
        auto bytes = save::EncodeFile(saves);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_SaveLateCampaignWithoutDisk)->Unit(benchmark::kMicrosecond);

void BM_LoadLateCampaignIntoTheScene(benchmark::State& state) {
    const fs::path data = Folder("ml_bench_load");
    auto engine = bench::HeadlessEngine(data);
    save::SaveSystem& saves = bench::BuildLateCampaign(*engine);
    if (!saves.Save()) state.SkipWithError("not saved");
    for (auto _ : state) {
        if (!saves.Load().Loaded()) state.SkipWithError("not loaded");
        engine->Frame();
    }
    Counters(state, saves.FilePath());
}
BENCHMARK(BM_LoadLateCampaignIntoTheScene)->Unit(benchmark::kMillisecond);

void BM_ContinueLateCampaignToFirstFrame(benchmark::State& state) {
    const fs::path data = Folder("ml_bench_continue");
    bench::WriteLateCampaignSave(data);
    for (auto _ : state) {
        auto engine = bench::HeadlessEngine(data);
        frontend::StartCampaign(*engine, 0, 1, /*continueSaved=*/true);
        engine->Frame();
        if (!frontend::SaveErrorOf(*engine).empty()) state.SkipWithError("refused");
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContinueLateCampaignToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
