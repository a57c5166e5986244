// Battle tracks (fast, minor, drums and brass) and the two end-of-battle pieces.
#include <vector>

#include "instruments.h"
#include "music_common.h"

namespace synth {

namespace {
// Low strings driving eighth notes on each bar's root.
void Ostinato(Song& s, const std::vector<int>& roots, int startBar, const std::string& pattern, float gain) {
    // The pattern has one character per half beat and repeats for every entry in roots, one bar
    // each. A dot rests, 5 plays the fifth, 8 the octave, and anything else the root; eight
    // characters fill a four-beat bar.
    Voice low = BrassVoice(0.15f);
    for (size_t i = 0; i < roots.size(); ++i) {
        // Places the line an octave below the tonic: with tonic 52 and degree 0 the root is 40,
        // the fifth 47 and the octave 52.
        int root = s.tonic - 12 + DegreeSemitones(s.mode, roots[i]);
        double b = s.Bars(startBar + int(i));
        for (size_t k = 0; k < pattern.size(); ++k) {
            if (pattern[k] == '.') continue;
            int midi = pattern[k] == '5' ? root + 7 : pattern[k] == '8' ? root + 12 : root;
            s.PlayNote(midi, b + k * 0.5, 0.4, low, gain, -0.15f);
        }
    }
}

// Moving by scale degrees keeps the harmony inside the mode, so a shift of 2 gives thirds that are
// major or minor as the scale dictates.
std::string Shift(const std::string& phrase, int degrees) {
    // Same rhythm, every note moved by scale steps (parallel harmony).
    std::string out, tok;
    auto flush = [&] {
        if (tok.empty()) return;
        // Bar lines and rests carry no degree and must pass through unchanged; std::stoi would
        // throw on them.
        if (tok == "|" || tok[0] == 'r') out += tok;
        else {
            size_t c = tok.find(':');
            std::string head = tok.substr(0, c), tail = c == std::string::npos ? "" : tok.substr(c);
            // Only the part before the colon changes: "4:1.5" moved by 2 becomes "6:1.5", and
            // "-3:0.5" moved by -2 becomes "-5:0.5".
            out += std::to_string(std::stoi(head) + degrees) + tail;
        }
        out += ' ';
        tok.clear();
    };
    for (char ch : phrase) {
        if (ch == ' ') flush();
        else tok += ch;
    }
    // The last token has no space after it when a phrase ends on a note, so it still needs writing
    // out.
    flush();
    return out;
}
}  // namespace

// E aeolian, 138 bpm: war drums, brass theme in octaves, A A B A.
Buffer BattleTrack0() {
    // Tokens are a scale degree with an optional length in beats, one beat if omitted; r is a
    // rest. Each bar adds up to four beats, and each tune has eight bars to match its eight roots.
    const std::string A = "0:1.5 0:0.5 4:2 | 3 2 1 2 | 0:1.5 0:0.5 5:2 | 4:3 r | "
                          "7:1.5 6:0.5 5 4 | 3 4 5 3 | 4:1.5 3:0.5 2 1 | 0:4";
    const std::string B = "5:2 4 5 | 6:2 5 6 | 7:1.5 6:0.5 5 6 | 4:4 | "
                          "5 5:0.5 5:0.5 6 7 | 8:2 7 6 | 7 6 5 4 | 4:2 4:0.5 4:0.5 4";
    const std::vector<int> rootsA = {0, 6, 5, 4, 5, 3, 4, 0};
    const std::vector<int> rootsB = {5, 6, 5, 4, 5, 6, 5, 4};
    const int bar = 4, intro = 2, outro = 1;
    const int bars = intro + 32 + outro;
    // The 35 bars last about 60.9 s at this tempo; the 3 s on top leave room for notes to ring
    // out.
    Song s(bars * bar * 60.0 / 138 + 3, 138, bar, 52, Mode::Aeolian, 404);
    Voice horn = BrassVoice(0.8f), horn2 = BrassVoice(0.5f);

    int at = intro;
    const std::vector<const std::vector<int>*> form = {&rootsA, &rootsA, &rootsB, &rootsA};
    for (size_t part = 0; part < form.size(); ++part) {
        // Compares addresses, not contents, so the form must point at these very vectors for the B
        // section to be recognised.
        bool isB = form[part] == &rootsB;
        const std::string& tune = isB ? B : A;
        // The lead plays in all four parts. The second horn joins from part two, and the last part
        // adds a line a third above, so the repeats of A grow thicker.
        s.Play(tune, s.Bars(at), horn, 0.34f, 0.15f, 1, 0.9);
        if (part > 0) s.Play(tune, s.Bars(at), horn2, 0.2f, -0.25f, 0, 0.9);  // octave below joins
        if (part == 3) s.Play(Shift(tune, 2), s.Bars(at), horn2, 0.14f, 0.35f, 1, 0.9);
        Ostinato(s, *form[part], at, isB ? "1.1.5.1." : "11511511", 0.2f);
        at += 8;
    }
    // The loop has moved `at` to bar 34, the single outro bar, where the closing octave lands.
    s.PlayNote(52 + 12, s.Bars(at), 3, horn, 0.36f, 0.15f);
    s.PlayNote(52, s.Bars(at), 3, horn2, 0.26f, -0.2f);

    auto war = FrameDrumKit(65, 0.3f);
    // Sixteen half-beat steps fill exactly the two intro bars before the tune enters.
    s.Rhythm("X.xX..x. X.xX.xx.", 0, 0.5, 1, war, 0.55f, 0);  // intro call
    s.Rhythm("X.xXX.x.", s.Bars(intro), 0.5, 32, war, 0.5f, 0);
    s.Rhythm("..x...x.", s.Bars(intro), 0.5, 32, SnareKit(), 0.25f, 0.2f);
    for (int p = 0; p < 4; ++p) {
        // A one-bar roll of sixteenths in the eighth bar of each part leads into the next section;
        // the first falls in bar 9, counting from 0.
        s.Rhythm("xoxoxoxoXxXxXxXX", s.Bars(intro + 8 * p + 7), 0.25, 1, SnareKit(), 0.22f, 0.2f);
        s.Hit(Cymbal(1.6f, 40 + p), s.Bars(intro + 8 * p), 0.16f, -0.3f);
    }
    s.Rhythm("X", s.Bars(at), 1, 1, war, 0.6f, 0);
    s.Hit(Cymbal(2.f, 99), s.Bars(at), 0.2f, 0.3f);
    return Master(s, 0.18f, 1.5);
}

// D phrygian, 150 bpm: galloping bass, brass in thirds, heavier drums.
Buffer BattleTrack1() {
    const std::string A = "0:0.5 0:0.5 0:0.5 1:0.5 0:2 | 2 1 0 -1 | 0:0.5 0:0.5 0:0.5 1:0.5 2 3 | 4:4 | "
                          "5:1.5 4:0.5 3 2 | 3:1.5 2:0.5 1 0 | 1:2 -1 1 | 0:4";
    const std::string B = "4:1.5 5:0.5 4 3 | 2:1.5 3:0.5 2 1 | 5:1.5 6:0.5 5 4 | 4:4 | "
                          "7 6 5 6 | 7 8 7 6 | 5 4 3 1 | 0:2 0:0.5 0:0.5 0";
    const std::vector<int> rootsA = {0, 1, 0, 0, 5, 3, 1, 0};
    const std::vector<int> rootsB = {3, 6, 5, 0, 5, 1, 1, 0};
    const int bar = 4, intro = 2, outro = 2;
    const int bars = intro + 32 + outro;
    Song s(bars * bar * 60.0 / 150 + 3, 150, bar, 50, Mode::Phrygian, 505);
    Voice horn = BrassVoice(0.9f), horn2 = BrassVoice(0.55f);

    int at = intro;
    const std::vector<const std::vector<int>*> form = {&rootsA, &rootsA, &rootsB, &rootsA};
    for (size_t part = 0; part < form.size(); ++part) {
        bool isB = form[part] == &rootsB;
        const std::string& tune = isB ? B : A;
        s.Play(tune, s.Bars(at), horn, 0.32f, -0.1f, 1, 0.88);
        // The second horn takes the upper third in the second and last parts and the lower octave
        // in B, so it never plays two lines at once.
        if (part == 1 || part == 3) s.Play(Shift(tune, 2), s.Bars(at), horn2, 0.2f, 0.3f, 1, 0.88);
        if (isB) s.Play(tune, s.Bars(at), horn2, 0.2f, 0.3f, 0, 0.88);
        // Gallop: long-short-short on every beat.
        Voice low = BrassVoice(0.2f);
        // Relies on both root lists having eight entries, as the index is not checked.
        for (int i = 0; i < 8; ++i) {
            int root = s.tonic - 12 + DegreeSemitones(s.mode, (*form[part])[i]);
            for (int beat = 0; beat < 4; ++beat) {
                double b = s.Bars(at + i) + beat;
                s.PlayNote(root, b, 0.45, low, 0.2f, 0.1f);
                s.PlayNote(root, b + 0.5, 0.2, low, 0.14f, 0.1f);
                // The last short note of a bar jumps to the fifth, which pushes into the next
                // downbeat.
                s.PlayNote(beat == 3 ? root + 7 : root, b + 0.75, 0.2, low, 0.14f, 0.1f);
            }
        }
        at += 8;
    }
    s.PlayNote(50 + 12, s.Bars(at), 6, horn, 0.34f, -0.1f);
    // Three semitones make the minor third of the final D chord, written out directly instead of
    // through the scale.
    s.PlayNote(50 + 12 + 3, s.Bars(at), 6, horn2, 0.2f, 0.3f);
    s.PlayNote(38, s.Bars(at), 6, horn2, 0.24f, 0);

    auto war = FrameDrumKit(58, 0.35f), tom = FrameDrumKit(110, 0.4f);
    s.Rhythm("X.x.X.x.X.x.XxXx", 0, 0.5, 1, war, 0.55f, 0);
    s.Rhythm("X.xxX.xx", s.Bars(intro), 0.5, 32, war, 0.45f, 0);
    s.Rhythm("..X...X.", s.Bars(intro), 0.5, 32, SnareKit(), 0.26f, -0.2f);
    s.Rhythm("......xx", s.Bars(intro), 0.5, 32, tom, 0.22f, 0.3f);
    for (int p = 0; p < 4; ++p) s.Hit(Cymbal(1.4f, 50 + p), s.Bars(intro + 8 * p), 0.15f, 0.3f);
    // By now `at` is 34, so the roll fills bar 33, the last one before the outro.
    s.Rhythm("XxXxXxXxXxXxXXXX", s.Bars(at - 1), 0.25, 1, SnareKit(), 0.24f, -0.2f);
    s.Rhythm("X...X...", s.Bars(at), 1, 1, war, 0.6f, 0);
    s.Hit(Cymbal(2.f, 98), s.Bars(at), 0.2f, 0.3f);
    return Master(s, 0.2f, 2.0);
}

// C major fanfare: trumpets in thirds, kettle drums and a cymbal to finish.
Buffer VictoryTrack() {
    const std::string tune = "-3:0.5 0:0.5 2 4:2 | 4:0.75 4:0.25 5 4 2 | 3:0.75 3:0.25 4 5 6 | 7:3 r | "
                             "4:0.5 5:0.5 6:0.5 7:0.5 9:2 | 8 7 6 8 | 7:4";
    const std::vector<int> roots = {0, 0, 4, 0, 0, 4, 0};
    const int bar = 4;
    Song s(7 * bar * 60.0 / 112 + 3, 112, bar, 60, Mode::Ionian, 606);
    Voice horn = BrassVoice(0.9f), horn2 = BrassVoice(0.6f), harp = HarpVoice();
    s.Play(tune, 0, horn, 0.36f, 0.15f, 0, 0.92);
    // Two degrees down puts the second trumpet a third below the tune.
    s.Play(Shift(tune, -2), 0, horn2, 0.22f, -0.2f, 0, 0.92);
    for (int i = 0; i < 7; ++i) {
        // The bass counts from 48, an octave below the tonic, and plays the root on beat one and
        // the fifth on beat three.
        int root = 48 + DegreeSemitones(s.mode, roots[i]);
        s.PlayNote(root, s.Bars(i), 1.8, horn2, 0.2f, 0);
        s.PlayNote(root + 7, s.Bars(i) + 2, 1.8, horn2, 0.16f, 0);
    }
    // Harp sweep upward into the last chord.
    for (int k = 0; k < 12; ++k) s.PlayNote(60 + DegreeSemitones(s.mode, k), s.Bars(6) - 1 + k / 12.0, 2, harp, 0.16f, 0.3f);
    // The sweep's twelve notes share the beat before this bar, so the chord lands one twelfth of a
    // beat after the last of them.
    s.Chord(0, s.Bars(6), 4, harp, 0.22f, 0, 0.05);
    auto kettle = FrameDrumKit(70, 0.2f);
    s.Rhythm("X..xX... X..xX... X..xX... X.......", 0, 0.5, 1, kettle, 0.5f, 0);
    s.Rhythm("X..xX... X.xxX.xx", s.Bars(4), 0.5, 1, kettle, 0.5f, 0);
    // Sixteen steps of an eighth of a beat take two beats, filling the second half of bar 5 up to
    // the final chord.
    s.Rhythm("xoxoxoxoxoxoXxXX", s.Bars(5) + 2, 0.125, 1, SnareKit(), 0.2f, -0.2f);
    s.Rhythm("X", s.Bars(6), 1, 1, kettle, 0.6f, 0);
    s.Hit(Cymbal(2.5f, 7), s.Bars(6), 0.22f, 0.2f);
    return Master(s, 0.22f, 2.0);
}

// A aeolian lament: a slow flute over a drone and tolling drum.
Buffer DefeatTrack() {
    const std::string tune = "4:2 3 2 | 1:1.5 2:0.5 1 0 | -1:2 0 1 | 0:4";
    const std::vector<int> roots = {0, 4, 6, 0};
    const int bar = 4;
    Song s(4 * bar * 60.0 / 56 + 2.4, 56, bar, 69, Mode::Aeolian, 707);
    Voice flute = FluteVoice(1.4f), pad = PadVoice(), lute = LuteVoice(0.3f, 0.7f);
    s.Play(tune, 0, flute, 0.4f, 0.1f, 0, 1.0);
    // Four bars are 16 beats, so the drone holds half a beat beyond the flute's last note.
    s.PlayNote(45, 0, 16.5, DroneVoice(0.15f), 0.14f, -0.2f);
    for (int i = 0; i < 4; ++i) {
        s.Chord(roots[i], s.Bars(i), bar, pad, 0.1f, -1, 0);
        s.PlayNote(45 + DegreeSemitones(s.mode, roots[i]), s.Bars(i), 3.5, lute, 0.3f, 0);
    }
    auto toll = FrameDrumKit(60, 0.05f);
    // With one step per beat, the drum tolls once at the start of each of the four bars.
    s.Rhythm("X...X...X...X...", 0, 1, 1, toll, 0.35f, 0);
    return Master(s, 0.35f, 2.5);
}

}  // namespace synth
