/*
 * Builds a distinct path and creates the folder on construction, then deletes the whole tree on
 * destruction.
 */
#include "scratch_folder.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace tools {

ScratchFolder::ScratchFolder(std::string_view tool, uint64_t seed) {
    static std::atomic<int> serial{0};
    std::error_code ec;
    const fs::path shm = "/dev/shm";
    const fs::path base = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
    // The atomic serial keeps games with equal tool and seed apart, even across threads.
    path_ = base / fmt::format("marchlands-{}-{}-{}-{:x}", tool, ::getpid(), serial++, seed);
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // With ec, a failed delete is ignored; throwing from a destructor would end the program.
    fs::remove_all(path_, ec);
}

}  // namespace tools
