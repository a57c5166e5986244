// Map, menus and front end.
#include "effects.h"
#include "instruments.h"

namespace synth {

namespace {
Mono Coin(float hz, uint64_t seed) {
    // Two bright partials of a small disc plus the tick of the strike.
    Mono out = Clank(hz, 0.12f, seed);
    Mono ring = Xylophone(hz * 1.5, 0.5);
    Add(out, ring, 0, 0.25f);
    return out;
}

Mono XyloNote(int step) {
    // C major pentatonic-plus-scale from C5, so purchases climb pleasantly.
    const int semis[] = {0, 2, 4, 5, 7, 9, 11, 12};
    return Xylophone(MidiToHz(72 + semis[step]), 0.7);
}

Mono Flag(int variant) {
    // Cloth caught by the wind: band noise with a flapping pulse, then a soft pole knock.
    Rng rng(900 + variant);
    double len = 0.45 + 0.08 * variant;
    size_t n = Samples(len);
    Mono out(n);
    Biquad bp;
    bp.BandPass(900.f + 350.f * variant, 1.2f);
    double rate = 14 + 4 * variant;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate, k = t / len;
        double flap = 0.5 + 0.5 * std::sin(2 * kPi * rate * t * (1 - 0.4 * k));
        out[i] = bp.Process(rng.Noise()) * float(flap * flap * std::sin(kPi * k));
    }
    Add(out, Pluck(MidiToHz(67 + 4 * variant), 0.3, 0.6f, 0.3f, 77 + variant), 0.02, 0.25f);
    return out;
}
}  // namespace

std::vector<Effect> MapEffects() {
    std::vector<Effect> e;
    e.push_back({"sfx/button_large", [] {
        Mono m = Knock(420, 4, 0.03f, 1);
        Add(m, Pluck(MidiToHz(57), 0.2, 0.4f, 0.2f, 2), 0.005, 0.5f);
        return m;
    }});
    e.push_back({"sfx/button_short", [] { return Knock(1100, 6, 0.02f, 3); }});
    e.push_back({"sfx/button_click", [] {
        Mono m = Knock(800, 5, 0.02f, 4);
        Add(m, Pluck(MidiToHz(69), 0.12, 0.5f, 0.1f, 5), 0.003, 0.3f);
        return m;
    }});
    e.push_back({"sfx/upgrade", [] {
        // Rising major arpeggio on a harp, with a shimmer on top.
        Mono m = Silence(0.9);
        const int notes[] = {60, 64, 67, 72};
        for (int i = 0; i < 4; ++i) Add(m, Pluck(MidiToHz(notes[i]), 0.6, 0.7f, 0.6f, 10 + i), 0.07 * i, 0.6f);
        Add(m, Bell(MidiToHz(84), 0.7), 0.28, 0.15f);
        return m;
    }});
    e.push_back({"sfx/detail_menu", [] {
        // A page turning: a short swish with a paper tick.
        Mono m = NoiseSweep(2500, 5500, 0.22, 1.5f, 20);
        Add(m, Knock(2400, 3, 0.01f, 21), 0.18, 0.5f);
        return m;
    }});
    e.push_back({"sfx/marsh", [] {
        // Drum roll building up, then a column of boots marching off.
        Mono m = Silence(1.7);
        for (int i = 0; i < 10; ++i) {
            Mono d = FrameDrum(150, 0.05f, 0.5f, 30 + i);
            Add(m, d, 0.04 * i, 0.25f + 0.05f * i);
        }
        Add(m, FrameDrum(90, 0.2f, 0.3f, 41), 0.42, 0.9f);
        for (int step = 0; step < 8; ++step)
            for (int man = 0; man < 3; ++man)
                Add(m, Footstep(0.6f, 50 + step * 3 + man), 0.55 + 0.14 * step + 0.012 * man, 0.5f * (1 - step * 0.08f));
        return m;
    }});
    e.push_back({"sfx/slider", [] {
        // Wooden panel sliding on its runner, ending on a soft stop.
        Mono m = NoiseSweep(600, 1600, 0.3, 2.5f, 60);
        Add(m, Knock(300, 3, 0.03f, 61), 0.28, 0.6f);
        return m;
    }});
    e.push_back({"sfx/stone", [] {
        Mono m = Knock(180, 1.5f, 0.05f, 70);
        Add(m, Knock(650, 2, 0.02f, 71), 0.002, 0.6f);
        Add(m, Footstep(1.f, 72), 0.0, 0.5f);
        return m;
    }});
    e.push_back({"sfx/coin", [] {
        Mono m = Coin(2900, 80);
        Add(m, Coin(3300, 81), 0.09, 0.7f);
        return m;
    }});
    e.push_back({"sfx/coin_lord", [] {
        // A purse poured out: a cascade of coins, then a bright chord.
        Mono m = Silence(1.0);
        Rng rng(90);
        for (int i = 0; i < 9; ++i) Add(m, Coin(rng.Range(2500, 3800), 91 + i), 0.05 * i + rng.Range(0, 0.02f), 0.7f - 0.05f * i);
        Add(m, Bell(MidiToHz(79), 0.8), 0.35, 0.2f);
        return m;
    }});
    e.push_back({"sfx/end_turn", [] {
        // A deep drum and a low bell: the day is over.
        Mono m = FrameDrum(75, 0.25f, 0.2f, 100);
        Add(m, Bell(MidiToHz(55), 1.0), 0.02, 0.45f);
        return m;
    }});
    e.push_back({"sfx/my_turn", [] {
        // Horn call: fifth, root, fifth, held octave.
        Mono m = Silence(1.6);
        struct { int midi; double at, len; } call[] = {{62, 0, 0.18}, {57, 0.22, 0.18}, {62, 0.44, 0.18}, {69, 0.66, 0.75}};
        for (auto& c : call) Add(m, Brass(MidiToHz(c.midi), c.len, 0.6f), c.at, 0.5f);
        return m;
    }});
    for (int i = 0; i < 8; ++i) e.push_back({"sfx/ksilofon_" + std::to_string(i), [i] { return XyloNote(i); }});
    e.push_back({"sfx/press_army", [] {
        // Mail and straps rattling as a unit stands to.
        Mono m = Footstep(0.8f, 110);
        for (int i = 0; i < 4; ++i) Add(m, Clank(1700 + 230 * i, 0.03f, 111 + i), 0.015 + 0.025 * i, 0.3f);
        return m;
    }});
    e.push_back({"sfx/press_perk", [] {
        Mono m = Bell(MidiToHz(81), 0.6);
        Add(m, Pluck(MidiToHz(76), 0.4, 0.7f, 0.5f, 120), 0, 0.6f);
        return m;
    }});
    e.push_back({"sfx/level_up_lord", [] {
        // Short brass flourish with a harp run.
        Mono m = Silence(1.5);
        const int notes[] = {60, 64, 67, 72};
        for (int i = 0; i < 4; ++i) Add(m, Brass(MidiToHz(notes[i]), i == 3 ? 0.7 : 0.12, 0.7f), 0.13 * i, 0.4f);
        for (int i = 0; i < 8; ++i) Add(m, Pluck(MidiToHz(72 + (i * 5) % 14 + i), 0.4, 0.8f, 0.5f, 130 + i), 0.4 + 0.04 * i, 0.2f);
        return m;
    }});
    for (int i = 0; i < 3; ++i) e.push_back({"sfx/flag_" + std::to_string(i), [i] { return Flag(i); }});
    return e;
}

}  // namespace synth
