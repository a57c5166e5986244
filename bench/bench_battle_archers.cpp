// The battle's own step with archers in the mix, headless, on the shared synthetic field
// (battle_bench_field.h): one unit in three an archer, the rest infantry with some cavalry. The
// archers stand behind the melee and shoot over it (their radius raised to reach the enemy's
// ranks), so hundreds of arrows are in the air at the largest runs (a unit keeps its latest
// stuck arrows only).
//
//   BM_BattleStepArchers/N   one battle step of the controller: every unit's step (the archers'
//                            target search, the melee look-ahead), the animators with the blow and
//                            release moments, the blows, and every arrow in flight with its hits;
//                            per_unit = its time / N; arrows in flight and
//                            idle in the pool at the end
#include "battle/archer.h"
#include "battle/arrow.h"
#include "battle_bench_field.h"

namespace {

void BM_BattleStepArchers(benchmark::State& state) {
    // Every third rank archers (behind the melee in front of them), the rest infantry with some
    // cavalry. Long bows: every archer reaches over the melee in front of it. The warm-up lets
    // the archers close in and the volleys fill the air.
    bench::BattleBenchField f(
        static_cast<int>(state.range(0)),
        [](int k, int rank) { return rank % 3 == 1 ? 1 : ((k * 7) % 3 == 2 ? 2 : 0); }, 600,
        [](platform::GameObject& o) {
            if (auto* a = o.GetComponent<battle::MoveArcher>()) a->RangeAttackRadius = 40;
        });
    auto* arrows = f.engine->CurrentScene()->FindObjectOfType<battle::ArrowPool>(true);
    f.Run(state);
    state.counters["arrows"] = arrows ? static_cast<double>(arrows->InFlight()) : 0;
    state.counters["pooled"] = arrows ? static_cast<double>(arrows->Pooled()) : 0;
}
BENCHMARK(BM_BattleStepArchers)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
