#pragma once
// A folder of its own for one headless game's data files (its save file), removed with it. The
// simulator and the battle harness each give every game one. It lies in memory (/dev/shm) where
// there is such a folder: the save written every round is synced to its disk, which on a busy
// disk costs more than the whole round; else in the temporary folder.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tools {

class ScratchFolder {
public:
    // "marchlands-<tool>-<process>-<number in this process>-<seed in hex>".
    ScratchFolder(std::string_view tool, uint64_t seed);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tools
