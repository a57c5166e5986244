/*
 * Decides whether the computer's side sends a formation, and feeds it onto the field soldier by
 * soldier. CheckFormation picks the shape from the owner's Formation skill and the soldiers at
 * hand, and the FillListPos methods place the first soldier and queue three more.
 * MakeFormationFormList then has to be called once for each of those three. The flag set through
 * ShiftFormationBool stays up from the first soldier until the queue is empty.
 */
#include "battle/ai_formation.h"

#include <fmt/format.h>

#include "battle/battle_data.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/tech_records.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "tech/skill.h"

namespace battle {

namespace {
// The square's entry-point test: a circle ahead of the entry, a little above the row.
constexpr float kFrontStep = 0.5f;
constexpr float kProbeRise = 0.46f;
// Centred half a step ahead of the entry, the circle spans 0.32 below to 1.24 above the row's
// level. It also takes in the archers' entry point at posX, about 0.68 from its centre, so one
// probe covers both soldiers of a row.
constexpr float kProbeRadius = 0.78f;
}  // namespace

void AIFormation::Start() { Find(); }

// Looks up only what is still null, so it can run before every check. SM is taken from TM, so TM
// comes first.
void AIFormation::Find() {
    if (!TM) TM = scene().FindObjectOfType<TacticMaster>(true);
    if (!SM && TM) SM = TM->Setup().Skills;
}

int AIFormation::CheckFormation(const TypeCounts& DictTyps, const campaign::Army* enArmy, float posBornX) {
    Find();
    if (!TM || !enArmy || TM->IsTutorialTactic) return 0;
    PlayerOwn = enArmy->PlayerOwn;
    const tech::SkillArr* rec = campaign::TechRecordOf(SM, PlayerOwn);
    Formation = rec ? rec->Formation : 0;
    // Overlap and both FillListPos methods read posX, so it must be set before a formation is
    // tried.
    posX = posBornX;
    if (Formation <= 0) return 0;
    // Skill 1 allows only the square; a higher one prefers the phalanx. At skill 2, five infantry
    // and two archers make a phalanx, three infantry and two archers a square.
    if (Formation != 1 && CheckTypes2(DictTyps)) {
        SetFomation2();
        return 1;
    }
    return CheckTypes1(DictTyps) ? SetFomation1() : 0;
}

int AIFormation::CheckTypes2(const TypeCounts& DictTyps) { return DictTyps.Get(0) > 3 ? 1 : 0; }

int AIFormation::CheckTypes1(const TypeCounts& DictTyps) {
    return DictTyps.Get(0) >= 2 && DictTyps.Get(1) >= 2 ? 1 : 0;
}

int AIFormation::Overlap(int level) {
    if (!TM || level < 0 || level >= kRowCount) return 0;
    const platform::Vec2 centre{posX + kFrontStep, static_cast<float>(TM->Parts().ArrayLevelY[level]) + kProbeRise};
    return engine().Physics().OverlapCircle(centre, kProbeRadius) ? 0 : 1;
}

int AIFormation::SetFomation1() {
    ColByLevel.clear();
    ColByLevel2.clear();
    RndList.clear();
    for (int row = 0; row < kRowCount; ++row) ColByLevel.push_back(Overlap(row));
    // A sum of 2 means that a row and the one above it in index are both free. Flags 1, 1, 0 give
    // sums 2, 1, so only the first row can start a square.
    for (int i = 0; i + 1 < kRowCount; ++i) ColByLevel2.push_back(ColByLevel[i] + ColByLevel[i + 1]);
    for (int i = 0; i < static_cast<int>(ColByLevel2.size()); ++i)
        if (ColByLevel2[i] > 1) RndList.push_back(i);
    // Nothing has been placed yet, so the 0 returned leaves the field and the queue as they were.
    if (RndList.empty()) return 0;
    const int r = RndList[static_cast<size_t>(engine().Rng().Range(0, static_cast<int>(RndList.size()) - 1))];
    engine().Log(fmt::format("rndLevel:{0}", r));
    FillListPos1(r);
    return 1;
}

int AIFormation::SetFomation2() {
    ColByLevel.clear();
    ColByLevel2.clear();
    RndList.clear();
    // One draw over a single row: the phalanx always takes rows 0 to 3.
    const int r = engine().Rng().RangeExclusive(0, 1);
    engine().Log(fmt::format("rndLevel2:{0}", r));
    FillListPos2(r);
    return 1;
}

// For levY 2, infantry enter rows 2 and 3 half a step ahead, and archers the same rows at posX.
// Clearing first drops what an earlier formation left queued.
void AIFormation::FillListPos1(int levY) {
    PosAndTypeEnemyForm.clear();
    if (!TM) return;
    TM->CreateEnemySoldierForFormation(posX + kFrontStep, levY, 0);
    TM->ShiftFormationBool(true);
    PosAndTypeEnemyForm.push_back({posX + kFrontStep, levY + 1, 0});
    PosAndTypeEnemyForm.push_back({posX, levY, 1});
    PosAndTypeEnemyForm.push_back({posX, levY + 1, 1});
}

void AIFormation::FillListPos2(int levY) {
    PosAndTypeEnemyForm.clear();
    if (!TM) return;
    TM->CreateEnemySoldierForFormation(posX, levY, 0);
    TM->ShiftFormationBool(true);
    // Row levY + 1 stands half a step ahead of the other three.
    PosAndTypeEnemyForm.push_back({posX + kFrontStep, levY + 1, 0});
    PosAndTypeEnemyForm.push_back({posX, levY + 2, 0});
    PosAndTypeEnemyForm.push_back({posX, levY + 3, 0});
}

void AIFormation::MakeFormationFormList() {
    if (!TM) return;
    if (!PosAndTypeEnemyForm.empty()) {
        // Copied, because erasing the front element would leave a reference to it pointing at the
        // next soldier.
        const Placement head = PosAndTypeEnemyForm.front();
        PosAndTypeEnemyForm.erase(PosAndTypeEnemyForm.begin());
        TM->CreateEnemySoldierForFormation(head.x, head.row, head.type);
    }
    // Tested after the placement, so the call that places the last soldier also lowers the flag.
    if (PosAndTypeEnemyForm.empty()) TM->ShiftFormationBool(false);
}

}  // namespace battle
