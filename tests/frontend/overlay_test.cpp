/*
 * Checks the frame rate display and the keeper of the level choices on a headless engine with two
 * empty scenes. Each test builds its own Game, adds the object to the current scene, and then
 * moves time on with Frame and sends keys through the backend. Frames have a fixed length, so the
 * expected rates are exact numbers. Loading scene "b" shows what outlives scene "a".
 */
#include <gtest/gtest.h>

#include <memory>

#include "frontend/fps_counter.h"
#include "frontend/level_manager.h"
#include "platform/headless/headless_backend.h"

namespace {

using platform::InputEvent;
using platform::Key;

// The co_return makes this a coroutine that reports full progress and ends without waiting.
platform::Co EmptyScene(platform::Scene&, float& progress) {
    progress = 1;
    co_return;
}

struct Game {
    Game() {
        auto b = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1280, 720}, 1.0f / 50);
        // The raw pointer is kept because the engine takes ownership on the next line. It may be
        // used only while the engine lives.
        backend = b.get();
        engine = std::make_unique<platform::Engine>(std::move(b), 1, "", "");
        engine->SetLogQuiet(true);
        engine->RegisterScene("a", EmptyScene);
        engine->RegisterScene("b", EmptyScene);
        engine->LoadSceneNow("a");
    }
    // Press and release go into separate frames, so one call moves time on by two frames, 0.04 s
    // at the starting rate.
    void Key(platform::Key k) {
        InputEvent e;
        e.type = InputEvent::Type::KeyDown;
        e.key = k;
        backend->Push(e);
        engine->Frame();
        e.type = InputEvent::Type::KeyUp;
        backend->Push(e);
        engine->Frame();
    }
    platform::HeadlessBackend* backend;
    std::unique_ptr<platform::Engine> engine;
};

TEST(FpsCounter, HiddenUntilF3AndClosedByF3OrEscape) {
    Game g;
    auto& counter = frontend::AddFpsCounter(*g.engine->CurrentScene());
    for (int i = 0; i < 10; ++i) g.engine->Frame();
    EXPECT_FALSE(counter.IsShown());
    g.Key(Key::F3);
    ASSERT_TRUE(counter.IsShown());
    EXPECT_EQ(counter.Text->text, "FPS 50 (max 50, min 50)");
    g.Key(Key::F3);
    EXPECT_FALSE(counter.IsShown());
    g.Key(Key::Escape);  // nothing open: nothing happens, and the game goes on
    EXPECT_FALSE(counter.IsShown());
    EXPECT_FALSE(g.engine->QuitRequested());
    g.Key(Key::F3);
    g.Key(Key::Escape);
    EXPECT_FALSE(counter.IsShown());
}

TEST(FpsCounter, RefreshesFourTimesASecondWithTheRecentRange) {
    Game g;
    auto& counter = frontend::AddFpsCounter(*g.engine->CurrentScene());
    for (int i = 0; i < 5; ++i) g.engine->Frame();
    g.Key(Key::F3);
    g.backend->SetFrameSeconds(1.0f / 25);
    g.engine->Frame();  // 0.04 s since the last refresh: too early
    EXPECT_EQ(counter.Text->text, "FPS 50 (max 50, min 50)");
    // With the frame before, this makes seven frames of 0.04 s, or 0.28 s, which passes the
    // quarter second between refreshes. The range then holds both the old 50 and the new 25.
    for (int i = 0; i < 6; ++i) g.engine->Frame();
    EXPECT_NE(counter.Text->text.find("max 50, min 25"), std::string::npos) << counter.Text->text;
    // The mean of these three is 59.43 and would show as 59, so the leading number is not the
    // average. Values are rounded, 57.5 up to 58.
    EXPECT_EQ(frontend::FpsCounter::Format({59.6f, 61.2f, 57.5f}), "FPS 60 (max 61, min 58)");
    EXPECT_EQ(frontend::FpsCounter::Format({}), "FPS 0 (max 0, min 0)");
}

TEST(FpsCounter, SurvivesAChangeOfScene) {
    Game g;
    frontend::AddFpsCounter(*g.engine->CurrentScene());
    g.engine->LoadSceneNow("b");
    g.engine->Frame();
    auto* counter = g.engine->CurrentScene()->FindObjectOfType<frontend::FpsCounter>();
    ASSERT_NE(counter, nullptr);
    g.Key(Key::F3);
    EXPECT_TRUE(counter->IsShown());
}

TEST(LevelManager, TheFirstKeepsTheChoicesAcrossScenesAndASecondRemovesItself) {
    Game g;
    auto& first = frontend::CreateLevelManager(*g.engine->CurrentScene(), 1, 2, 4);
    auto& bar = g.engine->CurrentScene()->CreateObject("LoadCanvas");
    first._loadCanvas = &bar;
    first.HideLoadBar();
    EXPECT_FALSE(bar.ActiveSelf());
    g.engine->LoadSceneNow("b");
    // The second manager brings other choices, 0, 1 and 1, and gets one frame to remove itself.
    // The 2 and 4 found below are therefore those of the first.
    frontend::CreateLevelManager(*g.engine->CurrentScene(), 0, 1, 1);
    g.engine->Frame();
    auto all = g.engine->CurrentScene()->FindObjectsOfType<frontend::LevelManager>(true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], &first);
    EXPECT_EQ(all[0]->MapInx, 2);
    EXPECT_EQ(all[0]->ColorInx, 4);
    first._loadCanvas = nullptr;
    first.HideLoadBar();  // no loading screen: nothing to hide
}

}  // namespace
