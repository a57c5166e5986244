#pragma once
// The game's one random source. Seeded; the same seed gives the same sequence on every machine
// (the mapping to ranges is our own, not the standard library's unspecified distributions).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>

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

    // Tests: the next draws (Range, RangeExclusive, Value) return these values in order instead
    // of drawing, each clamped into its call's range (an integer draw rounds to the nearest), so
    // a test can ask for exact outcomes, the inclusive upper ends included. The seeded sequence
    // resumes after them where it stood. NextU64 is never scripted.
    void Script(std::initializer_list<double> values) { script_.insert(script_.end(), values); }
    std::size_t ScriptedLeft() const { return script_.size(); }
    void ClearScript() { script_.clear(); }

private:
    uint64_t s_[4];
    std::deque<double> script_;
    bool Scripted(double lo, double hi, double& out);
};

}  // namespace platform
