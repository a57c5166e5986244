#pragma once
// Sound effects: small gestures built from the instruments and a few dedicated sounds.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dsp.h"

namespace synth {

// Pieces the effects are built from.
Mono Silence(double seconds);
void Add(Mono& into, const Mono& sound, double atSeconds, float gain);
Mono Knock(float hz, float q, float decay, uint64_t seed);    // wood or hoof on hard ground
Mono Footstep(float weight, uint64_t seed);                   // boot on earth and gravel
Mono Clank(float hz, float decay, uint64_t seed);             // small metal parts
// A throat through formant filters; vowels as (F1, F2) pairs sliding from `from` to `to`.
struct Vowel { float f1, f2, f3; };
Mono Cry(float f0Start, float f0End, Vowel from, Vowel to, double seconds, float rasp, uint64_t seed);
Mono NoiseSweep(float fromHz, float toHz, double seconds, float q, uint64_t seed);

struct Effect {
    std::string name;  // clip name below the audio folder, without ".wav"
    std::function<Mono()> make;
};
std::vector<Effect> MapEffects();     // map director and front end
std::vector<Effect> BattleEffects();  // battle library and the battle intro

}  // namespace synth
