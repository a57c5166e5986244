#pragma once
// The game's one random source. Seeded; the same seed gives the same sequence on every machine
// (the mapping to ranges is our own, not the standard library's unspecified distributions).
#include <cstdint>

namespace platform {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    // Integer from a to b, both ends included (a > b: the ends are swapped).
    int Range(int a, int b);
    // Integer from a to b - 1 (upper end excluded); a when b <= a.
    int RangeExclusive(int a, int b);
    // Float in [a, b], both ends included.
    float Range(float a, float b);
    // Float in [0, 1].
    float Value();

private:
    uint64_t s_[4];
};

}  // namespace platform
