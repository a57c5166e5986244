// Encoding and decoding a late-game save's 19 messages (about 20 KB).
#include <benchmark/benchmark.h>

#include "save/nrbf/nrbf.h"

namespace {

using namespace nrbf;

// Nested lists hold their elements by shared_ptr, so this moves a finished value into one; passing
// the same pointer twice puts one object in two places.
template <class T>
std::shared_ptr<T> Share(T v) { return std::make_shared<T>(std::move(v)); }

// Builds the messages from fixed formulas with no randomness, so both benchmarks work on the same
// data in every run. The armies' lists stay parallel: each pass of the army loop appends one entry
// to each of them.
std::vector<Message> LateGameSave() {
  const int provinces = 40, armies = 16, records = 5, skills = 80;
  std::vector<Message> s;
  s.push_back(Fresh<int32_t>({1, 3}));
  std::vector<int32_t> owners;
  for (int i = 0; i < provinces; ++i) owners.push_back(i % 5);
  s.push_back(Fresh(owners));
  std::vector<int32_t> armyOwn, lordOwn;
  std::vector<std::optional<std::string>> where, names;
  std::vector<std::shared_ptr<IntList>> units;
  std::vector<std::shared_ptr<FloatList>> lords;
  // Armies 0, 3, 6, 9, 12 and 15 have no lord and all point at this one empty list, so the encoder
  // meets one shared object instead of six equal ones.
  auto noLord = Share(Fresh<float>({}));
  for (int a = 0; a < armies; ++a) {
    armyOwn.push_back(1 + a % 4);
    where.push_back("Province " + std::to_string(a * 7 % provinces));
    std::vector<int32_t> u;
    // Lengths run from 8 for army 0 to 23 for army 15, before the lord's entry; the first eight
    // values are 0, 1, 2, 0, 1, 2, 0, 0.
    for (int k = 0; k < 8 + a % 17; ++k) u.push_back(k % 4 == 3 ? 0 : k % 3);
    bool lord = a % 3 != 0;
    if (lord) u.push_back(3);
    units.push_back(Share(Fresh(u)));
    lordOwn.push_back(lord ? 1 + a % 4 : -1);
    // A missing lord is the four-letter text null, not an empty optional.
    names.push_back(lord ? "Lord " + std::to_string(a) : "null");
    if (lord) {
      std::vector<float> p;
      for (int k = 0; k < 18; ++k) p.push_back(static_cast<float>(k) * 1.25f + static_cast<float>(a));
      lords.push_back(Share(Fresh(p)));
    } else {
      lords.push_back(noLord);
    }
  }
  s.push_back(Fresh(armyOwn));
  s.push_back(Fresh(where));
  s.push_back(IntListList(Fresh(units)));
  s.push_back(Fresh(lordOwn));
  s.push_back(Fresh(names));
  s.push_back(FloatListList(Fresh(lords)));
  s.push_back(Fresh<int32_t>({57, 1240, 880, 615, 990, 432}));
  std::vector<bool> active, upgrade;
  for (int i = 0; i < skills; ++i) {
    active.push_back(i % 3 == 0);
    upgrade.push_back(i % 5 == 0);
  }
  s.push_back(Fresh(active));
  s.push_back(Fresh(upgrade));
  std::vector<std::shared_ptr<FloatListList>> grants;
  std::vector<std::shared_ptr<DictList>> parts;
  std::vector<std::shared_ptr<IntList>> costs;
  std::vector<int32_t> per;
  for (int r = 0; r < records; ++r) {
    std::vector<std::shared_ptr<FloatList>> g;
    std::vector<std::shared_ptr<Dict>> d;
    for (int t = 0; t < 4; ++t) {
      g.push_back(Share(Copied<float>({0.5f * t, 0, 1.5f, 0, 2, 0.25f})));
      d.push_back(Share(FreshDict({{"Helmet", t}, {"Armor", r}, {"Shield", 1}, {"Weapon", 2}, {"Horse", t % 2}})));
    }
    grants.push_back(Share(Copied(g)));
    parts.push_back(Share(Copied(d)));
    costs.push_back(Share(Copied<int32_t>({10, 15, 30, 100})));
    per.push_back(r);
  }
  s.push_back(FloatListListList(Copied(grants)));
  s.push_back(Fresh(per));
  s.push_back(DictListList(Copied(parts)));
  // The same values 0 to 4 go in again as messages of their own.
  s.push_back(Fresh(per));
  s.push_back(Fresh(per));
  s.push_back(Fresh(per));
  s.push_back(IntListList(Copied(costs)));
  s.push_back(Fresh<int32_t>({412, 230, 15800, 960, 37}));
  return s;
}

void BM_EncodeSave(benchmark::State& state) {
  auto save = LateGameSave();
  // One encoding ahead of the timed loop supplies the size for the throughput figure.
  size_t bytes = EncodeAll(save).Value().size();
  for (auto _ : state) {
    auto b = EncodeAll(save);
    benchmark::DoNotOptimize(b.Value().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["save_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeSave);

void BM_DecodeSave(benchmark::State& state) {
  // Encoding happens once before the loop, so only decoding is timed.
  auto bytes = EncodeAll(LateGameSave()).Value();
  for (auto _ : state) {
    auto m = DecodeAll(bytes);
    benchmark::DoNotOptimize(m.Value().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["save_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeSave);

}  // namespace

BENCHMARK_MAIN();
