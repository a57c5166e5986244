// ml_synth: writes every music track and sound effect of the game as WAV files.
//   ml_synth <output folder>
// Clips go to <folder>/<name>.wav; <folder>/clips.txt lists each clip with its length last,
// so the build can treat it as the one output that says "all written".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "dsp.h"
#include "effects.h"
#include "music_common.h"
#include "wav.h"

using namespace synth;

namespace {
struct Clip {
    std::string name;
    std::vector<Mono> channels;
};

struct Job {
    std::string name;
    std::function<Clip()> make;
};

Clip FromBuffer(std::string name, Buffer b) { return {std::move(name), std::move(b.ch)}; }

Clip FromEffect(const Effect& e) {
    Mono m = e.make();
    FadeEdges(m, 0.002, 0.02);  // no clicks at either edge
    Normalise(m, 0.85f);
    return {e.name, {std::move(m)}};
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];

    std::vector<Job> jobs = {
        {"music/map_0", [] { return FromBuffer("music/map_0", MapTrack0()); }},
        {"music/map_1", [] { return FromBuffer("music/map_1", MapTrack1()); }},
        {"music/map_2", [] { return FromBuffer("music/map_2", MapTrack2()); }},
        {"music/battle_0", [] { return FromBuffer("music/battle_0", BattleTrack0()); }},
        {"music/battle_1", [] { return FromBuffer("music/battle_1", BattleTrack1()); }},
        {"music/victory", [] { return FromBuffer("music/victory", VictoryTrack()); }},
        {"music/defeat", [] { return FromBuffer("music/defeat", DefeatTrack()); }},
    };
    std::vector<Effect> effects = MapEffects();
    for (auto& e : BattleEffects()) effects.push_back(e);
    for (auto& e : effects) jobs.push_back({e.name, [e] { return FromEffect(e); }});

    // Every clip has its own seeds, so rendering them side by side changes nothing in the output.
    std::vector<std::future<Clip>> pending;
    for (auto& j : jobs) pending.push_back(std::async(std::launch::async, j.make));

    std::string manifest;
    int failures = 0;
    for (auto& f : pending) {
        Clip c = f.get();
        std::string err = WriteWav(out / (c.name + ".wav"), c.channels, kRate);
        if (!err.empty()) {
            std::fprintf(stderr, "ml_synth: %s\n", err.c_str());
            ++failures;
            continue;
        }
        char line[160];
        std::snprintf(line, sizeof line, "%s %.3f\n", c.name.c_str(), double(c.channels[0].size()) / kRate);
        manifest += line;
    }
    if (failures) return 1;
    std::ofstream m(out / "clips.txt", std::ios::trunc);
    m << manifest;
    if (!m) {
        std::fprintf(stderr, "ml_synth: %s: write failed\n", (out / "clips.txt").string().c_str());
        return 1;
    }
    return 0;
}
