// Whole rendered battle frames in a real window: the game as a player runs it (campaign scene of
// map 0 with its frame-rate overlay, a fought battle on the meadow field with its morale bars,
// deployment boxes, territory bar and row arrows), N soldiers of both sides on the five rows,
// each drawn as its animated figure with shield, under-ring and health bar. The two sides walk
// in, meet and fight; every soldier that dies is replaced by a fresh one walking in from its
// side's entry, so the field holds N soldiers (plus the dying) and keeps walking, fighting,
// dying, hit sparks and damage numbers for as long as the benchmark runs. One in five is an archer.
//
//   BM_BattleFrame/N   one engine frame: events, the battle's fixed steps at the real clock,
//                      every update, the draw list, drawing it and presenting the window
//                      (no vsync and no frame pacing, so the figure is what the frame costs)
//
// Needs a display: run it under Xvfb, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/rel/bench/bench_battle_render
// With no display it says so and exits 0 without running. ML_RENDER_DRIVER=software|opengl
// picks SDL's renderer (default: SDL's own choice, which is reported). ML_RENDER_PLAIN=1 draws
// the plain way, for comparison: one draw call per sprite piece, no atlas; ML_RENDER_PARTS=1
// draws the soldiers part by part instead of one cached picture each. ML_BENCH_ITEMS=1
// prints, after each size, what the last frame drew: pixels and count per art.
//
// Counters: fps (frames per second), units (soldiers on the field at the end), items (draw items
// of the last frame), quads (textured quads drawn), calls (draw calls given to the renderer),
// Mpx (millions of screen pixels covered by the sprites' quads, overlaps counted each time),
// pictures (soldiers of the last frame drawn as one cached picture each), poses and pose_MB (the
// pictures the pose cache holds and its pages' memory),
// peak_rss_MB (the process's peak resident memory so far). ML_BENCH_SCREENSHOTS=DIR saves the
// last frame of each size as DIR/battle_N.png.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>
#include <string>

#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/game_master.h"
#include "frontend/game.h"
#include "platform/engine.h"
#include "platform/sdl/pose_cache.h"
#include "platform/sdl/sdl_backend.h"
#include "tech/skill.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;

// The type of the k-th soldier of a side: infantry, with cavalry and one archer in five.
int TypeOf(int k) { return k % 5 == 4 ? 1 : k % 5 == 2 ? 2 : 0; }

struct Battle {
    sdl::SdlBackend* backend = nullptr;
    std::unique_ptr<Engine> engine;
    battle::TacticMaster* tm = nullptr;
    campaign::Army *mine = nullptr, *foe = nullptr;
    int perSide = 0;
    int sent[2] = {0, 0};
    float entryRight = 12.3f, entryLeft = -12.5f;

    explicit Battle(int n) : perSide(n / 2) {
        const fs::path data = ML_DATA_DIR;
        auto owner = std::make_unique<sdl::SdlBackend>(data, ML_AUDIO_DIR, "Marchlands battle benchmark", kWidth,
                                                       kHeight);
        backend = owner.get();
        if (const char* plain = std::getenv("ML_RENDER_PLAIN"); plain && *plain == '1') backend->SetBatching(false);
        const fs::path save = fs::temp_directory_path() / "ml_bench_battle_render";
        fs::create_directories(save);
        engine = std::make_unique<Engine>(std::move(owner), 7, save, data);
        engine->SetLogQuiet(true);
        frontend::StartCampaign(*engine, 0, 1);
        for (int i = 0; i < 5; ++i) engine->Frame();
        Scene& s = *engine->CurrentScene();
        if (auto* gm = s.FindObjectOfType<campaign::GameMaster>(true)) gm->CloseTutorial();
        tm = s.FindObjectOfType<battle::TacticMaster>(true);
        for (auto* a : s.FindObjectsOfType<campaign::Army>()) {
            if (a->PlayerOwn == 1 && !mine) mine = a;
            if (a->PlayerOwn > 1 && !foe) foe = a;
        }
        if (!tm || !mine || !foe) throw std::runtime_error("no battle controller or armies in the scene");
        // Both armies hold exactly the soldiers put on the field: no reserve, so the computer's
        // pacing sends nobody; the benchmark replaces the dead itself.
        mine->UnitsList.clear();
        foe->UnitsList.clear();
        if (auto* sm = s.FindObjectOfType<tech::SkillManager>(true)) sm->ScriptableObjList[1]->NumBattles = 1;
        tm->StartBattle(mine, foe, 0);
        engine->Frame();
        const float w = tm->CoofWH / 1.778f;
        entryLeft = w * -12.5f;
        if (tm->Parts().RightSide) entryRight = tm->Parts().RightSide->Position().x - 0.6f;
        // Each side spread over its own half, the rows in turn.
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < perSide; ++k) {
                const int row = k % battle::kRowCount, rank = k / battle::kRowCount;
                const int ranks = (perSide + battle::kRowCount - 1) / battle::kRowCount;
                const float t = ranks > 1 ? static_cast<float>(rank) / static_cast<float>(ranks - 1) : 0;
                const float x = side == 0 ? entryRight - t * (entryRight - 1) : entryLeft + t * (-1 - entryLeft);
                Send(side, row, x);
            }
        engine->Frame();
        // No frame pacing: the frame takes what it takes.
        backend->SetFrameRate(0);
        // Until every figure's art is rasterised at its drawn size and the fight has begun.
        for (int i = 0; i < 120 || (backend->ArtPending() && i < 3000); ++i) Frame();
    }

    // A soldier of `side` (0 human, 1 enemy) enters row `row` at x, booked as the arrows and
    // the controller book theirs.
    void Send(int side, int row, float x) {
        const int type = TypeOf(sent[side]++);
        const bool human = side == 0;
        (human ? mine : foe)->UnitsList.push_back(type);
        tm->AddToReserve(human, type);
        const auto& list = human ? tm->Parts().PrefabsWarriorList : tm->Parts().PrefabsEnemyWarriorList;
        GameObject& o = engine->CurrentScene()->Instantiate(
            list[type], {x, static_cast<float>(tm->Parts().ArrayLevelY[row]) - 0.5f, 0});
        auto* mu = o.GetComponent<battle::MoveUnit>();
        if (mu) mu->PlayerOwn = human ? 1 : tm->EnemyIndex;
        o.GetComponent<battle::SoldierHealth>()->LevelInx = row;
        tm->AddSoldier(row, human ? 1 : tm->EnemyIndex, type, &o);
    }

    // One frame; the dead are replaced first, from the entry of the row with fewest soldiers.
    void Frame() {
        for (int side = 0; side < 2; ++side) {
            const auto& rows = side == 0 ? tm->Counts().LevelAmountMyArmy : tm->Counts().LevelAmountEnemyArmy;
            int onField = 0, fewest = 0;
            for (int r = 0; r < battle::kRowCount; ++r) {
                onField += rows[r];
                if (rows[r] < rows[fewest]) fewest = r;
            }
            for (; onField < perSide; ++onField) Send(side, fewest, side == 0 ? entryRight : entryLeft);
        }
        engine->Frame();
    }
};

long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The battle of the last size asked for: Google Benchmark calls a benchmark several times while it
// settles the iteration count, and a battle takes seconds to set up and warm.
std::unique_ptr<Battle> current;
int currentSize = 0;

void BM_BattleFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!current || currentSize != n) {
        current.reset();  // one window at a time
        currentSize = 0;
        try {
            current = std::make_unique<Battle>(n);
            currentSize = n;
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    Battle* b = current.get();
    if (std::getenv("ML_BENCH_ITEMS")) std::printf("peak after set-up: %.0f MB\n", static_cast<double>(PeakRssKb()) / 1024.0);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b->Frame();
        if (b->tm->IsEndBattle) {
            state.SkipWithError("the battle ended during the run");
            current.reset();
            currentSize = 0;
            return;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto& st = b->backend->LastStats();
    state.counters["fps"] = wall > 0 ? static_cast<double>(state.iterations()) / wall : 0;
    state.counters["units"] = static_cast<double>(b->tm->Units().size());
    state.counters["items"] = static_cast<double>(st.items);
    state.counters["quads"] = static_cast<double>(st.quads);
    state.counters["calls"] = static_cast<double>(st.calls);
    state.counters["Mpx"] = st.pixels / 1e6;
    state.counters["pages"] = static_cast<double>(b->backend->AtlasPages());
    state.counters["pictures"] = static_cast<double>(st.pictures);
    if (const sdl::PoseCache* poses = b->backend->Poses()) {
        state.counters["pose_MB"] = static_cast<double>(poses->Bytes()) / (1024.0 * 1024.0);
        state.counters["poses"] = static_cast<double>(poses->Pictures());
    }
    state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
    state.SetLabel(b->backend->RendererName());
    if (std::getenv("ML_BENCH_ITEMS")) {
        DrawList l = b->engine->BuildDrawList();
        const float ppu = kHeight / (2 * l.cameraOrthoSize);
        std::map<std::string, std::pair<int, double>> by;
        for (auto& it : l.items) {
            double a = std::abs(it.size.x * it.size.y) * (it.screenSpace ? 1 : ppu * ppu);
            auto& e = by[it.asset.substr(0, 40) + (it.kind == DrawItem::Kind::Rect ? "[rect]" : it.kind == DrawItem::Kind::Text ? "[text]" : "")];
            e.first++, e.second += a;
        }
        std::vector<std::pair<double, std::string>> v;
        for (auto& [k, e] : by) v.push_back({e.second, k + " x" + std::to_string(e.first)});
        std::sort(v.rbegin(), v.rend());
        for (size_t i = 0; i < v.size() && i < 25; ++i) std::printf("%10.0f %s\n", v[i].first, v[i].second.c_str());
    }
    if (const char* dir = std::getenv("ML_BENCH_SCREENSHOTS"); dir && *dir)
        b->backend->SaveScreenshot(fs::path(dir) / ("battle_" + std::to_string(n) + ".png"));
}
BENCHMARK(BM_BattleFrame)->Arg(150)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whether a window can be opened at all: a display, or a driver named in SDL_VIDEODRIVER.
bool HaveDisplay() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* s = std::getenv(v); s && *s) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!HaveDisplay()) {
        std::cout << "bench_battle_render: skipped: no display to open a window on (run it under "
                     "xvfb-run -a -s \"-screen 0 1280x720x24\")\n";
        return 0;
    }
    // The benchmark measures frames, not the display's refresh.
    setenv("SDL_RENDER_VSYNC", "0", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (const char* d = std::getenv("ML_RENDER_DRIVER"); d && *d) setenv("SDL_RENDER_DRIVER", d, 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    current.reset();
    benchmark::Shutdown();
    return 0;
}
