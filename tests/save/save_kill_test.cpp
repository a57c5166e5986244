// A writer killed with SIGKILL at random moments of writing always leaves a whole save: the
// old one or the new one, never a mix; the next campaign start loads it and clears the
// temporaries the killed writes left.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "platform/files.h"
#include "save_fixture.h"

extern char** environ;

namespace save::test {
namespace {

TEST(SaveKill, EveryKillLeavesALoadableSave) {
    // On the build's own disk rather than a memory file system, so the syncs take real time.
    const fs::path folder = fs::current_path() / ("save_kill_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = SaveFilePath(folder);
    {
        Game g(folder, 2, 4);
        ASSERT_TRUE(g.saves->Save());
    }
    const fs::path source = folder / "source.data";
    fs::copy_file(file, source);
    SaveLists lists = std::get<SaveLists>(DecodeFile(ReadBytes(source)));
    const std::vector<uint8_t> oldBytes = *EncodeFile(lists);
    lists.KaznaList[1] += 1;
    const std::vector<uint8_t> newBytes = *EncodeFile(lists);
    ASSERT_EQ(ReadBytes(file), oldBytes);

    // The kills spread over a few whole writes, however slow this build and disk are: a window
    // too short for one write to finish would never show the new save.
    const fs::path probe = folder / "probe.data";
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(platform::WriteFileAtomic(probe, newBytes));
    const auto oneWrite = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - t0).count() / 3;
    fs::remove(probe);
    const int windowMicros = static_cast<int>(std::clamp<long long>(4 * oneWrite, 12000, 200000));
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> waitMicros(0, windowMicros);
    std::string writer = ML_SAVE_KILL_WRITER, target = file.string(), from = source.string();
    char* argv[] = {writer.data(), target.data(), from.data(), nullptr};
    int sawOld = 0, sawNew = 0;
    constexpr int kKills = 200;
    for (int kill = 0; kill < kKills; ++kill) {
        // The kill falls at a random moment after the writer says it begins writing.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        char byte = 0;
        const bool began = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(waitMicros(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(began) << "the writer never began at kill " << kill;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself at kill " << kill;
        const std::vector<uint8_t> now = ReadBytes(file);
        if (now == oldBytes)
            ++sawOld;
        else if (now == newBytes)
            ++sawNew;
        else
            FAIL() << "kill " << kill << " left a save of " << now.size() << " bytes that is neither";
    }
    // The kills fell on both sides of a replacement.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);

    // Kills in the middle of a write leave their temporaries behind.
    int temporaries = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) ++temporaries;
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
    RecordProperty("window_us", windowMicros);
    RecordProperty("temporaries", temporaries);
    EXPECT_GT(temporaries, 0);

    Game continued(folder, 0, 1, true);
    EXPECT_EQ(frontend::SaveErrorOf(*continued.engine), "");
    EXPECT_EQ(continued.gm->MapInx, 2);
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace save::test
