/*
 * Sound is built here as float samples: envelopes, wavetables and filters shape single voices, Mix
 * adds them into a Buffer of fixed length, and Reverb, FadeEdges and Normalise then rework a whole
 * buffer in place. Filters and delay lines carry state from sample to sample, so samples must be
 * fed in time order. Reverb changes levels, so a level set by Normalise holds only if nothing that
 * alters the sound runs after it.
 */
#include "dsp.h"

#include <algorithm>

namespace synth {

// Needs at least one channel, since Frames() reads ch[0].
Buffer::Buffer(int channelCount, double seconds) : channels(channelCount) {
    ch.assign(channels, Mono(Samples(seconds), 0.f));
}

// The buffer never grows: a voice running past the end is cut, and one starting before zero is
// moved to zero with its head intact.
void Buffer::Mix(const Mono& voice, double atSeconds, float gain, float pan) {
    if (atSeconds < 0) atSeconds = 0;
    size_t start = Samples(atSeconds);
    size_t n = Frames();
    if (start >= n) return;
    size_t len = std::min(voice.size(), n - start);
    if (channels == 1) {
        for (size_t i = 0; i < len; ++i) ch[0][start + i] += voice[i] * gain;
        return;
    }
    // Pan maps to an angle from 0 to pi/2. The factor 1.4142 keeps a centred voice at about its
    // plain gain on both sides, while hard left gives 1.4142 times the gain and silence on the
    // right.
    double angle = (std::clamp(pan, -1.f, 1.f) + 1) * kPi / 4;
    float gl = gain * float(std::cos(angle)) * 1.4142f, gr = gain * float(std::sin(angle)) * 1.4142f;
    for (size_t i = 0; i < len; ++i) {
        ch[0][start + i] += voice[i] * gl;
        ch[1][start + i] += voice[i] * gr;
    }
}

// Coefficients are divided by a0, as Process expects. Only they change, so the filter's history
// survives a retune. q must not be zero.
void Biquad::LowPass(float f, float q) {
    double w = 2 * kPi * f / kRate, c = std::cos(w), al = std::sin(w) / (2 * q), a0 = 1 + al;
    b0 = float((1 - c) / 2 / a0); b1 = float((1 - c) / a0); b2 = b0;
    a1 = float(-2 * c / a0); a2 = float((1 - al) / a0);
}

void Biquad::HighPass(float f, float q) {
    double w = 2 * kPi * f / kRate, c = std::cos(w), al = std::sin(w) / (2 * q), a0 = 1 + al;
    b0 = float((1 + c) / 2 / a0); b1 = float(-(1 + c) / a0); b2 = b0;
    a1 = float(-2 * c / a0); a2 = float((1 - al) / a0);
}

void Biquad::BandPass(float f, float q) {
    double w = 2 * kPi * f / kRate, c = std::cos(w), al = std::sin(w) / (2 * q), a0 = 1 + al;
    b0 = float(al / a0); b1 = 0; b2 = float(-al / a0);
    a1 = float(-2 * c / a0); a2 = float((1 - al) / a0);
}

float Adsr(double t, double dur, double a, double d, float s, double r) {
    if (t < 0) return 0;
    float level;
    if (t < a) level = float(t / a);
    else if (t < a + d) level = float(1 - (1 - s) * (t - a) / d);
    else level = s;
    // With a=0.1, d=0.2, s=0.5, dur=0.2 and r=0.1, the release starts at 0.75 in mid-decay, and
    // t=0.25 gives 0.375. Starting from s instead would make the level jump.
    if (t > dur) {
        // Release from wherever the held part ended.
        double held = dur;
        float atRelease = held < a ? float(held / a) : held < a + d ? float(1 - (1 - s) * (held - a) / d) : s;
        double k = (t - dur) / r;
        return k >= 1 ? 0.f : atRelease * float(1 - k);
    }
    return level;
}

// Sums sine harmonics, then scales the peak to 1, so amp sets only their relative strength and
// must be nonzero for at least one harmonic.
static Wavetable MakeTable(int harmonics, float (*amp)(int)) {
    Wavetable w;
    w.table.assign(Wavetable::kSize, 0.f);
    for (int k = 1; k <= harmonics; ++k) {
        float a = amp(k);
        if (a == 0) continue;
        for (int i = 0; i < Wavetable::kSize; ++i)
            w.table[i] += a * float(std::sin(2 * kPi * k * i / Wavetable::kSize));
    }
    float peak = 0;
    for (float v : w.table) peak = std::max(peak, std::abs(v));
    for (float& v : w.table) v /= peak;
    return w;
}

// Built on the first call and shared from then on.
const Wavetable& Wavetable::Saw() {
    static const Wavetable w = MakeTable(24, [](int k) { return 1.f / k; });
    return w;
}
const Wavetable& Wavetable::Reed() {
    static const Wavetable w = MakeTable(16, [](int k) { return (k % 2 ? 1.f : 0.45f) / (0.6f + k); });
    return w;
}
const Wavetable& Wavetable::Organ() {
    static const Wavetable w = MakeTable(6, [](int k) { return k == 1 ? 1.f : k == 2 ? 0.5f : k == 3 ? 0.3f : 0.12f / k; });
    return w;
}

static void FadeChannel(Mono& m, double inSeconds, double outSeconds) {
    // Clamped to the clip length, so on a short clip the two fades overlap and multiply. A zero
    // length skips its loop and the division.
    size_t n = m.size(), fi = std::min(n, Samples(inSeconds)), fo = std::min(n, Samples(outSeconds));
    for (size_t i = 0; i < fi; ++i) m[i] *= float(i) / float(fi);
    for (size_t i = 0; i < fo; ++i) m[n - 1 - i] *= float(i) / float(fo);
}

void FadeEdges(Buffer& b, double inSeconds, double outSeconds) {
    for (auto& c : b.ch) FadeChannel(c, inSeconds, outSeconds);
}
void FadeEdges(Mono& m, double inSeconds, double outSeconds) { FadeChannel(m, inSeconds, outSeconds); }

void Normalise(Buffer& b, float targetRms, float peakCeiling) {
    double sum = 0;
    float peak = 0;
    size_t count = 0;
    for (auto& c : b.ch)
        for (float v : c) { sum += double(v) * v; peak = std::max(peak, std::abs(v)); ++count; }
    // Silence has no level to scale from and would divide by zero.
    if (peak <= 0 || count == 0) return;
    float rms = float(std::sqrt(sum / count));
    // The smaller gain wins: RMS 0.1 and peak 0.8 with targets 0.2 and 0.9 give min(2, 1.125), so
    // the RMS ends at 0.1125.
    float g = std::min(targetRms / rms, peakCeiling / peak);
    for (auto& c : b.ch)
        for (float& v : c) v *= g;
}

void Normalise(Mono& m, float peak) {
    float p = 0;
    for (float v : m) p = std::max(p, std::abs(v));
    if (p <= 0) return;
    for (float& v : m) v *= peak / p;
}

namespace {
struct Comb {
    Mono buf; size_t i = 0; float fb, damp, z = 0;
    Comb(size_t n, float feedback, float d) : buf(n, 0.f), fb(feedback), damp(d) {}
    float Process(float x) {
        float y = buf[i];
        // A low-pass inside the feedback loop: higher damp makes the echoes lose treble faster.
        z = y * (1 - damp) + z * damp;
        buf[i] = x + z * fb;
        if (++i == buf.size()) i = 0;
        return y;
    }
};
struct AllPass {
    Mono buf; size_t i = 0;
    explicit AllPass(size_t n) : buf(n, 0.f) {}
    float Process(float x) {
        float b = buf[i];
        buf[i] = x + b * 0.5f;
        if (++i == buf.size()) i = 0;
        return b - x;
    }
};
}  // namespace

void Reverb(Buffer& b, float wet, float roomSize, float damping) {
    static const size_t kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491};
    static const size_t kAll[] = {556, 441, 341};
    size_t n = b.Frames();
    // Wet sound is kept apart because every channel's pass reads the dry input of all channels.
    std::vector<Mono> out(b.channels, Mono(n, 0.f));
    for (int c = 0; c < b.channels; ++c) {
        size_t spread = c * 23;  // decorrelates left and right
        std::vector<Comb> combs;
        // Feedback runs from 0.7 at roomSize 0 to 0.98 at 1; it must stay below 1 or the echoes
        // stop dying away.
        for (size_t d : kCombs) combs.emplace_back(d + spread, 0.7f + 0.28f * roomSize, damping);
        std::vector<AllPass> alls;
        for (size_t d : kAll) alls.emplace_back(d + spread);
        for (size_t i = 0; i < n; ++i) {
            float in = 0;
            for (int k = 0; k < b.channels; ++k) in += b.ch[k][i];
            in *= 0.015f / b.channels;
            float s = 0;
            for (auto& cb : combs) s += cb.Process(in);
            for (auto& ap : alls) s = ap.Process(s);
            out[c][i] = s;
        }
    }
    for (int c = 0; c < b.channels; ++c)
        for (size_t i = 0; i < n; ++i) b.ch[c][i] = b.ch[c][i] * (1 - wet * 0.5f) + out[c][i] * wet * 3.f;
}

}  // namespace synth
