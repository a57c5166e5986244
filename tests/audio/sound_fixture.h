/*
 * Builds a fresh engine on a headless backend for a test and advances it by fixed frames of 1/60
 * second, so fades and track ends fall on predictable frames. Build has to come first, because it
 * sets the pointers that the other helpers and the tests use. Tests then start music through map
 * or lib, move time on with Run, and check the sources directly or the engine's records of sounds
 * and log lines.
 */
#pragma once
// A headless campaign scene holding only the sound directors, with short registered clips.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "audio/common_and_global.h"
#include "audio/sound_kartateka.h"
#include "audio/sound_scene.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace audiotest {

inline platform::Co EmptyScene(platform::Scene&, float& progress) {
    progress = 1;
    co_return;
}

class SoundScene : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;
    static constexpr float kMapTrackSeconds = 2;

    void Build(uint64_t seed = 1, int mapTracks = 3) {
        auto b = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1920, 1080}, kFrame);
        // The raw pointer is taken before the move, since the engine owns the backend from then
        // on.
        backend = b.get();
        engine = std::make_unique<platform::Engine>(std::move(b), seed, "", "");
        engine->SetLogQuiet(true);
        engine->RegisterScene("t", EmptyScene);
        scene = &engine->LoadSceneNow("t");
        for (const auto& clip : audio::ReferencedClips()) Audio().RegisterClip(clip, 30);
        map = &audio::AddSoundDirectors(*scene);
        lib = map->SoundKartateka;
        for (int i = 0; i < mapTracks; ++i) {
            std::string clip = "music/map_" + std::to_string(i);
            // Registered after the general 30 seconds, so that map tracks are short enough to
            // rotate within a test.
            Audio().RegisterClip(clip, kMapTrackSeconds);
            if (i >= int(map->BackList.size())) {
                auto& o = scene->CreateObject("Back" + std::to_string(i), &map->gameObject());
                auto& s = o.AddComponent<platform::AudioSource>();
                s.clip = clip;
                s.volume = 0.45f;
                map->BackList.push_back(&s);
            }
        }
        // Drops the tracks beyond the requested number, as with Build(1, 1). It never adds null
        // entries, because the loop has already filled the list up to mapTracks.
        map->BackList.resize(size_t(mapTracks));
        engine->Frame();  // starts
    }

    // Map tracks long enough to outlast any crossfade.
    void LongMapTracks() {
        for (auto* t : map->BackList) Audio().RegisterClip(t->clip, 60);
    }

    void Run(float seconds) {
        // Rounding keeps an inexact float quotient from losing a frame: 3.05 seconds give 183
        // frames.
        for (long i = std::lround(seconds / kFrame); i > 0; --i) engine->Frame();
    }

    platform::HeadlessAudio& Audio() { return backend->HeadlessAudioDevice(); }
    int Played(const std::string& clip) const {
        int n = 0;
        for (const auto& s : engine->SoundsPlayed()) n += s.clip == clip;
        return n;
    }
    int LogCount(const std::string& line) const {
        int n = 0;
        for (const auto& l : engine->LogLines()) n += l == line;
        return n;
    }
    platform::AudioSource* Battle(int i) { return lib->BattleBackList[i]->GetComponent<platform::AudioSource>(); }
    platform::AudioSource* End(int i) { return lib->EndBattle[i]->GetComponent<platform::AudioSource>(); }

    // The raw pointers here own nothing and belong to the latest engine, so a second Build
    // replaces them all.
    platform::HeadlessBackend* backend = nullptr;
    std::unique_ptr<platform::Engine> engine;
    platform::Scene* scene = nullptr;
    audio::CommonAndGlobal* map = nullptr;
    audio::SoundKartateka* lib = nullptr;
};

}  // namespace audiotest
