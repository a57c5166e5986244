#pragma once
// The synthetic battlefield the battle-step benchmarks share, headless: N units (figures from the
// committed rigs, every component of a battle unit) on the five rows, the human half walking in
// from the right, the enemy half from the left; they meet, stand behind their comrades and fight
// (health too high to die, so the field keeps its shape over the run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "battle/battle_data.h"
#include "battle/battle_field.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "tech/tech_data.h"
#include "tech/unit_figure.h"

namespace bench {

struct BattleBenchField {
    // The unit type of the k-th unit of a side standing in rank `rank` (0 = the front).
    using TypeOf = std::function<int(int k, int rank)>;
    // Called on every unit placed, before it is handed to the controller.
    using Dress = std::function<void(platform::GameObject&)>;

    std::unique_ptr<platform::Engine> engine;
    battle::FieldData data;
    std::array<tech::UnitBase, battle::kTypeCount> units{};
    tech::RigManifest rigs;
    battle::TacticMaster* tm = nullptr;

    BattleBenchField(int n, const TypeOf& typeOf, int warmUpSteps, const Dress& dress = {}) {
        using namespace platform;
        const std::string dir = ML_DATA_DIR;
        data = battle::LoadFieldData(dir + "/battle/field.json");
        units = tech::LoadUnitBases(dir + "/tech/units.json");
        rigs = tech::LoadRigManifest(dir + "/units/rigs.json");
        auto b = std::make_unique<HeadlessBackend>(Vec2{1920, 1080}, 1.0f / 60);
        b->SetDrawListsRead(false);  // the frames only let the effects go; nobody looks at them
        engine = std::make_unique<Engine>(std::move(b), 1, std::filesystem::path{}, std::filesystem::path{});
        engine->SetLogQuiet(true);
        Scene& s = engine->NewScene("Battle");
        tm = &battle::BuildBattleField(s, {&data, &units, &rigs, {}, nullptr});
        tm->Parts().BattleField->SetActive(true);
        engine->Frame();
        tm->BattleSpeed = 0;
        // A field wide enough for every unit: the last rank stands at 2 + ranks * 1.6 from the
        // middle, and the field's half-width is 12.5 field units.
        const int ranks = (n / 2 + battle::kRowCount - 1) / battle::kRowCount;
        tm->CoofWH = 1.778f * std::max(12.0f, (2 + ranks * 1.6f) / 12.5f + 1);
        for (int i = 0; i < n; ++i) {
            const bool human = i % 2 == 0;
            const int k = i / 2;
            const int row = k % battle::kRowCount;
            const int rank = k / battle::kRowCount;
            const int type = typeOf(k, rank);
            const float x = (human ? 1.0f : -1.0f) * (2 + rank * 1.6f);
            const auto& list = human ? tm->Parts().PrefabsWarriorList : tm->Parts().PrefabsEnemyWarriorList;
            GameObject& o = s.Instantiate(list[type], {x, static_cast<float>(tm->Parts().ArrayLevelY[row]) - 0.5f, 0});
            auto* h = o.GetComponent<battle::SoldierHealth>();
            h->LevelInx = row;
            h->Health = h->HealthFull = 1e9f;
            if (dress) dress(o);
            tm->AddSoldier(row, human ? 1 : 2, type, &o);
        }
        engine->Frame();
        // Warm up: the two sides meet and settle into the fight.
        for (int i = 0; i < warmUpSteps; ++i) {
            tm->BattleStep(platform::Scene::kFixedStep);
            if (i % 3 == 0) engine->Frame();
        }
    }

    // The timed loop: one battle step per iteration. Frames between the timed steps let the
    // short-lived effects go, as they do in play (ML_BENCH_NO_FRAMES leaves them out, for
    // profiling the step alone); the controller's own clock is stopped so that a frame steps
    // nothing. per_unit = the step's time / N.
    void Run(benchmark::State& state) {
        tm->BattleSpeed = 0;
        const bool frames = !std::getenv("ML_BENCH_NO_FRAMES");
        int i = 0;
        for (auto _ : state) {
            tm->BattleStep(platform::Scene::kFixedStep);
            if (++i % 3 == 0 && frames) {
                state.PauseTiming();
                engine->Frame();
                state.ResumeTiming();
            }
        }
        state.counters["per_unit"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
        state.counters["units"] = static_cast<double>(tm->Units().size());
    }
};

}  // namespace bench
