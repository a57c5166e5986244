#pragma once
// The idle-army warning: ending the turn while own armies could still move asks once,
// "N armies can still move. End the turn?", with End turn and Back. A switch in the side menu
// turns it off (or on again) for the rest of the run; nothing is stored.
#include <string>

#include "platform/scene.h"

namespace platform {
class Image;
class Label;
}  // namespace platform

namespace campaign {

class GameMaster;

class IdleWarning : public platform::Component {
public:
    GameMaster* GM = nullptr;
    platform::GameObject* Dialog = nullptr;
    platform::Label* Text = nullptr;
    platform::Image* SwitchLook = nullptr;
    bool Enabled = true;
    // The turn (GameMaster::NumTurn) the player was last asked in: once asked, the next end of
    // that turn goes through.
    int AskedTurn = -1;

    // What the end-turn button and Space do: the warning when it applies, else the end of the turn.
    // With the warning open, another request ends the turn (as its End turn does).
    void RequestEndTurn();
    void Confirm();  // End turn
    void Back();     // Back: the turn goes on
    void SetEnabled(bool on);
    bool IsShown() const;
    // The question for `idle` armies.
    static std::string Question(int idle);

    // Escape goes back, Enter ends the turn.
    void Update(float dt) override;
};

// The end-turn request of the scene's warning, or the plain end of the turn when it has none.
void RequestEndTurn(GameMaster& gm);
bool IdleWarningShown(const platform::Scene& scene);
// Sets the warning on or off for the run (the side menu switch follows).
void SetIdleWarning(platform::Scene& scene, bool on);

// The dialog over the whole screen, and its switch in the side menu's header.
IdleWarning& BuildIdleWarning(platform::GameObject& canvas, GameMaster& gm, platform::GameObject& sideMenuPanel);

}  // namespace campaign
