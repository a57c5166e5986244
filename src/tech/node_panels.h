#pragma once
// The two panels that show the selected node of the tree, as the skill controller opens them
// after a purchase: the detail panel of a unit-type node and the formation panel of a formation
// node. `DetailMenu` and `FormationMenu` (param_panels.h) are the panels; the controller knows
// them only by these calls, so the panels may read the controller without a knot between them.
namespace tech {

class DetailPanel {
public:
    virtual void ShowMenu() = 0;
    virtual bool IsOpen() const = 0;

protected:
    ~DetailPanel() = default;
};

class FormationPanel {
public:
    // `inx`: the formation level, 1 to 3.
    virtual void ShowMenu(int inx) = 0;
    virtual bool IsOpen() const = 0;

protected:
    ~FormationPanel() = default;
};

}  // namespace tech
