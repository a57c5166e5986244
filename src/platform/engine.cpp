/*
 * Runs the game one frame at a time and decides when one scene takes over from another. Frame
 * takes input and elapsed time from the backend, lets StepSceneLoads make a pending switch, then
 * lays out, ticks and draws whichever scene is now current. LoadScene and LoadSceneAsync only
 * leave a request in pending_, while LoadSceneNow and NewScene replace the scene on the spot.
 * These paths meet in SwitchScene, which carries the persistent objects across.
 */
#include "platform/engine.h"
#include "platform/engine_pending.h"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>

namespace platform {

Engine::Engine(std::unique_ptr<Backend> backend, uint64_t seed, std::filesystem::path dataFolder,
               std::filesystem::path assetFolder)
    : backend_(std::move(backend)), rng_(seed), dataFolder_(std::move(dataFolder)),
      assetFolder_(std::move(assetFolder)), pending_(std::make_unique<Pending>()) {
    if (!dataFolder_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataFolder_, ec);
    }
    scene_ = MakeScene("");
    backend_->SetTextFrameLookup([this](uint64_t id) { return TextFrameOf(id); });
}

Engine::~Engine() {
    // Members die in reverse order of declaration, so without these resets log_, sounds_ and
    // pending_ would be gone before the current scene's handlers ran.
    pending_->async.reset();
    scene_.reset();  // OnDestroy handlers still reach the backend's audio
}

std::unique_ptr<Scene> Engine::MakeScene(const std::string& name) {
    auto s = std::make_unique<Scene>(*this, *this, name);
    s->SetAfterFixedStep([this] { RoutePointer(); });
    return s;
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

void Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) { Log("Scene not registered: " + name); return; }
    pending_->load = name;
}

std::shared_ptr<AsyncLoad> Engine::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncLoad>();
    if (!HasScene(name)) { Log("Scene not registered: " + name); return op; }
    auto a = std::make_unique<Pending::Async>();
    a->name = name;
    a->op = op;
    a->scene = MakeScene(name);
    // A second call drops the load still under way with its half-built scene, and the earlier
    // handle is not updated again.
    pending_->async = std::move(a);
    return op;
}

void Engine::SwitchScene(std::unique_ptr<Scene> next) {
    scene_->MovePersistentTo(*next);
    auto old = std::move(scene_);
    // The new scene is installed before the old one dies, so OnDestroy handlers that ask for the
    // current scene get the new one.
    scene_ = std::move(next);
    pending_->hovered = pending_->dragSlider = 0;
    old.reset();  // OnDestroy for everything left behind
}

Scene& Engine::NewScene(const std::string& name) {
    SwitchScene(MakeScene(name));
    return *scene_;
}

Scene& Engine::LoadSceneNow(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) { Log("Scene not registered: " + name); return *scene_; }
    if (pending_->inFrame) {  // freeing the running scene here would pull it from under its caller
        pending_->load = name;
        return *scene_;
    }
    pending_->async.reset();
    SwitchScene(MakeScene(name));
    float progress = 0;
    Co co = it->second(*scene_, progress);
    co.Begin();
    // Each step pretends a second has passed, so timed waits run out quickly; the cap ends the
    // loop for a builder that never finishes, leaving the scene as built so far.
    for (int guard = 0; !co.Done() && guard < 1000000; ++guard) co.Step(1.0f);
    return *scene_;
}

void Engine::StepSceneLoads() {
    Pending& p = *pending_;
    if (p.load) {
        std::string name = std::move(*p.load);
        p.load.reset();
        // With inFrame still set, LoadSceneNow would only queue the name again. The switch is
        // possible here because the old scene's Tick has not started.
        p.inFrame = false;
        LoadSceneNow(name);
        p.inFrame = true;
        return;
    }
    if (!p.async) return;
    auto& a = *p.async;
    if (!a.begun) {
        a.begun = true;
        a.co = builders_[a.name](*a.scene, a.progress);
        a.co.Begin();
    } else if (!a.co.Done()) {
        a.co.Step(frameDt_);
    }
    bool built = a.co.Done();
    // Building fills the first 0.9: a builder at 0.5 reports 0.45. A finished scene waits at 0.9
    // until activation is allowed, and 1 means it is current.
    a.op->progress = built ? 0.9f : std::clamp(a.progress, 0.0f, 1.0f) * 0.9f;
    if (built && a.op->allowSceneActivation) {
        // Both are taken out first because the reset frees what `a` refers to. Clearing the slot
        // before the switch also keeps a load requested by an OnDestroy handler.
        auto op = a.op;
        auto scene = std::move(a.scene);
        p.async.reset();
        SwitchScene(std::move(scene));
        op->progress = 1;
        op->done = true;
    }
}

void Engine::Frame() {
    std::vector<InputEvent> events;
    float dt = backend_->BeginFrame(events);
    // A stalled frame (debugger, window drag) must not launch everything forward at once;
    // the headless clock is exact as configured.
    if (!(dt >= 0)) dt = 0;
    if (!backend_->IsHeadless()) dt = std::min(dt, 1.0f / 3);
    frameDt_ = dt;
    pending_->inFrame = true;

    input_.BeginFrame();
    for (auto& e : events) {
        if (e.type == InputEvent::Type::Quit) quit_ = true;
        input_.Apply(e);
    }
    input_.EndFrame();

    StepSceneLoads();
    UISystem(*scene_).Layout(ScreenSize());
    scene_->Tick(dt);  // pointer routing runs inside, after the fixed steps
    backend_->Audio().Advance(dt);
    if (backend_->WantsDrawList()) {
        BuildDrawList(frameList_);
        backend_->PresentAndKeep(frameList_);
    } else {
        RefreshBarFills();  // the one thing building the list changes in the scene
    }

    frameTimes_.push_back(dt);
    if (frameTimes_.size() > 120) frameTimes_.erase(frameTimes_.begin());
    ++frameCount_;
    pending_->inFrame = false;
}

void Engine::Run() {
    while (!quit_) Frame();
}

Camera* Engine::MainCamera() const {
    for (auto* c : scene_->CachedObjectsOfType<Camera>())
        if (c->enabled) return c;
    return nullptr;
}

void Engine::SetTargetFrameRate(int fps) {
    targetFps_ = fps;
    backend_->SetFrameRate(fps);
}

const char* Engine::Version() {
#ifdef ML_VERSION
    return ML_VERSION;
#else
    return "0.1.0";
#endif
}

void Engine::Log(std::string line) {
    if (!logQuiet_) {
        // scene_ is null while the constructor makes the first scene and while the destructor's
        // reset runs the last handlers.
        std::string out = fmt::format("[t={:.2f}] {}\n", scene_ ? scene_->Time() : 0.0f, line);
        std::fputs(out.c_str(), stderr);
    }
    log_.push_back(std::move(line));
}

uint64_t Engine::PlaySound(const std::string& clip, float volume, float pitch, bool loop) {
    sounds_.push_back({clip, volume, pitch, scene_ ? scene_->Time() : 0.0f});
    return backend_->Audio().Play(clip, volume, pitch, loop);
}

Engine::FpsStats Engine::Fps() const {
    FpsStats s;
    float sum = 0, lo = 0, hi = 0;
    int n = 0;
    for (float dt : frameTimes_) {
        if (dt <= 0) continue;
        sum += dt;
        lo = n == 0 ? dt : std::min(lo, dt);
        hi = n == 0 ? dt : std::max(hi, dt);
        ++n;
    }
    if (n == 0) return s;
    // Frames over total time, not a mean of rates: 0.01 s and 0.03 s give 2 / 0.04 = 50, with
    // highest 100 and lowest about 33.
    s.average = n / sum;
    s.highest = 1 / lo;
    s.lowest = 1 / hi;
    return s;
}

}  // namespace platform
