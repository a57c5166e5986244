#include "frontend/fps_counter.h"

#include <cmath>

#include <fmt/format.h>

namespace frontend {

using platform::Key;

std::string FpsCounter::Format(const platform::Engine::FpsStats& s) {
    // Rates that are NaN, infinite, zero or negative print as 0, since std::lround has no defined
    // result for the non-finite ones; 59.6 prints as 60.
    auto whole = [](float v) { return std::isfinite(v) && v > 0 ? static_cast<long>(std::lround(v)) : 0L; };
    return fmt::format("FPS {} (max {}, min {})", whole(s.average), whole(s.highest), whole(s.lowest));
}

bool FpsCounter::IsShown() const { return Text && Text->gameObject().ActiveSelf(); }

void FpsCounter::Show(bool show) {
    if (!Text) return;
    Text->gameObject().SetActive(show);
    // Refreshing at once replaces the old text and restarts the interval.
    if (show) Refresh();
}

void FpsCounter::Refresh() {
    _sinceRefresh = 0;
    if (Text) Text->text = Format(engine().Fps());
}

void FpsCounter::Update(float dt) {
    const auto& input = engine().Input();
    if (input.KeyPressed(Key::F3)) Show(!IsShown());
    // Escape backs out of what is open; the counter is the only thing that opens so far.
    else if (input.KeyPressed(Key::Escape) && IsShown()) Show(false);
    if (!IsShown()) return;
    _sinceRefresh += dt;
    // With frames of 0.1 s the sum passes 0.25 on the third, and Refresh drops the remainder.
    if (_sinceRefresh >= RefreshInterval) Refresh();
}

void WindowKeys::Update(float /*dt*/) {
    if (!engine().Input().KeyPressed(Key::F11)) return;
    auto& backend = engine().backend();
    if (backend.IsHeadless()) return;
    backend.SetFullscreen(!backend.IsFullscreen());
}

FpsCounter& AddFpsCounter(platform::Scene& scene) {
    auto& root = scene.CreateObject("FpsOverlay");
    auto& canvas = root.AddComponent<platform::Canvas>();
    canvas.sortOrder = 10000;  // above every panel of the game
    root.AddComponent<WindowKeys>();
    auto& counter = root.AddComponent<FpsCounter>();

    // At the right edge between the map's status bar and the battle's morale plate above and the
    // row arrows below, clear of the book button and both morale titles; on a dark plate.
    auto& textObj = scene.CreateObject("FpsText", &root);
    auto& plate = textObj.AddComponent<platform::Image>();
    plate.anchorMin = plate.anchorMax = {1, 0};  // top-right corner
    plate.pivot = {1, 0};
    plate.anchoredPosition = {-16, 206};
    plate.sizeDelta = {400, 36};
    plate.color = {0.08f, 0.06f, 0.05f, 0.85f};
    auto& label = textObj.AddComponent<platform::Label>();
    label.fontSize = 24;
    label.align = 0;
    label.color = {1, 1, 0.6f, 1};
    label.raycastTarget = false;  // never swallows presses meant for the map
    counter.Text = &label;
    textObj.SetActive(false);

    scene.DontDestroyOnLoad(root);
    return counter;
}

}  // namespace frontend
