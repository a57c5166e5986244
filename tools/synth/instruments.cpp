/*
 * Renders single notes and drum strokes sample by sample into new mono clips. Plucked and
 * sustained voices treat the requested seconds as the time until release and append a tail, while
 * struck bars, bells, shaker and cymbal treat it as the whole length; the two drums derive their
 * length from the decay. Oscillator phases, filters and random generators are local to each call,
 * and the reed, saw and organ voices read their waveforms from Wavetable references.
 */
#include "instruments.h"

#include <algorithm>

namespace synth {

// Note 69 is 440 Hz and every 12 steps double or halve it, so 57 gives 220 Hz.
double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A burst of noise circulates in a delay line one period long; each pass is averaged and slightly
// reduced, so it settles into a decaying tone at that pitch.
Mono Pluck(double hz, double seconds, float bright, float sustain, uint64_t seed) {
    Rng rng(seed);
    double period = double(kRate) / hz;
    // Delay = N + 0.5 (averaging) + fractional all-pass, which keeps high notes in tune.
    size_t n = static_cast<size_t>(std::floor(period - 0.5 - 1e-6));
    if (n < 2) n = 2;
    double frac = period - 0.5 - double(n);
    // The small offset in the floor above keeps frac from being zero, which would make this
    // coefficient 1 and leave the all-pass ringing undamped. A period of 100.5 samples gives n =
    // 99, frac = 1 and a coefficient of 0, which is a plain one-sample delay.
    float apc = float((1 - frac) / (1 + frac));
    Mono line(n, 0.f);
    OnePoleLP shape(400 + bright * 7000);
    for (size_t i = 0; i < n; ++i) line[i] = shape.Process(rng.Noise());
    // Pluck position comb: removes some harmonics like plucking off the bridge.
    size_t pos = std::max<size_t>(1, n / 7);
    // The comb must read the untouched noise; working in place would feed combed samples back in
    // and turn it into a recursive filter.
    Mono ex = line;
    for (size_t i = pos; i < n; ++i) line[i] = ex[i] - 0.6f * ex[i - pos];
    double ring = 0.35 + 3.5 * sustain;                 // seconds to fall 60 dB
    // The loop runs about hz times a second, so this per-pass factor reaches 0.001 after `ring`
    // seconds. At 220 Hz with sustain 0.6, ring is 2.45 s and the factor about 0.987. The
    // averaging removes treble as well, so high harmonics fade sooner.
    float loss = float(std::pow(0.001, 1.0 / (ring * hz)));
    size_t total = Samples(seconds + 0.12);
    Mono out(total, 0.f);
    float prev = 0, apx = 0, apy = 0;
    size_t idx = 0;
    size_t release = Samples(seconds);
    OnePoleLP body(2500 + bright * 4000);
    OnePoleHP dc(40);
    for (size_t i = 0; i < total; ++i) {
        float cur = line[idx];
        float avg = 0.5f * (cur + prev) * loss;
        prev = cur;
        float ap = apc * avg + apx - apc * apy;  // fractional delay
        apx = avg; apy = ap;
        line[idx] = ap;
        if (++idx == n) idx = 0;
        // The index test must come first, because i - release is unsigned and would wrap before
        // the release point.
        float damp = i < release ? 1.f : std::max(0.f, 1.f - float(i - release) / Samples(0.12));
        // These filters sit outside the loop, so they colour the sound without changing how long
        // the string rings.
        out[i] = dc.Process(body.Process(cur)) * damp;
    }
    return out;
}

Mono Flute(double hz, double seconds, float vibratoDepth, uint64_t seed) {
    Rng rng(seed);
    size_t total = Samples(seconds + 0.15);
    Mono out(total);
    Biquad breath;
    breath.BandPass(float(std::min(hz * 2.0, 8000.0)), 3.f);
    double phase = 0;
    for (size_t i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        float env = Adsr(t, seconds, 0.07, 0.1, 0.85f, 0.12);
        // Vibrato grows in after the note has settled.
        double vib = vibratoDepth * std::min(1.0, std::max(0.0, (t - 0.25) / 0.4)) * std::sin(2 * kPi * 5.2 * t);
        // Vibrato starts at 0.25 s and is full at 0.65 s; a depth of 1.4 then bends the pitch by
        // at most 0.84%.
        phase += hz * (1 + 0.006 * vib) / kRate;
        double p = 2 * kPi * phase;
        float tone = float(std::sin(p) + 0.22 * std::sin(2 * p) + 0.08 * std::sin(3 * p) + 0.03 * std::sin(4 * p));
        float chiff = t < 0.05 ? float(1 - t / 0.05) : 0.f;  // the breath at the attack
        float nb = breath.Process(rng.Noise()) * (0.12f + 0.9f * chiff);
        out[i] = (tone * 0.8f + nb) * env;
    }
    return out;
}

Mono Drone(double hz, double seconds, float brightness) {
    size_t total = Samples(seconds + 0.5);
    Mono out(total);
    const Wavetable& w = Wavetable::Reed();
    Biquad lp;
    lp.LowPass(float(std::min(hz * (2 + 6 * brightness), 9000.0)), 0.7f);
    // Different starting phases keep the two reeds from beginning in step.
    double p1 = 0, p2 = 0.3;
    for (size_t i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        float env = Adsr(t, seconds, 1.2, 0.1, 1.f, 0.5);
        p1 += hz / kRate;
        // At 110 Hz the reeds differ by 0.275 Hz, one beat about every 3.6 s.
        p2 += hz * 1.0025 / kRate;  // slow beating between the two reeds
        out[i] = lp.Process(0.5f * (w.At(p1) + w.At(p2))) * env;
    }
    return out;
}

Mono Brass(double hz, double seconds, float blare) {
    size_t total = Samples(seconds + 0.12);
    Mono out(total);
    const Wavetable& w = Wavetable::Saw();
    Biquad lp;
    double phase = 0;
    for (size_t i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        float env = Adsr(t, seconds, 0.03, 0.15, 0.8f, 0.1);
        if ((i & 31) == 0) {
            // Filter opens with the lip attack and falls back to a warm tone.
            double open = 1.0 + 5.0 * blare * std::exp(-t / 0.12) + 2.5 * blare;
            // For 220 Hz and blare 0.5, the cutoff starts near 1345 Hz and settles near 795 Hz.
            lp.LowPass(float(std::min(hz * open + 300, 12000.0)), 0.9f);
        }
        double vib = t > 0.2 ? 0.003 * std::sin(2 * kPi * 5.5 * t) : 0;
        double scoop = t < 0.04 ? -0.015 * (1 - t / 0.04) : 0;  // pitch lands from just below
        // Vibrato and scoop change only the phase increment, so the vibrato's sudden start at 0.2
        // s causes no jump in the wave.
        phase += hz * (1 + vib + scoop) / kRate;
        out[i] = lp.Process(w.At(phase)) * env;
    }
    return out;
}

Mono Pad(double hz, double seconds) {
    size_t total = Samples(seconds + 0.6);
    Mono out(total);
    const Wavetable& w = Wavetable::Organ();
    // The copies run 0.4% sharp and 0.3% flat of the first, and their spread phases avoid a common
    // peak at the start.
    double p1 = 0, p2 = 0.5, p3 = 0.25;
    for (size_t i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        float env = Adsr(t, seconds, 0.5, 0.3, 0.8f, 0.6);
        p1 += hz / kRate;
        p2 += hz * 1.004 / kRate;
        p3 += hz * 0.997 / kRate;
        out[i] = (w.At(p1) + w.At(p2) + w.At(p3)) / 3 * env;
    }
    return out;
}

Mono Xylophone(double hz, double seconds) {
    size_t total = Samples(seconds);
    Mono out(total);
    // Tuned bar partials (fundamental, 3rd and ~6th) decay at different speeds.
    const double ratio[] = {1.0, 3.0, 6.1, 9.2};
    const double amp[] = {1.0, 0.35, 0.12, 0.05};
    const double dec[] = {0.35, 0.1, 0.04, 0.02};
    for (size_t i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        double s = 0;
        // Partials at or above 18 kHz are left out to avoid aliasing. A 4350 Hz note keeps its
        // third harmonic at 13050 Hz but drops the next partial.
        for (int k = 0; k < 4; ++k)
            if (hz * ratio[k] < 18000) s += amp[k] * std::exp(-t / dec[k]) * std::sin(2 * kPi * hz * ratio[k] * t);
        float attack = float(std::min(1.0, t / 0.0015));
        out[i] = float(s) * attack;
    }
    FadeEdges(out, 0, 0.03);
    return out;
}

Mono Bell(double hz, double seconds) {
    size_t total = Samples(seconds);
    Mono out(total);
    // Hum, prime, minor third, fifth, nominal and upper partials of a cast bell.
    const double ratio[] = {0.5, 1.0, 1.183, 1.506, 2.0, 2.514, 2.662, 3.011, 4.166};
    const double amp[] = {0.35, 0.8, 0.55, 0.25, 0.6, 0.25, 0.2, 0.15, 0.08};
    for (size_t i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        double s = 0;
        for (int k = 0; k < 9; ++k) {
            double f = hz * ratio[k];
            if (f > 18000) continue;
            // Higher partials fade faster, in proportion to the ring: for 1.8 s the hum decays
            // over 0.82 s and the top partial over 0.19 s.
            double decay = seconds * 0.5 / (0.6 + ratio[k]);
            // Adding k spreads the starting phases, so the sum is not zero at time 0 and the 2 ms
            // attack ramp is needed to prevent a click.
            s += amp[k] * std::exp(-t / decay) * std::sin(2 * kPi * f * t + k);
        }
        float attack = float(std::min(1.0, t / 0.002));
        out[i] = float(s) * attack;
    }
    FadeEdges(out, 0, 0.05);
    return out;
}

// `slap` brightens, lengthens and strengthens the noise of the hit, while `decay` governs the
// tuned body. After four decay times the body is still at about 2%, which the closing fade
// removes.
Mono FrameDrum(float pitchHz, float decay, float slap, uint64_t seed) {
    Rng rng(seed);
    size_t total = Samples(decay * 4 + 0.05);
    Mono out(total);
    OnePoleLP skin(1800 + 3000 * slap);
    double phase = 0;
    for (size_t i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        // The skin's pitch drops just after the hit.
        double f = pitchHz * (1 + 0.6 * std::exp(-t / 0.025));
        // The pitch starts 60% high, so a 65 Hz drum sweeps down from 104 Hz.
        phase += f / kRate;
        float body = float(std::sin(2 * kPi * phase) * std::exp(-t / decay));
        float hit = skin.Process(rng.Noise()) * float(std::exp(-t / (0.008 + 0.02 * slap))) * (0.4f + slap);
        out[i] = body + hit;
    }
    FadeEdges(out, 0.0005, 0.02);
    return out;
}

// Only the rattle follows `decay`; the 190 Hz body always fades over 30 ms.
Mono Snare(float decay, uint64_t seed) {
    Rng rng(seed);
    size_t total = Samples(decay * 5);
    Mono out(total);
    Biquad hp;
    hp.HighPass(1200, 0.7f);
    for (size_t i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        float tone = float(std::sin(2 * kPi * 190 * t) * std::exp(-t / 0.03) * 0.6);
        float rattle = hp.Process(rng.Noise()) * float(std::exp(-t / decay));
        out[i] = tone + rattle;
    }
    FadeEdges(out, 0.0005, 0.01);
    return out;
}

// The 38 Hz ripple swings the level between 0.2 and 1, which is heard as separate jingles under
// one overall decay.
Mono Shaker(float seconds, uint64_t seed) {
    Rng rng(seed);
    size_t total = Samples(seconds);
    Mono out(total);
    Biquad bp;
    bp.BandPass(7000, 2.f);
    for (size_t i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        // Jingles: a few sparse bursts in quick succession.
        float env = float(std::exp(-t / (seconds * 0.3)) * (0.6 + 0.4 * std::sin(2 * kPi * 38 * t)));
        out[i] = bp.Process(rng.Noise()) * env;
    }
    FadeEdges(out, 0.001, 0.02);
    return out;
}

Mono Cymbal(float seconds, uint64_t seed) {
    Rng rng(seed);
    size_t total = Samples(seconds);
    Mono out(total);
    Biquad hp;
    hp.HighPass(4500, 0.6f);
    const double metal[] = {3150, 4730, 5920, 7380};
    for (size_t i = 0; i < total; ++i) {
        double t = double(i) / kRate;
        double m = 0;
        // Taking only the sign of each sine makes four square waves of 0.25 each, so their sum
        // stays within -1 and 1.
        for (double f : metal) m += std::sin(2 * kPi * f * t) > 0 ? 0.25 : -0.25;
        float env = float(std::exp(-t / (seconds * 0.3)));
        out[i] = (hp.Process(rng.Noise() + float(m) * 0.5f)) * env;
    }
    FadeEdges(out, 0.001, 0.05);
    return out;
}

}  // namespace synth
