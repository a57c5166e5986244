// Start-up time: from process start to the first presented frame.
//   * the real program in a window (SDL's offscreen video and dummy audio drivers), as a child
//     process: marchlands --quit-after-frames 1, a new campaign and a continued late one;
//   * beside them, the least a window costs: a bare SDL window and renderer presenting its first
//     frame (tools/memcheck/bare_window), timed the same way;
//   * the same campaign start-up in-process on the headless backend.
// The program is looked up beside this benchmark (../src/marchlands) or in $ML_MARCHLANDS, the bare
// window in ../tools/memcheck/bare_window or $ML_BARE_WINDOW.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/game.h"
#include "late_campaign.h"
#include "platform/headless/headless_backend.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path BuiltProgram(const char* variable, const fs::path& below) {
    if (const char* p = std::getenv(variable); p && *p) return p;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / below;
}

// Starts `argv` (argv[0] the program) once: the seconds until its "First frame presented" line,
// or empty when it failed, refused the save or never presented a frame.
std::optional<double> StartOnce(std::vector<char*>& argv) {
    // The program logs "First frame presented ..." on stderr right after its first frame;
    // the time until that line arrives is the start-up (tearing down is not part of it).
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    std::string err;
    auto t1 = t0;
    bool seen = false;
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) {
        err.append(buf, static_cast<size_t>(n));
        if (!seen && err.find("First frame presented") != std::string::npos) {
            t1 = std::chrono::steady_clock::now();
            seen = true;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !seen || err.find("could not be read") != std::string::npos)
        return std::nullopt;
    return std::chrono::duration<double>(t1 - t0).count();
}

// Runs `args` (args[0] the program) once per iteration and times it to its first frame; `before`
// runs ahead of each start, untimed, and with `warmUp` one untimed start comes first.
void TimeToFirstFrame(benchmark::State& state, std::vector<std::string> args, bool warmUp = false,
                      const std::function<void()>& before = {}) {
    if (!fs::exists(args[0])) {
        state.SkipWithError(("program not found: " + args[0]).c_str());
        return;
    }
    // ML_STARTUP_DISPLAY=1 keeps the display the benchmark runs on (tools/bench.sh: Xvfb).
    if (const char* d = std::getenv("ML_STARTUP_DISPLAY"); !d || *d != '1') setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const char* failed = "the program failed, refused the save or never presented a frame";
    if (warmUp && !StartOnce(argv)) {
        state.SkipWithError(failed);
        return;
    }
    for (auto _ : state) {
        if (before) {
            state.PauseTiming();
            before();
            state.ResumeTiming();
        }
        const auto seconds = StartOnce(argv);
        if (!seconds) {
            state.SkipWithError(failed);
            break;
        }
        state.SetIterationTime(*seconds);
    }
}
// A new campaign, or (continued) the late campaign of the save benchmarks continued; `cold`: with
// the art cache of the data folder emptied before every start, as on the first start ever.
void WindowedStartupToFirstFrame(benchmark::State& state, bool continued, bool cold) {
    const fs::path data = fs::temp_directory_path() /
                          (continued ? (cold ? "ml_bench_startup_cold" : "ml_bench_startup_continued") : "ml_bench_startup");
    fs::create_directories(data);
    if (continued) bench::WriteLateCampaignSave(data);
    std::vector<std::string> args = {BuiltProgram("ML_MARCHLANDS", "src/marchlands").string(), "--quit-after-frames",
                                     "1", "--windowed", "1280x720", "--data-dir", data.string()};
    if (continued) args.push_back("--continue");
    if (cold) {
        TimeToFirstFrame(state, std::move(args), false, [data] {
            std::error_code ec;
            fs::remove_all(data / "art cache", ec);
        });
    } else {
        TimeToFirstFrame(state, std::move(args), true);
    }
}
void BM_WindowedStartupToFirstFrame(benchmark::State& state) { WindowedStartupToFirstFrame(state, false, false); }
BENCHMARK(BM_WindowedStartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_WindowedContinuedStartupToFirstFrame(benchmark::State& state) { WindowedStartupToFirstFrame(state, true, false); }
BENCHMARK(BM_WindowedContinuedStartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_WindowedColdContinuedStartupToFirstFrame(benchmark::State& state) { WindowedStartupToFirstFrame(state, true, true); }
BENCHMARK(BM_WindowedColdContinuedStartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_BareWindowFirstFrame(benchmark::State& state) {
    TimeToFirstFrame(state, {BuiltProgram("ML_BARE_WINDOW", "tools/memcheck/bare_window").string(), "1280x720", "1"});
}
BENCHMARK(BM_BareWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HeadlessStartupToFirstFrame(benchmark::State& state) {
    const fs::path data = fs::temp_directory_path() / "ml_bench_startup_headless";
    fs::create_directories(data);
    for (auto _ : state) {
        auto backend = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1280, 720},
                                                                   1.0f / 60, ML_AUDIO_DIR);
        platform::Engine engine(std::move(backend), 1, data, ML_DATA_DIR);
        engine.SetLogQuiet(true);
        frontend::StartCampaign(engine, 0, 1);
        engine.Frame();
        benchmark::DoNotOptimize(engine.CurrentScene());
    }
}
BENCHMARK(BM_HeadlessStartupToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
