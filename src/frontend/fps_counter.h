#pragma once
// On-screen frame-rate counter: average, highest and lowest frames per second over the recent
// frames, refreshed four times a second. Hidden until F3; F3 or Escape hides it again.
// Also the window keys of the program (F11: fullscreen), which live on the same overlay.
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace frontend {

class FpsCounter : public platform::Component {
public:
    platform::Label* Text = nullptr;   // shown while the counter is open
    float RefreshInterval = 0.25f;     // seconds

    void Update(float dt) override;
    bool IsShown() const;
    void Show(bool show);
    // "FPS 60 (max 61, min 58)"
    static std::string Format(const platform::Engine::FpsStats& s);

private:
    float _sinceRefresh = 0;
    void Refresh();
};

// Toggles fullscreen on F11 (ignored by backends without a window).
class WindowKeys : public platform::Component {
public:
    void Update(float dt) override;
};

// A screen canvas above everything with the counter (hidden) and the window keys; the object
// survives changes of scene.
FpsCounter& AddFpsCounter(platform::Scene& scene);

}  // namespace frontend
