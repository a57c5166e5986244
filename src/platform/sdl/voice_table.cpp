/*
 * Packs the channel slot into the low 16 bits of a voice id and a running sequence number above
 * it, so that an id is live only while it equals the one stored for its slot.
 */
#include "platform/sdl/voice_table.h"

namespace platform::sdl {

uint64_t VoiceTable::Start(int slot) {
    if (slot < 0 || slot >= Slots()) return 0;
    // The first voice, on slot 3, gets (1 << 16) | 3 = 65539.
    uint64_t id = (++sequence_ << kSlotBits) | static_cast<uint64_t>(slot);
    current_[static_cast<size_t>(slot)] = id;
    return id;
}

int VoiceTable::SlotOf(uint64_t id) const {
    if (id == 0) return -1;
    uint64_t slot = id & ((uint64_t{1} << kSlotBits) - 1);
    if (slot >= current_.size() || current_[slot] != id) return -1;
    return static_cast<int>(slot);
}

void VoiceTable::End(int slot) {
    if (slot >= 0 && slot < Slots()) current_[static_cast<size_t>(slot)] = 0;
}

uint64_t VoiceTable::Current(int slot) const {
    return slot >= 0 && slot < Slots() ? current_[static_cast<size_t>(slot)] : 0;
}

}  // namespace platform::sdl
