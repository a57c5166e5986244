/*
 * Sets up what the art tests share: one engine on a headless backend, with a fresh scene per test,
 * and a manifest loaded on first use and kept for the whole run. Tests create objects in scene()
 * and step them with Frames.
 */
#pragma once
// A headless engine with an empty scene, and the committed rig manifest.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "tech/unit_figure.h"

namespace art_test {

inline const std::string kData = ML_TEST_DATA_DIR;

inline const tech::RigManifest& Manifest() {
    static const tech::RigManifest m = tech::LoadRigManifest(kData + "/units/rigs.json", kData + "/art");
    return m;
}

struct SceneFixture : ::testing::Test {
    SceneFixture() {
        auto b = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1920, 1080}, 1.0f / 60);
        // Taken before the move, since the engine owns the backend from then on.
        backend = b.get();
        engine = std::make_unique<platform::Engine>(std::move(b), 7, std::filesystem::path{}, std::filesystem::path{});
        engine->SetLogQuiet(true);
        engine->NewScene("Test");
    }
    void TearDown() override { engine.reset(); }
    platform::Scene& scene() { return *engine->CurrentScene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }
    platform::HeadlessBackend* backend = nullptr;
    std::unique_ptr<platform::Engine> engine;
};

}  // namespace art_test
