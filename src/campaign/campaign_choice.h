#pragma once
// The main menu's choices as the campaign reads them at its start-up: new or continued, map,
// flag colour, difficulty. The front end's LevelManager carries them across the change of scene;
// the campaign answers with why a saved campaign could not be continued.
#include <string>

#include "platform/scene.h"

namespace campaign {

class CampaignChoice : public platform::Component {
public:
    int StateGame = 1;  // 1 = new campaign, 0 = continue the saved one
    int MapInx = 0;
    int ColorInx = 1;
    int Difficulty = 0;  // of the computer players: 0 Normal, 1 Hard (campaign::Difficulty)
    // Set by the campaign when the saved campaign could not be continued: what to tell the player.
    std::string SaveError;

    // Hides the loading screen if one is shown.
    virtual void HideLoadBar() {}
    // The campaign was loaded from the menu (which tells the player about a refused save itself).
    virtual bool LoadedFromMenu() const { return false; }
};

}  // namespace campaign
