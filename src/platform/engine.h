#pragma once
// The engine: owns the backend, the current scene, the clock, input, the random source, the
// persistent data folder and the log. The game reaches it through Component::engine().
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async_load.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/scene_host.h"
#include "platform/ui.h"

namespace platform {

// What SDL and headless each implement.
// The panel a text label sits in, for the screenshot's text check: the nearest object at or above
// the label that draws an Image (its own plate, a button, a panel). `world`: the rectangle is in
// map units (a world canvas), else in screen pixels.
// `coveredBy`: the interface element that takes presses at the label's centre when it is neither
// the label nor one of its ancestors (a dialog's veil, a panel over it), or else a flat dim drawn
// over the whole label (the field dimmed behind the battle's tutorial): the label lies beneath
// and is not there to be read.
struct TextFrame {
    Rect rect{};
    bool world = false;
    std::string name;
    std::string coveredBy;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Pushes this frame's input events; returns the seconds since the previous frame
    // (headless: a fixed duration).
    virtual float BeginFrame(std::vector<InputEvent>& events) = 0;
    virtual void Present(const DrawList& list) = 0;
    // Present for a list the caller rebuilds next frame: a backend that keeps the list it drew
    // may swap it in instead of copying, leaving its older list (whose storage the next build
    // reuses) in `list`.
    virtual void PresentAndKeep(DrawList& list) { Present(list); }
    virtual Vec2 ScreenSize() const = 0;  // pixels
    virtual AudioDevice& Audio() = 0;
    virtual void SetFrameRate(int fps) = 0;  // a request; headless ignores it
    virtual void SetFullscreen(bool on) = 0;
    virtual bool IsFullscreen() const = 0;
    virtual bool IsHeadless() const = 0;
    // False when nobody looks at the frames (a simulated game): the engine then builds no draw
    // list and presents nothing.
    virtual bool WantsDrawList() const { return true; }
    // Art asked for by the frames drawn is still being rasterised (a stand-in, or nothing, shows
    // in its place meanwhile). A backend that draws no art: never.
    virtual bool ArtPending() const { return false; }
    // An opaque loading picture covers the screen: nothing drawn under it is seen, so finished
    // art may be handed over all at once however long the frame takes.
    virtual void SetScreenCovered(bool /*covered*/) {}
    // The engine hands over how to find a drawn label's frame (by GameObject id); a backend that
    // reports its texts (screenshots) asks it.
    virtual void SetTextFrameLookup(std::function<std::optional<TextFrame>(uint64_t objectId)> /*lookup*/) {}
};

// Builds a scene's objects; registered by name ("StartScene", "_Scene_0").
// A builder may yield (co_await NextFrame) between steps so a background load shows progress;
// `progress` is set by the builder from 0 to 1.
using SceneBuilder = std::function<Co(Scene& scene, float& progress)>;

struct EnginePending;  // the engine's private state (engine_pending.h)

class Engine : public SceneHost {
public:
    Engine(std::unique_ptr<Backend> backend, uint64_t seed, std::filesystem::path dataFolder,
           std::filesystem::path assetFolder);
    ~Engine();

    void RegisterScene(std::string name, SceneBuilder builder);
    // Replaces the current scene at the start of the next frame (the persistent objects move over).
    void LoadScene(const std::string& name);
    // Builds the scene in the background over frames; it replaces the current one when built and
    // `allowSceneActivation` is true.
    std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
    // Builds the named scene at once and makes it current (start-up of a run, tests). Not from
    // inside a frame (a component of the old scene would be freed under its own feet): use
    // LoadScene there. An unregistered name logs a line and leaves the current scene.
    Scene& LoadSceneNow(const std::string& name);
    // Replaces the current scene by an empty one at once (tests, tools). Persistent objects move.
    Scene& NewScene(const std::string& name);
    bool HasScene(const std::string& name) const { return builders_.count(name) != 0; }

    // One frame of the whole game: input, scene tick, layout, drawing.
    void Frame();
    // Frames until Quit() (or the backend reports the window closed).
    void Run();
    void Quit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }

    Scene* CurrentScene() const { return scene_.get(); }
    Backend& backend() { return *backend_; }
    const InputState& Input() const { return input_; }
    InputState& MutableInput() { return input_; }  // tests and the script runner
    AudioDevice& Audio() override { return backend_->Audio(); }
    Random& Rng() { return rng_; }
    Physics2D Physics() const { return Physics2D(*scene_); }
    UISystem UI() const { return UISystem(*scene_); }
    Camera* MainCamera() const;
    // The frame's draw list as Frame presents it (benchmarks and tools call it directly). The
    // second form rebuilds `out` in place, reusing its storage.
    DrawList BuildDrawList() const;
    void BuildDrawList(DrawList& out) const;
    // The frame of the label on object `objectId` (see TextFrame); empty for an unknown object.
    std::optional<TextFrame> TextFrameOf(uint64_t objectId) const;
    // Bars show their current value in their fill image (BuildDrawList does it first).
    void RefreshBarFills() const;

    // Application.
    void SetTargetFrameRate(int fps);
    int TargetFrameRate() const { return targetFps_; }
    static const char* Version();
    Vec2 ScreenSize() const override { return backend_->ScreenSize(); }
    float FrameDuration() const { return frameDt_; }

    // Persistent data folder (the save file lives here) and read-only assets.
    const std::filesystem::path& DataFolder() const { return dataFolder_; }
    const std::filesystem::path& AssetFolder() const { return assetFolder_; }

    // Diagnostic log: every line goes to stderr (unless quiet) and is kept for tests.
    void Log(std::string line);
    const std::vector<std::string>& LogLines() const { return log_; }
    void SetLogQuiet(bool quiet) { logQuiet_ = quiet; }

    // Every sound started, in order (headless tests and the dump read it).
    std::vector<SoundPlayed>& SoundsPlayed() { return sounds_; }
    // Starts a voice on the device and records it in SoundsPlayed (AudioSource plays through here).
    uint64_t PlaySound(const std::string& clip, float volume = 1, float pitch = 1, bool loop = false) override;

    // Creation counter shared by every scene (object ids, component creation order).
    uint64_t NextSerial() override { return nextSerial_++; }
    uint64_t FrameCount() const { return frameCount_; }

    // Frame-rate statistics over recent frames (the on-screen counter reads them).
    struct FpsStats { float average = 0, highest = 0, lowest = 0; };
    FpsStats Fps() const;

private:
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Scene> scene_;
    std::map<std::string, SceneBuilder> builders_;
    InputState input_;
    Random rng_;
    std::filesystem::path dataFolder_, assetFolder_;
    std::vector<std::string> log_;
    std::vector<SoundPlayed> sounds_;
    std::vector<float> frameTimes_;
    bool quit_ = false, logQuiet_ = false;
    int targetFps_ = 60;
    float frameDt_ = 1.0f / 60;
    uint64_t nextSerial_ = 1;
    uint64_t frameCount_ = 0;
    void SwitchScene(std::unique_ptr<Scene> next);
    std::unique_ptr<Scene> MakeScene(const std::string& name);
    void StepSceneLoads();
    void RoutePointer();
    using Pending = EnginePending;
    std::unique_ptr<Pending> pending_;
    DrawList frameList_;  // reused every frame
};

}  // namespace platform
