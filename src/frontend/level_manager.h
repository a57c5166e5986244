#pragma once
// Carries the front end's choices (new or continued campaign, map, flag colour) into the
// campaign scene. Lives on an object that survives the change of scene; a second one removes
// itself so the first keeps the choices. It also loads the campaign scene in the background
// behind its loading screen, which lives on the same object so it outlasts the menu.
#include <memory>
#include <string>

#include "campaign/campaign_choice.h"
#include "platform/coroutine.h"
#include "platform/scene.h"

namespace platform {
class AsyncLoad;
class Slider;
}  // namespace platform

namespace frontend {

inline constexpr const char* kMenuSceneName = "StartScene";

class LevelManager : public campaign::CampaignChoice {
public:
    // The menu of the current menu scene (set by its buttons at start-up) and the loading screen.
    platform::ObjectRef<platform::GameObject> _menuCanvas;
    platform::ObjectRef<platform::GameObject> _loadCanvas;
    platform::ObjectRef<platform::Slider> _sliderBar;
    float _targetVal = 0;  // last load progress read, 0..1
    void Awake() override;
    // The progress bar follows the last progress read.
    void Update(float dt) override;
    void StartNewGame() { StateGame = 1; MapInx = 0; Difficulty = 0; }
    void StartContinueGame() { StateGame = 0; }
    int GetCurrentScore() const { return StateGame; }
    // Loads the campaign scene in the background behind the loading screen, then lets it replace
    // the menu.
    void PuskGame();
    bool IsLoading() const { return _loading; }
    bool LoadedFromMenu() const override { return _loadedFromMenu; }
    // The loading screen goes once the campaign's first screen is drawn with all its art (the
    // frames under it rasterise that art), or after kHoldSeconds at the most; at once when the
    // frames are not drawn (no window, or a screenshot run drawing only its last frames).
    void HideLoadBar() override;
    static constexpr float kHoldSeconds = 1.5f;
    // The bar's value for a load progress: ceil(p x 100) + 7.
    static float BarValue(float progress);

private:
    platform::Co LoadCampaign();
    bool _loading = false;
    bool _loadedFromMenu = false;
    // Hiding asked for: the frames and seconds the loading screen has been held since.
    bool _hideAsked = false;
    int _heldFrames = 0;
    float _heldSeconds = 0;
    // A campaign that refused its save file hands the player back to the menu once.
    bool _backToMenuAsked = false;
};

// Creates the persistent object holding the choices in `scene` and returns its manager.
LevelManager& CreateLevelManager(platform::Scene& scene, int stateGame, int mapInx, int colorInx);
// The same, with the loading screen (a screen canvas below the object: backdrop, title, bar).
LevelManager& CreateLevelManagerWithLoadScreen(platform::Scene& scene);

}  // namespace frontend
