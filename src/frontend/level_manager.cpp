#include "frontend/level_manager.h"

namespace frontend {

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

void LevelManager::HideLoadBar() {
    if (_loadCanvas) _loadCanvas->SetActive(false);
}

LevelManager& CreateLevelManager(platform::Scene& scene, int stateGame, int mapInx, int colorInx) {
    auto& go = scene.CreateObject("LevelManager");
    auto& lm = go.AddComponent<LevelManager>();
    lm.StateGame = stateGame;
    lm.MapInx = mapInx;
    lm.ColorInx = colorInx;
    return lm;
}

}  // namespace frontend
