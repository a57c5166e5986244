#pragma once
// The campaign's overlays that belong to the controller: the two-page tutorial over a dimmed map
// and the victory and defeat screens with the campaign's figures.
namespace platform {
class GameObject;
class Scene;
}  // namespace platform

namespace campaign {

class GameMaster;

// Builds the tutorial under a screen canvas of its own (below the campaign's interface, so the
// recruitment menu and the end-turn control it explains stay in sight) and wires Tutorial,
// TutorialList, TutorialNextButtonText, CloudyBack and LordButton into `gm`. Call after the
// recruitment menu is built.
void BuildTutorial(platform::Scene& scene, GameMaster& gm);
// Builds the two game-over screens (hidden) under a screen canvas above everything and wires
// Win, Loose and TextGameOver into `gm`.
void BuildGameOver(platform::Scene& scene, GameMaster& gm);

// The statistics lines of a game-over screen, in the order of the figures.
inline constexpr const char* kGameOverLines[5] = {"Turns", "Enemies killed", "Own soldiers lost",
                                                  "Soldiers recruited", "Money earned"};

}  // namespace campaign
