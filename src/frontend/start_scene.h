#pragma once
// The main menu scene "StartScene": continue (only while a save exists), a new campaign through
// the map and flag choice, the credits, quit, and the version. Its buttons hand the choices to
// the one LevelManager, which loads the campaign behind its loading screen.
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "platform/coroutine.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class Animator;
class AudioSource;
class Label;
}  // namespace platform
namespace audio { class MainMenuSound; }

namespace frontend {

class LevelManager;

// One flag of the map choice; pressing it makes its colour the player's and enlarges it.
class FlagButton : public platform::Component {
public:
    platform::Animator* animator = nullptr;            // trigger "ScaleStart"
    platform::ObjectRef<platform::GameObject> _button;  // the flag being enlarged
    int MyColor = 1;

    // Every flag back to the small size, this one growing; the player takes this colour.
    void StartClick(platform::GameObject* button);

    static constexpr float kSmallScale = 0.29f;
    static constexpr float kLargeScale = 0.38f;
    static constexpr float kGrowPerSecond = 0.25f;
    static constexpr const char* kTag = "Flag";

private:
    platform::Co Grow();
};

// On the default flag: chooses it again whenever a map is shown.
class FirstFlagButtonOnButton : public platform::Component {
public:
    FlagButton* MyFlagButton = nullptr;
    void SetFirstFlag();
};

// Scales the title art to the screen's shape.
class ScreenAdapter : public platform::Component {
public:
    platform::GameObject* PromoArt = nullptr;
    void Start() override;
    // The art's scale for a screen of this size: 0.64 below 2.15 wide per high, 0.5 above 2.33,
    // 0.53 between.
    static float ScaleFor(platform::Vec2 screen);
};

// The menu's button handlers.
class Buttons : public platform::Component {
public:
    std::vector<platform::GameObject*> GOautors;  // hidden while the credits are shown
    platform::GameObject* AutorsMain = nullptr;
    platform::GameObject* ContinueButton = nullptr;
    platform::Label* TextVersion = nullptr;
    platform::GameObject* StartButton = nullptr;
    platform::GameObject* ChangeMapMenu = nullptr;
    std::vector<platform::GameObject*> MapList;
    // Also part of the scene: the menu panel the loading screen replaces, the default flag, the
    // line that reports a saved campaign that could not be read, the click sounds.
    platform::GameObject* MenuCanvas = nullptr;
    FirstFlagButtonOnButton* FirstFlag = nullptr;
    platform::Label* TextSaveError = nullptr;
    // The computer players' difficulty of the new campaign: the button's caption, "Normal" or "Hard".
    platform::Label* TextDifficulty = nullptr;
    audio::MainMenuSound* Sound = nullptr;
    // Asked before a new campaign when a saved one exists: keep it or replace it.
    platform::GameObject* ReplaceQuestion = nullptr;
    platform::Label* TextReplaceQuestion = nullptr;

    void Start() override;
    // Escape closes the credits or the map choice.
    void Update(float dt) override;
    void NewGame();
    void ContinueGame();
    void ShowMap(int inx);
    void HideAllMap();
    // Starts the chosen campaign; with a saved campaign in the data folder it asks first.
    void StartGame();
    void ReplaceSaved();  // the question's "Replace it": the new campaign starts
    void KeepSaved();     // "Keep it": back to the main menu, which offers to continue
    bool IsAskingToReplace() const;
    void BackMainMenuFromMapMenu();
    // Normal to Hard and back; the caption follows.
    void ToggleDifficulty();
    void ShowDifficulty();
    void GetAutorsShow();
    void GetAutorsHide();
    void QuitGame();
    // The one LevelManager that carries the choices (the first one made).
    LevelManager* Manager() const;
};

// The question before a new campaign replaces the saved one in `dataFolder`, naming its map and
// year; empty when there is no saved campaign.
std::string ReplaceQuestionText(const std::filesystem::path& dataFolder);

// The credits: the game, the libraries it is built on with their licences, the fonts.
std::vector<std::string> CreditLines();

// Builds the menu scene: title art, buttons, map choice, credits, loading screen and sounds.
platform::Co BuildStartScene(platform::Scene& scene, float& progress);
// Registers "StartScene" and the campaign scene (with the frame-rate overlay on top); every
// campaign scene built from then on gets `settings` as it is built.
void RegisterScenes(platform::Engine& engine, const CampaignSettings& settings = {});

}  // namespace frontend
