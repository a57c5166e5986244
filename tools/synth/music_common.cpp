/*
 * Binds tone settings into closures that turn one note or drum stroke into mono sound, and
 * finishes a song's mix. The settings are captured by value, so a voice or kit stays valid after
 * its factory returns. Master comes last, because it moves the mix out of the song.
 */
#include "music_common.h"

#include "instruments.h"

namespace synth {

Voice LuteVoice(float bright, float sustain) {
    return [=](double hz, double s, float accent, uint64_t serial) {
        // Accent also changes the tone: 0.75 keeps 0.9 of the brightness, 1 keeps all of it.
        return Pluck(hz, s, bright * (0.6f + 0.4f * accent), sustain, serial * 7919 + 11);
    };
}

Voice HarpVoice() {
    return [](double hz, double s, float accent, uint64_t serial) {
        // Short notes are stretched to 0.8 s, so a half beat at 108 bpm, about 0.28 s, rings over
        // the next.
        return Pluck(hz, std::max(s, 0.8), 0.75f * (0.7f + 0.3f * accent), 0.8f, serial * 104729 + 3);
    };
}

Voice FluteVoice(float vibrato) {
    return [=](double hz, double s, float, uint64_t serial) { return Flute(hz, s, vibrato, serial * 31 + 5); };
}

Voice BrassVoice(float blare) {
    return [=](double hz, double s, float accent, uint64_t) { return Brass(hz, s, blare * (0.6f + 0.4f * accent)); };
}

Voice DroneVoice(float brightness) {
    return [=](double hz, double s, float, uint64_t) { return Drone(hz, s, brightness); };
}

Voice PadVoice() {
    return [](double hz, double s, float, uint64_t) { return Pad(hz, s); };
}

std::function<Mono(char, uint64_t)> FrameDrumKit(float pitchHz, float slap) {
    return [=](char c, uint64_t serial) {
        // Characters other than 'X' and 'x' end in the soft tap, so Song::Rhythm drops rests
        // before calling.
        if (c == 'X') return FrameDrum(pitchHz, 0.22f, slap, serial);
        if (c == 'x') { Mono m = FrameDrum(pitchHz * 1.15f, 0.12f, slap, serial); for (float& v : m) v *= 0.7f; return m; }
        // Soft finger tap near the rim.
        Mono m = FrameDrum(pitchHz * 2.4f, 0.05f, slap + 0.3f, serial);
        for (float& v : m) v *= 0.4f;
        return m;
    };
}

std::function<Mono(char, uint64_t)> SnareKit() {
    return [](char c, uint64_t serial) {
        Mono m = Snare(c == 'X' ? 0.09f : 0.05f, serial);
        float g = c == 'X' ? 1.f : c == 'x' ? 0.6f : 0.3f;
        for (float& v : m) v *= g;
        return m;
    };
}

std::function<Mono(char, uint64_t)> ShakerKit() {
    return [](char c, uint64_t serial) {
        Mono m = Shaker(c == 'X' ? 0.2f : 0.1f, serial);
        if (c == 'o') for (float& v : m) v *= 0.5f;
        return m;
    };
}

Buffer Master(Song& song, float reverbWet, double fadeOutSeconds) {
    Buffer& b = song.mix;
    // Reverb precedes the fade so that its tail fades too; the level is set last, on the finished
    // sound.
    Reverb(b, reverbWet, 0.75f, 0.35f);
    FadeEdges(b, 0.03, fadeOutSeconds);
    Normalise(b, 0.12f, 0.89f);
    return std::move(b);
}

}  // namespace synth
