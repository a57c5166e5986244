// Encounters decided on the map at once, by strength.
#include "campaign/map_battle.h"

#include <algorithm>
#include <cmath>

#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/province.h"
#include "campaign/tech_records.h"
#include "lords/lord_global.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace campaign {

namespace {
constexpr int kLordCode = 3;
// Each studied skill adds this share of a soldier to every soldier's weight.
constexpr float kTechPerSoldier = 0.08f;
constexpr float kLordBonus = 1.1f;
constexpr float kExperiencePerSoldier = 1.7f;
constexpr float kLuckMin = 0.95f, kLuckMax = 1.0f;
// The battle effect stands this far above the defender; its sword sound plays softer and higher.
constexpr float kEffectRise = 0.9f;
constexpr float kSwordVolume = 0.25f, kSwordPitch = 1.07f;

bool HasLordCode(const std::vector<int>& units) {
    return std::find(units.begin(), units.end(), kLordCode) != units.end();
}
}  // namespace

float ArmyStrength(int techLevel, int soldiers, bool hasLord) {
    const float n = static_cast<float>(soldiers);
    const float lord = hasLord ? kLordBonus : 0.0f;
    return (static_cast<float>(techLevel) * kTechPerSoldier * n + n) + lord;
}

int SurvivorsOfWinner(float winnerStrength, float loserStrength, int soldiers, float luck) {
    if (soldiers <= 0) return 0;
    const float n = static_cast<float>(soldiers);
    float x = (winnerStrength - loserStrength) / (winnerStrength / n);
    // A margin that is not a number (a winner of strength 0 cannot occur) counts as the least.
    if (!(x >= 1.0f)) x = 1.0f;
    if (x > n) x = n;
    const int k = static_cast<int>(std::floor(x));
    return std::max(1, static_cast<int>(std::floor(static_cast<float>(k) * luck)));
}

AutoPrediction PredictAuto(float attackStrength, float defenceStrength, int attackCount, int defenceCount,
                           bool attackerHasLordRecord, bool defenderHasLordRecord) {
    AutoPrediction p;
    p.attackStrength = attackStrength;
    p.defenceStrength = defenceStrength;
    // A tie goes to the defender.
    p.attackerWins = attackStrength - defenceStrength > 0;
    const float w = p.attackerWins ? attackStrength : defenceStrength;
    const float l = p.attackerWins ? defenceStrength : attackStrength;
    const int n = p.attackerWins ? attackCount : defenceCount;
    const bool lord = p.attackerWins ? attackerHasLordRecord : defenderHasLordRecord;
    p.winnerCount = n;
    p.survivorsMin = SurvivorsOfWinner(w, l, n, kLuckMin);
    p.survivorsMax = SurvivorsOfWinner(w, l, n, kLuckMax);
    // The lord comes back when the draw took him: one more than the draw left, unless the draw
    // left everyone.
    if (lord && p.survivorsMax < n) p.survivorsMax += 1;
    return p;
}

float ExperienceForVictory(int loserSoldiers) { return static_cast<float>(loserSoldiers) * kExperiencePerSoldier; }

float Army::SetArmyStrenght(Army* army) {
    if (!army) return 0;
    const tech::SkillArr* record = TechRecordOf(army->_sm ? army->_sm : _sm, army->PlayerOwn);
    const int techLevel = record ? record->TechLevel : 0;
    return ArmyStrength(techLevel, static_cast<int>(army->UnitsList.size()), HasLordCode(army->UnitsList));
}

Province* Army::AutoBattle(Army* defenceArmy) {
    if (!defenceArmy) return nullptr;
    ShowBattleEffect(*defenceArmy);
    const float margin = Battle(this, defenceArmy);
    if (margin > 0 && !_isDead) {
        MyProvince = CheckProvince();
        if (MyProvince) {
            MyProvince->AddArmy(this);
            return MyProvince;
        }
    }
    return nullptr;
}

void Army::ShowBattleEffect(const Army& defender) {
    if (!PrefabBattleFieldIntro) return;
    const platform::Vec3 at = defender.gameObject().Position();
    platform::GameObject* parent = _gm ? _gm->Parts().GlobalMap : nullptr;
    auto& effect = scene().Instantiate(PrefabBattleFieldIntro, {at.x, at.y + kEffectRise, at.z}, parent);
    if (auto* sword = effect.Find("SounSword"))
        if (auto* source = sword->GetComponent<platform::AudioSource>()) {
            source->SetVolume(kSwordVolume);
            source->SetPitch(kSwordPitch);
        }
}

float Army::Battle(Army* attackArmy, Army* defenceArmy) {
    if (!attackArmy || !defenceArmy) return 0;
    const float sa = SetArmyStrenght(attackArmy);
    const float sd = SetArmyStrenght(defenceArmy);
    const float margin = sa - sd;
    // The loser's count is taken before it goes: the winner's lord is paid for it.
    if (margin <= 0) {
        // A tie goes to the defender.
        const int loserCount = static_cast<int>(attackArmy->UnitsList.size());
        attackArmy->DestroyArmy();
        CalculateLosses(defenceArmy, sa, attackArmy, loserCount);
        return 0;
    }
    const int loserCount = static_cast<int>(defenceArmy->UnitsList.size());
    defenceArmy->DestroyArmy();
    CalculateLosses(attackArmy, sd, defenceArmy, loserCount);
    return margin;
}

void Army::CalculateLosses(Army* army, float strenght, Army* oppositArmy) {
    CalculateLosses(army, strenght, oppositArmy, oppositArmy ? static_cast<int>(oppositArmy->UnitsList.size()) : 0);
}

void Army::CalculateLosses(Army* army, float strenght, Army* /*oppositArmy*/, int loserCount) {
    if (!army) return;
    const float s = SetArmyStrenght(army);
    const int n = static_cast<int>(army->UnitsList.size());
    // A lord is its record, or for an army placed with the map its code alone.
    const bool heldLord = army->LordGlobal || HasLordCode(army->UnitsList);
    const float luck = engine().Rng().Range(kLuckMin, kLuckMax);
    const int survivors = SurvivorsOfWinner(s, strenght, n, luck);
    RandomRemoveWarrioeFromArmy(army, n - survivors);

    // The winner's lord always survives the battle.
    if (heldLord && !HasLordCode(army->UnitsList)) army->UnitsList.push_back(kLordCode);
    if (army->LordGlobal) {
        const float earned = ExperienceForVictory(loserCount);
        if (army->PlayerOwn == 1)
            army->LordGlobal->CheckExpaMyLord(earned);
        else
            army->LordGlobal->CheckExpaEnemyLord(earned);
    }
    army->UpdateArmyStrenght();
}

void Army::RandomRemoveWarrioeFromArmy(Army* army, int losses) {
    if (!army) return;
    auto& rng = engine().Rng();
    for (int i = 0; i < losses && !army->UnitsList.empty(); ++i) {
        const int count = static_cast<int>(army->UnitsList.size());
        // While more than one soldier remains the last one is never drawn.
        const int inx = count == 1 ? 0 : rng.Range(0, count - 2);
        RemoveFromListArmy(inx, army->UnitsList, count);
    }
}

void Army::RemoveFromListArmy(int inx, std::vector<int>& armyList, int /*cnt*/) {
    if (inx < 0 || inx >= static_cast<int>(armyList.size())) return;
    armyList.erase(armyList.begin() + inx);
}

}  // namespace campaign
