// Battlefield sounds and the sword clash of the map's battle intro.
#include "effects.h"
#include "instruments.h"

namespace synth {

namespace {
// Each vowel is three formant centres in Hz, which Cry uses to tune its three band-pass filters.
// Passing the same vowel as start and end, as dead_1 and dead_2 do, keeps the mouth shape fixed
// while only the pitch moves.
const Vowel kAh{800, 1200, 2500}, kOh{500, 850, 2400}, kUh{380, 950, 2300}, kEh{560, 1750, 2500};

// The drum outlasts the knock (0.17 s against 0.13 s), so Add lengthens the clip.
Mono Hoof(uint64_t seed) {
    Mono m = Knock(1000, 4, 0.02f, seed);
    Add(m, FrameDrum(110, 0.03f, 0.2f, seed + 1), 0, 0.5f);
    return m;
}

// Steps sit on a regular grid with a small random delay; the extra 0.3 s leaves room for the last
// one. Five steps at 0.3 s give a 1.8 s clip whose last step starts near 1.2 s.
Mono Marching(float weight, double stride, int steps, bool jingle, uint64_t seed) {
    Mono m = Silence(stride * steps + 0.3);
    Rng rng(seed);
    for (int i = 0; i < steps; ++i) {
        // Computed afresh from the index, so the delays never add up and the column keeps its
        // tempo.
        double at = stride * i + rng.Range(0, 0.02f);
        Add(m, Footstep(weight, seed + 10 + i), at, 0.8f);
        // Drawing the pitch here advances the same generator that times the steps, so switching
        // the jingle on also changes the delay of later steps.
        if (jingle) Add(m, Clank(rng.Range(1800, 2600), 0.04f, seed + 50 + i), at + 0.01, 0.18f);
    }
    return m;
}

// Higher partials are quieter and die sooner: the first decays over 0.25 s at gain 0.35, the fifth
// over about 0.096 s at gain 0.16.
Mono Clash(float hz, uint64_t seed) {
    Rng rng(seed);
    // Blade partials ringing, a bright scrape of noise on top.
    Mono m = Silence(0.9);
    const double ratio[] = {1.0, 1.52, 2.21, 2.78, 3.54};
    for (int k = 0; k < 5; ++k) {
        Mono p = Silence(0.8);
        for (size_t i = 0; i < p.size(); ++i) {
            double t = double(i) / kRate;
            p[i] = float(std::sin(2 * kPi * hz * ratio[k] * t) * std::exp(-t / (0.25 / (1 + 0.4 * k))));
        }
        Add(m, p, 0, 0.35f / (1 + 0.3f * k));
    }
    // With a 10 ms decay, the strike noise has dropped to about 14% when the scrape enters at 20
    // ms.
    Mono burst = Silence(0.05);
    Biquad hp;
    hp.HighPass(3000, 0.7f);
    for (size_t i = 0; i < burst.size(); ++i) burst[i] = hp.Process(rng.Noise()) * float(std::exp(-double(i) / kRate / 0.01));
    Add(m, burst, 0, 0.9f);
    Add(m, NoiseSweep(5000, 3000, 0.12, 3.f, seed + 1), 0.02, 0.3f);
    FadeEdges(m, 0.0003, 0.08);
    return m;
}
}  // namespace

// Building the list renders nothing; each lambda renders its clip when make is called, which main
// does in parallel tasks. Keep the lambdas free of shared mutable state.
std::vector<Effect> BattleEffects() {
    std::vector<Effect> e;
    e.push_back({"sfx/bell_0", [] { return Bell(MidiToHz(57), 1.8); }});  // enemy through: the low bell
    e.push_back({"sfx/bell_1", [] { return Bell(MidiToHz(64), 1.8); }});  // ours through: brighter
    e.push_back({"sfx/panel_warrior", [] {
        Mono m = Knock(500, 3, 0.03f, 200);
        Add(m, Clank(2100, 0.05f, 201), 0.01, 0.35f);
        return m;
    }});
    e.push_back({"sfx/walking_0", [] { return Marching(0.6f, 0.3, 5, false, 210); }});   // infantry
    e.push_back({"sfx/walking_1", [] {                                                    // archers, quivers rattling
        Mono m = Marching(0.4f, 0.26, 6, false, 220);
        // The count of 6 and the 0.26 s spacing repeat the Marching arguments above; change them
        // together or the rattles drift off the steps.
        for (int i = 0; i < 6; ++i) Add(m, Knock(2600, 6, 0.012f, 230 + i), 0.26 * i + 0.05, 0.25f);
        return m;
    }});
    e.push_back({"sfx/walking_2", [] {                                                    // cavalry: hooves at a canter
        Mono m = Silence(1.8);
        // Three hooves fall 90 ms apart, then a 0.2 s gap completes the 0.38 s stride.
        const double beat[] = {0, 0.09, 0.18};
        for (int stride = 0; stride < 4; ++stride)
            for (int h = 0; h < 3; ++h) Add(m, Hoof(240 + stride * 3 + h), 0.38 * stride + beat[h], h == 2 ? 0.9f : 0.65f);
        Add(m, NoiseSweep(300, 180, 0.6, 1.f, 260), 0.5, 0.08f);  // snort
        return m;
    }});
    e.push_back({"sfx/walking_3", [] { return Marching(1.f, 0.4, 4, true, 270); }});    // the lord in armour
    e.push_back({"sfx/dead_0", [] { return Cry(230, 120, kAh, kUh, 0.9, 0.35f, 300); }});
    e.push_back({"sfx/dead_1", [] { return Cry(300, 180, kOh, kOh, 0.5, 0.25f, 301); }});
    e.push_back({"sfx/dead_2", [] { return Cry(150, 95, kUh, kUh, 0.45, 0.55f, 302); }});
    e.push_back({"sfx/dead_3", [] { return Cry(330, 190, kEh, kAh, 1.1, 0.3f, 303); }});
    e.push_back({"sfx/formation", [] {
        // Shields locking: two drum strokes and a wall of clanks.
        Mono m = FrameDrum(80, 0.15f, 0.4f, 310);
        Add(m, FrameDrum(80, 0.25f, 0.4f, 311), 0.25, 1.f);
        Rng rng(312);
        for (int i = 0; i < 6; ++i) Add(m, Clank(rng.Range(900, 1600), 0.06f, 313 + i), 0.25 + rng.Range(0, 0.05f), 0.3f);
        Add(m, Brass(MidiToHz(50), 0.5, 0.5f), 0.25, 0.25f);
        return m;
    }});
    e.push_back({"sfx/lord_death", [] {
        // A falling horn over a deep drum.
        Mono m = FrameDrum(55, 0.4f, 0.2f, 320);
        // The second horn starts at 0.6 s, just before the first one's tail ends at 0.67 s, so the
        // fall from 220 Hz to about 175 Hz has no hole.
        Add(m, Brass(MidiToHz(57), 0.5, 0.5f), 0.05, 0.5f);
        Add(m, Brass(MidiToHz(53), 0.9, 0.4f), 0.6, 0.45f);
        Add(m, Cry(180, 100, kAh, kOh, 0.8, 0.3f, 321), 0.0, 0.35f);
        return m;
    }});
    e.push_back({"sfx/bow", [] {  // a bowstring let go: the twang, then the arrow's hiss
        Mono m = Knock(180, 9, 0.09f, 340);
        Add(m, NoiseSweep(4200, 1400, 0.16, 2.5f, 341), 0.01, 0.35f);
        return m;
    }});
    e.push_back({"sfx/sword", [] {
        Mono m = Clash(1900, 330);
        Add(m, Clash(2250, 331), 0.32, 0.8f);
        return m;
    }});
    return e;
}

}  // namespace synth
