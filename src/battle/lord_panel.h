#pragma once
// The lord panel of a side on the battlefield (`ModifOnLordField`): a small tab in the side's
// colour that appears once the side's lord has taken the field; tapping it opens a card listing
// the army modifiers the lord lends to every soldier of the side while he stands on the field
// (attack, attack speed, ranged attack, range, defence, run speed, morale growth), and tapping
// again (the tab or the card) closes it. The tab greys while the lord is off the field.
#include <array>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class Image;
class Label;
}  // namespace platform

namespace battle {

class TacticMaster;

class ModifOnLordField : public platform::Component {
public:
    static constexpr int kLineCount = 7;
    // The line titles, in the order of the list handed to SetMenu.
    static const std::array<const char*, kLineCount> kLineTitles;

    platform::GameObject* Menu = nullptr;            // the whole panel: tab and card
    std::vector<platform::GameObject*> ListLine;     // the card's lines, each with a title and a value
    platform::Image* ImageBack = nullptr;            // the tab's face, in the side's colour
    platform::GameObject* IconObj = nullptr;         // the card, shown while the panel is open
    platform::Label* Heading = nullptr;              // the lord's name on the card

    // At a battle's opening: the tab takes `color`; the panel is closed and hidden until the
    // side's lord takes the field.
    void SetColor(platform::Color color);
    void ShowMenu();
    void HideMenu();
    // Tab and card leave the screen (the results panel covers the field); the next battle's
    // lord brings them back.
    void HidePanel();
    // The tab's press: opens a closed panel, closes an open one.
    void Toggle();
    // The lord took the field with his seven army modifiers (in kLineTitles order) and his name.
    void SetMenu(const std::vector<float>& listParam, const std::string& lordName = "");
    // The lord left the field (dead or back over the edge): his modifiers no longer count.
    void SetLordOnField(bool onField);

    bool IsShown() const;
    bool IsOpen() const;
    bool IsLordOnField() const { return _onField; }
    // What line `i` reads: its title and its value ("+0.25"); empty past the lines.
    std::string LineTitle(int i) const;
    std::string LineValue(int i) const;

private:
    platform::Label* LineLabel(int i, int part) const;
    platform::Color _color{1, 1, 1, 1};
    bool _onField = false;
};

// The two panels on the battle canvas, wired into the controller as MyModifLordOnField and
// EnemyModifLordOnField.
void BuildLordPanels(TacticMaster& tm);

}  // namespace battle
