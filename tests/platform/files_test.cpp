// The data folder's atomic write against planted links and a second writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "platform/files.h"

namespace platform::test {
namespace {

namespace fs = std::filesystem;

// Each test gets an empty folder named after the process, so parallel runs stay apart. It is
// cleared before as well as after, in case an aborted run left files under the same process id.
struct AtomicWrite : ::testing::Test {
    fs::path Dir = fs::temp_directory_path() / ("ml_atomic_" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
    // A file that can't be opened reads as an empty string, which the reader thread below relies
    // on.
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Sorted because directory iteration has no fixed order and the names are compared as a list.
    std::vector<std::string> Entries() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(Dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(AtomicWrite, PlantedLinksAreNeverFollowed) {
    const fs::path victim = Dir / "victim";
    std::ofstream(victim) << "precious";
    const fs::path target = Dir / "saveData.data";
    // Every name an earlier writer used for its temporary, and the target itself.
    for (const std::string& suffix : std::vector<std::string>{".tmp", ".tmp" + std::to_string(::getpid()), ".tmp0", ".tmp-0"})
        fs::create_symlink(victim, fs::path(target.string() + suffix));
    // Writing by simply opening the target would go through this link and overwrite the victim.
    fs::create_symlink(victim, target);
    std::string err;
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("new save"), &err)) << err;
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(target));  // the link is replaced, not written through
    EXPECT_EQ(Read(target), "new save");
    EXPECT_EQ(Entries().size(), 6u);  // victim, target, the four planted links: no temporary left
}

TEST_F(AtomicWrite, TwoWritersAtOnceLeaveOneWholeFile) {
    const fs::path target = Dir / "saveData.data";
    // The texts differ in both letter and length, so a mixed or cut-off file equals neither.
    const std::string a(200000, 'a'), b(150000, 'b');
    // Holds all three threads back until they exist, so that the writes and reads really overlap.
    std::atomic<bool> torn{false}, go{false};
    auto writer = [&](const std::string& text) {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 40; ++i) {
            std::string err;
            if (!WriteFileAtomic(target, text, &err)) ADD_FAILURE() << err;
        }
    };
    std::thread t1(writer, a), t2(writer, b);
    std::thread reader([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 200; ++i) {
            std::string now = Read(target);
            // Empty is accepted because the target doesn't exist until the first write is done.
            // Anything else must be one whole text.
            if (!now.empty() && now != a && now != b) torn = true;
        }
    });
    go = true;
    t1.join();
    t2.join();
    reader.join();
    EXPECT_FALSE(torn);
    std::string last = Read(target);
    EXPECT_TRUE(last == a || last == b);
    // After 80 writes from two threads in one process, no temporary may be left beside the target.
    EXPECT_EQ(Entries(), std::vector<std::string>{"saveData.data"});
}

TEST_F(AtomicWrite, FailureLeavesTheTargetAndNoTemporary) {
    const fs::path target = Dir / "saveData.data";
    std::string err;
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("old"), &err)) << err;
    // A file can't be renamed over a directory, so this write fails at its last step and must
    // still remove its temporary.
    fs::create_directories(Dir / "folder");
    EXPECT_FALSE(WriteFileAtomic(Dir / "folder", std::string_view("x"), &err));  // a folder is in the way
    EXPECT_NE(err.find("folder"), std::string::npos) << err;
    if (::geteuid() != 0) {  // root writes into read-only folders anyway
        // Without write permission on the folder no new file can be created in it, so the write
        // fails early instead.
        fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(WriteFileAtomic(target, std::string_view("new"), &err));
        // Restored at once, since TearDown could not delete the folder's contents otherwise.
        fs::permissions(Dir, fs::perms::owner_all);
    }
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "saveData.data"}));
}

}  // namespace
}  // namespace platform::test
