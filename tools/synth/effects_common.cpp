/*
 * Synthesises the raw pieces that the effect lists layer into finished clips. Each generator works
 * out a length in samples, shapes noise or sines through filters and decay curves, and returns a
 * new clip. Its random numbers come from a local generator seeded by the caller, so calls share no
 * state. Silence and Add do the assembly: one makes an empty canvas, the other mixes a clip into
 * it at a given time.
 */
#include <algorithm>

#include "effects.h"
#include "instruments.h"

namespace synth {

Mono Silence(double seconds) { return Mono(Samples(seconds), 0.f); }

// Grows the target when the sound runs past its end, so nothing is cut off: 0.9 s added at 0.32 s
// to a 0.9 s clip gives 1.22 s. Sums are not limited here, so layers may exceed full scale until a
// later step normalises them. The start time must not be negative, and the two arguments must be
// different clips, since resizing one would change the other during the loop.
void Add(Mono& into, const Mono& sound, double atSeconds, float gain) {
    size_t start = Samples(atSeconds);
    if (into.size() < start + sound.size()) into.resize(start + sound.size(), 0.f);
    for (size_t i = 0; i < sound.size(); ++i) into[start + i] += sound[i] * gain;
}

// Three milliseconds of noise strike a resonant filter, and a faint sine an octave below adds
// body. The length covers six decay times, where the envelope is down to about 0.25%.
Mono Knock(float hz, float q, float decay, uint64_t seed) {
    Rng rng(seed);
    size_t n = Samples(decay * 6 + 0.01);
    Mono out(n);
    Biquad bp;
    bp.BandPass(hz, q);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        float exc = t < 0.003 ? rng.Noise() : 0.f;
        float tone = float(std::sin(2 * kPi * hz * 0.5 * t) * std::exp(-t / (decay * 0.7))) * 0.3f;
        out[i] = bp.Process(exc) * 8.f * float(std::exp(-t / decay)) + tone;
    }
    FadeEdges(out, 0.0003, 0.005);
    return out;
}

// More weight makes the thump lower, longer and louder: weight 1 gives 70 Hz at gain 1.05, weight
// 0.4 gives 88 Hz at gain 0.63.
Mono Footstep(float weight, uint64_t seed) {
    Rng rng(seed);
    Mono thump = FrameDrum(70 + 30 * (1 - weight), 0.035f + 0.03f * weight, 0.1f, seed);
    size_t n = Samples(0.16);
    Mono grit(n);
    Biquad bp;
    bp.BandPass(rng.Range(1300, 2100), 1.2f);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // Gravel: crackles thinning out over the step.
        float crackle = rng.Uniform() < 0.25f ? rng.Noise() : 0.f;
        grit[i] = bp.Process(crackle) * float(std::exp(-t / 0.04));
    }
    Mono out = Silence(0.2);
    Add(out, thump, 0, 0.7f * (0.5f + weight));
    Add(out, grit, 0.004, 1.3f);
    return out;
}

Mono Clank(float hz, float decay, uint64_t seed) {
    Rng rng(seed);
    size_t n = Samples(decay * 5);
    Mono out(n);
    const double ratio[] = {1.0, 1.47, 2.09, 2.56, 3.39};
    // Random start phases, counted in cycles, give each seed a different waveform at the same
    // pitch.
    double ph[5];
    for (double& p : ph) p = rng.Uniform();
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double s = 0;
        for (int k = 0; k < 5; ++k) s += std::sin(2 * kPi * (hz * ratio[k] * t + ph[k])) * std::exp(-t * (1 + k * 0.6) / decay) / (1 + k * 0.4);
        float click = t < 0.002 ? rng.Noise() * 0.5f : 0.f;
        out[i] = float(s) * 0.5f + click;
    }
    FadeEdges(out, 0.0003, 0.01);
    return out;
}

Mono Cry(float f0Start, float f0End, Vowel from, Vowel to, double seconds, float rasp, uint64_t seed) {
    Rng rng(seed);
    size_t n = Samples(seconds);
    Mono out(n);
    Biquad f1, f2, f3, breath;
    breath.HighPass(1500, 0.7f);
    double phase = 0;
    float wob = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate, k = t / seconds;
        // Retuning every 64 samples saves work; index 0 passes the test, so the filters are tuned
        // before their first use.
        if ((i & 63) == 0) {
            double m = k * k * (3 - 2 * k);  // smooth vowel glide
            f1.BandPass(float(from.f1 + (to.f1 - from.f1) * m), 6.f);
            f2.BandPass(float(from.f2 + (to.f2 - from.f2) * m), 8.f);
            f3.BandPass(float(from.f3 + (to.f3 - from.f3) * m), 10.f);
            wob = rng.Range(-1.f, 1.f);
        }
        // The pitch breaks upward first, then falls away as the breath runs out.
        double f0 = f0Start + (f0End - f0Start) * std::pow(k, 0.7);
        f0 *= 1 + 0.05 * std::sin(2 * kPi * 6.5 * t) * k + 0.02 * wob * rasp;
        // Starts 15% flat and reaches full pitch at 8% of the length, where the factor is exactly
        // 1, so there is no jump.
        if (k < 0.08) f0 *= 0.85 + 0.15 * k / 0.08;
        // Adding up increments keeps the wave continuous while the pitch moves; multiplying the
        // current pitch by time would not.
        phase += f0 / kRate;
        double p = phase - std::floor(phase);
        // Glottal pulse: a quick close, slower open, rich in harmonics.
        float glottal = float(p < 0.6 ? std::sin(kPi * p / 0.6) * std::sin(kPi * p / 0.6) : 0.0) - 0.38f;
        float noise = rng.Noise();
        float src = glottal * (1 - rasp * 0.5f) + noise * rasp * 0.35f;
        float voiced = f1.Process(src) * 1.0f + f2.Process(src) * 0.6f + f3.Process(src) * 0.3f;
        float env = float(std::min(1.0, t / 0.03) * std::pow(1 - k, 0.6));
        out[i] = (voiced * 3.f + breath.Process(noise) * 0.05f) * env;
    }
    FadeEdges(out, 0.005, 0.05);
    return out;
}

Mono NoiseSweep(float fromHz, float toHz, double seconds, float q, uint64_t seed) {
    Rng rng(seed);
    size_t n = Samples(seconds);
    Mono out(n);
    Biquad bp;
    for (size_t i = 0; i < n; ++i) {
        double k = double(i) / n;
        // The centre moves by equal ratios, not equal steps, so both frequencies must be above
        // zero: 5000 to 3000 Hz passes about 3873 Hz halfway.
        if ((i & 31) == 0) bp.BandPass(float(fromHz * std::pow(toHz / fromHz, k)), q);
        out[i] = bp.Process(rng.Noise()) * float(std::sin(kPi * k));
    }
    return out;
}

}  // namespace synth
