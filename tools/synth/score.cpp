/*
 * Turns phrase strings, chords and drum patterns into sounds placed in a Song's mix. Phrases pass
 * through Tokens and ParsePhrase to PlayNote, which Chord also uses, while Rhythm goes through
 * Hit. Positions stay in beats until Sec converts them for mixing. The random generator and the
 * serial counter are shared by all parts, so adding or reordering notes changes the variation of
 * those played later.
 */
#include "score.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "instruments.h"

namespace synth {

namespace {
// Semitones of the seven steps above the tonic; DegreeSemitones indexes 0 to 6, so a table needs
// exactly seven entries.
const int kIonian[] = {0, 2, 4, 5, 7, 9, 11};
const int kDorian[] = {0, 2, 3, 5, 7, 9, 10};
const int kMixolydian[] = {0, 2, 4, 5, 7, 9, 10};
const int kAeolian[] = {0, 2, 3, 5, 7, 8, 10};
const int kPhrygian[] = {0, 1, 3, 5, 7, 8, 10};

const int* Steps(Mode m) {
    switch (m) {
        case Mode::Ionian: return kIonian;
        case Mode::Dorian: return kDorian;
        case Mode::Mixolydian: return kMixolydian;
        case Mode::Aeolian: return kAeolian;
        case Mode::Phrygian: return kPhrygian;
    }
    return kIonian;
}

struct Token {
    bool rest = false;
    int degree = 0, shift = 0;
    double beats = 1;
};

// "4#:0.5" gives degree 4, shift 1 and 0.5 beats. A head or length that does not start with a
// number makes stoi or stod throw, and the exception reaches the caller.
std::vector<Token> Tokens(const std::string& phrase) {
    std::vector<Token> out;
    std::istringstream in(phrase);
    std::string tok;
    while (in >> tok) {
        if (tok == "|") continue;
        Token t;
        std::string head = tok, len;
        if (auto c = tok.find(':'); c != std::string::npos) { head = tok.substr(0, c); len = tok.substr(c + 1); }
        if (!len.empty()) t.beats = std::stod(len);
        if (head == "r") t.rest = true;
        else {
            // Trailing signs add up, so "3bb" shifts by -2.
            while (!head.empty() && (head.back() == '#' || head.back() == 'b')) {
                t.shift += head.back() == '#' ? 1 : -1;
                head.pop_back();
            }
            t.degree = std::stoi(head);
        }
        out.push_back(t);
    }
    return out;
}
}  // namespace

int DegreeSemitones(Mode mode, int degree) {
    // Rounds down rather than towards zero, keeping idx within 0 to 6. Degree -1 gives oct -1 and
    // idx 6, which in Dorian is -12 + 10 = -2 semitones.
    int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int idx = degree - oct * 7;
    return oct * 12 + Steps(mode)[idx];
}

std::vector<Note> ParsePhrase(const std::string& phrase, Mode mode, int tonicMidi, double startBeat) {
    std::vector<Note> notes;
    double beat = startBeat;
    for (const Token& t : Tokens(phrase)) {
        Note n;
        n.beat = beat;
        n.beats = t.beats;
        n.rest = t.rest;
        // A rest carries the tonic's pitch here, so callers must test the rest flag before
        // playing.
        n.midi = tonicMidi + DegreeSemitones(mode, t.degree) + t.shift;
        notes.push_back(n);
        beat += t.beats;
    }
    return notes;
}

double PhraseBeats(const std::string& phrase) {
    double b = 0;
    for (const Token& t : Tokens(phrase)) b += t.beats;
    return b;
}

void Song::PlayNote(int midi, double beat, double beats, const Voice& voice, float gain, float pan) {
    // Small, seeded variations of timing and touch keep the parts from sounding mechanical.
    double jitter = humanise.Range(-0.006f, 0.006f);
    float accent = 0.75f + humanise.Range(0.f, 0.25f);
    // Notes starting on a bar line get a firmer touch, capped at 1: 0.8 becomes 0.95.
    if (std::fmod(beat, beatsPerBar) < 1e-6) accent = std::min(1.f, accent + 0.15f);
    Mono m = voice(MidiToHz(midi), Sec(beats), accent, serial++);
    // Jitter is added in seconds, so it stays within 6 ms at any tempo.
    mix.Mix(m, Sec(beat) + jitter, gain * (0.7f + 0.3f * accent), pan);
}

double Song::Play(const std::string& phrase, double startBeat, const Voice& voice, float gain, float pan,
                  int octave, double legato, Mode* modeOverride) {
    auto notes = ParsePhrase(phrase, modeOverride ? *modeOverride : mode, tonic + 12 * octave, startBeat);
    for (const Note& n : notes)
        if (!n.rest) PlayNote(n.midi, n.beat, n.beats * legato, voice, gain, pan);
    // The written length, not the legato one, so that a following phrase can start right after it.
    return PhraseBeats(phrase);
}

void Song::Chord(int degree, double beat, double beats, const Voice& voice, float gain, int octave,
                 double strumBeats) {
    const int parts[] = {degree, degree + 2, degree + 4};
    for (int i = 0; i < 3; ++i) {
        int midi = tonic + 12 * octave + DegreeSemitones(mode, parts[i]);
        double at = beat + i * strumBeats;
        // Later tones are shortened by their delay so that the chord ends together: 3 beats
        // strummed at 0.08 last 3, 2.92 and 2.84.
        PlayNote(midi, at, beats - i * strumBeats, voice, gain, -0.3f + 0.3f * i);
    }
}

void Song::Hit(const Mono& sound, double beat, float gain, float pan) {
    mix.Mix(sound, Sec(beat) + humanise.Range(-0.003f, 0.003f), gain, pan);
}

void Song::Rhythm(const std::string& pattern, double startBeat, double stepBeats, int repeats,
                  const std::function<Mono(char, uint64_t)>& drum, float gain, float pan) {
    std::string steps;
    for (char c : pattern)
        if (c != ' ' && c != '|') steps += c;  // spaces and bars only help the reader
    for (int r = 0; r < repeats; ++r)
        for (size_t i = 0; i < steps.size(); ++i) {
            char c = steps[i];
            // Rests still take up a step but use no serial number.
            if (c == '.') continue;
            // With six steps of 0.5 beats, step 3 of the second round falls (6 + 3) * 0.5 = 4.5
            // beats after the start.
            double beat = startBeat + (r * double(steps.size()) + i) * stepBeats;
            Hit(drum(c, serial++), beat, gain, pan);
        }
}

}  // namespace synth
