#pragma once
// Voice ids over a fixed set of mixer channels. An id names one use of one channel: when the
// channel is reused, the old id goes stale, so a finished voice never reads as playing and a
// late Stop never cuts the sound that took its channel.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sdl {

class VoiceTable {
public:
    static constexpr int kSlotBits = 16;  // up to 65536 channels

    explicit VoiceTable(int slots = 0) { Resize(slots); }
    void Resize(int slots) { current_.resize(static_cast<size_t>(slots), 0); }
    int Slots() const { return static_cast<int>(current_.size()); }

    // A fresh id (> 0) for a voice that starts on `slot`; the slot's previous id goes stale.
    uint64_t Start(int slot);
    // The slot of a live id, or -1 (unknown, ended, or its slot reused).
    int SlotOf(uint64_t id) const;
    // The voice on `slot` ended; its id goes stale.
    void End(int slot);
    uint64_t Current(int slot) const;

private:
    std::vector<uint64_t> current_;
    uint64_t sequence_ = 0;
};

}  // namespace platform::sdl
