// The battle's own step with real units, headless, on the shared synthetic field
// (battle_bench_field.h): infantry with some cavalry.
//
//   BM_BattleStep/N   one battle step of the controller: every unit's look-ahead, movement,
//                     lord and formation flags, its animator with the blow moments, the blows;
//                     per_unit = its time divided by N
#include "battle_bench_field.h"

namespace {

void BM_BattleStep(benchmark::State& state) {
    bench::BattleBenchField f(
        static_cast<int>(state.range(0)), [](int k, int) { return (k * 7) % 3 == 2 ? 2 : 0; }, 400);
    f.Run(state);
}
BENCHMARK(BM_BattleStep)->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
