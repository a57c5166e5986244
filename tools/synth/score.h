#pragma once
// Writing music as note data: modes, scale degrees and short phrase strings.
//
// A phrase is a string of tokens "degree[:beats]" separated by spaces; degree counts scale steps
// from the tonic (negative below, 7 = octave), "r" rests, a trailing '#' or 'b' raises or lowers
// a semitone (a leading note in minor), '|' marks bars for the reader only. Default length 1 beat.
#include <functional>
#include <string>
#include <vector>

#include "dsp.h"

namespace synth {

enum class Mode { Ionian, Dorian, Mixolydian, Aeolian, Phrygian };

struct Note {
    double beat = 0;   // start
    double beats = 1;  // length
    int midi = 60;
    bool rest = false;
};

// Semitones of a scale degree (any integer) above the tonic.
int DegreeSemitones(Mode mode, int degree);
std::vector<Note> ParsePhrase(const std::string& phrase, Mode mode, int tonicMidi, double startBeat);
double PhraseBeats(const std::string& phrase);

// A voice turns (frequency, seconds, accent 0..1, note number) into a mono note.
using Voice = std::function<Mono(double hz, double seconds, float accent, uint64_t serial)>;

struct Song {
    Buffer mix;
    double bpm;
    int beatsPerBar;
    int tonic;  // midi note
    Mode mode;
    Rng humanise;
    uint64_t serial = 1;
    Song(double seconds, double bpm_, int beatsPerBar_, int tonic_, Mode mode_, uint64_t seed)
        : mix(2, seconds), bpm(bpm_), beatsPerBar(beatsPerBar_), tonic(tonic_), mode(mode_), humanise(seed) {}
    double Sec(double beat) const { return beat * 60.0 / bpm; }
    double Bars(double bars) const { return bars * beatsPerBar; }

    // Plays the phrase from `startBeat`; notes are held `legato` of their length. Returns its beats.
    double Play(const std::string& phrase, double startBeat, const Voice& voice, float gain, float pan,
                int octave = 0, double legato = 0.95, Mode* modeOverride = nullptr);
    void PlayNote(int midi, double beat, double beats, const Voice& voice, float gain, float pan);
    // Triad (root, third, fifth) on a scale degree, spread as a broken chord or held together.
    void Chord(int degree, double beat, double beats, const Voice& voice, float gain, int octave,
               double strumBeats);
    void Hit(const Mono& sound, double beat, float gain, float pan);
    // A rhythm string, one char per step of `stepBeats`: 'X' accent, 'x' normal, 'o' soft, '.' none.
    void Rhythm(const std::string& pattern, double startBeat, double stepBeats, int repeats,
                const std::function<Mono(char, uint64_t)>& drum, float gain, float pan);
};

}  // namespace synth
