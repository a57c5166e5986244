/*
 * Checks scene changes, immediate, queued for the next frame and spread over frames, along with
 * the file helpers. Scenes are registered as coroutines that fill a new scene and report progress,
 * and the tests follow them through a shared journal and a count of finished builds. One builder
 * ends without waiting and the other waits three times, which tells stepped loading from loading
 * in one go.
 */
#include "fixture.h"
#include "platform/files.h"

namespace platform::test {
namespace {

// Counts its calls so that a test can tell a component carried over from one created or started
// again.
struct Carrier : Component {
    int starts = 0, frames = 0;
    void Start() override { ++starts; }
    void Update(float) override { ++frames; }
};

struct SceneLoadTest : EngineFixture {
    std::vector<std::string> j;
    int built = 0;
    void SetUp() override {
        engine->RegisterScene("StartScene", [this](Scene& s, float& progress) -> Co {
            s.CreateObject("Menu").AddComponent<Recorder>(&j, "menu");
            progress = 1;
            ++built;
            co_return;
        });
        engine->RegisterScene("_Scene_0", [this](Scene& s, float& progress) -> Co {
            for (int i = 0; i < 3; ++i) {
                s.CreateObject("Part" + std::to_string(i));
                // Reports 1/3, 2/3 and 1 over the three waits. The Map object is added after the
                // last wait.
                progress = (i + 1) / 3.0f;
                co_await NextFrame{};
            }
            s.CreateObject("Map").AddComponent<Recorder>(&j, "map");
            ++built;
        });
    }
};

TEST_F(SceneLoadTest, LoadSceneSwitchesNextFrameAndKeepsPersistentObject) {
    Scene& menu = engine->LoadSceneNow("StartScene");
    auto& keeper = menu.CreateObject("LevelManager").AddComponent<Carrier>();
    menu.DontDestroyOnLoad(keeper.gameObject());
    Frames(2);
    engine->LoadScene("_Scene_0");
    // LoadScene just queues the change, so the old scene stays current until the next frame.
    EXPECT_EQ(engine->CurrentScene()->Name(), "StartScene");
    // One frame completes the whole build, although the builder waits three times.
    Frames(1);
    Scene& map = *engine->CurrentScene();
    EXPECT_EQ(map.Name(), "_Scene_0");
    EXPECT_EQ(map.FindObjectOfType<Carrier>(), &keeper);
    EXPECT_EQ(&keeper.scene(), &map);
    EXPECT_EQ(map.FindByName("Menu"), nullptr);
    EXPECT_NE(map.FindByName("Map"), nullptr);
    EXPECT_EQ(keeper.starts, 1);
    // Two frames in the old scene and one in the new: the change costs the carried object no
    // update and does not repeat its Start.
    EXPECT_EQ(keeper.frames, 3);
    EXPECT_EQ(std::count(j.begin(), j.end(), "menu.OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "map.Start"), 1);
}

TEST_F(SceneLoadTest, AsyncLoadStepsWhileOldSceneRunsAndWaitsForActivation) {
    engine->LoadSceneNow("StartScene");
    auto op = engine->LoadSceneAsync("_Scene_0");
    // Set before any frame runs, so the load can finish building but not switch.
    op->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        engine->Frame();
        progress.push_back(op->progress);
        EXPECT_EQ(engine->CurrentScene()->Name(), "StartScene");
    }
    // Building is scaled to the first 0.9 of the progress, so the builder's 1/3 reads as 0.3. It
    // holds at 0.9 until activation is allowed.
    EXPECT_FLOAT_EQ(progress[0], 0.3f);
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    // StartScene and _Scene_0 have both been built, although the second is not yet current.
    EXPECT_EQ(built, 2);
    op->allowSceneActivation = true;
    engine->Frame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->progress, 1);
    EXPECT_EQ(engine->CurrentScene()->Name(), "_Scene_0");
    EXPECT_NE(engine->CurrentScene()->FindByName("Part2"), nullptr);
}

TEST_F(SceneLoadTest, UnknownSceneIsLoggedAndIgnored) {
    engine->LoadSceneNow("StartScene");
    engine->LoadScene("Nowhere");
    Frames(1);
    EXPECT_EQ(engine->CurrentScene()->Name(), "StartScene");
    ASSERT_FALSE(engine->LogLines().empty());
    EXPECT_EQ(engine->LogLines().back(), "Scene not registered: Nowhere");
}

TEST(Files, AtomicWriteReplacesWholeFile) {
    // The process id in the folder name keeps test runs going on at the same time apart.
    auto dir = std::filesystem::temp_directory_path() / ("ml_files_" + std::to_string(::getpid()));
    auto file = dir / "sub" / "saveData.data";
    std::string err;
    ASSERT_TRUE(WriteFileAtomic(file, std::string_view("first version"), &err)) << err;
    ASSERT_TRUE(WriteFileAtomic(file, std::string_view("second"), &err)) << err;
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadFile(file, back, &err));
    EXPECT_EQ(std::string(back.begin(), back.end()), "second");
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir / "sub")) { (void)e; ++entries; }
    EXPECT_EQ(entries, 1u);  // no temporary left behind
    // The last argument limits the size: the file holds 6 bytes, so a limit of 3 makes the read
    // fail with an error naming the file.
    EXPECT_FALSE(ReadFile(file, back, &err, 3));
    EXPECT_NE(err.find("saveData.data"), std::string::npos);
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(ReadFile(file, back, &err));
    EXPECT_FALSE(WriteFileAtomic(dir / "sub", std::string_view("x"), &err));  // a folder is in the way
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform::test
