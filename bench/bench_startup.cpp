// Start-up time: from process start to the first presented frame.
//   * the real program in a window (SDL's offscreen video and dummy audio drivers), as a child
//     process: marchlands --quit-after-frames 1;
//   * the same campaign start-up in-process on the headless backend.
// The program is looked up beside this benchmark (../src/marchlands) or in $ML_MARCHLANDS.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/game.h"
#include "platform/headless/headless_backend.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path ProgramPath() {
    if (const char* p = std::getenv("ML_MARCHLANDS"); p && *p) return p;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "src" / "marchlands";
}

void BM_WindowedStartupToFirstFrame(benchmark::State& state) {
    const fs::path program = ProgramPath();
    if (!fs::exists(program)) {
        state.SkipWithError(("program not found: " + program.string()).c_str());
        return;
    }
    const fs::path data = fs::temp_directory_path() / "ml_bench_startup";
    fs::create_directories(data);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> args = {program.string(), "--quit-after-frames", "1", "--data-dir",
                                     data.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const auto t1 = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_WindowedStartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
