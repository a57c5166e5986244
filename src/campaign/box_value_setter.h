#pragma once
// A unit-count box of the encounter menus: a soldier count and the unit type it counts (-1 and
// -1 on a hidden box). The pre-battle menu and the results show it; in the exchange menu the
// current army's boxes can be selected (a red frame) and give up soldiers, the target's take them.
#include "platform/scene.h"

namespace platform {
class Image;
class Label;
}  // namespace platform

namespace campaign {

class ChangeMenu;

class BoxValueSetter : public platform::Component {
public:
    platform::Label* TextValue = nullptr;
    platform::Label* TextValueDie = nullptr;
    int Value = -1;
    int Index = -1;
    bool IsSelected = false;
    ChangeMenu* _cm = nullptr;        // the exchange menu, when the box is one of its boxes
    platform::Image* Icon = nullptr;   // the unit type's picture (exchange menu)
    platform::Image* Frame = nullptr;  // the child image "Frame": red while selected

    void SetValue(int value, int inx);
    void SetValueEndBattle(int value, int dieVal, int inx);
    void RefreshText();
    int GetIndex() const { return Index; }

    // The exchange menu's part.
    void PressButton();
    void SetSelected();
    void UnSelected();
    // Takes up to `i` soldiers out of the box; returns how many it took.
    int DecrementArmy(int i);
    void IncreamentArmy(int val);
};

}  // namespace campaign
