#pragma once
// One army token on the campaign map: owner, composition, lord, the province it stands in, its
// march and what it finds on arrival.
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class Animator;
class Label;
class Sprite;
}  // namespace platform
namespace audio { class CommonAndGlobal; }
namespace lords { class LordGlobal; }
namespace tech {
class SkillManager;
class UnitFigure;
struct RigManifest;
}  // namespace tech

namespace campaign {

class ComputerTurn;

class GameMaster;
class Province;

class Army : public platform::Component {
public:
    int PlayerOwn = 1;
    bool IsSelected = false;
    bool IsMove = false;
    Province* MyProvince = nullptr;
    GameMaster* _gm = nullptr;
    ComputerTurn* _ai = nullptr;
    platform::Vec2 PointDest{};
    float SpeedPlayer = 5;
    platform::GameObject* LordIcon = nullptr;
    platform::GameObject* AloneIcon = nullptr;
    platform::Sprite* LordIconRenderSprite = nullptr;
    platform::Sprite* AloneIconRenderSprite = nullptr;
    platform::GameObject* StrenghtAllObj = nullptr;
    platform::Label* TextArmyStrenght = nullptr;
    platform::GameObject* ArmyPanelByTypeObj = nullptr;
    platform::GameObject* InfObj = nullptr;
    platform::Label* InfText = nullptr;
    platform::GameObject* ArcObj = nullptr;
    platform::Label* ArcText = nullptr;
    platform::GameObject* CavObj = nullptr;
    platform::Label* CavText = nullptr;
    lords::LordGlobal* LordGlobal = nullptr;
    std::vector<int> UnitsList;
    platform::GameObject* Center = nullptr;
    bool IsMadeHisMove = false;
    platform::Prefab LinePrefab;
    bool _isDead = false;
    tech::SkillManager* _sm = nullptr;
    platform::Prefab PrefabBattleFieldIntro;
    platform::Prefab BuyEffect;      // purchase effect of a soldier; its look is set per unit type
    platform::Prefab BuyEffectLord;  // purchase effect of a lord
    platform::GameObject* StarObj = nullptr;
    platform::Label* StarText = nullptr;
    platform::Animator* AnimatorArmy = nullptr;
    audio::CommonAndGlobal* _commonAndGlobal = nullptr;
    // The unit figures the icon shows; without them the icon shows its drawn soldiers.
    const tech::RigManifest* Rigs = nullptr;
    // The figure of the leading unit type standing in the icon (under "ArmyFigure"), or null.
    tech::UnitFigure* Figure = nullptr;

    // Lookup radius around the centre point on arrival.
    static constexpr float kLookupRadius = 0.01f;

    void Start() override;
    void Update(float dt) override;
    void OnPointerDown() override;
    void OnDestroy() override;

    void MoveObj(float dt);
    // Ends a march under way at once: the army stands on its destination and its arrival is
    // handled in full. The end of a turn does this, so no march outlives the turn that ordered it.
    void FinishMarch();
    void PuskMove(platform::Vec3 cursorPos);
    // What the army finds where it stands: takes the province, merges into an own army standing
    // there, or starts an encounter with a hostile one. The province it stands in afterwards, or
    // null when it stands in none (merged, or an encounter took it off the map).
    Province* CheckProvince();
    // Where every road of an arrival comes back together: the army takes its place where it stands
    // (the lookup above), the status bar follows, and the campaign may be over. A march that
    // arrives, a winning attacker after its battle and an attacker whose enemy fell before the
    // encounter opened all settle here.
    void Settle();
    // An army of another owner stands where this one arrived. Returns the province this army
    // stands in afterwards, or null. For now the encounter is reported and the attacker goes back
    // to the province it came from.
    Province* StartEncounter(Army& defender);
    bool HoldsLord() const;
    // The unit type the icon shows: the lord when the army holds one, else the most numerous
    // type (a tie goes to the lower code); -1 for an empty army.
    int LeadingType() const;
    bool CheckTachUI() const;
    // Becomes the selection as a press on it does: move lines, recruitment menu, sound, bounce.
    void Select();
    void Unselected();
    void EmphasizeIntrusion();
    void MenuExchangeBetweenYourArmies(Army* armyCurrent, Army* armyTarget);
    void UpdateArmyStrenght();
    void SetColor();
    void ChangeColor();
    void ResetColor();
    void SetStartArmyIsColor();
    // Takes the army off the map: lord, province list, selection, then its object.
    void DestroyArmy();

    bool IsDead() const { return _isDead; }

    // Recruitment: one soldier of `unit` joins the army, with the purchase effect above it.
    void MakePurchase(int unit);

    // Battles decided on the map; this army is the attacker. The province it won and stands in,
    // or null when it lost.
    Province* AutoBattle(Army* defenceArmy);
    // Destroys the weaker army and takes the winner's losses; the attacker's margin, or 0 when
    // the defender held (a tie goes to the defender).
    float Battle(Army* attackArmy, Army* defenceArmy);
    float SetArmyStrenght(Army* army);
    void CalculateLosses(Army* army, float strenght, Army* oppositArmy);
    void RandomRemoveWarrioeFromArmy(Army* army, int losses);
    void RemoveFromListArmy(int inx, std::vector<int>& armyList, int cnt);

private:
    void Arrive();
    // The province beneath the army's centre point.
    Province* ProvinceUnder() const;
    // The first other army standing (listed, not marching) in `province`.
    Army* StandingArmyIn(const Province& province) const;
    // The winner's losses; `loserCount` is the loser's size as the battle began.
    void CalculateLosses(Army* army, float strenght, Army* oppositArmy, int loserCount);
    void ShowBattleEffect(const Army& defender);
    void Merge(Army& other);
    void SetDisplayName();
    void FindIconSprites();
    void TintIconPart(const char* part, platform::Color color);
    // Builds the figure of the leading type when that type changed, and keeps it dressed after
    // the owner's record.
    void UpdateFigure();
    void TintFigure();
    int _figureType = -1;
    platform::Color _figureTint = platform::Color::White();
    // Steps 2 to 4 of the destruction, safe to repeat.
    void Dismiss();
};

}  // namespace campaign
