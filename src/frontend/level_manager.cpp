#include "frontend/level_manager.h"

#include <cmath>

#include <fmt/format.h>

#include "frontend/campaign_scene.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"

namespace frontend {

using platform::Color;
using platform::GameObject;

namespace {
// How often the background load is looked at.
constexpr float kLoadPollSeconds = 0.05f;
// The load reports 0.9 once built; the rest is the switch, held back until allowed.
constexpr float kLoadedProgress = 0.9f;
using platform::palette::kInk;
}  // namespace

void LevelManager::Awake() {
    // Only the first manager lives; one built again with a reloaded menu scene goes away.
    for (auto* other : scene().FindObjectsOfType<LevelManager>(true)) {
        if (other != this && !other->gameObject().IsDestroyed()) {
            scene().Destroy(gameObject());
            return;
        }
    }
    scene().DontDestroyOnLoad(gameObject());
}

float LevelManager::BarValue(float progress) { return std::ceil(progress * 100.0f) + 7.0f; }

void LevelManager::Update(float dt) {
    if (_sliderBar) _sliderBar->SetValue(BarValue(_targetVal));
    if (_hideAsked) {
        // A frame drawn since the ask has requested the first screen's art; once none is
        // pending, this frame draws it whole.
        ++_heldFrames;
        _heldSeconds += dt;
        if ((_heldFrames >= 2 && !engine().backend().ArtPending()) || _heldSeconds >= kHoldSeconds) {
            _hideAsked = false;
            engine().backend().SetScreenCovered(false);
            if (_loadCanvas) _loadCanvas->SetActive(false);
            engine().Log(fmt::format("Loading screen held {} frames ({:.0f} ms) for the first screen's art{}", _heldFrames,
                                     _heldSeconds * 1000, _heldSeconds >= kHoldSeconds ? ", not all drawn" : ""));
        }
    }
    // A saved campaign continued from the menu that could not be read goes back to the menu, which
    // says so and offers a new campaign. (Continued from the command line, the campaign runs on
    // with the map's own set-up.)
    if (!SaveError.empty() && _loadedFromMenu && !_backToMenuAsked &&
        scene().Name() == campaign::kCampaignSceneName && engine().HasScene(kMenuSceneName)) {
        _backToMenuAsked = true;
        engine().LoadScene(kMenuSceneName);
    }
    if (SaveError.empty()) _backToMenuAsked = false;
}

void LevelManager::PuskGame() {
    if (_loading) return;
    StartCoroutine(LoadCampaign());
}

platform::Co LevelManager::LoadCampaign() {
    if (!engine().HasScene(campaign::kCampaignSceneName)) {
        engine().Log(std::string("Scene not registered: ") + campaign::kCampaignSceneName);
        co_return;
    }
    _loading = true;
    _loadedFromMenu = true;
    _hideAsked = false;
    _targetVal = 0;
    auto load = engine().LoadSceneAsync(campaign::kCampaignSceneName);
    load->allowSceneActivation = false;
    if (_loadCanvas) _loadCanvas->SetActive(true);
    if (_menuCanvas) _menuCanvas->SetActive(false);
    do {
        co_await platform::WaitSeconds{kLoadPollSeconds};
        _targetVal = load->progress;
    } while (load->progress < kLoadedProgress);
    load->allowSceneActivation = true;
    _loading = false;
}

void LevelManager::HideLoadBar() {
    if (!_loadCanvas || !_loadCanvas->ActiveSelf()) return;
    // Nothing drawn (no window, or a run that draws only its last frames): nothing can pop in.
    if (engine().backend().IsHeadless() || !engine().backend().WantsDrawList()) {
        _loadCanvas->SetActive(false);
        return;
    }
    _hideAsked = true;
    _heldFrames = 0;
    _heldSeconds = 0;
    engine().backend().SetScreenCovered(true);
}

LevelManager& CreateLevelManager(platform::Scene& scene, int stateGame, int mapInx, int colorInx) {
    auto& go = scene.CreateObject("LevelManager");
    auto& lm = go.AddComponent<LevelManager>();
    lm.StateGame = stateGame;
    lm.MapInx = mapInx;
    lm.ColorInx = colorInx;
    return lm;
}

LevelManager& CreateLevelManagerWithLoadScreen(platform::Scene& scene) {
    auto& go = scene.CreateObject("LevelManager");
    // The loading screen first, so a manager that removes itself takes it along.
    auto& canvasObj = scene.CreateObject("LoadCanvas", &go);
    canvasObj.AddComponent<platform::Canvas>().sortOrder = 100;
    auto& back = canvasObj.AddComponent<platform::Image>();
    back.sprite = "frontend/load_back";
    back.Stretch();
    back.raycastTarget = true;  // nothing below is pressed while loading

    auto& title = scene.CreateObject("LoadTitle", &canvasObj).AddComponent<platform::Label>();
    title.text = "Marchlands";
    title.fontSize = 110;
    title.bold = true;
    title.color = kInk;
    title.anchoredPosition = {0, -170};
    title.sizeDelta = {1200, 150};

    auto& caption = scene.CreateObject("LoadText", &canvasObj).AddComponent<platform::Label>();
    caption.text = "The campaign is being prepared...";
    caption.fontSize = 40;
    caption.color = kInk;
    caption.anchoredPosition = {0, 40};
    caption.sizeDelta = {1200, 60};

    auto& barObj = scene.CreateObject("LoadBar", &canvasObj);
    auto& frame = barObj.AddComponent<platform::Image>();
    frame.sprite = "frontend/load_bar_frame";
    frame.anchoredPosition = {0, 150};
    frame.sizeDelta = {1000, 64};
    auto& fillObj = scene.CreateObject("Fill", &barObj);
    auto& fill = fillObj.AddComponent<platform::Image>();
    fill.sprite = "frontend/load_bar_fill";
    fill.Stretch();
    fill.sizeDelta = {-24, -24};
    auto& slider = barObj.AddComponent<platform::Slider>();
    slider.displayOnly = true;
    slider.dragable = false;
    slider.minValue = 0;
    slider.maxValue = 100;
    slider.fillImage = &fill;
    slider.trackColor = {0, 0, 0, 0};
    canvasObj.SetActive(false);

    auto& lm = go.AddComponent<LevelManager>();
    lm._loadCanvas = &canvasObj;
    lm._sliderBar = &slider;
    return lm;
}

}  // namespace frontend
