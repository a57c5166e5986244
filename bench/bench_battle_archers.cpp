// The battle's own step with archers in the mix, headless: N units (figures from the committed
// rigs, every component of a battle unit) on the five rows, one in three an archer, the rest
// infantry with some cavalry; the human half walks in from the right, the enemy half from the
// left. They meet; the archers stand behind the melee and shoot over it (their radius raised to
// reach the enemy's ranks), so hundreds of arrows are in the air at the largest runs (health too
// high to die, so the field keeps its shape; a unit keeps its latest stuck arrows only).
//
//   BM_BattleStepArchers/N   one battle step of the controller: every unit's step (the archers'
//                            target search, the melee look-ahead), the animators with the blow and
//                            release moments, the blows, and every arrow in flight with its hits;
//                            per_unit = its time / N; arrows in flight and
//                            idle in the pool at the end
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "battle/archer.h"
#include "battle/arrow.h"
#include "battle/battle_data.h"
#include "battle/battle_field.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "tech/tech_data.h"
#include "tech/unit_figure.h"

namespace {

using namespace platform;

struct Field {
    std::unique_ptr<Engine> engine;
    battle::FieldData data;
    std::array<tech::UnitBase, battle::kTypeCount> units{};
    tech::RigManifest rigs;
    battle::TacticMaster* tm = nullptr;
    battle::ArrowPool* arrows = nullptr;

    explicit Field(int n) {
        const std::string dir = ML_DATA_DIR;
        data = battle::LoadFieldData(dir + "/battle/field.json");
        units = tech::LoadUnitBases(dir + "/tech/units.json");
        rigs = tech::LoadRigManifest(dir + "/units/rigs.json");
        auto b = std::make_unique<HeadlessBackend>(Vec2{1920, 1080}, 1.0f / 60);
        engine = std::make_unique<Engine>(std::move(b), 1, std::filesystem::path{}, std::filesystem::path{});
        engine->SetLogQuiet(true);
        Scene& s = engine->NewScene("Battle");
        tm = &battle::BuildBattleField(s, {&data, &units, &rigs, nullptr, nullptr});
        arrows = s.FindObjectOfType<battle::ArrowPool>(true);
        tm->BattleField->SetActive(true);
        engine->Frame();
        tm->BattleSpeed = 0;
        // A field wide enough for every unit of the largest run.
        tm->CoofWH = 1.778f * 12;
        for (int i = 0; i < n; ++i) {
            const bool human = i % 2 == 0;
            const int k = i / 2;
            const int row = k % battle::kRowCount;
            const int rank = k / battle::kRowCount;
            // Every third rank archers (behind the melee in front of them), the rest infantry
            // with some cavalry.
            const int type = rank % 3 == 1 ? 1 : ((k * 7) % 3 == 2 ? 2 : 0);
            const float x = (human ? 1.0f : -1.0f) * (2 + rank * 1.6f);
            const auto& list = human ? tm->PrefabsWarriorList : tm->PrefabsEnemyWarriorList;
            GameObject& o = s.Instantiate(list[type], {x, static_cast<float>(tm->ArrayLevelY[row]) - 0.5f, 0});
            auto* h = o.GetComponent<battle::SoldierHealth>();
            h->LevelInx = row;
            h->Health = h->HealthFull = 1e9f;
            // Long bows: every archer reaches over the melee in front of it, so hundreds of
            // arrows are in the air at the largest runs.
            if (auto* a = o.GetComponent<battle::MoveArcher>()) a->RangeAttackRadius = 40;
            tm->AddSoldier(row, human ? 1 : 2, type, &o);
        }
        engine->Frame();
        // Warm up: the two sides meet, the archers close in and the volleys fill the air.
        for (int i = 0; i < 600; ++i) {
            tm->BattleStep(Scene::kFixedStep);
            if (i % 3 == 0) engine->Frame();
        }
    }
};

void BM_BattleStepArchers(benchmark::State& state) {
    Field f(static_cast<int>(state.range(0)));
    // Frames between the timed steps let the short-lived effects go, as they do in play; the
    // controller's own clock is stopped so that a frame steps nothing.
    f.tm->BattleSpeed = 0;
    int i = 0;
    for (auto _ : state) {
        f.tm->BattleStep(Scene::kFixedStep);
        if (++i % 3 == 0 && !std::getenv("ML_BENCH_NO_FRAMES")) {
            state.PauseTiming();
            f.engine->Frame();
            state.ResumeTiming();
        }
    }
    state.counters["per_unit"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.counters["units"] = static_cast<double>(f.tm->Units().size());
    state.counters["arrows"] = f.arrows ? static_cast<double>(f.arrows->InFlight()) : 0;
    state.counters["pooled"] = f.arrows ? static_cast<double>(f.arrows->Pooled()) : 0;
}
BENCHMARK(BM_BattleStepArchers)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
