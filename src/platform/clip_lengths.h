#pragma once
// Where a sound clip's file lives and how long it is, shared by every audio device.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform {

// "<dir>/<clip>.wav", or empty for names that would leave the folder (absolute, "..").
std::optional<std::filesystem::path> ClipPath(const std::filesystem::path& dir, const std::string& clip);

// Clip lengths read from WAV headers, cached; an unknown or unreadable clip reads as 0 and is
// reported once to `onError`. With an empty folder only lengths given through Set are known.
class ClipLengths {
public:
    using ErrorSink = std::function<void(const std::string&)>;
    explicit ClipLengths(std::filesystem::path dir, ErrorSink onError = {})
        : dir_(std::move(dir)), onError_(std::move(onError)) {}
    float Get(const std::string& clip) const;
    void Set(const std::string& clip, float seconds) { cache_[clip] = seconds; }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    void Report(const std::string& line) const {
        if (onError_) onError_(line);
    }
    std::filesystem::path dir_;
    ErrorSink onError_;
    mutable std::unordered_map<std::string, float> cache_;
};

}  // namespace platform
