#pragma once
// Equipment on unit figures: a studied skill writes body-part variants into a player's record
// (SkillArr::PartsOfBodyGrantDict); these components dress a figure's part selectors after them.
//
// - SpriteChange, on every battle unit: dresses after the unit owner's record once, when the unit
//   starts, and removes from that record the categories the unit's rig cannot show.
// - SpriteChangerInterior, on the figure of a unit parameter panel: dresses after the human
//   player's record whenever the panel is shown.
// - RecruitSpriteChanger, on the figures of the recruitment menu: the same, and nothing happens
//   while the records are not initialised yet.
// - OwnerSpriteChanger, on the figure of a map army: dresses after its owner's record whenever the
//   entries for its unit type differ from those it last dressed after (a study, a load); like the
//   menu dressers it removes nothing from the record.
//
// Each takes its selectors, shield and mantle from a UnitFigure (its own object's, one below it,
// or `Figure`) unless they were set by hand.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"

namespace tech {

class PartsDict;
class SkillArr;
class SkillManager;
class UnitFigure;
class WarriorParam;

// Categories with a meaning of their own.
inline constexpr const char* kShieldCategory = "Shield";
inline constexpr const char* kHorseCroupCategory = "HorseCroup";
inline constexpr const char* kArmorCategory = "Armor";
inline constexpr const char* kWeaponCategory = "Weapon";
// Drawing order of the horse's croup: under a lord, under any other rider.
inline constexpr int kCroupOrderLord = 8;
inline constexpr int kCroupOrderRider = 6;

// What the three dressers share: the rig's selectors, the shield, the mantle, and the dressing.
class FigureDresser : public platform::Component {
public:
    std::vector<platform::SpriteResolver*> SpritesReslover;
    platform::GameObject* Shield = nullptr;
    platform::GameObject* Mantle = nullptr;
    UnitFigure* Figure = nullptr;           // found on this object or below it when left empty
    std::vector<std::string> _listOnRemove; // categories of the last dressing with no selector
    SkillManager* _sm = nullptr;            // found in the scene when left empty

    // The shield shows variant `val` (read as an integer).
    void CheckShield(const std::string& partName, const std::string& val);
    // Runs once a selector of the category was found, before the selector changes. Infantry:
    // "Armor" hides the mantle.
    virtual void CheckMantleAndWeapon(const std::string& partName, const std::string& val);

    // Dresses after dictionary `d` for unit type `type` (0 infantry, 1 archers, 2 cavalry, 3 lord).
    void Dress(const PartsDict& d, int type);

protected:
    // Finds the skill controller and the figure; fills the selectors, shield and mantle from the
    // figure when they are empty.
    void FindPartners();
    int DressType() const { return _dressType; }

private:
    int _dressType = 0;
};

class SpriteChange : public FigureDresser {
public:
    // Set from the unit when it is made (its health component's IndexWarrior, its mover's
    // PlayerOwn); the weapon writes the infantry's attack flag through TurnSwap (MoveSoldier).
    int _inx = 0;
    int _playerOwn = 0;
    std::function<void(bool)> TurnSwap;

    void Start() override;
    // Dresses after the owner's record, then removes the categories the rig has no selector for.
    void DressFromOwner();
    void CheckMantleAndWeapon(const std::string& partName, const std::string& val) override;
};

// Re-dresses every time its figure comes into view (and on OnShown, for whoever shows it).
class ShownDresser : public FigureDresser {
public:
    void Update(float dt) override;
    virtual void OnShown() = 0;

private:
    uint64_t _lastFrame = 0;
    bool _seen = false;
};

class SpriteChangerInterior : public ShownDresser {
public:
    WarriorParam* _mySh = nullptr;  // the panel's parameters (IndexWarrior); found on an ancestor when empty
    int _inx = 0;

    void OnShown() override;
};

class RecruitSpriteChanger : public ShownDresser {
public:
    int Inx = 0;  // unit type index

    void OnShown() override;
};

class OwnerSpriteChanger : public FigureDresser {
public:
    int PlayerOwn = 0;  // record index
    int Inx = 0;        // unit type index

    // Compares the owner's entries with those of the last dressing (a handful of pairs) and
    // dresses when they differ.
    void Update(float dt) override;
    // Dresses now whatever was dressed before.
    void Redress();

private:
    std::vector<std::pair<std::string, int>> _dressed;
    bool _done = false;
};

}  // namespace tech
