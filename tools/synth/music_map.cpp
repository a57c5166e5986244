// The three map tracks: calm modal dances, each in its own key, mode, metre and band.
#include <vector>

#include "music_common.h"

namespace synth {

namespace {
// Broken chord: root, fifth, tenth across one bar of `beats` beats, one note per `step`.
void Arpeggio(Song& s, int degree, double beat, int beats, double step, const Voice& v, float gain, int octave) {
    const int shape[] = {0, 4, 7, 9, 7, 4};
    int n = int(beats / step);
    for (int i = 0; i < n; ++i) {
        int d = degree + shape[i % 6];
        s.PlayNote(s.tonic + 12 * octave + DegreeSemitones(s.mode, d), beat + i * step, step * 1.8, v, gain,
                   -0.35f + 0.12f * (i % 6));
    }
}
}  // namespace

// D dorian in 3/4: recorder over lute and a two-note drone, A A' B A.
Buffer MapTrack0() {
    const std::string A = "4:2 3 | 2 1 0 | 1:2 2 | 4:3 | 5:2 4 | 3 2 1 | 2 1 -1 | 0:3";
    const std::string A2 = "4:2 5 | 6 5 4 | 3:2 4 | 5:3 | 7:2 6 | 5 4 3 | 4 3:0.5 2:0.5 1 | 0:3";
    const std::string B = "7:2 6 | 5:2 4 | 3 4 5 | 4:3 | 3:2 2 | 1 2 3 | 2:1.5 1:0.5 0 | 1:3";
    const std::vector<int> rootsA = {0, 0, 6, 4, 3, 6, 4, 0};
    const std::vector<int> rootsA2 = {0, 4, 6, 3, 0, 3, 6, 0};
    const std::vector<int> rootsB = {2, 3, 3, 2, 6, 6, 0, 4};
    const int bar = 3;
    const int intro = 4, outro = 4;
    const int bars = intro + 32 + outro;
    Song s(bars * bar * 60.0 / 96 + 4, 96, bar, 62, Mode::Dorian, 101);

    Voice recorder = FluteVoice(1.f), lute = LuteVoice(0.55f, 0.45f), drone = DroneVoice(0.25f);
    // Drone on D and A through the whole piece, resting under the B section for contrast.
    double droneEnd = s.Bars(intro + 16);
    s.PlayNote(38, 0, droneEnd, drone, 0.16f, -0.2f);
    s.PlayNote(45, 0, droneEnd, drone, 0.11f, 0.2f);
    s.PlayNote(38, s.Bars(intro + 24), s.Bars(8 + outro) - 1, drone, 0.16f, -0.2f);
    s.PlayNote(45, s.Bars(intro + 24), s.Bars(8 + outro) - 1, drone, 0.11f, 0.2f);

    auto lutePart = [&](const std::vector<int>& roots, int startBar) {
        for (int i = 0; i < 8; ++i) Arpeggio(s, roots[i], s.Bars(startBar + i), bar, 0.5, lute, 0.32f, -1);
    };
    // Intro: lute alone on the home chord, then the bar of the dominant.
    const int introRoots[] = {0, 0, 4, 0};
    for (int i = 0; i < intro; ++i) Arpeggio(s, introRoots[i], s.Bars(i), bar, 0.5, lute, 0.32f, -1);

    int at = intro;
    s.Play(A, s.Bars(at), recorder, 0.42f, 0.1f);
    lutePart(rootsA, at);
    at += 8;
    s.Play(A2, s.Bars(at), recorder, 0.42f, 0.1f);
    lutePart(rootsA2, at);
    at += 8;
    // B: the lute takes the tune an octave down while the recorder answers a third above.
    s.Play(B, s.Bars(at), lute, 0.4f, -0.25f, -1, 1.0);
    s.Play(B, s.Bars(at) + 0.5, recorder, 0.22f, 0.3f, 0);
    for (int i = 0; i < 8; ++i) s.Chord(rootsB[i], s.Bars(at + i), bar, lute, 0.18f, -1, 0.08);
    at += 8;
    s.Play(A, s.Bars(at), recorder, 0.42f, 0.1f);
    s.Play(A, s.Bars(at), lute, 0.16f, -0.3f, -1, 1.0);
    lutePart(rootsA, at);
    at += 8;
    // Outro: the chords slow down and settle on D.
    const int outroRoots[] = {3, 4, 0, 0};
    for (int i = 0; i < outro; ++i) s.Chord(outroRoots[i], s.Bars(at + i), bar, lute, 0.3f, -1, 0.12 + 0.05 * i);
    s.PlayNote(62, s.Bars(at + 2), 5, recorder, 0.3f, 0.1f);

    // Frame drum: heavy on one, light taps after, silent in the intro's first bars.
    s.Rhythm("X..ox.", s.Bars(2), 0.5, bars - 2 - outro, FrameDrumKit(95, 0.2f), 0.35f, 0);
    s.Rhythm("X.....", s.Bars(bars - outro), 0.5, 2, FrameDrumKit(95, 0.2f), 0.3f, 0);
    return Master(s, 0.28f, 3.0);
}

// G mixolydian in 4/4: a bright harp dance with a tabor, the flute taking the second verse.
Buffer MapTrack1() {
    const std::string A = "0:0.5 1:0.5 2 4 2 | 3:0.5 2:0.5 1 0:2 | -1 0:0.5 1:0.5 2 1 | 4:3 r | "
                          "4:0.5 5:0.5 6 5 4 | 3:0.5 4:0.5 3 2 1 | 6 5:0.5 4:0.5 3 1 | 0:4";
    const std::string A3 = "0:0.5 1:0.5 2:0.5 3:0.5 4 2 | 3:0.5 2:0.5 1 0:2 | -1 0:0.5 1:0.5 2 1 | 4:3 r | "
                           "4:0.5 5:0.5 6 5 4 | 3:0.5 4:0.5 3 2 1 | 6:0.5 7:0.5 6:0.5 5:0.5 4:0.5 3:0.5 2:0.5 1:0.5 | 0:4";
    const std::string B = "3:1.5 4:0.5 5 3 | 6:2 5 4 | 3:1.5 2:0.5 1 3 | 2:3 r | "
                          "5:1.5 4:0.5 3 5 | 8:2 7 6 | 5 4:0.5 3:0.5 2 1 | 4:4";
    const std::vector<int> rootsA = {0, 3, 6, 4, 4, 3, 6, 0};
    const std::vector<int> rootsB = {3, 6, 1, 0, 3, 6, 1, 4};
    const int bar = 4, intro = 2, outro = 2;
    const int bars = intro + 32 + outro;
    Song s(bars * bar * 60.0 / 108 + 4, 108, bar, 55, Mode::Mixolydian, 202);

    Voice harp = HarpVoice(), flute = FluteVoice(0.7f), lute = LuteVoice(0.35f, 0.3f);
    auto accompany = [&](const std::vector<int>& roots, int startBar, bool busy) {
        for (int i = 0; i < 8; ++i) {
            double b = s.Bars(startBar + i);
            int root = s.tonic - 12 + DegreeSemitones(s.mode, roots[i]);
            // Bass on one and three, chord on two and four: a walking dance step.
            s.PlayNote(root, b, 1, lute, 0.36f, -0.1f);
            s.PlayNote(root + 7, b + 2, 1, lute, 0.3f, -0.1f);
            s.Chord(roots[i], b + 1, 0.9, harp, busy ? 0.12f : 0.09f, 0, 0.03);
            s.Chord(roots[i], b + 3, 0.9, harp, busy ? 0.12f : 0.09f, 0, 0.03);
        }
    };
    for (int i = 0; i < intro; ++i) {
        s.PlayNote(43, s.Bars(i), 1, lute, 0.36f, -0.1f);
        s.Chord(0, s.Bars(i) + 1, 2.8, harp, 0.14f, 0, 0.12);
    }
    int at = intro;
    s.Play(A, s.Bars(at), harp, 0.42f, 0.2f, 1);
    accompany(rootsA, at, false);
    at += 8;
    s.Play(A, s.Bars(at), flute, 0.36f, -0.15f, 1);
    s.Play(A, s.Bars(at), harp, 0.14f, 0.3f, 0);
    accompany(rootsA, at, true);
    at += 8;
    s.Play(B, s.Bars(at), flute, 0.34f, -0.15f, 1);
    s.Play(B, s.Bars(at), harp, 0.25f, 0.25f, 1);
    accompany(rootsB, at, true);
    at += 8;
    s.Play(A3, s.Bars(at), harp, 0.4f, 0.2f, 1);
    s.Play(A3, s.Bars(at), flute, 0.2f, -0.15f, 1);
    accompany(rootsA, at, false);
    at += 8;
    s.Chord(6, s.Bars(at), 2, harp, 0.25f, 0, 0.1);
    s.Chord(0, s.Bars(at) + 2, 6, harp, 0.3f, 0, 0.15);
    s.PlayNote(43, s.Bars(at) + 2, 5, lute, 0.4f, -0.1f);

    // Tabor with a low drum under it; tambourine jingles join in the B part.
    s.Rhythm("X.x.X.xx", s.Bars(intro), 0.5, 32, FrameDrumKit(180, 0.7f), 0.22f, 0.15f);
    s.Rhythm("X.......", s.Bars(intro), 0.5, 32, FrameDrumKit(80, 0.1f), 0.28f, 0);
    s.Rhythm(".o.x.o.x", s.Bars(intro + 16), 0.5, 8, ShakerKit(), 0.08f, -0.3f);
    s.Rhythm("X", s.Bars(at) + 2, 1, 1, FrameDrumKit(80, 0.1f), 0.3f, 0);
    return Master(s, 0.22f, 2.5);
}

// A aeolian in 6/8: a slow flute air over rolling harp and a reed drone.
Buffer MapTrack2() {
    const std::string A = "4:3 3 2 1 | 0:2 1 2:3 | 3:2 2 3 4:2 | 4:6 | 5:3 4 3 2 | 3:2 2 1:3 | 1:2 2 1 -1:2 | 0:6";
    const std::string A2 = "4:2 5:0.5 4:0.5 3 2 1 | 0:2 1 2:3 | 3:2 2 3 4:2 | 4:4 5 4 | "
                           "5:3 4 3 2 | 3:2 2 1:2 2 | 1:2 2 1 -1:2 | 0:6";
    const std::string B = "7:3 6 5 4 | 5:2 4 2:3 | 6:3 5 4 3 | 4:6 | 7:2 8 9:3 | 8:2 7 6:3 | 5:2 4 3 2 1 | 4:6";
    const std::vector<int> rootsA = {0, 5, 6, 4, 5, 6, 4, 0};
    const std::vector<int> rootsB = {5, 2, 6, 2, 5, 6, 3, 4};
    const int bar = 6, intro = 2, outro = 1;
    const int bars = intro + 32 + outro;
    Song s(bars * bar * 60.0 / 162 + 5, 162, bar, 57, Mode::Aeolian, 303);

    Voice flute = FluteVoice(1.2f), harp = HarpVoice(), drone = DroneVoice(0.6f), lute = LuteVoice(0.3f, 0.6f);
    auto roll = [&](const std::vector<int>& roots, int startBar, float gain) {
        for (int i = 0; i < 8; ++i) Arpeggio(s, roots[i], s.Bars(startBar + i), bar, 1, harp, gain, 0);
    };
    auto bass = [&](const std::vector<int>& roots, int startBar) {
        for (int i = 0; i < 8; ++i) {
            int root = s.tonic - 24 + DegreeSemitones(s.mode, roots[i]);
            s.PlayNote(root, s.Bars(startBar + i), 2.5, lute, 0.34f, 0);
            s.PlayNote(root + 7, s.Bars(startBar + i) + 3, 2.5, lute, 0.26f, 0);
        }
    };
    // Chanter drone on A and E, held over the verses.
    s.PlayNote(45, 0, s.Bars(intro + 16), drone, 0.12f, -0.3f);
    s.PlayNote(52, 0, s.Bars(intro + 16), drone, 0.08f, 0.3f);
    s.PlayNote(45, s.Bars(intro + 24), s.Bars(8 + outro) + 2, drone, 0.12f, -0.3f);
    s.PlayNote(52, s.Bars(intro + 24), s.Bars(8 + outro) + 2, drone, 0.08f, 0.3f);
    for (int i = 0; i < intro; ++i) Arpeggio(s, 0, s.Bars(i), bar, 1, harp, 0.2f, 0);

    int at = intro;
    s.Play(A, s.Bars(at), flute, 0.42f, 0.05f, 0);
    roll(rootsA, at, 0.16f);
    bass(rootsA, at);
    at += 8;
    s.Play(A2, s.Bars(at), flute, 0.42f, 0.05f, 0);
    roll(rootsA, at, 0.16f);
    bass(rootsA, at);
    at += 8;
    // B: the harp leads higher, the flute holds long notes under it.
    s.Play(B, s.Bars(at), harp, 0.36f, 0.25f, 0);
    for (int i = 0; i < 8; ++i)
        s.PlayNote(s.tonic + DegreeSemitones(s.mode, rootsB[i] + 2), s.Bars(at + i), 5.5, flute, 0.16f, -0.2f);
    bass(rootsB, at);
    at += 8;
    s.Play(A, s.Bars(at), flute, 0.42f, 0.05f, 0);
    s.Play(A, s.Bars(at), harp, 0.18f, 0.3f, -1);
    roll(rootsA, at, 0.12f);
    bass(rootsA, at);
    at += 8;
    s.Chord(0, s.Bars(at), 6, harp, 0.3f, 0, 0.4);
    s.PlayNote(33, s.Bars(at), 6, lute, 0.4f, 0);

    s.Rhythm("X..o..x..o..", s.Bars(intro), 0.5 * 2, 16, FrameDrumKit(85, 0.15f), 0.3f, 0);
    return Master(s, 0.32f, 3.5);
}

}  // namespace synth
