#pragma once
// Building blocks shared by the instruments: buffers, noise, filters, envelopes, reverb.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Mono = std::vector<float>;

inline size_t Samples(double seconds) { return seconds <= 0 ? 0 : static_cast<size_t>(seconds * kRate); }

// Multi-channel float buffer; Mix places a mono voice at a time with a pan.
struct Buffer {
    int channels;
    std::vector<Mono> ch;
    Buffer(int channelCount, double seconds);
    size_t Frames() const { return ch[0].size(); }
    // pan -1 (left) .. 1 (right), equal power; mono buffers ignore the pan.
    void Mix(const Mono& voice, double atSeconds, float gain, float pan = 0);
};

// Deterministic noise (xorshift), so every build writes the same files.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) { Next(); }
    uint64_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    float Uniform() { return static_cast<float>((Next() >> 11) * (1.0 / 9007199254740992.0)); }
    float Noise() { return Uniform() * 2.f - 1.f; }
    float Range(float a, float b) { return a + (b - a) * Uniform(); }

private:
    uint64_t s_;
};

struct OnePoleLP {
    float a = 0, z = 0;
    explicit OnePoleLP(float cutoffHz = 1000) { Set(cutoffHz); }
    void Set(float cutoffHz) { a = 1.f - std::exp(-2.f * float(kPi) * cutoffHz / kRate); }
    float Process(float x) { return z += a * (x - z); }
};

struct OnePoleHP {
    OnePoleLP lp;
    explicit OnePoleHP(float cutoffHz = 100) : lp(cutoffHz) {}
    float Process(float x) { return x - lp.Process(x); }
};

// Direct-form biquad with the usual cookbook designs.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void LowPass(float f, float q);
    void HighPass(float f, float q);
    void BandPass(float f, float q);  // 0 dB peak
    float Process(float x) {
        float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }
};

// Attack/decay/sustain/release; `dur` is the held time, the release follows it.
float Adsr(double t, double dur, double a, double d, float s, double r);

// Band-limited single-cycle tables, read with a phase in cycles.
struct Wavetable {
    std::vector<float> table;
    static constexpr int kSize = 4096;
    float At(double phase) const {
        double p = (phase - std::floor(phase)) * kSize;
        int i = static_cast<int>(p);
        float f = static_cast<float>(p - i);
        return table[i] + f * (table[(i + 1) & (kSize - 1)] - table[i]);
    }
    static const Wavetable& Saw();    // 24 harmonics, 1/k
    static const Wavetable& Reed();   // odd-weighted, for drones and chanters
    static const Wavetable& Organ();  // few soft harmonics
};

void FadeEdges(Buffer& b, double inSeconds, double outSeconds);
void FadeEdges(Mono& m, double inSeconds, double outSeconds);
// Scales to the RMS target but never above the peak ceiling.
void Normalise(Buffer& b, float targetRms, float peakCeiling);
void Normalise(Mono& m, float peak);
// Stereo room (parallel combs, serial all-passes), mixed in with `wet`.
void Reverb(Buffer& b, float wet, float roomSize, float damping);

}  // namespace synth
