// A synthetic battle scene, headless: units of 16 objects and 29 components each (a collider,
// an animator, a sorting group, a shadow and 14 rig parts with sprites, 10 of them with sprite
// resolvers, and a ray point) on five rows. Every fixed step each unit casts one 25-unit
// look-ahead ray and walks a little; the five row arrows cast their short rays and one entry
// point is tested with an overlap circle.
//
// Figures (per benchmark, argument = number of units):
//   BM_FixedStep        one fixed step of the whole scene (queries and component ticks);
//                       per_unit = its time divided by the units
//   BM_StepQueries      the queries of one fixed step alone
//   BM_OneRaycast       one look-ahead ray
//   BM_ChangeThenRaycast / BM_ChangeOnly
//                       Instantiate + Destroy of one unit followed by a ray, and without the ray:
//                       the difference less BM_OneRaycast is what a change of the scene costs
//                       the next query
//   BM_DrawList         building the frame's draw list with every unit in view
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace {

using namespace platform;

constexpr float kRowY[5] = {-4, -2, 0, 2, 4};
constexpr float kSpacing = 1.0f;
constexpr float kRayLength = 25;
constexpr float kHalfWidth = 0.3f;

struct BenchSoldier : Component {
    float dir = -1;   // -1 walks toward -x (the human side), +1 toward +x
    int phase = 0;    // walks back and forth so the scene keeps its shape over a long run
    int hits = 0;
    void FixedUpdate(float) override {
        Vec3 p = gameObject().Position();
        Vec2 rayPoint{p.x + dir * (kHalfWidth + 0.1f), p.y + 0.6f};
        RaycastHit hit = engine().Physics().Raycast(rayPoint, {dir, 0}, kRayLength);
        if (hit) ++hits;
        float step = ((phase++ / 50) % 2 == 0 ? 0.005f : -0.005f) * dir;
        gameObject().localPosition.x += step;
    }
};

const char* const kParts[15] = {"body",  "head",  "armL",  "armR",  "legL",  "legR",  "weapon", "shield",
                                "helmet", "cape", "handL", "handR", "footL", "footR", "ring"};

AnimationClip RunClip() {
    AnimationClip c;
    c.name = "Run";
    c.length = 0.5f;
    c.loop = true;
    c.offsetY.keys = {{0, 0}, {0.25f, 0.05f}, {0.5f, 0}};
    c.events = {{0.25f, "Step"}};
    return c;
}

void UnitPrefab(GameObject& root) {
    root.AddComponent<BenchSoldier>();
    root.AddComponent<SortingGroup>();
    auto& box = root.AddComponent<BoxCollider2D>();
    box.size = {2 * kHalfWidth, 1.2f};
    box.offset = {0, 0.6f};
    auto& anim = root.AddComponent<Animator>();
    anim.states["Run"] = RunClip();
    anim.entryState = "Run";
    auto& shadow = root.AddComponent<Sprite>();
    shadow.sprite = "units/shadow";
    shadow.size = {0.8f, 0.2f};
    for (int i = 0; i < 14; ++i) {
        auto& part = root.scene().CreateObject(kParts[i], &root);
        part.localPosition = {0.02f * i - 0.15f, 0.08f * i, 0};
        auto& s = part.AddComponent<Sprite>();
        s.sprite = std::string("units/inf_") + kParts[i];
        s.size = {0.3f, 0.3f};
        s.order = 10 + i;
        if (i < 10) {
            auto& r = part.AddComponent<SpriteResolver>();
            r.category = kParts[i];
        }
    }
    root.scene().CreateObject("RayPoint", &root).localPosition = {-(kHalfWidth + 0.1f), 0.6f, 0};
}

struct Battle {
    std::unique_ptr<Engine> engine;
    std::vector<BenchSoldier*> soldiers;
    Scene& scene() { return *engine->CurrentScene(); }

    explicit Battle(int units) {
        auto b = std::make_unique<HeadlessBackend>(Vec2{1920, 1080}, 1.0f / 60);
        engine = std::make_unique<Engine>(std::move(b), 1, std::filesystem::path{}, std::filesystem::path{});
        engine->SetLogQuiet(true);
        Scene& s = engine->NewScene("Battle");
        const int perRow = (units + 4) / 5;
        const float width = perRow * kSpacing;
        auto& cam = s.CreateObject("Camera").AddComponent<Camera>();
        cam.orthoSize = std::max(6.0f, width / 2 / (1920.0f / 1080.0f) + 1);
        for (int i = 0; i < units; ++i) {
            int row = i % 5, k = i / 5;
            float x = -width / 2 + k * kSpacing;
            auto& o = s.Instantiate(UnitPrefab, {x, kRowY[row], 0}, nullptr, "Unit");
            auto* soldier = o.GetComponent<BenchSoldier>();
            soldier->dir = k < perRow / 2 ? 1.0f : -1.0f;
            soldier->phase = k * 7;
            soldiers.push_back(soldier);
        }
        engine->Frame();  // starts
    }

    // The row arrows' entrance rays and one entry-point test, as the battle controller casts them.
    std::vector<RaycastHit> rowHits;
    std::vector<Collider2D*> overlaps;
    size_t RowQueries() {
        Physics2D ph = engine->Physics();
        ph.WithMode(Physics2D::Mode::Indexed);  // as inside a fixed step
        size_t n = 0;
        for (float y : kRowY) n += ph.RaycastAll({40, y + 0.46f}, {-1, 0}, 2.35f, rowHits);
        n += ph.OverlapCircleAll({-12.45f, kRowY[2] + 0.46f}, 0.78f, overlaps);
        return n;
    }
};

struct RowArrows : Component {
    Battle* battle = nullptr;
    void FixedUpdate(float) override { benchmark::DoNotOptimize(battle->RowQueries()); }
};

void PerUnit(benchmark::State& state) {
    state.counters["per_unit"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_FixedStep(benchmark::State& state) {
    Battle b(static_cast<int>(state.range(0)));
    b.scene().CreateObject("Arrows").AddComponent<RowArrows>().battle = &b;
    b.engine->Frame();
    for (auto _ : state) b.scene().RunFixedStep();
    PerUnit(state);
}

void BM_StepQueries(benchmark::State& state) {
    Battle b(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b.scene().SyncTransforms();  // as at the start of a fixed step
        Physics2D ph = b.engine->Physics();
        ph.WithMode(Physics2D::Mode::Indexed);
        int hits = 0;
        for (auto* s : b.soldiers) {
            Vec3 p = s->gameObject().Position();
            hits += ph.Raycast({p.x + s->dir * (kHalfWidth + 0.1f), p.y + 0.6f}, {s->dir, 0}, kRayLength) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(b.RowQueries());
    }
    PerUnit(state);
}

RaycastHit OneRay(Battle& b, size_t& i) {
    BenchSoldier* s = b.soldiers[i++ % b.soldiers.size()];
    Vec3 p = s->gameObject().Position();
    return b.engine->Physics().WithMode(Physics2D::Mode::Indexed).Raycast(
        {p.x + s->dir * (kHalfWidth + 0.1f), p.y + 0.6f}, {s->dir, 0}, kRayLength);
}

void BM_OneRaycast(benchmark::State& state) {
    Battle b(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(OneRay(b, i));
}

// Destroyed objects are freed at the end of a frame: one now and then keeps memory flat.
void ChangeLoop(benchmark::State& state, bool withRay) {
    Battle b(static_cast<int>(state.range(0)));
    size_t i = 0;
    int n = 0;
    for (auto _ : state) {
        GameObject& o = b.scene().Instantiate(UnitPrefab, {0, 30, 0}, nullptr, "Unit");
        b.scene().Destroy(o);
        if (withRay) benchmark::DoNotOptimize(OneRay(b, i));
        if (++n % 256 == 0) {
            state.PauseTiming();
            b.engine->Frame();
            state.ResumeTiming();
        }
    }
}
void BM_ChangeThenRaycast(benchmark::State& state) { ChangeLoop(state, true); }
void BM_ChangeOnly(benchmark::State& state) { ChangeLoop(state, false); }

void BM_DrawList(benchmark::State& state) {
    Battle b(static_cast<int>(state.range(0)));
    DrawList list;
    for (auto _ : state) {
        b.engine->BuildDrawList(list);
        benchmark::DoNotOptimize(list.items.size());
    }
    state.counters["items"] = static_cast<double>(b.engine->BuildDrawList().items.size());
}

#define UNITS ->Arg(50)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_FixedStep) UNITS;
BENCHMARK(BM_StepQueries) UNITS;
BENCHMARK(BM_OneRaycast) UNITS;
BENCHMARK(BM_ChangeThenRaycast) UNITS;
BENCHMARK(BM_ChangeOnly) UNITS;
BENCHMARK(BM_DrawList) UNITS;

}  // namespace

BENCHMARK_MAIN();
