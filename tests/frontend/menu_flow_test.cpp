// The game from its main menu, played through presses: the map and flag choice, the background
// load, the tutorial, the end of a campaign and the exchange of soldiers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ai.h"
#include "campaign/army.h"
#include "campaign/change_menu.h"
#include "campaign/game_master.h"
#include "campaign/idle_warning.h"
#include "campaign/province.h"
#include "campaign/side_menu.h"
#include "frontend/dump.h"
#include "frontend/game.h"
#include "frontend/level_manager.h"
#include "frontend/runner.h"
#include "frontend/start_scene.h"
#include "lords/lord_global.h"
#include "lords/lord_master.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "save/save_system.h"
#include "tech/skill_arr.h"

namespace {

namespace fs = std::filesystem;
using campaign::Army;
using campaign::GameMaster;
using campaign::Province;
using nlohmann::json;
using platform::Vec2;

// Drives one engine from the main menu on, with its own data folder. Tests press buttons through
// Run, read the result through Dump or the live objects, and use the Until helpers to get past the
// loading of a campaign.
class Front {
public:
    // The folder is built from the name and the process id, so two tests with different names do
    // not see each other's saves. With keepFolder the contents survive, which is how a second
    // Front with the same name continues what the first one saved.
    explicit Front(const std::string& name, Vec2 screen = {1920, 1080}, bool keepFolder = false,
                   const frontend::CampaignSettings& settings = {}) {
        folder = fs::temp_directory_path() / ("ml_front_" + name + "_" + std::to_string(::getpid()));
        // This must come before StartMenu: a save left here would make the menu offer to continue
        // it.
        if (!keepFolder) fs::remove_all(folder);
        fs::create_directories(folder);
        auto b = std::make_unique<platform::HeadlessBackend>(screen, 1.0f / 60);
        // Taken before the move, after which b is empty and the engine owns the backend.
        backend = b.get();
        engine = std::make_unique<platform::Engine>(std::move(b), 9, folder, ML_DATA_DIR);
        engine->SetLogQuiet(true);
        frontend::StartMenu(*engine, settings);
        runner = std::make_unique<frontend::ScriptRunner>(*engine, *backend, name);
        runner->Frames(1);
    }
    // The folder is left on disk on purpose, because a later Front may open it again. Tests that
    // care remove it themselves.
    ~Front() { engine.reset(); }

    void Run(const std::string& script) { runner->Run(frontend::ParseScript(script, "test")); }
    json Dump() const { return frontend::MakeDump(*engine); }
    platform::Scene& S() const { return *engine->CurrentScene(); }
    // Looked up at each call, because a change of scene replaces the controller. A pointer kept
    // from an earlier campaign must not be used after the return to the menu.
    GameMaster* GM() const { return S().FindObjectOfType<GameMaster>(true); }
    // The whole line has to match, so part of a log line is not found.
    bool Logged(const std::string& line) const {
        const auto& l = engine->LogLines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    // Frames until the campaign has started (its controller's start-up ran); the highest value the
    // loading bar showed meanwhile. Then, as in every scripted run, the computer players only pass
    // and turns end without the question about idle armies.
    float UntilCampaign() {
        // The overrides below are set only after the start-up, because the objects they change
        // belong to the campaign's scene and do not exist in the menu. A test of the run's own
        // settings must call UntilStarted instead.
        const float highest = UntilStarted();
        if (auto* ai = S().FindObjectOfType<ai::AI>(true)) ai->Passive = true;
        campaign::SetIdleWarning(S(), false);
        return highest;
    }
    float UntilStarted() {
        // The start value of -1 lies below anything the bar shows, so a caller checking for at
        // least 7 also notices when the loading screen never appeared.
        float highest = -1;
        // At most 600 frames, ten seconds of game time. Running out is not reported here: the
        // caller has to check the scene or the controller afterwards.
        for (int i = 0; i < 600; ++i) {
            if (auto* lm = S().FindObjectOfType<frontend::LevelManager>(); lm && lm->_sliderBar && lm->_loadCanvas &&
                                                                          lm->_loadCanvas->ActiveInHierarchy())
                highest = std::max(highest, lm->_sliderBar->value);
            // The scene's name alone is not enough, since the controller exists before its
            // start-up has run. GM() is tested for null first, as the menu may still be the
            // current scene.
            if (S().Name() == "_Scene_0" && GM() && GM()->IsStarted()) break;
            runner->Frames(1);
        }
        runner->Frames(2);
        return highest;
    }
    // A new campaign through the menu on `map` with the flag of `color`.
    float NewCampaign(int map, int color) {
        // The map is pressed before the flag because choosing a map brings the default flag back;
        // the other way round the colour would be lost. For map 2 and colour 3 the names are
        // MapButton2 and Flag3.
        Run("press button NewGameButton\npress button MapButton" + std::to_string(map) + "\npress button Flag" +
            std::to_string(color) + "\npress button StartButton\n");
        return UntilCampaign();
    }
    // The first living army found, so it names a particular one only while the player has a single
    // army. It is null after the last has fallen.
    Army* HumanArmy() const {
        for (auto* a : S().FindObjectsOfType<Army>())
            if (!a->IsDead() && a->PlayerOwn == 1) return a;
        return nullptr;
    }
    // A new army of `owner` standing in `province`, started.
    Army* PlaceArmy(Province& province, int owner, std::vector<int> units) {
        auto* gm = GM();
        // The army is created under the map being played, at the province's centre.
        auto& obj = S().Instantiate(gm->Parts().ArmyPrefab, province.CenterPosition(), gm->Parts().MapList[gm->MapInx]);
        auto* army = obj.GetComponent<Army>();
        // Owner and units are set before the frame below, in which the new army starts, so its
        // start-up already sees them.
        army->PlayerOwn = owner;
        army->UnitsList = std::move(units);
        runner->Frames(1);
        return army;
    }

    fs::path folder;
    platform::HeadlessBackend* backend = nullptr;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<frontend::ScriptRunner> runner;
};

// The result points into d and goes stale as soon as d is assigned a new dump. It is null for a
// colour that is not listed, while the callers dereference it directly.
const json* FlagOf(const json& d, int color) {
    for (const auto& f : d["menu"]["flags"])
        if (f["color"] == color) return &f;
    return nullptr;
}

// --- the menu ---------------------------------------------------------------------------------

TEST(MainMenu, ContinueIsOfferedOnlyWhileASaveExists) {
    for (const bool saved : {false, true}) {
        const std::string name = saved ? "continue_saved" : "continue_none";
        fs::remove_all(fs::temp_directory_path() / ("ml_front_" + name + "_" + std::to_string(::getpid())));
        {
            // The folder must hold the file before the menu starts.
            const fs::path folder = fs::temp_directory_path() / ("ml_front_" + name + "_" + std::to_string(::getpid()));
            fs::create_directories(folder);
            // A single letter is no campaign, but whether Continue is offered depends only on the
            // file being there.
            if (saved) std::ofstream(save::SaveFilePath(folder)) << "x";
        }
        Front f(name, {1920, 1080}, /*keepFolder=*/true);
        const json d = f.Dump();
        EXPECT_EQ(d["scene"], "StartScene");
        EXPECT_EQ(d["menu"]["continueShown"], saved) << name;
        EXPECT_EQ(d["menu"]["version"], std::string("v") + platform::Engine::Version());
        // This holds for the file with rubbish in it too: the menu does not report a bad save
        // until the player tries to continue it.
        EXPECT_EQ(d["menu"]["saveError"], nullptr);
        fs::remove_all(f.folder);
    }
}

TEST(MainMenu, TitleArtIsScaledToTheScreenShape) {
    struct Case {
        Vec2 screen;
        float scale;
    };
    // The scale follows width over height, not the size in pixels. 1920x1080 (1.78) and 1024x768
    // (1.33) give 0.64, 2340x1080 (2.17) and 2400x1080 (2.22) give 0.53, and 2560x1080 (2.37)
    // gives 0.5.
    for (const Case c : {Case{{2400, 1080}, 0.53f}, Case{{1920, 1080}, 0.64f}, Case{{2560, 1080}, 0.5f},
                         Case{{1024, 768}, 0.64f}, Case{{2340, 1080}, 0.53f}}) {
        EXPECT_FLOAT_EQ(frontend::ScreenAdapter::ScaleFor(c.screen), c.scale) << c.screen.x << "x" << c.screen.y;
    }
    Front f("title_art", {2560, 1080});
    // The values above come from the bare function. This checks that the title art in the menu's
    // scene really takes its scale from it.
    EXPECT_FLOAT_EQ(f.S().FindByName("PromoArt")->localScale.x, 0.5f);
}

TEST(MainMenu, MapChoiceStartsOnMapZeroWithTheDefaultFlagAndGrowsThePressedFlag) {
    Front f("flags");
    f.Run("press button NewGameButton\nwait 1 s\n");
    json d = f.Dump();
    EXPECT_TRUE(d["menu"]["mapChoiceOpen"]);
    EXPECT_EQ(d["menu"]["mapShown"], 0);
    EXPECT_EQ(d["levelManager"]["map"], 0);
    EXPECT_EQ(d["levelManager"]["color"], 1);
    // The default flag grows without being pressed. From 0.29 to 0.38 at 0.25 a second takes 0.36
    // seconds, about 22 frames, so it is done within the second waited.
    EXPECT_GE((*FlagOf(d, 1))["scale"].get<float>(), 0.38f);
    EXPECT_FLOAT_EQ((*FlagOf(d, 3))["scale"].get<float>(), 0.29f);

    // Pressed, a flag starts from 0.29 like all the others and grows by 0.25 a second.
    f.Run("press button Flag4\n");  // the press and one frame after it
    d = f.Dump();
    const float early = (*FlagOf(d, 4))["scale"];
    // Two frames of growth give 0.29 + 0.25 * 2 / 60, about 0.298. One frame's step, about 0.004,
    // is allowed either way, so the check does not depend on whether the frame of the press
    // already counts.
    EXPECT_NEAR(early, 0.29f + 0.25f * 2 / 60, 0.25f / 60 + 1e-4f);
    for (int c : {1, 2, 3, 5}) EXPECT_FLOAT_EQ((*FlagOf(d, c))["scale"].get<float>(), 0.29f) << c;
    f.Run("wait 1 s\n");
    d = f.Dump();
    EXPECT_GE((*FlagOf(d, 4))["scale"].get<float>(), 0.38f);
    // Growth goes in steps of a frame, so the last one may pass 0.38, but by less than one step:
    // the scale stays under about 0.384.
    EXPECT_LT((*FlagOf(d, 4))["scale"].get<float>(), 0.38f + 0.25f / 60 + 1e-4f) << "it stops at the first frame at 0.38";
    EXPECT_EQ(d["levelManager"]["color"], 4);

    // Another map brings the default flag back.
    f.Run("press button MapButton2\nwait 1 s\n");
    d = f.Dump();
    EXPECT_EQ(d["menu"]["mapShown"], 2);
    EXPECT_EQ(d["levelManager"]["map"], 2);
    EXPECT_EQ(d["levelManager"]["color"], 1);
    EXPECT_FLOAT_EQ((*FlagOf(d, 4))["scale"].get<float>(), 0.29f);

    f.Run("press button BackFromMapMenu\npress button CreditsButton\n");
    d = f.Dump();
    EXPECT_FALSE(d["menu"]["mapChoiceOpen"]);
    EXPECT_TRUE(d["menu"]["creditsOpen"]);
    EXPECT_FALSE(d["menu"]["shown"]) << "the menu's buttons are hidden under the credits";
    f.Run("key Escape\n");
    EXPECT_FALSE(f.Dump()["menu"]["creditsOpen"]) << "Escape backs out of the credits";
    // The request to quit is only noted by the engine, so the scene is still there to be examined
    // after the press.
    f.Run("press button CreditsButton\npress button CloseCredits\npress button QuitButton\n");
    EXPECT_TRUE(f.Dump()["menu"]["shown"]);
    EXPECT_TRUE(f.engine->QuitRequested());
}

// The value is the progress in percent plus 7, shown as a whole number: 0.9 gives 90 + 7 = 97, and
// 0.315 gives 31.5 + 7 = 38.5, shown as 39.
TEST(MainMenu, LoadingBarShowsTheProgressPlusSeven) {
    EXPECT_FLOAT_EQ(frontend::LevelManager::BarValue(0), 7);
    EXPECT_FLOAT_EQ(frontend::LevelManager::BarValue(0.9f), 97);
    EXPECT_FLOAT_EQ(frontend::LevelManager::BarValue(0.315f), 39);
}

// A window's backend whose art is still being rasterised while `pending`.
struct RasterisingBackend : platform::HeadlessBackend {
    using HeadlessBackend::HeadlessBackend;
    // The base class answers that it is headless. This test needs the behaviour of a window, where
    // the loading screen waits for the art.
    bool IsHeadless() const override { return false; }
    bool ArtPending() const override { return pending; }
    // Keeps the last value it was told, so the test can see when the screen counts as covered and
    // when that ends.
    void SetScreenCovered(bool on) override { covered = on; }
    bool pending = true, covered = false;
};

// In a window the loading screen stays over the campaign until the art of its first screen is
// drawn (nothing pops in after it), however long that takes up to the hold's limit.
TEST(MainMenu, TheLoadingScreenGoesOnlyOnceTheFirstScreensArtIsDrawn) {
    for (const bool everDone : {true, false}) {
        SCOPED_TRACE(everDone ? "the art comes" : "the art never comes");
        auto b = std::make_unique<RasterisingBackend>(Vec2{1920, 1080}, 1.0f / 60);
        // The engine takes ownership on the next line. The reference keeps the test's own fields
        // within reach and is valid as long as the engine lives.
        RasterisingBackend& backend = *b;
        platform::Engine engine(std::move(b), 1, fs::path{}, ML_DATA_DIR);
        engine.SetLogQuiet(true);
        engine.NewScene("Loading");
        auto& lm = frontend::CreateLevelManagerWithLoadScreen(*engine.CurrentScene());
        // No campaign is loaded here. The screen is shown by hand, and HideLoadBar then asks for
        // it to go, which starts the hold under test.
        lm._loadCanvas->SetActive(true);
        engine.Frame();
        lm.HideLoadBar();
        for (int i = 0; i < 10; ++i) engine.Frame();
        EXPECT_TRUE(lm._loadCanvas->ActiveSelf()) << "hidden while the art is rasterised";
        EXPECT_TRUE(backend.covered) << "the frames under it hand the art over at once";
        if (everDone) backend.pending = false;
        // The longest hold in frames, with 2 to spare. Ten frames of it have been played above, so
        // when the art never comes the loop still runs for about limit - 12 more.
        const int limit = static_cast<int>(frontend::LevelManager::kHoldSeconds * 60) + 2;
        int frames = 0;
        while (lm._loadCanvas->ActiveSelf() && frames < limit) engine.Frame(), ++frames;
        EXPECT_FALSE(lm._loadCanvas->ActiveSelf());
        EXPECT_FALSE(backend.covered);
        if (everDone) EXPECT_LE(frames, 1) << "gone in the frame after the art is in";
        else EXPECT_GE(frames, limit - 12) << "held up to the limit";
    }
}

// "await button" plays frames until the button can be pressed (the campaign is loaded behind the
// loading screen first), and fails naming the button when it never can.
TEST(MainMenu, AwaitPlaysFramesUntilTheButtonCanBePressed) {
    Front f("await");
    // No map or flag is pressed, so the defaults are played. The 600 is the number of frames to
    // wait at most, and TutorialClose exists only once the campaign has been built.
    f.Run("press button NewGameButton\npress button StartButton\nawait button TutorialClose 600\n"
          "press button TutorialClose\n");
    EXPECT_FALSE(f.Dump()["tutorial"]["open"]);
    try {
        f.Run("await button Nowhere 3\n");
        // Reached only if the script did not throw. Without it, a missing error would let the test
        // pass.
        ADD_FAILURE() << "no error";
    } catch (const frontend::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown button \"Nowhere\""), std::string::npos) << e.what();
    }
}

TEST(MainMenu, NewCampaignThroughTheMenuOnEveryMapAndColour) {
    for (int map = 0; map < 3; ++map)
        for (int color = 1; color <= 5; ++color) {
            SCOPED_TRACE("map " + std::to_string(map) + " colour " + std::to_string(color));
            // The name carries both numbers, so each of the 15 combinations starts from an empty
            // folder of its own.
            Front f("new_" + std::to_string(map) + "_" + std::to_string(color));
            const float bar = f.NewCampaign(map, color);
            auto* gm = f.GM();
            ASSERT_NE(gm, nullptr);
            EXPECT_EQ(gm->MapInx, map);
            EXPECT_EQ(gm->MyColorInx, color);
            // The chosen colour changes places with colour 1, so no two players share one. With
            // colour 3, player 1 gets library entry 3 and player 3 gets entry 1; with colour 1
            // nothing changes.
            EXPECT_EQ(gm->PlayerColor[1], gm->Parts().PlayerColorLibrary[color]);
            EXPECT_EQ(gm->PlayerColor[color], gm->Parts().PlayerColorLibrary[1]);
            EXPECT_TRUE(f.Logged("NewGame"));
            // The bar was on screen while the scene was built, and never beyond 97 before the switch.
            EXPECT_GE(bar, 7);
            // The upper bound is the bar's value at a progress of 0.9. A loading screen that never
            // showed would give -1 and fail the check before this one.
            EXPECT_LE(bar, 97);
            const json d = f.Dump();
            EXPECT_FALSE(d["levelManager"]["loadScreenShown"]);
            EXPECT_TRUE(d["tutorial"]["open"]) << "a new campaign opens with the tutorial";
            ASSERT_NE(f.HumanArmy(), nullptr);
        }
}

// The opponents' button switches Normal and Hard; a new campaign starts at Normal, the choice
// reaches the computer players, and the side menu names it.
TEST(MainMenu, TheOpponentsDifficultyIsChosenWithTheMapAndShownInTheSideMenu) {
    Front f("difficulty");
    // The buttons are looked up at each call, and the text "none" stands in for a missing caption,
    // so such a failure reads as a wrong word instead of a crash.
    auto caption = [&] {
        auto* buttons = f.S().FindObjectOfType<frontend::Buttons>(true);
        return buttons && buttons->TextDifficulty ? buttons->TextDifficulty->text : std::string("none");
    };
    f.Run("press button NewGameButton\n");
    EXPECT_EQ(caption(), "Normal");
    f.Run("press button DifficultyButton\n");
    EXPECT_EQ(caption(), "Hard");
    f.Run("press button DifficultyButton\n");
    EXPECT_EQ(caption(), "Normal");
    // Hard is chosen and then left through Back. Coming in again has to reset it, or the next
    // campaign would silently inherit the choice.
    f.Run("press button DifficultyButton\npress button BackFromMapMenu\npress button NewGameButton\n");
    EXPECT_EQ(caption(), "Normal") << "each new campaign starts at Normal";
    // The map is pressed after the difficulty on purpose: choosing a map resets the flag, but must
    // leave the difficulty as chosen.
    f.Run("press button DifficultyButton\npress button MapButton1\npress button StartButton\n");
    f.UntilCampaign();
    auto* ai = f.S().FindObjectOfType<ai::AI>(true);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->Level, ai::Difficulty::Hard);
    EXPECT_EQ(f.GM()->MapInx, 1);
    auto* side = f.S().FindObjectOfType<campaign::SliderMenuAnimation>(true);
    ASSERT_TRUE(side && side->TextDifficulty);
    // The tutorial is closed first because the side menu's button cannot be pressed while it is
    // open.
    f.Run("press button TutorialClose\npress button SliderMenu\nwait 10 frames\n");
    EXPECT_EQ(side->TextDifficulty->text, "Opponents: Hard");
}

// --- the tutorial -----------------------------------------------------------------------------

TEST(Tutorial, BlocksTheEndOfTheTurnAndPurchasesUntilClosed) {
    Front f("tutorial");
    f.NewCampaign(0, 1);
    auto* gm = f.GM();
    Army* army = f.HumanArmy();
    ASSERT_TRUE(gm->IsTutorial);
    json d = f.Dump();
    EXPECT_EQ(d["tutorial"]["page"], 0);
    EXPECT_TRUE(d["recruitMenu"]["shown"]) << "the menu it explains is in sight";
    // The side menu is locked as long as the tutorial is open; closing it, further down, has to
    // unlock it again.
    EXPECT_FALSE(gm->Parts().SliderMenu->interactable);

    f.Run("press button TutorialNext\n");
    EXPECT_EQ(f.Dump()["tutorial"]["page"], 1);
    EXPECT_EQ(f.Dump()["tutorial"]["pageButton"], "Prev");
    // There are two pages and one button for both directions, so the second press goes back to the
    // first page and the caption changes with it.
    f.Run("press button TutorialNext\n");
    EXPECT_EQ(f.Dump()["tutorial"]["page"], 0);
    EXPECT_EQ(f.Dump()["tutorial"]["pageButton"], "Next");

    // End turn by the button and by Space, and a purchase: nothing changes.
    const auto money = gm->PlayerMoneyList;
    // Money and units are copied, not referenced, so the comparison after the presses is with the
    // state before them.
    const auto units = army->UnitsList;
    // NewCampaign has switched the question off. It is switched on here because otherwise its
    // absence would prove nothing about the tutorial.
    campaign::SetIdleWarning(f.S(), true);  // nor does the question about idle armies come
    f.Run("key Space\npress button EndTurn\npress recruit infantry\npress recruit lord\nwait 10 frames\n");
    EXPECT_FALSE(f.Dump()["idleWarning"]["shown"]);
    EXPECT_EQ(gm->Player, 1);
    EXPECT_EQ(gm->NumTurn, 0);
    EXPECT_EQ(gm->PlayerMoneyList, money);
    EXPECT_EQ(army->UnitsList, units);

    f.Run("press button TutorialClose\n");
    EXPECT_FALSE(gm->IsTutorial);
    EXPECT_FALSE(f.Dump()["tutorial"]["shown"]);
    EXPECT_TRUE(gm->Parts().SliderMenu->interactable);
    // Off again, or the Space below would bring up the question about the idle army instead of
    // ending the turn.
    campaign::SetIdleWarning(f.S(), false);
    f.Run("key Space\n");
    EXPECT_NE(gm->Player, 1) << "closed, the turn ends";
}

TEST(Tutorial, AContinuedCampaignNeverOpensIt) {
    std::string folderName;
    {
        Front f("continue_tutorial");
        // Map 1 and colour 3 differ from the menu's defaults, 0 and 1, so finding them again after
        // loading shows that they came from the save.
        f.NewCampaign(1, 3);
        f.Run("press button TutorialClose\npress button EndTurn\n");
        auto* gm = f.GM();
        // Both conditions are needed: the human player is also on turn before the round, with
        // NumTurn still 0. The limit is 3000 frames, 50 seconds of game time.
        for (int i = 0; i < 3000 && !(gm->Player == 1 && gm->NumTurn == 1); ++i) f.runner->Frames(1);
        ASSERT_EQ(gm->NumTurn, 1);
        ASSERT_TRUE(save::SaveFileExists(f.folder));
    }
    // The same name leads to the same folder, and the first Front has been destroyed at the end of
    // its block, so two engines do not share it.
    Front g("continue_tutorial", {1920, 1080}, /*keepFolder=*/true);
    EXPECT_TRUE(g.Dump()["menu"]["continueShown"]);
    g.Run("press button ContinueButton\n");
    g.UntilCampaign();
    auto* gm = g.GM();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(g.Logged("LoadGame"));
    EXPECT_FALSE(gm->IsTutorial);
    EXPECT_FALSE(g.Dump()["tutorial"]["shown"]);
    EXPECT_EQ(gm->NumTurn, 1);
    EXPECT_EQ(gm->MapInx, 1);
    EXPECT_EQ(gm->MyColorInx, 3);
    fs::remove_all(g.folder);
}

TEST(MainMenu, AnUnreadableSaveIsReportedInTheMenuWhichOffersANewCampaign) {
    const fs::path folder = fs::temp_directory_path() / ("ml_front_bad_save_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(save::SaveFilePath(folder)) << "not a campaign";
    Front f("bad_save", {1920, 1080}, /*keepFolder=*/true);
    f.Run("press button ContinueButton\n");
    // The menu is the current scene before the load as well as after the failed one. Only the
    // logged "LoadGame" tells the two apart, so without it the loop would stop before anything was
    // tried.
    for (int i = 0; i < 600 && !(f.S().Name() == "StartScene" && f.Logged("LoadGame")); ++i) f.runner->Frames(1);
    f.runner->Frames(2);
    const json d = f.Dump();
    ASSERT_EQ(d["scene"], "StartScene");
    ASSERT_TRUE(d["menu"]["saveError"].is_string());
    // rfind with position 0 matches only at the start of the text. The name under which the file
    // was kept follows and is not checked.
    EXPECT_EQ(d["menu"]["saveError"].get<std::string>().rfind("The saved campaign could not be read and was kept as ", 0), 0u);
    EXPECT_FALSE(d["menu"]["continueShown"]) << "the file was moved aside";
    // The menu must still work after the failure. With the bad file moved aside there is no saved
    // campaign to ask about, so the presses lead straight to a new one.
    f.NewCampaign(0, 1);
    EXPECT_TRUE(f.Logged("NewGame"));
    fs::remove_all(folder);
}

// A new campaign started over a saved one asks first, naming the saved campaign's map and year:
// keeping it goes back to the menu with the file as it was; replacing it starts the new campaign.
TEST(MainMenu, ANewCampaignOverASavedOneAsksToKeepOrReplaceIt) {
    const std::string name = "replace_save";
    // Declared outside the block because the path is needed after the Front that made the save is
    // gone.
    fs::path file;
    {
        Front played(name);
        played.NewCampaign(1, 1);
        // The open tutorial would hold the turn, so it is closed before EndTurn is called.
        played.GM()->CloseTutorial();
        played.GM()->EndTurn();
        for (int i = 0; i < 3000 && !(played.GM()->Player == 1 && played.GM()->NumTurn == 1); ++i) played.runner->Frames(1);
        file = save::SaveFilePath(played.folder);
        ASSERT_TRUE(fs::exists(file));
    }
    Front f(name, {1920, 1080}, /*keepFolder=*/true);
    std::ifstream in(file, std::ios::binary);
    // The whole file is read as bytes before any choice is made, so that "kept" can later mean
    // unchanged and not merely present.
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Map 2, while the saved campaign is on map 1, so the map number at the end shows which of the
    // two was started.
    const std::string start = "press button NewGameButton\npress button MapButton2\npress button StartButton\n";
    f.Run(start);
    json d = f.Dump();
    ASSERT_TRUE(d["menu"]["replaceQuestion"].is_string()) << "asked before anything starts";
    EXPECT_EQ(d["menu"]["replaceQuestion"],
              "You have a saved campaign: The Twin Dales, A.D 1185. A new campaign replaces it at the end of your first turn.");
    // Half a second passes, so a load wrongly started behind the question would have time to show.
    f.runner->Frames(30);
    EXPECT_EQ(f.S().Name(), "StartScene");

    f.Run("press button KeepSaved\n");
    d = f.Dump();
    EXPECT_TRUE(d["menu"]["replaceQuestion"].is_null());
    EXPECT_FALSE(d["menu"]["mapChoiceOpen"]);
    EXPECT_TRUE(d["menu"]["continueShown"]);
    std::ifstream again(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), saved);

    // The map choice was closed by the answer, so the presses are made again from the menu; the
    // question comes a second time and is now answered the other way.
    f.Run(start + "press button ReplaceSaved\n");
    f.UntilCampaign();
    EXPECT_TRUE(f.Logged("NewGame"));
    EXPECT_EQ(f.GM()->MapInx, 2);
    fs::remove_all(f.folder);
}

// --- game over --------------------------------------------------------------------------------

// Victory: the human army takes the last province a computer player holds. Defeat: the human
// player holds nothing when a turn ends after the third cycle.
TEST(GameOver, VictoryAndDefeatShowTheFiguresDeleteTheSaveAndLeadBackToTheMenu) {
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "victory" : "defeat");
        Front f(win ? "victory" : "defeat");
        f.NewCampaign(0, 1);
        f.Run("press button TutorialClose\n");
        auto* gm = f.GM();
        // Saved by hand so that there is a file for the end of the campaign to delete; without it
        // the check for its absence would mean nothing.
        ASSERT_TRUE(gm->Parts().SaveSystem->Save());
        ASSERT_TRUE(save::SaveFileExists(f.folder));
        tech::SkillArr* record = gm->TechRecord(1);
        // The figures all differ, including the turn number set below, so a figure shown in the
        // wrong place fails the comparison.
        record->EnemySoldierDead = 12;
        record->MySoldierDead = 3;
        record->WarriorEmployee = 7;
        record->MoneyAccumulated = 450;
        // Defeat is decided only after the third cycle, so the campaign is moved past it without
        // playing those turns.
        gm->NumTurn = 4;

        Army* human = f.HumanArmy();
        Province* home = human->MyProvince;
        // With the other armies gone, no stray battle disturbs either ending.
        for (auto* a : f.S().FindObjectsOfType<Army>())
            if (a != human) a->DestroyArmy();
        if (win) {
            Province* last = home->Neighbours.front();
            // Player 2 keeps only this one neighbour and the human player has everything else, so
            // taking it leaves no province to any computer player.
            for (auto* p : f.S().FindObjectsOfType<Province>()) p->PlayerOwn = p == last ? 2 : 1;
            f.PlaceArmy(*last, 2, {0});
            // Thirty soldiers against one make the automatic battle a sure win.
            human->UnitsList.assign(30, 0);
            f.Run("press army-in " + home->gameObject().name + "\npress province " + last->gameObject().name +
                  "\nwait 2 s\npress button AutoBattle\nwait 4 s\npress button BattleOk\nwait 10 frames\n");
        } else {
            human->DestroyArmy();
            // The human player now has neither army nor province. Player 2 is given the whole map,
            // and ending the turn makes the game look at who still holds something.
            for (auto* p : f.S().FindObjectsOfType<Province>()) p->PlayerOwn = 2;
            f.Run("key Space\nwait 10 frames\n");
        }
        ASSERT_TRUE(gm->IsGameOver);
        EXPECT_TRUE(f.Logged(win ? "GameOver win" : "GameOver defeat"));
        const json d = f.Dump();
        EXPECT_EQ(d["gameOverScreen"]["win"], win);
        EXPECT_EQ(d["gameOverScreen"]["loose"], !win);
        const std::vector<std::string> figures = {std::to_string(gm->NumTurn), std::to_string(record->EnemySoldierDead),
                                                  std::to_string(record->MySoldierDead),
                                                  std::to_string(record->WarriorEmployee),
                                                  std::to_string(record->MoneyAccumulated)};
        for (int i = 0; i < 5; ++i) {
            // The list holds five figures for victory followed by five for defeat. After a defeat,
            // i = 2 reads entry 7 for the soldiers lost, and entry 2, its twin on the other
            // screen, must be empty.
            EXPECT_EQ(d["gameOverScreen"]["figures"][(win ? 0 : 5) + i], figures[i]) << i;
            EXPECT_EQ(d["gameOverScreen"]["figures"][(win ? 5 : 0) + i], "") << "the other screen's figures stay";
        }
        EXPECT_EQ(figures[0], "4");
        bool track = false;
        for (const auto& s : d["sounds"]) track |= s["clip"] == (win ? "music/victory" : "music/defeat");
        EXPECT_TRUE(track) << "the end track plays";
        EXPECT_FALSE(save::SaveFileExists(f.folder));

        f.Run("press button GameOverButton\nwait 2 frames\n");
        const json menu = f.Dump();
        EXPECT_EQ(menu["scene"], "StartScene");
        EXPECT_FALSE(menu["menu"]["continueShown"]);
        EXPECT_TRUE(menu["menu"]["shown"]);
        // The way back must not leave the old loading manager beside a new one, or the menu's
        // presses could reach the wrong one.
        ASSERT_EQ(f.S().FindObjectsOfType<frontend::LevelManager>(true).size(), 1u);
        fs::remove_all(f.folder);
    }
}

// --- the exchange -----------------------------------------------------------------------------

class Exchange : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name becomes the folder's name, so the tests of this fixture do not
        // share saves.
        f = std::make_unique<Front>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        f->NewCampaign(0, 1);
        f->Run("press button TutorialClose\n");
        left = f->HumanArmy();
        home = left->MyProvince;
        for (auto* n : home->Neighbours)
            if (n->ArmyList.empty()) {
                next = n;
                break;
            }
        // Place puts the second army here, and the exchange needs it next door. Stopping now
        // avoids a null pointer in each test.
        ASSERT_NE(next, nullptr);
    }
    void TearDown() override {
        if (f) fs::remove_all(f->folder);
    }
    // Two own armies side by side; `lordLeft`, `lordRight`: the lord code comes with a record.
    void Place(std::vector<int> l, std::vector<int> r, bool lordLeft = false, bool lordRight = false) {
        left->UnitsList = std::move(l);
        // The unit list was replaced directly, so the army's strength has to be worked out again
        // from it.
        left->UpdateArmyStrenght();
        right = f->PlaceArmy(*next, 1, std::move(r));
        auto* gm = f->GM();
        // A 3 in a unit list is the lord's code, and the lord's record is a separate object. A
        // test that lists a 3 must therefore ask for the record on the same side.
        if (lordLeft) gm->Parts()._lr->CreateLord(*left, 1);
        if (lordRight) gm->Parts()._lr->CreateLord(*right, 1);
        menu = f->S().FindObjectOfType<campaign::ChangeMenu>(true);
    }
    // The first press selects the left army, the second on an own army next door opens the
    // exchange. That works only from an empty selection, which is why tests press empty before
    // opening it again.
    void Open() { f->Run("press army-in " + home->gameObject().name + "\npress army-in " + next->gameObject().name + "\n"); }
    json D() const { return f->Dump()["exchange"]; }

    std::unique_ptr<Front> f;
    Army* left = nullptr;
    Army* right = nullptr;
    Province* home = nullptr;
    Province* next = nullptr;
    campaign::ChangeMenu* menu = nullptr;
};

TEST_F(Exchange, StepsOfOneAndFiveThenConfirmMoveTheSoldiers) {
    Place({0, 0, 0, 1, 1, 1, 1, 1, 1, 1}, {2});
    Open();
    json d = D();
    ASSERT_TRUE(d["open"]);
    EXPECT_TRUE(f->GM()->IsSliderOpen) << "the map takes no presses meanwhile";
    EXPECT_EQ(d["current"], left->gameObject().name);
    EXPECT_EQ(d["currentBoxes"], json::parse(R"([{"type":0,"value":3,"selected":false},{"type":1,"value":7,"selected":false}])"));
    EXPECT_EQ(d["targetBoxes"], json::parse(R"([{"type":2,"value":1,"selected":false}])"));
    EXPECT_FALSE(menu->ButtonArrowX1->interactable) << "no box selected yet";

    // Infantry: a step of 5 on a box of 3 moves 3. Archers: 1 and 5, into a box made for them.
    f->Run("press button CurrentBox0\npress button ExchangeX5\npress button CurrentBox1\npress button ExchangeX1\n"
           "press button ExchangeX5\n");
    // Left goes from 10 to 1 in steps of 3, 1 and 5, and right from 1 to 10. The step of 5 on
    // three infantry takes what there is and does not go below zero.
    d = D();
    EXPECT_EQ(d["left"], 1);
    EXPECT_EQ(d["right"], 10);
    // An emptied box stays in place with 0, so the numbering of the boxes does not shift between
    // presses.
    EXPECT_EQ(d["currentBoxes"][0]["value"], 0);
    EXPECT_EQ(d["currentBoxes"][1]["value"], 1);
    EXPECT_TRUE(d["currentBoxes"][1]["selected"]);
    EXPECT_EQ(d["targetBoxes"], json::parse(R"([{"type":2,"value":1,"selected":false},{"type":0,"value":3,"selected":false},)"
                                            R"({"type":1,"value":6,"selected":false}])"));
    EXPECT_EQ(left->UnitsList.size(), 10u) << "nothing moves before confirmation";

    f->Run("press button ExchangeOk\n");
    EXPECT_FALSE(D()["open"]);
    EXPECT_FALSE(f->GM()->IsSliderOpen);
    EXPECT_EQ(left->UnitsList, (std::vector<int>{1}));
    // The right army's own soldier stays in front, and the newcomers follow in the order of the
    // boxes made for them.
    EXPECT_EQ(right->UnitsList, (std::vector<int>{2, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
}

TEST_F(Exchange, CancelMovesNothing) {
    Place({0, 0, 1}, {2});
    Open();
    // Everyone is moved before cancelling, the case in which confirming would send the army
    // marching. IsMove staying false shows that the cancel dropped that as well.
    f->Run("press button ExchangeAll\npress button ExchangeCancel\n");
    EXPECT_FALSE(D()["open"]);
    EXPECT_EQ(left->UnitsList, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(right->UnitsList, (std::vector<int>{2}));
    EXPECT_FALSE(left->IsMove);
}

TEST_F(Exchange, AfterTheExchangeDoneOrCancelledNothingStaysSelected) {
    Place({0, 0, 1}, {2});
    auto* gm = f->GM();
    // Looks at the selected army, the selected province, both armies' own flags and the drawn
    // lines, since each is kept separately and could be left behind alone. The argument names the
    // stage in a failure.
    auto nothingSelected = [&](const char* when) {
        EXPECT_EQ(gm->Selection().CurrentArmy, nullptr) << when;
        EXPECT_EQ(gm->Selection().CurrentProvince, nullptr) << when;
        EXPECT_FALSE(left->IsSelected || right->IsSelected) << when;
        EXPECT_TRUE(gm->Selection().LineList.empty()) << when;
    };
    Open();
    nothingSelected("while open");
    f->Run("press button ExchangeCancel\n");
    nothingSelected("cancelled");
    // The next press on a neighbour only selects it; it opens no other exchange.
    f->Run("press army-in " + next->gameObject().name + "\n");
    EXPECT_FALSE(D()["open"]);
    EXPECT_EQ(gm->Selection().CurrentArmy, right);
    // The right army is selected at this point. Left so, the first press of Open would already
    // count as a press on a neighbour and open the exchange the other way round.
    f->Run("press empty\n");
    Open();
    f->Run("press button CurrentBox0\npress button ExchangeX1\npress button ExchangeOk\n");
    nothingSelected("done");
    EXPECT_EQ(right->UnitsList, (std::vector<int>{2, 0}));
    f->Run("press army-in " + home->gameObject().name + "\n");
    EXPECT_FALSE(D()["open"]);
    EXPECT_EQ(gm->Selection().CurrentArmy, left);
}

TEST_F(Exchange, NoExchangeIsOfferedWithAnArmyOnTheMarch) {
    Place({0, 0, 1}, {2});
    // The right army is marching (slowly): it is still listed where it stood.
    right->SpeedPlayer = 0.001f;
    // The target is half a unit away and the speed tiny, so the army is still on its way at the
    // end of the test.
    right->PuskMove(next->CenterPosition() + platform::Vec3{0.5f, 0, 0});
    ASSERT_TRUE(right->IsMove);
    // A press on the marching army after selecting the left one.
    Open();
    EXPECT_FALSE(D()["open"]) << "pressing the army";
    // A press on its province: the left army marches in instead.
    f->Run("press empty\npress army-in " + home->gameObject().name + "\n");
    ASSERT_EQ(f->GM()->Selection().CurrentArmy, left);
    // The province's handler is called directly, which leaves no doubt that the province and not
    // the army standing there takes the press.
    next->OnPointerDown();
    EXPECT_FALSE(D()["open"]) << "pressing the province";
    EXPECT_TRUE(left->IsMove);
}

TEST_F(Exchange, TwoLordsNeverMeetInOneArmy) {
    Place({0, 0, 0, 1, 3}, {2, 3}, true, true);
    lords::LordGlobal* leftLord = left->LordGlobal;
    Open();
    ASSERT_TRUE(D()["twoLords"]);
    // Box 2 is the lord: the left list makes boxes for three infantry, one archer and then him.
    // The right army has a lord already, so his step must do nothing.
    f->Run("press button CurrentBox2\npress button ExchangeX1\n");
    EXPECT_EQ(D()["left"], 5) << "the lord does not move on a step";
    f->Run("press button ExchangeAll\n");
    // Four of the five move and the lord stays behind, so the left army has 1 and the right 2 + 4
    // = 6.
    EXPECT_EQ(D()["left"], 1);
    EXPECT_EQ(D()["right"], 6);
    f->Run("press button ExchangeOk\n");
    EXPECT_EQ(left->UnitsList, (std::vector<int>{3}));
    EXPECT_EQ(left->LordGlobal, leftLord);
    EXPECT_EQ(std::count(right->UnitsList.begin(), right->UnitsList.end(), 3), 1);

    // The right army's lord falls: opened again, the left one's lord may now move, record and all.
    right->UnitsList.erase(std::find(right->UnitsList.begin(), right->UnitsList.end(), 3));
    // The lord's code, his record and the army's pointer to it have to go together; a leftover of
    // any of them would still look like a second lord or point at a destroyed object.
    f->S().Destroy(right->LordGlobal->gameObject());
    right->LordGlobal = nullptr;
    f->Run("press empty\n");
    Open();
    EXPECT_FALSE(D()["twoLords"]);
    // The army is destroyed when it merges, and a raw pointer could not tell. The reference turns
    // false then, so left itself is not touched after the script.
    const platform::ObjectRef<Army> leftRef = left;
    f->Run("press button CurrentBox0\npress button ExchangeX1\npress button ExchangeOk\nwait 2 s\n");
    // The left army kept nobody: it marched over whole and merged.
    EXPECT_FALSE(leftRef) << "gone";
    EXPECT_EQ(right->LordGlobal, leftLord);
    EXPECT_EQ(std::count(right->UnitsList.begin(), right->UnitsList.end(), 3), 1);
}

TEST_F(Exchange, TheLordAloneFollowedByItsRecord) {
    Place({0, 0, 3}, {2}, true, false);
    lords::LordGlobal* lord = left->LordGlobal;
    Open();
    // Box 1 holds the lord alone, after the box of the two infantry. The right army has no lord,
    // so this time the step takes him.
    f->Run("press button CurrentBox1\npress button ExchangeX1\npress button ExchangeOk\n");
    EXPECT_EQ(left->UnitsList, (std::vector<int>{0, 0}));
    EXPECT_EQ(left->LordGlobal, nullptr);
    // The very same record changes hands; a copy, or a fresh one without his history, would fail
    // here.
    EXPECT_EQ(right->LordGlobal, lord);
    EXPECT_TRUE(f->Logged("pos2"));
}

TEST_F(Exchange, MovingEveryoneMarchesTheArmyOverToMerge) {
    Place({0, 3}, {2}, true, false);
    lords::LordGlobal* lord = left->LordGlobal;
    Open();
    f->Run("press button ExchangeAll\n");
    // The right army has no lord, so "all" takes this one along and nobody remains.
    EXPECT_EQ(D()["left"], 0);
    f->Run("press button ExchangeOk\n");
    // An army that gives everybody away is not emptied on the spot. It walks to the neighbour and
    // spends its move, and only on arrival do the lists merge.
    EXPECT_TRUE(left->IsMove) << "it marches";
    EXPECT_TRUE(left->IsMadeHisMove);
    const platform::ObjectRef<Army> leftRef = left;
    f->Run("wait 2 s\n");
    EXPECT_FALSE(leftRef) << "merged and gone";
    EXPECT_EQ(right->UnitsList, (std::vector<int>{2, 0, 3}));
    EXPECT_EQ(right->LordGlobal, lord);
}

}  // namespace

namespace {

// The run's settings (passive computer players, the idle-army question on or off) reach every
// campaign the menu starts, the one after a game over too.
TEST(MainMenu, TheRunsSettingsReachEveryCampaignTheMenuStarts) {
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive);
        // The two settings always get opposite values, so mixing them up on the way to the
        // campaign would show in either run.
        Front f(passive ? "settings_passive" : "settings_active", {1920, 1080}, false,
                frontend::CampaignSettings{passive, !passive});
        // The second round starts from the menu reached after a game over, where settings kept
        // only for the first campaign would be lost.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            f.Run("press button NewGameButton\npress button MapButton0\npress button Flag1\npress button StartButton\n");
            // UntilCampaign would set both values itself and hide what the menu passed on.
            f.UntilStarted();
            ASSERT_EQ(f.S().Name(), "_Scene_0");
            EXPECT_EQ(f.S().FindObjectOfType<ai::AI>(true)->Passive, passive);
            EXPECT_EQ(f.S().FindObjectOfType<campaign::IdleWarning>(true)->Enabled, !passive);
            // The campaign is ended by a direct call, because only the way back to the menu
            // matters here.
            f.GM()->MakeGameOver(0);
            f.Run("press button GameOverButton\nwait 2 frames\n");
            ASSERT_EQ(f.S().Name(), "StartScene");
        }
        fs::remove_all(f.folder);
    }
}

// The headless program started in the menu: the run's settings (passive computer players, no
// question about idle armies in a script) reach the campaign the menu builds.
TEST(MainMenu, TheHeadlessProgramPlaysFromTheMenu) {
    const fs::path work = fs::temp_directory_path() / ("ml_front_headless_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path script = work / "menu.script";
    // Map 1 and flag 2 are not the defaults, so the dump shows whether the presses took effect.
    // The Space ends the turn at once because a script runs without the idle-army question, and
    // the six seconds let the passive players pass.
    std::ofstream(script) << "press button NewGameButton\npress button MapButton1\npress button Flag2\n"
                             "press button StartButton\nwait 2 s\npress button TutorialClose\nkey Space\nwait 6 s\n";
    frontend::Options o;
    o.headless = true;
    o.menu = true;
    o.seed = 3;
    o.passiveComputers = true;
    o.script = script.string();
    o.dump = (work / "dump.json").string();
    // The save goes into a folder of its own inside work, so the last line clears it away with the
    // script and the dump.
    o.dataDir = (work / "data").string();
    std::ostringstream err;
    // Zero means that the script ran through. On failure the collected error text is printed, and
    // the test stops before reading a dump that may not exist.
    ASSERT_EQ(frontend::RunHeadless(o, err), 0) << err.str();
    const json d = json::parse(std::ifstream(o.dump));
    EXPECT_EQ(d["scene"], "_Scene_0");
    EXPECT_EQ(d["levelManager"]["map"], 1);
    EXPECT_EQ(d["levelManager"]["color"], 2);
    EXPECT_EQ(d["turn"], 1) << "the turn went round";
    EXPECT_EQ(d["currentPlayer"], 1);
    EXPECT_TRUE(save::SaveFileExists(work / "data")) << "saved at the start of the human turn";
    fs::remove_all(work);
}

}  // namespace
