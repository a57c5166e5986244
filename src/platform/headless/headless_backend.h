#pragma once
// A backend without a window: fixed frame duration, events queued by tests or the script runner,
// the last draw list kept for inspection (unless turned off).
#include <deque>
#include <filesystem>
#include <memory>

#include "platform/engine.h"
#include "platform/headless/headless_audio.h"

namespace platform {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(Vec2 screenSize = {1920, 1080}, float frameSeconds = 1.0f / 60,
                             std::filesystem::path audioFolder = {});

    // Queued for the next frame (a Resize event also changes the screen size then).
    void Push(InputEvent e) { queue_.push_back(e); }

    float BeginFrame(std::vector<InputEvent>& events) override;
    void Present(const DrawList& list) override;
    void PresentAndKeep(DrawList& list) override;
    Vec2 ScreenSize() const override { return screen_; }
    AudioDevice& Audio() override { return audio_; }
    void SetFrameRate(int fps) override { requestedFps_ = fps; }
    void SetFullscreen(bool on) override { fullscreen_ = on; }
    bool IsFullscreen() const override { return fullscreen_; }
    bool IsHeadless() const override { return true; }
    bool WantsDrawList() const override { return drawListsRead_; }
    // A run that never reads LastDrawList (scripted games, the simulator) turns drawing off:
    // the game plays the same, LastDrawList stays empty.
    void SetDrawListsRead(bool read) { drawListsRead_ = read; }

    HeadlessAudio& HeadlessAudioDevice() { return audio_; }
    const DrawList& LastDrawList() const { return last_; }
    uint64_t FramesPresented() const { return presented_; }
    int RequestedFrameRate() const { return requestedFps_; }
    void SetScreenSize(Vec2 size) { screen_ = size; }
    void SetFrameSeconds(float seconds) { frameSeconds_ = seconds; }

private:
    Vec2 screen_;
    float frameSeconds_;
    HeadlessAudio audio_;
    std::deque<InputEvent> queue_;
    DrawList last_;
    uint64_t presented_ = 0;
    int requestedFps_ = 60;
    bool fullscreen_ = false;
    bool drawListsRead_ = true;
};

}  // namespace platform
