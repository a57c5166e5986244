#pragma once
// The perks menu that follows a battle the human lord lived through: the lord's level, the
// experience bar counting up what the battle earned, the twelve stats with their gains since the
// menu opened, and two perk offers per level reached. OK is refused (the alert frame blinks) while
// an offer waits; otherwise it leaves the battlefield, even while the count still runs.
//
// The menu lives on its own canvas, shown only while it is open: a lord record that levels up
// while no menu is shown (on the map, or after OK closed this one) takes an automatic perk.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/coroutine.h"
#include "platform/scene.h"

namespace platform {
class Button;
class Image;
class Label;
class Slider;
}  // namespace platform

namespace lords {

class LordGlobal;
class LordMaster;
class PerksMenu;

// One line of the menu's stat list: the value and the increments since the menu opened.
struct StatLine {
    platform::Label* Value = nullptr;
    platform::Label* Increment = nullptr;
};

class Perk : public platform::Component {
public:
    int Index = 0;
    std::string Title;
    float ModifVal = 0;
    platform::Label* TitleText = nullptr;
    LordMaster* LM = nullptr;
    // The sound director's PressPerk cue (the director lives outside this library).
    std::function<void()> PressPerkSound;
    platform::Image* Picture = nullptr;  // the button's picture
    PerksMenu* Menu = nullptr;           // the menu the offer belongs to

    void SetPerk(int inx, const std::string& title, float modif);
    // The player takes this offer.
    void PressButton();
};

// What the menu reads of the battle that just ended (the battle controller's fields).
struct PerksBattle {
    LordGlobal* Lord = nullptr;  // the lord of the human player's army
    int EnemySoldiers = 0;       // length of the enemy's list at the start of the battle
    int MySoldiers = 0;          // length of the player's list at the start of the battle
    bool IsAttack = false;       // the player attacked
    float LordExpEarned = 0;     // what the lord earned on the field
};

// Experience a battle gives the human lord: the enemy's starting size x 1.35 (attacking) or
// x 1.4 (defending), less the player's own, kept within 1..1000.
float BattleExperience(int enemySoldiers, int mySoldiers, bool isAttack);

class PerksMenu : public platform::Component {
public:
    platform::GameObject* Menu = nullptr;
    platform::Image* AlertFrame = nullptr;
    platform::Label* LevelText = nullptr;
    platform::Label* ScoreText = nullptr;
    platform::Slider* Slider = nullptr;
    std::vector<Perk*> PerkList;         // offer positions 0 and 1
    bool _isPerkActive = false;
    std::vector<StatLine> StatsList;     // twelve lines in stat-index order
    platform::Button* OkButton = nullptr;
    platform::Label* LordName = nullptr;
    // The battle controller's numbers for the opening, and the results panel's way back to the
    // map (EndBattleMenu::CallSetOffTacticMap), wired by the battle.
    std::function<PerksBattle()> TM;
    std::function<void()> CallSetOffTacticMap;
    platform::ObjectRef<LordGlobal> LG;

    // Opens the menu for the battle that ended and starts the count of its experience.
    void StartPerksMenu();
    bool IsOpen() const;
    // Bar maximum and "Level N".
    void UpdateLevelAndMax(int level, float maxVal);
    // Bar value and the experience text ("0.0").
    void UpdateScore(float scoreText, float scoreSlider);
    // The count ended: after a level-up show the new level and count the rest.
    void ReturningHandling(int reta, float remaind);
    void ShowPerks(int posInList, int inxSkill, const std::string& descr, float modifVal);
    // The player took the perk `inx` worth `boost`: apply it, hide the offers, and offer the next
    // level's perk at once when one waits.
    void HidePerksAndToApplyChoose(int inx, float boost);
    // OK: refused with the blinking frame while an offer waits, else back to the map.
    void PerksPressOk();
    // The alert frame's alpha now (0 while hidden).
    float AlertAlpha() const;

private:
    platform::Co FrameBlink();
    platform::GameObject* Root() const { return Menu ? Menu : &gameObject(); }
};

// The menu's state for the scripted runs' snapshot (null while closed): level, experience and bar,
// the offers shown, the stat lines and whether the alert frame shows.
nlohmann::json PerksMenuToJson(const platform::Scene& scene);

// Builds the menu on its own screen canvas (hidden) with the roster's perk pictures.
PerksMenu& BuildPerksMenu(platform::Scene& scene, LordMaster* lm);

}  // namespace lords
