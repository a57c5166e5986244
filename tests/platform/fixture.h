#pragma once
// A headless engine with an empty scene, and a component that records its life cycle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace platform::test {

struct EngineFixture : ::testing::Test {
    explicit EngineFixture(Vec2 screen = {1920, 1080}, float frame = 1.0f / 60) {
        auto b = std::make_unique<HeadlessBackend>(screen, frame);
        backend = b.get();
        engine = std::make_unique<Engine>(std::move(b), 42, std::filesystem::path{}, std::filesystem::path{});
        engine->SetLogQuiet(true);
        engine->NewScene("Test");
    }
    // Before the derived fixture's members go: OnDestroy handlers may still write to them.
    void TearDown() override { engine.reset(); }
    Scene& scene() { return *engine->CurrentScene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }
    HeadlessBackend* backend = nullptr;
    std::unique_ptr<Engine> engine;
};

// Appends "<name>.<event>" to a shared journal.
struct Recorder : Component {
    Recorder(std::vector<std::string>* j, std::string n) : journal(j), name(std::move(n)) {}
    std::vector<std::string>* journal;
    std::string name;
    int updates = 0, fixed = 0;
    void Note(const std::string& e) { journal->push_back(name + "." + e); }
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void Update(float) override { ++updates; }
    void FixedUpdate(float) override { ++fixed; }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnPointerEnter() override { Note("Enter"); }
    void OnPointerExit() override { Note("Exit"); }
    void OnPointerDown() override { Note("Down"); }
    void OnAnimationEvent(std::string_view e) override { Note("Event:" + std::string(e)); }
};

}  // namespace platform::test
