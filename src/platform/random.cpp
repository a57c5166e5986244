/*
 * Turns one 64-bit seed into a repeatable stream of draws and maps it onto integer and float
 * ranges. Seed fills the four state words and NextU64 advances them. The range methods ask
 * Scripted for a queued value first and touch the seeded state only when the queue is empty.
 */
#include "platform/random.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    // Seed 0 works too: xoshiro could never leave an all-zero state, but the four words are mixed
    // from four different counters, so at most one of them is zero.
    for (auto& s : s_) s = SplitMix64(x);
}

// xoshiro256**
uint64_t Random::NextU64() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

namespace {
// Uniform in [0, span) without modulo bias (rejection of the short top range).
uint64_t Below(Random& r, uint64_t span) {
    if (span == 0) return r.NextU64();  // full 64-bit range
    // For span 6 the remainder is 3, so limit is 2^64 - 4, a multiple of 6, and the four values
    // from there up are drawn again.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t v;
    do v = r.NextU64(); while (v >= limit);
    return v % span;
}
}  // namespace

bool Random::Scripted(double lo, double hi, double& out) {
    if (script_.empty()) return false;
    out = std::clamp(script_.front(), lo, hi);
    script_.pop_front();
    return true;
}

int Random::Range(int a, int b) {
    if (a > b) std::swap(a, b);
    if (double v; Scripted(a, b, v)) return static_cast<int>(std::lround(v));
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;
    return static_cast<int>(a + static_cast<int64_t>(Below(*this, span)));
}

int Random::RangeExclusive(int a, int b) {
    if (b <= a) {
        if (!script_.empty()) script_.pop_front();  // a scripted draw is used up all the same
        return a;
    }
    if (double v; Scripted(a, b - 1.0, v)) return static_cast<int>(std::lround(v));
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>(Below(*this, span)));
}

float Random::Value() {
    if (double v; Scripted(0, 1, v)) return static_cast<float>(v);
    // 24 bits over 2^24 - 1 steps so both 0 and 1 are reachable exactly.
    return static_cast<float>(NextU64() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float a, float b) {
    // Not left to Value, which would clamp the scripted number to 0..1. std::clamp needs its ends
    // in order, hence min and max.
    if (!script_.empty()) {
        double v;
        Scripted(std::min(a, b), std::max(a, b), v);
        return static_cast<float>(v);
    }
    const float u = Value();
    if (u >= 1.0f) return b;
    return a + (b - a) * u;
}

}  // namespace platform
