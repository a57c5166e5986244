#pragma once
// Carries the front end's choices (new or continued campaign, map, flag colour) into the
// campaign scene. Lives on an object that survives the change of scene; a second one removes
// itself so the first keeps the choices.
#include <string>

#include "platform/scene.h"

namespace frontend {

class LevelManager : public platform::Component {
public:
    int StateGame = 1;  // 1 = new campaign, 0 = continue the saved one
    int MapInx = 0;
    int ColorInx = 1;
    platform::GameObject* _loadCanvas = nullptr;  // loading screen, when there is one
    // Set by the campaign when the saved campaign could not be continued: what to tell the player.
    std::string SaveError;

    void Awake() override;
    void StartNewGame() { StateGame = 1; MapInx = 0; }
    void StartContinueGame() { StateGame = 0; }
    int GetCurrentScore() const { return StateGame; }
    // Hides the loading screen if one is set.
    void HideLoadBar();
};

// Creates the persistent object holding the choices in `scene` and returns its manager.
LevelManager& CreateLevelManager(platform::Scene& scene, int stateGame, int mapInx, int colorInx);

}  // namespace frontend
