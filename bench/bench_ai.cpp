// The computer players: one StartAI on map 2 in a mid-game position (at least 20 armies on the
// map), and the simulator's throughput in turns per second on one core.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <set>

#include "ai/ai.h"
#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/province.h"
#include "frontend/game.h"
#include "platform/headless/headless_backend.h"
#include "sim.h"
#include "tech/skill.h"

namespace {

using campaign::Army;
using campaign::Province;

constexpr int kMidGameArmies = 24;

struct MidGame {
    std::unique_ptr<platform::Engine> engine;
    campaign::GameMaster* gm = nullptr;
    ai::AI* ai = nullptr;
    int player = 0;  // the computer player to time: the one with the most armies
};

// Map 2 after ten turn cycles of the computer players, with armies added in empty owned provinces
// until the map holds kMidGameArmies.
MidGame BuildMidGame() {
    MidGame m;
    const auto data = std::filesystem::temp_directory_path() / "ml_bench_ai";
    std::filesystem::create_directories(data);
    m.engine = std::make_unique<platform::Engine>(
        std::make_unique<platform::HeadlessBackend>(platform::Vec2{1280, 720}, 0.1f, ML_AUDIO_DIR), 4, data,
        ML_DATA_DIR);
    m.engine->SetLogQuiet(true);
    frontend::StartCampaign(*m.engine, 2, 1);
    m.engine->Frame();
    auto& s = *m.engine->CurrentScene();
    m.gm = s.FindObjectOfType<campaign::GameMaster>();
    m.ai = s.FindObjectOfType<ai::AI>();
    // A new campaign opens with the tutorial, which holds the end of the turn until it is closed.
    if (m.gm->IsTutorial) m.gm->CloseTutorial();
    for (int cycle = 0; m.gm->NumTurn < 10; ++cycle) {
        if (cycle > 100) return {};  // the turns never came round: reported by the caller
        m.gm->EndTurn();
        for (int i = 0; i < 5000 && m.gm->Player != 1; ++i) m.engine->Frame();
    }
    int armies = static_cast<int>(s.FindObjectsOfType<Army>().size());
    for (auto* p : s.FindObjectsOfType<Province>()) {
        if (armies >= kMidGameArmies) break;
        if (p->PlayerOwn < 2 || !p->ArmyList.empty()) continue;
        p->CreateArmyOnLoad(p->PlayerOwn, {0, 0, 0, 1, 1, 2, 0, 1});
        ++armies;
    }
    m.engine->Frame();  // the new armies register with their provinces
    std::map<int, int> perPlayer;
    for (auto* a : s.FindObjectsOfType<Army>()) ++perPlayer[a->PlayerOwn];
    int best = 0;
    for (const auto& [owner, n] : perPlayer)
        if (owner >= 2 && n > best) best = n, m.player = owner;
    return m;
}

// What a StartAI changes, put back between two timed calls: treasuries, the armies' compositions,
// moves and places, the armies it founded, the record's countdown.
struct Position {
    struct Kept {
        Army* army;
        std::vector<int> units;
        platform::Vec3 at;
        bool moved;
    };
    std::vector<int> money;
    std::vector<Kept> armies;
    int wait = 0;

    void Take(const MidGame& m) {
        money = m.gm->PlayerMoneyList;
        armies.clear();
        for (auto* a : m.engine->CurrentScene()->FindObjectsOfType<Army>())
            armies.push_back({a, a->UnitsList, a->gameObject().Position(), a->IsMadeHisMove});
        wait = m.gm->TechRecord(m.player)->WaitNextTechLevel;
    }
    void Restore(const MidGame& m) const {
        std::set<Army*> kept;
        for (const auto& k : armies) {
            kept.insert(k.army);
            k.army->UnitsList = k.units;
            k.army->IsMove = false;
            k.army->IsMadeHisMove = k.moved;
            k.army->gameObject().SetPosition(k.at);
        }
        for (auto* a : m.engine->CurrentScene()->FindObjectsOfType<Army>())
            if (!kept.count(a)) a->DestroyArmy();
        m.gm->PlayerMoneyList = money;
        m.gm->TechRecord(m.player)->WaitNextTechLevel = wait;
        m.gm->SetCurrentArmy(nullptr);
        m.ai->IsEndAIMove = false;  // no turn ends in the frame below
        m.engine->Frame();          // frees what was destroyed
    }
};

void BM_StartAIMidGameMap2(benchmark::State& state) {
    MidGame m = BuildMidGame();
    if (!m.player) {
        state.SkipWithError("no mid-game position: the turns never came round, or no computer player holds an army");
        return;
    }
    // The timed player's turn, as EndTurn begins it: its armies may move and it has been paid.
    m.gm->Player = m.player;
    for (auto* a : m.engine->CurrentScene()->FindObjectsOfType<Army>())
        if (a->PlayerOwn == m.player) a->IsMadeHisMove = false;
    m.gm->PlayerMoneyList[m.player] = std::max(m.gm->PlayerMoneyList[m.player], 600);
    Position start;
    start.Take(m);
    for (auto _ : state) {
        m.ai->StartAI(m.player);
        state.PauseTiming();
        start.Restore(m);
        state.ResumeTiming();
    }
    state.counters["armies"] = static_cast<double>(m.engine->CurrentScene()->FindObjectsOfType<Army>().size());
    state.counters["player_armies"] = static_cast<double>(m.ai->ArmyActive.size());
}
BENCHMARK(BM_StartAIMidGameMap2)->Unit(benchmark::kMicrosecond);

// Whole games on map 2 (set-up included) on this thread: turn cycles per second.
void BM_SimulatorTurnsMap2(benchmark::State& state) {
    sim::GameSettings s;
    s.map = 2;
    s.turns = 300;
    s.assets = ML_DATA_DIR;
    s.audio = ML_AUDIO_DIR;
    s.human = state.range(0) ? sim::Human::Ai : sim::Human::Passive;
    long turns = 0;
    int game = 0;
    for (auto _ : state) turns += sim::PlayGame(s, game++).turns;
    state.counters["turns_per_s"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
    state.counters["turns_per_game"] = static_cast<double>(turns) / game;
}
BENCHMARK(BM_SimulatorTurnsMap2)->ArgName("human_ai")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
