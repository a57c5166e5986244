#pragma once
// The part of the perks menu that a lord record talks to: the stat lines, the experience bar and
// level, and the two perk offers. Opening the menu after a battle, the OK button and the alert
// frame come with the end-of-battle menu.
#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {
class Image;
class Label;
class Slider;
}  // namespace platform

namespace lords {

class LordGlobal;
class LordMaster;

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
    platform::Image* Picture = nullptr;  // the button's picture

    void SetPerk(int inx, const std::string& title, float modif);
};

class PerksMenu : public platform::Component {
public:
    platform::GameObject* Menu = nullptr;
    platform::Label* LevelText = nullptr;
    platform::Label* ScoreText = nullptr;
    platform::Slider* Slider = nullptr;
    std::vector<Perk*> PerkList;         // offer positions 0 and 1
    bool _isPerkActive = false;
    std::vector<StatLine> StatsList;     // twelve lines in stat-index order
    LordGlobal* LG = nullptr;

    // Bar maximum and "Level N".
    void UpdateLevelAndMax(int level, float maxVal);
    // Bar value and the experience text ("0.0").
    void UpdateScore(float scoreText, float scoreSlider);
    // The count ended: after a level-up show the new level and count the rest.
    void ReturningHandling(int reta, float remaind);
    void ShowPerks(int posInList, int inxSkill, const std::string& descr, float modifVal);
};

}  // namespace lords
