/*
 * Plays the turn of one computer player on the campaign map. StartAI makes the decisions in a
 * single call and in a fixed order: study a skill, rate the danger of the player's provinces, buy
 * soldiers for the most endangered one, then pick a target for each army that can still move.
 * FixedUpdate later passes the turn, once time has run and no army is marching. The steps share
 * state: the danger rating sets MostDangerProvince for the purchases, and two province lists carry
 * over from one army's choice to the next. Hard difficulty replaces the study, purchase, target
 * and distance rules with its own.
 */
#include "ai/ai.h"

#include <algorithm>

#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/map_battle.h"
#include "campaign/province.h"
#include "platform/engine.h"
#include "tech/skill.h"

namespace ai {

using campaign::Army;
using campaign::Province;

namespace {
// Unit codes as they stand in an army's UnitsList. The first three also index the price list
// CostWarrior; the lord's code is not bought here and serves to recognise a lord when strengths
// are compared.
constexpr int kInfantry = 0, kArchers = 1, kCavalry = 2, kLordCode = 3;
constexpr int kArcherPriceSlot = kArchers;

// Danger: each foreign neighbour, and one more per started ten soldiers of its garrison.
constexpr int kForeignNeighbour = 10;
// Low enough that a province without foreign neighbours never becomes the most endangered: even
// ungarrisoned it reaches -25 + 12 = -13, and the choice in GetDangersNeighbors starts at -1.
constexpr int kNoForeignNeighbour = -25;
constexpr int kNoGarrison = 12;
constexpr int kSmallGarrisonBelow = 10, kSmallGarrison = 4;
constexpr int kLargeGarrisonAbove = 25;

// Target scores.
constexpr int kScoreEmpty = 50;
// At normal difficulty a beatable garrison outranks an empty province (50), and one of another
// player outranks an unowned one.
constexpr int kScoreBeatableOwned = 69;
constexpr int kScoreBeatableUnowned = 65;
// An owned garrison is attacked only by an army at least this many soldiers stronger.
constexpr int kAttackMargin = 4;
// Must stay below kFar: a province whose search ended in kFar (100) then fails the test for a
// shorter distance and is not marched to.
constexpr int kNoDistance = 99;

// Distance search: levels searched, and the frontier size at which it gives up.
constexpr int kDeepestStage = 4;
constexpr int kFrontierLimit = 90;
constexpr int kFar = 100;

// Unit mix of an army being reinforced.
constexpr int kMixFrom = 6;
constexpr float kInfantryShare = 0.5f;
constexpr float kArcherShare = 0.3f;

// Ceiling of a tenth of a soldier count: 1 to 10 give 1, 11 to 20 give 2, ...
int Tenths(int soldiers) { return (soldiers + 9) / 10; }

bool Contains(const std::vector<Province*>& list, const Province* p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

// The garrison of a province: its first army, when that army still exists.
const Army* Garrison(const Province& p) {
    if (p.ArmyList.empty()) return nullptr;
    const Army* a = p.ArmyList.front();
    return a && !a->IsDead() ? a : nullptr;
}
int Soldiers(const Army& a) { return static_cast<int>(a.UnitsList.size()); }
}  // namespace

void AI::Awake() { FindPartners(); }

// A player listed in HardPlayers plays Hard whatever the general Level is.
Difficulty AI::LevelOf(int player) const {
    return std::find(HardPlayers.begin(), HardPlayers.end(), player) != HardPlayers.end() ? Difficulty::Hard : Level;
}

void AI::FindPartners() {
    if (!_gm) _gm = scene().FindObjectOfType<campaign::GameMaster>(true);
    if (!SM) SM = scene().FindObjectOfType<tech::SkillManager>(true);
}

tech::SkillArr* AI::Record() const { return SM ? SM->Record(PlayerOwn) : nullptr; }

// Gives 0 when the game master is not found or the player has no entry, so callers act as if there
// were no money.
int AI::Treasury() const {
    if (!_gm || PlayerOwn < 0 || PlayerOwn >= static_cast<int>(_gm->PlayerMoneyList.size())) return 0;
    return _gm->PlayerMoneyList[PlayerOwn];
}

bool AI::Owns(const Province* p) const { return p && p->PlayerOwn == PlayerOwn; }

bool AI::InWrongList(const Province* p) const { return Contains(WrongListProvince, p); }

int AI::GetNumProv() const {
    int n = 0;
    scene().ForEachObjectOfType<Province>([&](Province* p) {
        if (p->PlayerOwn == PlayerOwn) ++n;
    });
    return n;
}

void AI::StartAI(int playerOwn) {
    // Repeated here because Awake may have run before the partners existed; references already
    // found are kept.
    FindPartners();
    _timerAIMove = 0;
    IsEndAIMove = false;
    WrongListProvince.clear();
    PlayerOwn = playerOwn;
    BoughtThisTurn = 0;
    // A passive player decides nothing, but with the timer at 0 its turn still lasts the minimum
    // time.
    if (Passive) {
        IsEndAIMove = true;
        return;
    }
    if (GetNumProv() == 0) {
        // Nothing to decide: the turn passes at the next fixed step.
        IsEndAIMove = true;
        _timerAIMove = 10;
        return;
    }

    // Studying comes before the money check, so that the check sees the treasury as studying left
    // it.
    tech::SkillArr* record = Record();
    if (record) {
        if (LevelOf(PlayerOwn) == Difficulty::Hard)
            HardStudy(*record);
        else
            record->ToApplySkill();
    }

    // Without a tech record there are no prices, so nothing is bought.
    _isMoneyHave = record && record->CostWarrior.size() > kArcherPriceSlot &&
                   Treasury() >= record->CostWarrior[kArcherPriceSlot];

    // Must precede the purchases, since BuyArmy recruits for the MostDangerProvince chosen here.
    GetDangersNeighbors();

    _cnt = 0;
    _tempBuyArmyList.clear();
    // BuyArmy handles one soldier per call and clears _isMoneyHave when buying is over. The
    // attempt cap ends the loop in the cases where it returns without clearing the flag, such as
    // when no province is in danger.
    while (_isMoneyHave) {
        BuyArmy();
        ++_cnt;
        if (_cnt > kMaxPurchaseAttempts) break;
    }
    // Soldiers for a province without a living first army were gathered and paid for one by one in
    // BuyArmy; here they are handed over together as one list. BuyArmy has already made their
    // province the current one.
    if (!_tempBuyArmyList.empty() && _gm) _gm->RecruitUnitAIArmyZero(_tempBuyArmyList);

    // Moves come after recruiting, so target choices count the soldiers just added to existing
    // armies.
    MoveArmy();
    IsEndAIMove = true;
}

// Looks at the armies of all players, not just this one. Dead armies are left out, so one that
// died with IsMove set cannot hold up the turn.
bool AI::IsAnyArmyMarching() const {
    bool marching = false;
    scene().ForEachObjectOfType<Army>([&](Army* a) {
        if (a->IsMove && !a->IsDead()) marching = true;
    });
    return marching;
}

void AI::FixedUpdate(float dt) {
    _timerAIMove += dt;
    // Players 0 and 1 never have their turn passed here. The turn also waits while a battle with
    // the player is open, and IsEndAIMove keeps it from ending before StartAI has decided.
    if (_timerAIMove > kTurnMinSeconds && PlayerOwn >= 2 && IsEndAIMove && !IsBattleWithPlayer && _gm &&
        !IsAnyArmyMarching())
        PassTurn();
}

void AI::PassTurn() {
    ArmyActive.clear();
    if (_gm) _gm->EndTurn();
}

// ---- Moves -------------------------------------------------------------------------------------

void AI::MoveArmy() {
    // Targets are reserved for one round of moves only; WrongListProvince, by contrast, is cleared
    // once per turn in StartAI.
    AlreadyBusyListProvince.clear();
    GetActiveArmt();
    ArmyInx = 0;
    for (int i = 0; i < static_cast<int>(ArmyActive.size()); ++i) ArmyQueueMove(i);
}

void AI::GetActiveArmt() {
    ArmyActive.clear();
    scene().ForEachObjectOfType<Army>([&](Army* a) {
        if (a->PlayerOwn == PlayerOwn && !a->IsMadeHisMove && !a->IsDead()) ArmyActive.push_back(a);
    });
}

void AI::ArmyQueueMove(int inx) {
    if (inx < 0 || inx >= static_cast<int>(ArmyActive.size())) return;
    Army* army = ArmyActive[inx];
    if (Province* target = MakeMoveNeigborsProvince(army); target && _gm) {
        // Reserved so that a later army does not pick the same foreign province. Own provinces
        // land in the list too, but the target choice tests ownership first, so several armies may
        // gather in one.
        AlreadyBusyListProvince.push_back(target);
        // AIStartMove is given no army, so the army has to be made the current one first.
        _gm->SetCurrentArmy(army);
        target->AIStartMove();
    }
    ArmyInx += 1;
}

// ---- Danger and targets ------------------------------------------------------------------------

void AI::GetDangersNeighbors() {
    DangerNeigList.clear();
    MostDangerProvince = nullptr;
    scene().ForEachObjectOfType<Province>([&](Province* p) {
        if (p->PlayerOwn != PlayerOwn) return;
        int sum = 0;
        for (const Province* n : p->Neighbours) {
            if (!n || n->PlayerOwn == PlayerOwn) continue;
            sum += kForeignNeighbour;
            if (const Army* g = Garrison(*n); g && !g->UnitsList.empty()) sum += Tenths(Soldiers(*g));
        }
        // For example, two foreign neighbours, one with a garrison of 12, give 10 + 10 + 2 = 22.
        // With 30 soldiers of its own the province ends at 22 - 3 = 19, with none at 22 + 12 = 34.
        int value = sum == 0 ? kNoForeignNeighbour : sum;
        if (const Army* g = Garrison(*p); !g) {
            value += kNoGarrison;
        } else {
            const int n = Soldiers(*g);
            if (n < kSmallGarrisonBelow) value += kSmallGarrison;
            if (n > kLargeGarrisonAbove) value -= Tenths(n);
        }
        DangerNeigList.emplace_back(p, value);
    });

    DangerStringList.clear();
    // Negative values never win, so MostDangerProvince stays null when no province is threatened.
    // On a tie the province met first is kept.
    int best = -1;
    // The danger view goes to the log in one line: "Danger <player>: <name> : <value>, ...".
    std::string view = "Danger " + std::to_string(PlayerOwn) + ":";
    for (const auto& [p, value] : DangerNeigList) {
        DangerStringList.push_back(p->gameObject().name + " : " + std::to_string(value));
        view += (DangerStringList.size() == 1 ? " " : ", ") + DangerStringList.back();
        if (value > best) {
            MostDangerProvince = p;
            best = value;
        }
    }
    engine().Log(view);
}

// Foreign neighbours come first: if one is not yet reserved, the best of them is returned, or null
// when none scores above 0, and the army then stays. Otherwise the army walks to the own neighbour
// closest to foreign land, or stays when the search finds none.
Province* AI::MakeMoveNeigborsProvince(Army* army) {
    if (!army || !army->MyProvince) return nullptr;
    // Own neighbours in the order first met (each once).
    std::vector<Province*> own;
    Province* best = nullptr;
    int bestValue = 0;
    bool candidate = false;
    const int strength = Soldiers(*army);
    const bool hard = LevelOf(PlayerOwn) == Difficulty::Hard;

    for (Province* n : army->MyProvince->Neighbours) {
        if (!n) continue;
        if (Owns(n)) {
            if (!Contains(own, n)) own.push_back(n);
            // Marks the own neighbours as visited for GetValeBFS, so its searches do not run
            // through them again.
            AddWrongList(n);
            continue;
        }
        if (Contains(AlreadyBusyListProvince, n)) continue;
        int score = kScoreEmpty;
        if (hard) {
            score = HardTargetScore(*army, *n);
        } else if (!n->ArmyList.empty()) {
            const Army* g = Garrison(*n);
            const int garrison = g ? Soldiers(*g) : 0;
            if (n->PlayerOwn != 0)
                score = garrison < strength - (kAttackMargin - 1) ? kScoreBeatableOwned : 0;
            else
                score = garrison > strength ? 0 : kScoreBeatableUnowned;
        }
        if (score > bestValue) {
            best = n;
            bestValue = score;
        }
        // Set even for a target that scored 0: an army facing a foreign province too strong for it
        // holds its place instead of leaving the border.
        candidate = true;
    }
    if (candidate) return best;

    int bestDistance = kNoDistance;
    for (Province* o : own) {
        const int d = hard ? DistanceToForeign(o, army->MyProvince) : GetValeBFS(o, 0);
        if (d < bestDistance) {
            best = o;
            bestDistance = d;
        }
    }
    return best;
}

// Counts the steps from prov to the nearest province with a foreign neighbour: 0 when prov itself
// has one, kFar when the search gives up. WrongListProvince serves as the visited list and is kept
// for the whole turn, so a result also depends on the searches made before it.
int AI::GetValeBFS(Province* prov, int stage) {
    QueueProv.clear();
    if (!prov) return kFar;
    for (Province* n : prov->Neighbours) {
        if (!n) continue;
        if (!Owns(n)) return stage;
        if (!InWrongList(n)) QueueProv.push_back(n);
    }
    return SecondBFS(stage + 1);
}

int AI::SecondBFS(int stage) {
    // A copy, because QueueProv is emptied and refilled with the next level while this one is
    // walked.
    const std::vector<Province*> frontier = QueueProv;
    for (Province* f : frontier) AddWrongList(f);
    QueueProv.clear();
    for (Province* f : frontier) {
        for (Province* n : f->Neighbours) {
            if (!n) continue;
            if (!Owns(n)) return stage;
            if (!InWrongList(n)) QueueProv.push_back(n);
            // A province reached from two sides is queued twice, as marking happens only when its
            // level is expanded; the limit counts such repeats.
            if (static_cast<int>(QueueProv.size()) > kFrontierLimit) return kFar;
            if (stage > kDeepestStage) engine().Log("Prov: " + n->gameObject().name);
        }
    }
    // Tested after the level is scanned, so foreign land found at stage 5 still returns 5. An
    // empty frontier also ends here, after passing through the remaining stages.
    if (stage > kDeepestStage) return kFar;
    return SecondBFS(stage + 1);
}

// The Hard counterpart of GetValeBFS: its visited list is local, so the result does not depend on
// earlier searches, and it has no depth limit. It ends because each province enters a level at
// most once.
int AI::DistanceToForeign(const Province* prov, const Province* from) const {
    if (!prov) return kFar;
    // Starting with `from` as seen keeps the search from going back through the province the army
    // stands in.
    std::vector<const Province*> seen{from, prov}, level{prov};
    for (int d = 0; !level.empty(); ++d) {
        std::vector<const Province*> next;
        for (const Province* p : level)
            for (const Province* n : p->Neighbours) {
                if (!n) continue;
                if (!Owns(n)) return d;
                if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
                seen.push_back(n);
                next.push_back(n);
            }
        level = std::move(next);
    }
    return kFar;
}

void AI::AddWrongList(Province* prov) {
    if (prov && !InWrongList(prov)) WrongListProvince.push_back(prov);
}

// ---- Purchases ---------------------------------------------------------------------------------

void AI::BuyArmy() {
    // Below this sum the purchases of the turn end, whatever the prices.
    if (Treasury() < kLeastMoneyToBuy) {
        _isMoneyHave = false;
        return;
    }
    if (!MostDangerProvince) {
        engine().Log("MostDangerProvince  null");
        return;
    }
    if (!_gm) return;
    tech::SkillArr* record = Record();
    const bool hard = LevelOf(PlayerOwn) == Difficulty::Hard;
    // Hard buys the cheapest soldier the treasury pays (every soldier counts alike in the battles
    // on the map); with none, the purchases end.
    auto choose = [&](const std::vector<int>& army) { return hard ? CheapestAffordable() : MadeChoiceWarrior(army); };
    // RecruitUnitAI is told only a type and a count, so the province is made the current one
    // beforehand.
    _gm->SetCurrentProvince(MostDangerProvince);
    if (Army* first = MostDangerProvince->ArmyList.empty() ? nullptr : MostDangerProvince->ArmyList.front();
        first && !first->IsDead()) {
        const int type = choose(first->UnitsList);
        if (type < 0) {
            _isMoneyHave = false;
            return;
        }
        // Recruiting may add nobody, so the purchase is counted only when the list has grown.
        const size_t before = first->UnitsList.size();
        _gm->RecruitUnitAI(type, 1);
        if (first->UnitsList.size() > before) ++BoughtThisTurn;
        return;
    }
    const int type = choose(_tempBuyArmyList);
    const bool priced = record && type >= 0 && type < static_cast<int>(record->CostWarrior.size()) &&
                        PlayerOwn >= 0 && PlayerOwn < static_cast<int>(_gm->PlayerMoneyList.size());
    // A soldier for the new army is bought only while the treasury covers its price: no
    // purchase takes a treasury below zero.
    if (type < 0 || (priced && Treasury() < record->CostWarrior[type])) {
        _isMoneyHave = false;
        return;
    }
    // The list doubles as the army so far: the next call chooses its type from this mix.
    _tempBuyArmyList.push_back(type);
    ++BoughtThisTurn;
    if (priced) _gm->PlayerMoneyList[PlayerOwn] -= record->CostWarrior[type];
}

// ---- Hard ------------------------------------------------------------------------------------

float AI::StrengthOf(const Army& army) const {
    const tech::SkillArr* record = SM ? SM->Record(army.PlayerOwn) : nullptr;
    const bool lord = std::find(army.UnitsList.begin(), army.UnitsList.end(), kLordCode) != army.UnitsList.end();
    return campaign::ArmyStrength(record ? record->TechLevel : 0, Soldiers(army), lord);
}

int AI::SoldiersOfPlayer() const {
    int n = 0;
    scene().ForEachObjectOfType<Army>([&](Army* a) {
        if (a->PlayerOwn == PlayerOwn && !a->IsDead()) n += Soldiers(*a);
    });
    return n;
}

// Gives 0 without a record or prices; the worth in HardStudy is then 0 too, and only a free skill
// passes.
int AI::CheapestPrice() const {
    const tech::SkillArr* record = Record();
    int best = 0;
    if (!record) return best;
    for (int type = kInfantry; type <= kCavalry && type < static_cast<int>(record->CostWarrior.size()); ++type)
        if (best == 0 || record->CostWarrior[type] < best) best = record->CostWarrior[type];
    return best;
}

// Handles at most the first skill of the queue per turn, paying a third of its Cost. With Cost 300
// the price is 100; at a cheapest soldier of 10, 120 soldiers give a worth of 96 and the study
// waits, while 130 give 104 and it is bought.
void AI::HardStudy(tech::SkillArr& record) {
    if (record.QueueSkillnotStudies.empty() || !SM) return;
    tech::Skill* skill = record.QueueSkillnotStudies.front();
    const int price = skill ? skill->Cost / 3 : 0;
    if (Treasury() < price) return;
    // Worth it once the extra strength of the soldiers already standing (8 % each) would cost as
    // much to buy as soldiers.
    const float worth = 0.08f * static_cast<float>(SoldiersOfPlayer()) * static_cast<float>(CheapestPrice());
    if (worth < static_cast<float>(price)) return;
    if (skill) {
        skill->InstatiateSkill();
        SM->AddMoney(PlayerOwn, -price);
    }
    // A null entry costs nothing and is simply dropped, so it cannot block the skills behind it.
    record.QueueSkillnotStudies.erase(record.QueueSkillnotStudies.begin());
}

// Income shifts the ranking: at income 5 an empty province scores 55, a beatable unowned garrison
// 74 and one of another player 75, but an empty province with income 30 scores 80 and beats them
// all. A score of 0 is never chosen.
int AI::HardTargetScore(const Army& army, const Province& target) const {
    const Army* g = Garrison(target);
    const int income = target.MoneyIncome;
    if (!g || g->UnitsList.empty()) return kScoreEmpty + income;
    // The battle on the map compares strengths, a tie going to the defender.
    if (StrengthOf(army) <= StrengthOf(*g)) return 0;
    return kScoreBeatableOwned + income + (target.PlayerOwn == 0 ? 0 : 1);
}

// Returns -1 when no soldier can be paid for, which ends the purchases. At equal prices the lower
// unit code wins.
int AI::CheapestAffordable() const {
    const tech::SkillArr* record = Record();
    if (!record) return -1;
    int best = -1;
    for (int type = kInfantry; type <= kCavalry && type < static_cast<int>(record->CostWarrior.size()); ++type) {
        const int price = record->CostWarrior[type];
        if (price <= Treasury() && (best < 0 || price < record->CostWarrior[best])) best = type;
    }
    return best;
}

// The first six soldiers are infantry; after that the type short of its share is bought, infantry
// first. From six infantry, three archers follow (shares 0, 0.14 and 0.25 are below 0.3), and at
// nine soldiers with 6 and 3 both shares are met, so cavalry is next.
int AI::MadeChoiceWarrior(const std::vector<int>& armyList) {
    const auto counts = GetBuingArmyByTypes(armyList);
    // Must be set before the shares are computed, as CheckPercWarriorByIndex divides by it. It
    // counts the whole list, lords included.
    _countArmy = static_cast<int>(armyList.size());
    if (_countArmy < kMixFrom) return kInfantry;
    if (CheckPercWarriorByIndex(kInfantry, counts) < kInfantryShare) return kInfantry;
    if (CheckPercWarriorByIndex(kArchers, counts) < kArcherShare) return kArchers;
    return kCavalry;
}

std::map<int, int> AI::GetBuingArmyByTypes(const std::vector<int>& listUnit) {
    std::map<int, int> counts;
    for (int u : listUnit) ++counts[u];
    return counts;
}

float AI::CheckPercWarriorByIndex(int inx, const std::map<int, int>& aIArmyDict) const {
    const auto it = aIArmyDict.find(inx);
    if (it == aIArmyDict.end() || _countArmy == 0) return 0;
    return static_cast<float>(it->second) / static_cast<float>(_countArmy);
}

}  // namespace ai
