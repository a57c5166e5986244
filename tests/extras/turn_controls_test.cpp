// The next-army button and Tab, and the idle-army warning, in scripted games on the real map 0.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "ai/ai.h"
#include "campaign/army.h"
#include "campaign/camera_drag.h"
#include "campaign/game_master.h"
#include "campaign/idle_warning.h"
#include "campaign/next_army.h"
#include "campaign/province.h"
#include "frontend/dump.h"
#include "frontend/game.h"
#include "frontend/runner.h"
#include "frontend/script.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/render.h"

namespace campaign::test {
namespace {

namespace fs = std::filesystem;

// A new game on map 0 with the warning as a player starts it; computer players only pass.
class Game {
public:
    // The folder name holds only the process id, so each Game of a run uses the same folder. It is
    // emptied first so that no save from an earlier test is found. For the same reason two Games
    // must not be alive at once: the second would delete the first one's data.
    explicit Game(bool idleWarning = true, platform::Vec2 screen = {1920, 1080}) {
        folder = fs::temp_directory_path() / ("ml_turn_controls_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        auto b = std::make_unique<platform::HeadlessBackend>(screen, 1.0f / 60);
        // The raw pointer is taken before the move, because b is empty once the engine owns the
        // backend. It is valid only as long as the engine lives.
        backend = b.get();
        engine = std::make_unique<platform::Engine>(std::move(b), 11, folder, ML_DATA_DIR);
        engine->SetLogQuiet(true);
        frontend::StartCampaign(*engine, 0, 1, false, idleWarning);
        runner = std::make_unique<frontend::ScriptRunner>(*engine, *backend, "test");
        runner->Frames(2);
        gm = engine->CurrentScene()->FindObjectOfType<GameMaster>(true);
        // A new campaign opens with the tutorial, which holds the turn until it is closed.
        if (gm->IsTutorial) gm->CloseTutorial();
        engine->CurrentScene()->FindObjectOfType<ai::AI>(true)->Passive = true;
        warning = engine->CurrentScene()->FindObjectOfType<IdleWarning>(true);
        next = engine->CurrentScene()->FindObjectOfType<NextArmy>(true);
    }
    // The engine goes first, as it was given this folder to work in. After the reset, backend, gm,
    // warning and next point at destroyed objects and must not be used here.
    ~Game() {
        engine.reset();
        fs::remove_all(folder);
    }
    void Run(const std::string& script) { runner->Run(frontend::ParseScript(script, "test")); }
    nlohmann::json Dump() { return frontend::MakeDump(*engine); }
    // The index follows creation order, so 0 is the oldest living army of the human player. Past
    // the end it gives null, which callers that dereference the result at once rely on not
    // happening.
    Army* HumanArmy(size_t i = 0) {
        auto mine = ArmiesThatCanMoveOrNot();
        return i < mine.size() ? mine[i] : nullptr;
    }
    // Only the owner and death decide: armies that have already moved stay in the list. Sorting by
    // Serial fixes the order, so the tests can compare it with the order in which Tab goes round.
    std::vector<Army*> ArmiesThatCanMoveOrNot() {
        std::vector<Army*> out;
        for (auto* a : engine->CurrentScene()->FindObjectsOfType<Army>())
            if (a->PlayerOwn == 1 && !a->IsDead()) out.push_back(a);
        std::sort(out.begin(), out.end(), [](Army* a, Army* b) { return a->Serial() < b->Serial(); });
        return out;
    }
    // A neighbour of `p` with no army in it, other than `besides`.
    Province* EmptyNeighbour(Province* p, Province* besides = nullptr) {
        // The first match in the order of Neighbours is taken. With all neighbours occupied the
        // result is null, so a test needs a home province with room around it.
        for (auto* n : p->Neighbours)
            if (n != besides && n->ArmyList.empty()) return n;
        return nullptr;
    }
    // Back to the human turn after ending it.
    void UntilHumanTurn() {
        // It returns at once if the human player is already on turn, so the turn must have been
        // ended before. The limit of 6000 frames is 100 seconds at 60 frames a second. The
        // assertion leaves only this helper; the calling test goes on with the failure recorded.
        for (int i = 0; i < 6000 && gm->Player != 1; ++i) runner->Frames(1);
        ASSERT_EQ(gm->Player, 1);
    }

    fs::path folder;
    platform::HeadlessBackend* backend = nullptr;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<frontend::ScriptRunner> runner;
    GameMaster* gm = nullptr;
    IdleWarning* warning = nullptr;
    NextArmy* next = nullptr;
};

// Two armies with their move on the second turn: the first marched out on turn one, the second
// raised at home.
struct TwoArmies : Game {
    // Where the first army starts and, once it has left, where the second is raised.
    Province* home = nullptr;
    // Where the first army marches on turn one and still stands when the constructor is done.
    Province* out = nullptr;
    TwoArmies() {
        Army* first = HumanArmy();
        home = first->MyProvince;
        out = EmptyNeighbour(home);
        // The first army marches out and spends its move, and the three seconds let it arrive.
        // Home is pressed before recruiting because the archers are to be raised there as a new
        // army, not added to the first one.
        Run("press army-in " + home->gameObject().name + "\npress province " + out->gameObject().name + "\nwait 3 s\n" +
            "press army-in " + out->gameObject().name + "\npress province " + home->gameObject().name +
            "\nwait 30 frames\npress recruit archers\nwait 30 frames\npress button EndTurn\n");
        // The first army has no move left on turn one. Only after a full round do both armies
        // count as able to move.
        UntilHumanTurn();
    }
};

// The camera cannot centre an army near the map's edge, so the army's position is first clamped to
// the camera's range. With maxZoomX at 5 and an army at x = 7, for example, the camera is expected
// at 5. The small tolerance absorbs float rounding.
bool CameraOn(Game& g, const Army& a) {
    auto* drag = g.engine->CurrentScene()->FindObjectOfType<CameraDrag>(true);
    const auto cam = drag->mycamera->gameObject().Position();
    const auto p = a.gameObject().Position();
    const float x = std::clamp(p.x, drag->minZoomX, drag->maxZoomX), y = std::clamp(p.y, drag->minZoomY, drag->maxZoomY);
    return std::abs(cam.x - x) < 1e-3f && std::abs(cam.y - y) < 1e-3f;
}

TEST(NextArmy, CyclesInCreationOrderSkipsMovedArmiesAndGreysWhenNoneLeft) {
    TwoArmies g;
    // Kept for the whole test as the expected order: mine[0] is the army that marched out, mine[1]
    // the one raised at home.
    auto mine = g.ArmiesThatCanMoveOrNot();
    ASSERT_EQ(mine.size(), 2u);
    ASSERT_EQ(ArmiesThatCanMove(*g.gm).size(), 2u);
    EXPECT_EQ(g.Dump()["nextArmy"]["interactable"], true);

    // Tab and the button alike, wrapping round; each selection as a press: lines and the menu.
    g.Run("key Tab\n");
    // With nothing selected, the first Tab takes the oldest army.
    EXPECT_EQ(g.gm->Selection().CurrentArmy, mine[0]);
    EXPECT_TRUE(mine[0]->IsSelected);
    EXPECT_GT(g.gm->Selection().LineList.size(), 0u);
    EXPECT_TRUE(g.Dump()["recruitMenu"]["shown"]);
    EXPECT_TRUE(CameraOn(g, *mine[0]));
    g.Run("press button NextArmy\n");
    EXPECT_EQ(g.gm->Selection().CurrentArmy, mine[1]);
    EXPECT_FALSE(mine[0]->IsSelected);
    EXPECT_TRUE(CameraOn(g, *mine[1]));
    g.Run("key Tab\n");
    // mine[1] is the last in the order, so the step after it comes back to mine[0].
    EXPECT_EQ(g.gm->Selection().CurrentArmy, mine[0]);

    // The second marches: only the first is left, whatever is selected.
    Province* to = g.EmptyNeighbour(mine[1]->MyProvince, g.out);
    // Checked here because the script below reads the province's name through this pointer.
    ASSERT_NE(to, nullptr);
    // (Deselected first: pressing the other army with one selected next door opens the exchange.)
    g.Run("press empty\npress army-in " + mine[1]->MyProvince->gameObject().name + "\npress province " + to->gameObject().name +
          "\nwait 3 s\nkey Tab\n");
    EXPECT_EQ(g.gm->Selection().CurrentArmy, mine[0]);
    g.Run("key Tab\n");
    EXPECT_EQ(g.gm->Selection().CurrentArmy, mine[0]) << "the one left stays selected";
    EXPECT_TRUE(mine[0]->IsSelected);

    // The first marches too: nothing left, the button greyed and saying so; Tab does nothing.
    g.Run("press province " + g.EmptyNeighbour(mine[0]->MyProvince, to)->gameObject().name + "\nwait 3 s\nkey Tab\n");
    // The march used up the last army's move, and the Tab after it found no other army to select.
    EXPECT_EQ(g.gm->Selection().CurrentArmy, nullptr);
    const auto d = g.Dump();
    EXPECT_EQ(d["armiesToMove"], 0);
    EXPECT_EQ(d["nextArmy"]["interactable"], false);
    EXPECT_EQ(d["nextArmy"]["allMoved"], true);
}

TEST(NextArmy, HiddenWhileTheComputerPlayersMove) {
    // The warning is off, or the press on EndTurn would open the question and the turn would stay
    // with the human player.
    Game g(false);
    EXPECT_EQ(g.Dump()["nextArmy"]["shown"], true);
    g.Run("press button EndTurn\n");
    EXPECT_NE(g.gm->Player, 1);
    EXPECT_EQ(g.Dump()["nextArmy"]["shown"], false);
    g.UntilHumanTurn();
    // UntilHumanTurn stops as soon as the player number changes. One more frame lets the button
    // catch up with it before the dump is taken.
    g.runner->Frames(1);
    EXPECT_EQ(g.Dump()["nextArmy"]["shown"], true);
}

TEST(IdleWarning, AsksOnceWithIdleArmiesByButtonOrSpace) {
    struct Case {
        const char* request;
        const char* answer;  // after the question
        bool endsTurn;
    };
    // Each row pairs a way to ask for the end of the turn with a way to answer. The first three
    // rows confirm and the last two go back, and together they cover both buttons and the keys
    // Space, Enter and Escape.
    for (const Case& c : {Case{"press button EndTurn", "press button IdleEndTurn", true},
                          Case{"key Space", "key Space", true},
                          Case{"key Space", "key Enter", true},
                          Case{"press button EndTurn", "press button IdleBack", false},
                          Case{"key Space", "key Escape", false}}) {
        SCOPED_TRACE(std::string(c.request) + " / " + c.answer);
        // A fresh game for each row: the question comes once a turn, so a shared game would have
        // used it up in the first row.
        Game g;
        g.Run(std::string(c.request) + "\n");
        auto d = g.Dump();
        // While the question is open, the turn is still the human player's.
        EXPECT_EQ(d["currentPlayer"], 1);
        EXPECT_EQ(d["idleWarning"]["shown"], true);
        EXPECT_EQ(d["idleWarning"]["question"], "1 army can still move. End the turn?");
        // Nothing under the question is pressed.
        EXPECT_THROW(g.Run("press army-in " + g.HumanArmy()->MyProvince->gameObject().name + "\n"), frontend::ScriptError);
        g.Run(std::string(c.answer) + "\n");
        EXPECT_EQ(g.warning->IsShown(), false);
        // One comparison serves both outcomes: the player has changed exactly when the answer was
        // one that ends the turn.
        EXPECT_EQ(g.gm->Player != 1, c.endsTurn);
        if (!c.endsTurn) {
            // Asked once: the next end of this turn goes through.
            g.Run(std::string(c.request) + "\n");
            EXPECT_FALSE(g.warning->IsShown());
            EXPECT_NE(g.gm->Player, 1);
        }
    }
}

TEST(IdleWarning, CountsTheIdleArmiesAndAsksAgainNextTurn) {
    TwoArmies g;
    g.Run("key Space\n");
    EXPECT_EQ(g.Dump()["idleWarning"]["question"], "2 armies can still move. End the turn?");
    // Three armies are never set up here, so the wording is asked for directly. The singular form
    // for 1 is covered by the test above.
    EXPECT_EQ(IdleWarning::Question(3), "3 armies can still move. End the turn?");
    // Answering ends the turn on which the question was already asked. The next Space falls on a
    // new turn, where that must no longer count.
    g.Run("press button IdleEndTurn\n");
    g.UntilHumanTurn();
    g.Run("key Space\n");
    EXPECT_TRUE(g.warning->IsShown()) << "a new turn asks again";
}

TEST(IdleWarning, NotAskedWhenEveryArmyHasMoved) {
    Game g;
    Province* home = g.HumanArmy()->MyProvince;
    // The player's one army spends its move, so no idle army is left to ask about. The wait lets
    // the march finish before the turn is ended.
    g.Run("press army-in " + home->gameObject().name + "\npress province " + g.EmptyNeighbour(home)->gameObject().name +
          "\nwait 3 s\npress button EndTurn\n");
    EXPECT_FALSE(g.warning->IsShown());
    EXPECT_NE(g.gm->Player, 1);
}

TEST(IdleWarning, TheSideMenuSwitchTurnsItOffAndOnForTheRun) {
    Game g;
    // The same press opens and closes the side menu, and the second after each lets it finish
    // sliding. It is closed again so that the presses that follow reach the map's own buttons.
    g.Run("press side-menu\nwait 1 s\npress button IdleWarningSwitch\npress side-menu\nwait 1 s\n");
    EXPECT_EQ(g.Dump()["idleWarning"]["enabled"], false);
    g.Run("press button EndTurn\n");
    EXPECT_FALSE(g.warning->IsShown());
    EXPECT_NE(g.gm->Player, 1);
    g.UntilHumanTurn();
    g.Run("key Space\n");
    EXPECT_NE(g.gm->Player, 1) << "still off on the next turn";
    g.UntilHumanTurn();
    // Switched on again in the same game, the question returns on the very next request.
    g.Run("press side-menu\nwait 1 s\npress button IdleWarningSwitch\npress side-menu\nwait 1 s\nkey Space\n");
    EXPECT_TRUE(g.warning->IsShown());
}

TEST(IdleWarning, ScriptedRunsStartWithoutItUnlessAsked) {
    // With no explicit setting, the warning is on for a player and off when a script is given. An
    // explicit "on" or "off" wins over both, which is why the last two checks set the opposite of
    // what the script alone would decide.
    frontend::Options o;
    EXPECT_TRUE(o.IdleWarningOn());
    o.script = "x.script";
    EXPECT_FALSE(o.IdleWarningOn());
    o.idleWarning = "on";
    EXPECT_TRUE(o.IdleWarningOn());
    o.script.clear();
    o.idleWarning = "off";
    EXPECT_FALSE(o.IdleWarningOn());
}

}  // namespace
}  // namespace campaign::test
