// The campaign scene built from the real data files, driven through the engine's input.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/line.h"
#include "campaign/map_data.h"
#include "campaign/province.h"
#include "frontend/campaign_scene.h"
#include "frontend/level_manager.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace campaign::test {
namespace {

using platform::Vec2;

// Drives the whole campaign scene without a window. Load builds an engine over a headless backend,
// loads the scene from the data directory and leaves its GameMaster in gm; the tests then read
// that state or send pointer events through Press. Without a Choice no level manager is created
// and the scene opens on map 0. The engine owns the backend and the scene, so the fixture's raw
// pointers, and any object found in a scene, are good only until TearDown or the next Load. A
// second, parameterised suite checks the layout at several screen sizes.
struct Choice {
    int map, color;
};

class CampaignScene : public ::testing::Test {
protected:
    // Returns void because gtest's ASSERT macros need it. Every test calls Load before it touches
    // gm, backend or scene().
    void Load(std::optional<Choice> choice = std::nullopt, Vec2 screen = {1920, 1080}) {
        auto b = std::make_unique<platform::HeadlessBackend>(screen, 1.0f / 60);
        // Taken before the move below hands the backend to the engine; Press needs it later to
        // push events.
        backend = b.get();
        engine = std::make_unique<platform::Engine>(std::move(b), 3, "", ML_DATA_DIR);
        engine->SetLogQuiet(true);
        RegisterCampaignScene(*engine);
        engine->NewScene("StartScene");
        // The level manager has to stand in the start scene before the campaign scene loads, or
        // the chosen map and colour would come too late for the armies.
        if (choice) frontend::CreateLevelManager(*engine->CurrentScene(), 1, choice->map, choice->color);
        engine->LoadSceneNow(kCampaignSceneName);
        engine->Frame();
        engine->Frame();
        gm = engine->CurrentScene()->FindObjectOfType<GameMaster>();
        // When no GameMaster turns up, the last log line is printed as the likely reason; back()
        // on an empty log would be undefined, hence the test first.
        ASSERT_NE(gm, nullptr) << (engine->LogLines().empty() ? "" : engine->LogLines().back());
        // A new campaign opens with the tutorial; these tests look at the map behind it.
        gm->CloseTutorial();
    }
    // The tests that loop over maps also call this by hand. A second reset of an empty pointer
    // does nothing, so gtest's own call afterwards is fine. The pointers backend and gm are not
    // cleared and may be used again only after another Load.
    void TearDown() override { engine.reset(); }
    platform::Scene& scene() { return *engine->CurrentScene(); }
    // Takes screen pixels, so map positions go through ScreenOf first. A frame runs between down
    // and up, so the press and the release are handled in separate frames. The same event object
    // is pushed three times, which keeps the position equal for all of them.
    void Press(Vec2 px) {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::PointerMove;
        e.position = px;
        backend->Push(e);
        e.type = platform::InputEvent::Type::PointerDown;
        backend->Push(e);
        engine->Frame();
        e.type = platform::InputEvent::Type::PointerUp;
        backend->Push(e);
        engine->Frame();
    }
    // The human player is owner 1, whatever colour was chosen. Gives the first army found, or null
    // when there is none, so callers assert on it.
    Army* HumanArmy() {
        for (auto* a : scene().FindObjectsOfType<Army>())
            if (a->PlayerOwn == 1) return a;
        return nullptr;
    }
    Vec2 ScreenOf(Vec2 world) { return engine->MainCamera()->WorldToScreen(world); }

    // Not owned: the engine holds the backend, and it dies with it.
    platform::HeadlessBackend* backend = nullptr;
    std::unique_ptr<platform::Engine> engine;
    GameMaster* gm = nullptr;
};

TEST_F(CampaignScene, StartedOnItsOwnShowsMapZeroWithItsArmies) {
    Load();
    ASSERT_EQ(gm->Parts().MapList.size(), 3u);
    EXPECT_TRUE(gm->Parts().MapList[0]->ActiveSelf());
    EXPECT_FALSE(gm->Parts().MapList[1]->ActiveSelf());
    EXPECT_FALSE(gm->Parts().MapList[2]->ActiveSelf());
    EXPECT_EQ(scene().FindObjectsOfType<Province>().size(), 20u);
    EXPECT_EQ(scene().FindObjectsOfType<Army>(true).size(), 5u) << "placed armies of other maps are gone";
    Army* human = HumanArmy();
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->gameObject().name, "Army Kestmere 0");
    EXPECT_EQ(human->MyProvince->gameObject().name, "Kestmere");
    // Provinces held over provinces on the map: the human starts with 1 of the 20 counted above.
    EXPECT_EQ(gm->Parts().TextNumProv->text, "1/20");
    EXPECT_EQ(gm->Parts().TextNumTurn->text, "A.D 1184");
    // With a single province held, the income shown is just that province's. PlainText leaves out
    // the colour tags that the text itself carries.
    EXPECT_EQ(gm->Parts().TextCoins->PlainText(), "+" + std::to_string(human->MyProvince->MoneyIncome));
    for (auto* a : scene().FindObjectsOfType<Army>()) {
        EXPECT_NE(a->MyProvince, nullptr) << a->gameObject().name;
        EXPECT_EQ(a->MyProvince->PlayerOwn, a->PlayerOwn);
    }
}

TEST_F(CampaignScene, ChosenMapAndColourTakeEffectBeforeTheArmiesRegister) {
    Load(Choice{1, 3});
    EXPECT_EQ(gm->MapInx, 1);
    EXPECT_FALSE(gm->Parts().MapList[0]->ActiveSelf());
    EXPECT_TRUE(gm->Parts().MapList[1]->ActiveSelf());
    EXPECT_EQ(scene().FindObjectsOfType<Province>().size(), 30u);
    EXPECT_EQ(gm->Parts().PodlojakaObj->Position(), (platform::Vec3{0.55f, 2.46f, 0}));
    Army* human = HumanArmy();
    ASSERT_NE(human, nullptr);
    // The map file keeps the owners as placed, while the scene exchanges players 1 and 3 for this
    // choice. The army the file gives to owner 3 must therefore be the one now owned by player 1.
    // If the file had no such army the name would stay empty and the comparison would fail.
    std::string placedAsThree;
    for (const auto& a : LoadMapData(std::string(ML_DATA_DIR) + "/maps/map1.json").armies)
        if (a.owner == 3) placedAsThree = a.province;
    EXPECT_EQ(human->MyProvince->gameObject().name, placedAsThree) << "the faction placed with colour 3";
    EXPECT_EQ(human->MyProvince->PlayerOwn, 1);
    // Slot 1 belongs to the human player, and after the exchange it holds library colour 3.
    EXPECT_EQ(gm->PlayerColor[1], gm->Parts().PlayerColorLibrary[3]);
    EXPECT_EQ(gm->Parts().Flag->color, gm->Parts().PlayerColorLibrary[3]);
}

TEST_F(CampaignScene, TheSoundSwitchMutesAndRestores) {
    Load();
    auto* switchObj = scene().FindByName("SoundOnOff");
    ASSERT_NE(switchObj, nullptr);
    auto* img = switchObj->GetComponent<platform::Image>();
    const float start = engine->Audio().MasterVolume();
    // A scene that started silent would make the mute check below pass without proving anything.
    ASSERT_GT(start, 0);
    Press(img->ScreenRect().Center());
    EXPECT_EQ(engine->Audio().MasterVolume(), 0);
    EXPECT_EQ(img->sprite, "ui/sound_off");
    EXPECT_EQ(gm->Selection().CurrentArmy, nullptr) << "the press stays on the interface";
    Press(img->ScreenRect().Center());
    EXPECT_EQ(engine->Audio().MasterVolume(), start);
    EXPECT_EQ(img->sprite, "ui/sound_on");
}

// Strict comparisons, so rectangles that only share an edge do not overlap: with a from x 0 to 10
// and b starting at 10, the test 10 < 10 fails. Both must be in the same units.
bool Overlap(const platform::Rect& a, const platform::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every province's income plate stays clear of the other plates and of everything an army draws
// (icon, counts, lord badge), with the armies standing where each map places them.
TEST_F(CampaignScene, IncomeLabelsStayClearOfEachOtherAndOfTheArmies) {
    for (int map : {0, 1, 2}) {
        Load(Choice{map, 1});
        std::vector<std::pair<std::string, platform::Rect>> plates;
        for (auto* p : scene().FindObjectsOfType<Province>()) {
            auto* panel = p->CanvasMoney->Find("FollowingCanvas/Canvas/ArmyPanel/InfPanel");
            ASSERT_NE(panel, nullptr);
            // These plates sit on the map, and their rectangles are treated as world units: they
            // are compared with the sprites' WorldBounds below.
            plates.emplace_back(p->gameObject().name, panel->GetComponent<platform::Image>()->ScreenRect());
        }
        // Starting j after i compares each pair once and never a plate with itself.
        for (size_t i = 0; i < plates.size(); ++i)
            for (size_t j = i + 1; j < plates.size(); ++j)
                EXPECT_FALSE(Overlap(plates[i].second, plates[j].second))
                    << "map " << map << ": " << plates[i].first << " and " << plates[j].first;
        for (auto* a : scene().FindObjectsOfType<Army>()) {
            a->UnitsList.push_back(3);  // show the lord badge too
            // The unit was added straight to the list, so the army's display has to be brought up
            // to date by hand.
            a->UpdateArmyStrenght();
            std::vector<platform::Rect> parts;
            for (auto* sp : a->gameObject().GetComponentsInChildren<platform::Sprite>(false))
                parts.push_back(sp->WorldBounds());
            for (auto* img : a->gameObject().GetComponentsInChildren<platform::Image>(false))
                parts.push_back(img->ScreenRect());
            // With too few rectangles collected, the loops below would pass without having checked
            // the army.
            ASSERT_GT(parts.size(), 3u);
            for (const auto& [name, plate] : plates)
                for (const auto& part : parts)
                    EXPECT_FALSE(Overlap(plate, part)) << "map " << map << ": " << a->gameObject().name
                                                       << " covers the income of " << name;
        }
        // Ends this scene before the next map loads. Load alone would construct the new engine
        // while the old one was still alive.
        TearDown();
    }
}

TEST_F(CampaignScene, FirstIncomeComesFromTheChosenMap) {
    const auto cfg = LoadCampaignConfig(std::string(ML_DATA_DIR) + "/campaign.json");
    for (int map : {0, 1, 2}) {
        Load(Choice{map, 1});
        const auto data = LoadMapData(std::string(ML_DATA_DIR) + "/maps/map" + std::to_string(map) + ".json");
        // The expected income is summed from the map file, not read from the scene. Colour 1
        // exchanges nothing, so owner 1 in the file is the human player.
        int income = 0;
        for (const auto& p : data.provinces)
            if (p.owner == 1) income += p.income;
        // Starting treasury plus one income: 100 with provinces of 20 and 10 would give 130.
        EXPECT_EQ(gm->PlayerMoneyList[1], cfg.PlayerMoneyList[1] + income) << "map " << map;
        TearDown();
    }
}

TEST_F(CampaignScene, PressingTheHumanArmyShowsItsMovesAndEndTurnCyclesThePlayers) {
    Load();
    Army* human = HumanArmy();
    ASSERT_NE(human, nullptr);
    Press(ScreenOf(human->gameObject().Position().xy()));
    ASSERT_EQ(gm->Selection().CurrentArmy, human);
    // One line is drawn to each neighbouring province.
    EXPECT_EQ(gm->Selection().LineList.size(), human->MyProvince->Neighbours.size());

    // March to an empty neighbour and take it.
    Province* target = nullptr;
    // There is no break, so the last neighbour without an army is taken. It has to be empty so
    // that the march ends in a capture and not a battle.
    for (auto* n : human->MyProvince->Neighbours)
        if (n->ArmyList.empty()) target = n;
    ASSERT_NE(target, nullptr);
    Press(ScreenOf(target->CenterPosition().xy()));
    // Stops as soon as the army has arrived. The limit of 600 frames keeps a march that never ends
    // from hanging the test; the next check fails instead.
    for (int i = 0; i < 600 && human->IsMove; ++i) engine->Frame();
    EXPECT_EQ(human->MyProvince, target);
    EXPECT_EQ(target->PlayerOwn, 1);
    // The province the army left stays in the human player's hands, so the count goes from 1 to 2.
    EXPECT_EQ(gm->Parts().TextNumProv->text, "2/20");

    auto* button = scene().FindByName("EndTurn")->GetComponent<platform::Button>();
    const auto r = button->ScreenRect();
    EXPECT_FALSE(gm->Parts().TurnBanner->ActiveInHierarchy()) << "no banner in the human turn";
    Press(r.Center());
    // While a computer player moves, the banner under the status bar names it.
    for (int i = 0; i < 60 && gm->Player == 1; ++i) engine->Frame();
    ASSERT_EQ(gm->Player, 2);
    EXPECT_TRUE(gm->Parts().TurnBanner->ActiveInHierarchy());
    EXPECT_EQ(gm->Parts().TextTurnBanner->text, "The Tower lord's turn (computer)");
    // Every computer turn takes its 0.72 s.
    for (int i = 0; i < 600 && (gm->Player != 1 || gm->NumTurn == 0); ++i) engine->Frame();
    EXPECT_EQ(gm->Player, 1);
    EXPECT_EQ(gm->NumTurn, 1);
    // The year is 1184 plus the turn number, here 1184 + 1.
    EXPECT_EQ(gm->Parts().TextNumTurn->text, "A.D 1185");
    EXPECT_FALSE(human->IsMadeHisMove);
    EXPECT_FALSE(gm->Parts().TurnBanner->ActiveInHierarchy()) << "gone when the turn is back";
}

// Adds a screen size as the test parameter to the fixture above; each test passes it to Load.
class CampaignLayout : public CampaignScene, public ::testing::WithParamInterface<Vec2> {};

TEST_P(CampaignLayout, StatusBarAndEndTurnStayWholeOnScreen) {
    const Vec2 screen = GetParam();
    Load(std::nullopt, screen);
    const platform::Rect full{0, 0, screen.x, screen.y};
    for (const char* name : {"StatusBar", "EndTurn"}) {
        auto* el = scene().FindByName(name)->GetComponent<platform::UIElement>();
        const auto r = el->ScreenRect();
        // Two opposite corners inside the screen mean that the whole rectangle is inside.
        EXPECT_TRUE(full.Contains({r.x, r.y}) && full.Contains({r.x + r.w, r.y + r.h})) << name;
        // An element of no width would pass the corner test as well.
        EXPECT_GT(r.w, 0) << name;
    }
    const auto bar = scene().FindByName("StatusBar")->GetComponent<platform::UIElement>()->ScreenRect();
    // Pixels count downwards from the top; on a screen 1080 high the bar must begin above 54.
    EXPECT_LT(bar.y, screen.y * 0.05f) << "along the top edge";
}

// In the opening view no control lies over the human army or its province's income label. The
// sound switch is left out: it is moving into the side menu.
TEST_P(CampaignLayout, NoControlCoversTheHumanArmyOrItsIncomeInTheOpeningView) {
    const Vec2 screen = GetParam();
    Load(std::nullopt, screen);
    const auto* cam = engine->MainCamera();
    const auto* sound = scene().FindByName("SoundOnOff");
    // Gives the name of a control lying over a world point, or an empty string when there is none.
    auto coveredAt = [&](Vec2 world) -> std::string {
        const Vec2 px = cam->WorldToScreen(world);
        // A point outside the screen cannot be covered by a control.
        if (px.x < 0 || px.y < 0 || px.x > screen.x || px.y > screen.y) return "";
        // Goes through all the hits and not just the first, because a skipped sound switch may lie
        // over another control that does count.
        for (auto* el : engine->UI().RaycastAll(px)) {
            bool underSwitch = false;
            // Climbs through the parents so that the switch's own children are left out too.
            for (const auto* o = &el->gameObject(); o; o = o->Parent()) underSwitch |= o == sound;
            if (!underSwitch) return el->gameObject().name;
        }
        return "";
    };
    auto check = [&](const platform::Rect& r, const std::string& what) {
        // Samples nine points: the corners, the middles of the edges and the centre.
        const float xs[] = {r.x, r.x + r.w / 2, r.x + r.w}, ys[] = {r.y, r.y + r.h / 2, r.y + r.h};
        for (float x : xs)
            for (float y : ys) {
                const std::string by = coveredAt({x, y});
                EXPECT_EQ(by, "") << what << " is covered at " << screen.x << "x" << screen.y;
            }
    };
    Army* human = HumanArmy();
    ASSERT_NE(human, nullptr);
    for (auto* sp : human->gameObject().GetComponentsInChildren<platform::Sprite>(false))
        check(sp->WorldBounds(), "the human army");
    for (auto* img : human->gameObject().GetComponentsInChildren<platform::Image>(false))
        check(img->ScreenRect(), "the human army's counts");
    auto* panel = human->MyProvince->CanvasMoney->Find("FollowingCanvas/Canvas/ArmyPanel/InfPanel");
    check(panel->GetComponent<platform::Image>()->ScreenRect(), "the income of its province");
}

// From 4:3 (1024x768) through wide screens to an upright 1080x2340. Both layout tests run for each
// of the five sizes, ten runs in all.
INSTANTIATE_TEST_SUITE_P(Aspects, CampaignLayout,
                         ::testing::Values(Vec2{1024, 768}, Vec2{1920, 1080}, Vec2{2520, 1080}, Vec2{2340, 1080},
                                           Vec2{1080, 2340}));

}  // namespace
}  // namespace campaign::test
