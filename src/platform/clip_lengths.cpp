/*
 * Maps clip names to WAV paths and durations, reading the header on the first request and
 * answering later ones from the cache.
 */
#include "platform/clip_lengths.h"

#include "platform/wav_info.h"

namespace platform {

namespace fs = std::filesystem;

std::optional<fs::path> ClipPath(const fs::path& dir, const std::string& clip) {
    // Clip names come from scene data: keep them inside the audio folder.
    if (clip.empty() || clip.front() == '/' || clip.find('\\') != std::string::npos) return std::nullopt;
    fs::path rel(clip + ".wav");
    // Compared per path component: "a..b" passes, "../a" is refused.
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    return dir / rel;
}

float ClipLengths::Get(const std::string& clip) const {
    if (auto it = cache_.find(clip); it != cache_.end()) return it->second;
    float seconds = 0;
    if (!dir_.empty()) {
        auto path = ClipPath(dir_, clip);
        if (!path) {
            Report("bad clip name \"" + clip + "\"");
        } else {
            std::string why;
            if (auto info = ReadWavHeader(*path, &why))
                seconds = info->Seconds();
            else
                Report("cannot read " + why);
        }
    }
    // Failures are cached as 0 too, so a bad name or file is tried and reported once; a later Set
    // replaces the value.
    cache_[clip] = seconds;
    return seconds;
}

}  // namespace platform
