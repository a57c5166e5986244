// Every control a finger uses is at least 48 dp: about 126 px on a 6.1-inch 2340x1080 phone, which
// is 126 reference pixels of the interface canvas at any screen size (the canvas scales by
// min(width/1920, height/1080)). Measured on the real campaign at 2340x1080 and 1024x768: the map
// (armies, provinces, end turn, next army, the side-menu button, the recruitment menu), the side
// menu (its header buttons, the skill tree's nodes and buy button) and a battle's deployment
// (boxes, row arrows and the rest of its buttons).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "battle/move_arrow.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/province.h"
#include "frontend/game.h"
#include "frontend/runner.h"
#include "frontend/script.h"
#include "lords/perks_menu.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tech/skill.h"

namespace campaign::test {
namespace {

namespace fs = std::filesystem;
using platform::Rect;
using platform::Vec2;

constexpr float kFingerReferencePx = 126;

struct Screen {
    Vec2 size;
    float MinPx() const { return kFingerReferencePx * std::min(size.x / 1920, size.y / 1080); }
};

class Phone {
public:
    explicit Phone(Vec2 screen) : screen_(screen) {
        folder = fs::temp_directory_path() / ("ml_press_area_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        auto b = std::make_unique<platform::HeadlessBackend>(screen, 1.0f / 60);
        backend = b.get();
        engine = std::make_unique<platform::Engine>(std::move(b), 5, folder, ML_DATA_DIR);
        engine->SetLogQuiet(true);
        frontend::StartCampaign(*engine, 0, 1, false, true);
        runner = std::make_unique<frontend::ScriptRunner>(*engine, *backend, "test");
        runner->Frames(2);
        gm = engine->CurrentScene()->FindObjectOfType<GameMaster>(true);
        // A new campaign opens with the tutorial over the map; these checks look at the map.
        if (gm && gm->IsTutorial) gm->CloseTutorial();
    }
    ~Phone() {
        engine.reset();
        fs::remove_all(folder);
    }
    void Run(const std::string& script) { runner->Run(frontend::ParseScript(script, "test")); }
    platform::Scene& scene() { return *engine->CurrentScene(); }

    // "what: w x h px" for every shown button on screen smaller than `minPx` either way.
    std::vector<std::string> SmallButtons(float minPx) {
        engine->UI().Layout(screen_);
        std::vector<std::string> out;
        for (auto* b : scene().FindObjectsOfType<platform::Button>()) {
            if (!b->gameObject().ActiveInHierarchy() || !b->enabled) continue;
            Rect r = b->ScreenRect();
            // The button's press area, when its art is smaller.
            if (auto* area = b->gameObject().Find("PressArea"))
                if (auto* e = area->GetComponent<platform::UIElement>(); e && e->raycastTarget) {
                    const Rect a = e->ScreenRect();
                    r = Rect{std::min(r.x, a.x), std::min(r.y, a.y), std::max(r.x + r.w, a.x + a.w) - std::min(r.x, a.x),
                             std::max(r.y + r.h, a.y + a.h) - std::min(r.y, a.y)};
                }
            const Vec2 c = r.Center();
            if (c.x < 0 || c.y < 0 || c.x >= screen_.x || c.y >= screen_.y) continue;
            ++measured;
            if (r.w + 0.5f < minPx || r.h + 0.5f < minPx)
                out.push_back(Describe("button " + b->gameObject().name, Vec2{r.w, r.h}));
        }
        return out;
    }
    // The same for the press areas of objects on the map or the field, seen by `cam`.
    std::string SmallCollider(const platform::GameObject& o, const platform::Camera& cam, float minPx) {
        std::string out;
        for (auto* col : o.GetComponentsInChildren<platform::Collider2D>()) {
            const Rect w = col->WorldBounds();
            const float pxPerUnit = screen_.y / (2 * cam.orthoSize);
            const Vec2 px{w.w * pxPerUnit, w.h * pxPerUnit};
            ++measured;
            if (px.x + 0.5f < minPx || px.y + 0.5f < minPx) out = Describe(o.name, px);
        }
        return out;
    }
    static std::string Describe(const std::string& what, Vec2 px) {
        return what + ": " + std::to_string(static_cast<int>(px.x)) + " x " + std::to_string(static_cast<int>(px.y)) +
               " px";
    }

    Vec2 screen_;
    int measured = 0;
    fs::path folder;
    platform::HeadlessBackend* backend = nullptr;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<frontend::ScriptRunner> runner;
    GameMaster* gm = nullptr;
};

class PressAreas : public ::testing::TestWithParam<Vec2> {};

TEST_P(PressAreas, MapAndMenusFitAFinger) {
    const Screen s{GetParam()};
    Phone p(s.size);
    std::vector<std::string> small;
    auto add = [&](std::vector<std::string> v) { small.insert(small.end(), v.begin(), v.end()); };

    // The map at the zoom a campaign opens with: armies, provinces, the corner buttons.
    const auto* cam = p.engine->MainCamera();
    ASSERT_NE(cam, nullptr);
    for (auto* a : p.scene().FindObjectsOfType<Army>())
        if (auto m = p.SmallCollider(a->gameObject(), *cam, s.MinPx()); !m.empty()) small.push_back(m);
    for (auto* pr : p.scene().FindObjectsOfType<Province>())
        if (auto m = p.SmallCollider(pr->gameObject(), *cam, s.MinPx()); !m.empty()) small.push_back(m);
    add(p.SmallButtons(s.MinPx()));

    // The recruitment menu of the selected army.
    Army* human = nullptr;
    for (auto* a : p.scene().FindObjectsOfType<Army>())
        if (a->PlayerOwn == 1) human = a;
    ASSERT_TRUE(human && human->MyProvince);
    p.Run("press army-in " + human->MyProvince->gameObject().name + "\nwait 1 s\n");
    add(p.SmallButtons(s.MinPx()));
    p.Run("key Escape\npress empty\nwait 1 s\n");

    // The side menu and a skill's description with its buy button.
    p.Run("press side-menu\nwait 1 s\n");
    add(p.SmallButtons(s.MinPx()));
    p.Run("press node inf_drill\nwait 1 s\n");
    add(p.SmallButtons(s.MinPx()));
    p.Run("key Escape\nwait 1 s\nkey Escape\nwait 1 s\n");

    // The idle-army question.
    p.Run("key Space\n");
    add(p.SmallButtons(s.MinPx()));
    p.Run("key Escape\n");

    EXPECT_GT(p.measured, 30);
    EXPECT_TRUE(small.empty()) << ::testing::PrintToString(small);
}

TEST_P(PressAreas, BattleDeploymentFitsAFinger) {
    const Screen s{GetParam()};
    Phone p(s.size);
    auto* tm = p.scene().FindObjectOfType<battle::TacticMaster>(true);
    ASSERT_NE(tm, nullptr);
    Army* mine = nullptr;
    Army* enemy = nullptr;
    for (auto* a : p.scene().FindObjectsOfType<Army>()) (a->PlayerOwn == 1 ? mine : enemy) = a;
    ASSERT_TRUE(mine && enemy);
    p.gm->Parts().SM->ScriptableObjList[1]->NumBattles = 1;  // past the first battle's lesson
    tm->StartBattle(mine, enemy, 0);
    p.runner->Frames(120);
    ASSERT_NE(tm->Phase, battle::BattlePhase::Idle);

    std::vector<std::string> small = p.SmallButtons(s.MinPx());
    int arrows = 0;
    const platform::Camera* cam = tm->Parts().Camera ? tm->Parts().Camera : p.engine->MainCamera();
    for (auto* a : p.scene().FindObjectsOfType<battle::Arrow>()) {
        ++arrows;
        if (auto m = p.SmallCollider(a->gameObject(), *cam, s.MinPx()); !m.empty()) small.push_back(m);
    }
    EXPECT_GT(arrows, 0);
    EXPECT_TRUE(small.empty()) << ::testing::PrintToString(small);
}

// The results panel's OK and, after a won automatic battle whose lord reached a level, the perks
// menu's two offers and OK.
TEST_P(PressAreas, ResultsAndPerksMenusFitAFinger) {
    const Screen s{GetParam()};
    Phone p(s.size);
    auto* tm = p.scene().FindObjectOfType<battle::TacticMaster>(true);
    auto* perks = p.scene().FindObjectOfType<lords::PerksMenu>(true);
    ASSERT_TRUE(tm && perks);
    Army* mine = nullptr;
    Army* enemy = nullptr;
    for (auto* a : p.scene().FindObjectsOfType<Army>()) (a->PlayerOwn == 1 ? mine : enemy) = a;
    ASSERT_TRUE(mine && enemy);
    mine->UnitsList.assign(30, 2);
    p.gm->SetCurrentArmy(mine);
    p.gm->PlayerMoneyList[1] = 5000;
    p.gm->RecruitLord();
    enemy->UnitsList.assign(20, 0);
    tm->StartAutoBatle(mine, enemy);
    p.runner->Frames(60 * 3);
    ASSERT_EQ(tm->Phase, battle::BattlePhase::Menu);
    std::vector<std::string> small = p.SmallButtons(s.MinPx());
    const int results = p.measured;
    p.Run("press button BattleOk\n");
    for (int i = 0; i < 60 * 5 && !perks->_isPerkActive; ++i) p.runner->Frames(1);
    ASSERT_TRUE(perks->_isPerkActive) << "the lord's level offers a perk";
    const std::vector<std::string> more = p.SmallButtons(s.MinPx());
    small.insert(small.end(), more.begin(), more.end());
    EXPECT_GE(results, 1);
    EXPECT_GE(p.measured - results, 3);
    EXPECT_TRUE(small.empty()) << ::testing::PrintToString(small);
}

INSTANTIATE_TEST_SUITE_P(Screens, PressAreas, ::testing::Values(Vec2{2340, 1080}, Vec2{1024, 768}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.y));
                         });

}  // namespace
}  // namespace campaign::test
