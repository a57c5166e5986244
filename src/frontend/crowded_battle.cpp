#include "frontend/crowded_battle.h"

#include <stdexcept>

#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/game_master.h"
#include "frontend/game.h"
#include "tech/skill.h"

namespace frontend {

namespace {
// The type of the k-th soldier of a side: infantry, with a horseman and an archer in every five.
int TypeOf(int k) { return k % 5 == 4 ? 1 : k % 5 == 2 ? 2 : 0; }
}  // namespace

CrowdedBattle::CrowdedBattle(platform::Engine& engine, int soldiers) : engine_(engine), perSide_(soldiers / 2) {
    StartCampaign(engine_, 0, 1);
    for (int i = 0; i < 5; ++i) engine_.Frame();
    platform::Scene& s = *engine_.CurrentScene();
    if (auto* gm = s.FindObjectOfType<campaign::GameMaster>(true)) gm->CloseTutorial();
    tm_ = s.FindObjectOfType<battle::TacticMaster>(true);
    for (auto* a : s.FindObjectsOfType<campaign::Army>()) {
        if (a->PlayerOwn == 1 && !mine_) mine_ = a;
        if (a->PlayerOwn > 1 && !foe_) foe_ = a;
    }
    if (!tm_ || !mine_ || !foe_) throw std::runtime_error("no battle controller or armies in the scene");
    // Both armies hold exactly the soldiers on the field: no reserve, so the computer's pacing
    // sends nobody; the dead are replaced here.
    mine_->UnitsList.clear();
    foe_->UnitsList.clear();
    if (auto* sm = s.FindObjectOfType<tech::SkillManager>(true)) sm->ScriptableObjList[1]->NumBattles = 1;
    tm_->StartBattle(mine_, foe_, 0);
    engine_.Frame();
    const float w = tm_->CoofWH / 1.778f;
    entryLeft_ = w * -12.5f;
    if (tm_->Parts().RightSide) entryRight_ = tm_->Parts().RightSide->Position().x - 0.6f;
    // Each side spread over its own half, the rows in turn.
    const int ranks = (perSide_ + battle::kRowCount - 1) / battle::kRowCount;
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < perSide_; ++k) {
            const int row = k % battle::kRowCount, rank = k / battle::kRowCount;
            const float t = ranks > 1 ? static_cast<float>(rank) / static_cast<float>(ranks - 1) : 0;
            Send(side, row, side == 0 ? entryRight_ - t * (entryRight_ - 1) : entryLeft_ + t * (-1 - entryLeft_));
        }
    engine_.Frame();
}

// A soldier of `side` (0 human, 1 enemy) enters row `row` at x, booked as the arrows and the
// controller book theirs.
void CrowdedBattle::Send(int side, int row, float x) {
    const int type = TypeOf(sent_[side]++);
    const bool human = side == 0;
    (human ? mine_ : foe_)->UnitsList.push_back(type);
    tm_->AddToReserve(human, type);
    const auto& list = human ? tm_->Parts().PrefabsWarriorList : tm_->Parts().PrefabsEnemyWarriorList;
    platform::GameObject& o =
        engine_.CurrentScene()->Instantiate(list[type], {x, static_cast<float>(tm_->Parts().ArrayLevelY[row]) - 0.5f, 0});
    if (auto* mu = o.GetComponent<battle::MoveUnit>()) mu->PlayerOwn = human ? 1 : tm_->EnemyIndex;
    o.GetComponent<battle::SoldierHealth>()->LevelInx = row;
    tm_->AddSoldier(row, human ? 1 : tm_->EnemyIndex, type, &o);
}

void CrowdedBattle::Frame() {
    for (int side = 0; side < 2 && !Ended(); ++side) {
        const auto& rows = side == 0 ? tm_->Counts().LevelAmountMyArmy : tm_->Counts().LevelAmountEnemyArmy;
        int onField = 0, fewest = 0;
        for (int r = 0; r < battle::kRowCount; ++r) {
            onField += rows[r];
            if (rows[r] < rows[fewest]) fewest = r;
        }
        for (; onField < perSide_; ++onField) Send(side, fewest, side == 0 ? entryRight_ : entryLeft_);
    }
    engine_.Frame();
}

int CrowdedBattle::Soldiers() const { return static_cast<int>(tm_->Units().size()); }
bool CrowdedBattle::Ended() const { return tm_->IsEndBattle; }

}  // namespace frontend
