#pragma once
// Voices: each renders one note as a mono clip (tail included) starting at time 0.
#include <cstdint>

#include "dsp.h"

namespace synth {

double MidiToHz(double midi);

// Karplus-Strong string; `bright` 0..1 shapes the pluck, `sustain` 0..1 the ring.
Mono Pluck(double hz, double seconds, float bright, float sustain, uint64_t seed);
// Recorder/flute: soft harmonics, breath noise and a vibrato that grows in.
Mono Flute(double hz, double seconds, float vibratoDepth, uint64_t seed);
// Held drone (hurdy-gurdy or bagpipe chanter-like), slow swell.
Mono Drone(double hz, double seconds, float brightness);
// Brass-like saw with a filter that opens on the attack; `blare` 0..1.
Mono Brass(double hz, double seconds, float blare);
// Soft pad for chords under a lament.
Mono Pad(double hz, double seconds);
// Struck bar with quick decay (xylophone).
Mono Xylophone(double hz, double seconds);
// Inharmonic bell; `seconds` is the ring.
Mono Bell(double hz, double seconds);

// Percussion.
Mono FrameDrum(float pitchHz, float decay, float slap, uint64_t seed);  // deep hand drum / tabor
Mono Snare(float decay, uint64_t seed);                                  // rope-tensioned side drum
Mono Shaker(float seconds, uint64_t seed);                               // tambourine jingles
Mono Cymbal(float seconds, uint64_t seed);

}  // namespace synth
