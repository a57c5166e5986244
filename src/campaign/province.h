#pragma once
// One region of the campaign map: owner, income, neighbours, the armies standing in it, and the
// presses that select it or give the selected army its move.
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"

namespace audio { class CommonAndGlobal; }

namespace campaign {

class Army;
class GameMaster;

class Province : public platform::Component {
public:
    // Provinces find their centres before the armies standing on them start.
    Province() { startOrder = -50; }

    GameMaster* _gm = nullptr;
    platform::Sprite* _rend = nullptr;
    platform::Color HiglightedColor{1, 1, 1, 1};
    int PlayerOwn = 0;
    std::vector<Army*> ArmyList;
    platform::Look shader1 = platform::Look::Normal;
    platform::Look shader2 = platform::Look::Outline;
    bool IsSelected = false;
    std::vector<Province*> Neighbours;
    platform::GameObject* Center = nullptr;
    int MoneyIncome = 0;
    platform::GameObject* CanvasMoney = nullptr;
    int BGNum = 0;
    audio::CommonAndGlobal* _commonAndGlobal = nullptr;

    // Drawing order while outlined: above every other province.
    static constexpr int kHighlightOrder = 5000;

    void Awake() override;
    void Start() override;
    void OnPointerEnter() override;
    void OnPointerExit() override;
    void OnPointerDown() override;

    void SetColor();
    bool CheckTachUI() const;
    bool IsPointerOverUIObject() const;
    void Reset();
    void HighLight();
    void AddArmy(Army* army);
    void AIStartMove();
    Army* CreateArmyOnLoad(int playerOwn, const std::vector<int>& armyUnitsList);
    // New armies of this province's owner for recruitment, their move spent. Each is listed in
    // this province at once, so a second purchase in the same step joins it.
    Army* CreateArmy(const platform::Prefab& prefab, int unit);
    Army* CreateArmyWithLord(const platform::Prefab& prefab, int unit);
    Army* CreateArmyAI(const platform::Prefab& prefab, int unit, int values);
    // The units of `armyList`, then a new lord and its code 3.
    Army* CreateArmyAIFromZero(const platform::Prefab& prefab, const std::vector<int>& armyList);

    bool IsNeighbour(const Province* other) const;
    // The point armies stand on and march to.
    platform::Vec3 CenterPosition() const;

private:
    Army* NewArmy(const platform::Prefab& prefab, int owner, std::vector<int> units, bool moveSpent);
    int _normalOrder = 0;  // order of the sprite when not outlined
};

// The hover tint of the province, for other sprites with colliders.
class HoverEffect : public platform::Component {
public:
    platform::Color HiglightedColor{1, 1, 1, 1};
    platform::Sprite* _rend = nullptr;

    void Start() override;
    void OnPointerEnter() override;
    void OnPointerExit() override;
};

}  // namespace campaign
