#pragma once
// Files of the persistent data folder. Every call reports failure instead of throwing.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes a temporary file of an unpredictable name in the same folder (created exclusively,
// never through a symbolic link), flushes it to disk, renames it over `path` and syncs the
// folder, so a reader finds either the old file or the whole new one, never half of it; two
// writers at once leave one of the two whole. On failure the temporary is removed and `path`
// is left as it was (unless only the final sync of the folder failed).
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);
bool WriteFileAtomic(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);
// Whole file; false with `error` naming the file when it cannot be read or exceeds `maxBytes`.
bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string* error = nullptr,
              uint64_t maxBytes = 256ull << 20);
bool FileExists(const std::filesystem::path& path);
// True when the file is gone afterwards (also when it never existed).
bool DeleteFile(const std::filesystem::path& path, std::string* error = nullptr);
// The folder holding the running program (empty when the system does not say).
std::filesystem::path ExecutableFolder();

}  // namespace platform
