#pragma once
// Voices and mastering shared by the tracks.
#include "score.h"

namespace synth {

Voice LuteVoice(float bright, float sustain);
Voice HarpVoice();
Voice FluteVoice(float vibrato);
Voice BrassVoice(float blare);
Voice DroneVoice(float brightness);
Voice PadVoice();
// Drum kits for Song::Rhythm: X accent, x normal, o soft.
std::function<Mono(char, uint64_t)> FrameDrumKit(float pitchHz, float slap);
std::function<Mono(char, uint64_t)> SnareKit();
std::function<Mono(char, uint64_t)> ShakerKit();

// Room, edge fades and level: every track ends at the same loudness, none clips.
Buffer Master(Song& song, float reverbWet, double fadeOutSeconds);

// Tracks.
Buffer MapTrack0();
Buffer MapTrack1();
Buffer MapTrack2();
Buffer BattleTrack0();
Buffer BattleTrack1();
Buffer VictoryTrack();
Buffer DefeatTrack();

}  // namespace synth
