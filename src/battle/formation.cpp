/*
 * Tests whether a soldier stands in a pattern with others of its side and returns the partners
 * found. Start copies each formation's four bonus numbers out of the skill nodes, and Grant reads
 * them back by formation index. StartCalculate stores the position, row, starter and side's lists
 * in members; Care, Falanga and FlangStrike work from those, so they mean something only once it
 * has set them. They pick soldiers through CheckFrontByline and gather partners in FormationList,
 * which a failed test may leave partly filled until StartCalculate empties it.
 */
#include "battle/formation.h"

#include <cmath>

#include "audio/sound_kartateka.h"
#include "battle/battle_data.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "campaign/tech_records.h"
#include "platform/engine.h"
#include "tech/skill.h"
#include "tech/tech_data.h"

namespace battle {

namespace {
// Starting value of the nearest search, so a soldier at a rounded distance of 100 or more is never
// picked.
constexpr float kNoneNear = 100;

MoveSoldier* SoldierOf(platform::GameObject* o) {
    if (!o || o->IsDestroyed()) return nullptr;
    return o->GetComponent<MoveSoldier>();
}

// The -1 equals neither 0 nor 2, so a soldier without health never passes for infantry or cavalry.
int TypeOf(const MoveSoldier* u) { return u && u->Health() ? u->Health()->IndexWarrior : -1; }
}  // namespace

// StartCalculate may run this early; the flag then turns the later call into a no-op. TM, SM and
// SoundKartateka are looked up only where still null, so values wired beforehand stay.
void Formation::Start() {
    if (_started) return;
    _started = true;
    if (!TM) TM = scene().FindObjectOfType<TacticMaster>(true);
    if (!SM && TM) SM = TM->Setup().Skills;
    if (!SoundKartateka) SoundKartateka = TM ? TM->Parts().SoundKartateka : nullptr;
    std::vector<float>* lists[kFormationKinds] = {&CareParam, &FalangaParam, &FSParam};
    // Filled in formation index order because Grant indexes it directly. A missing skill still
    // adds a row of zeros, which keeps the later formations at their own index.
    GrantParam.clear();
    for (int f = 0; f < kFormationKinds; ++f) {
        const size_t q = static_cast<size_t>(tech::kFormationQueuePositions[static_cast<size_t>(f)]);
        const tech::Skill* skill = SM && q < SM->QueueAISkill.size() ? SM->QueueAISkill[q] : nullptr;
        GetParamFromSkill(skill, *lists[f]);
        GrantParam.push_back(*lists[f]);
    }
}

void Formation::GetParamFromSkill(const tech::Skill* skill, std::vector<float>& listFormation) {
    listFormation.assign(4, 0.0f);
    if (!skill) return;
    listFormation[0] = skill->Speed;
    listFormation[1] = skill->Attack;
    listFormation[2] = skill->SpeedAttack;
    listFormation[3] = skill->Defence;
}

// Returns a reference, so the fallback is a static list of zeros that outlives the call. Before
// Start has run every index gets it.
const std::vector<float>& Formation::Grant(int index) const {
    static const std::vector<float> kNone(4, 0.0f);
    if (index < 0 || index >= static_cast<int>(GrantParam.size()) || GrantParam[index].size() < 4) return kNone;
    return GrantParam[static_cast<size_t>(index)];
}

int Formation::CountInRow(int row) const {
    if (!LevelAmountArmy || row < 0 || row >= static_cast<int>(LevelAmountArmy->size())) return 0;
    return (*LevelAmountArmy)[static_cast<size_t>(row)];
}

int Formation::CountOnField() const { return LevelAmountArmy ? TacticMaster::SummArmy(*LevelAmountArmy) : 0; }

// The tech level gates the tests: at 1 only the square is tried, at 2 also the phalanx, at 3 also
// the flank strike. The side's lists are chosen before any test because the row counts and the
// nearest search read them. The result is a copy, so the next call may reuse FormationList.
std::vector<MoveSoldier*> Formation::StartCalculate(float posX, int level, int ownSoldier, MoveSoldier* warriorrGO) {
    if (!_started) Start();
    _posX = posX;
    _level = level;
    FormationList.clear();
    CurrentObj = warriorrGO;
    const tech::SkillArr* rec = campaign::TechRecordOf(SM, ownSoldier);
    const int f = rec ? rec->Formation : 0;
    if (!TM || !warriorrGO) return {};
    if (ownSoldier == 1) {
        LevelAmountArmy = &TM->Counts().LevelAmountMyArmy;
        ObjOnLevelDict = &TM->Counts().MyObjOnLevelDict;
    } else {
        LevelAmountArmy = &TM->Counts().LevelAmountEnemyArmy;
        ObjOnLevelDict = &TM->Counts().EnemyObjOnLevelDict;
    }
    if (f <= 0) return {};
    const int type = TypeOf(warriorrGO);
    bool found = false;
    if (warriorrGO->IsArcher()) {
        if (Care() == 0) {
            // Care may have stored the row neighbour before failing. Falanga counts the entries of
            // this list, so a leftover would pass for one of its three partners.
            FormationList.clear();
        } else {
            warriorrGO->GetSpriteFromFormation(Marker(kFormationSquare), kFormationSquare);
            found = true;
        }
    }
    if (f >= 2 && !found) {
        if (type == 0 && Falanga() == 1) {
            engine().Log("Formation!!! Falanga" + std::to_string(ownSoldier));
            warriorrGO->GetSpriteFromFormation(Marker(kFormationPhalanx), kFormationPhalanx);
            found = true;
        } else {
            FormationList.clear();
            if (f < 3 || type != 2) return {};
            if (FlangStrike() == 0) {
                FormationList.clear();
                return {};
            }
            engine().Log("Formation!!! FS" + std::to_string(ownSoldier));
            warriorrGO->GetSpriteFromFormation(Marker(kFormationFlankStrike), kFormationFlankStrike);
            found = true;
        }
    }
    if (!found) return {};
    if (SoundKartateka) SoundKartateka->Formation();
    _lastFormationObjList = FormationList;
    return FormationList;
}

const std::string& Formation::Marker(int index) const {
    static const std::string kNone;
    return index >= 0 && index < static_cast<int>(SpritesList.size()) ? SpritesList[static_cast<size_t>(index)]
                                                                       : kNone;
}

// Distances are rounded before they are compared, so with MinDist 1 a soldier 1.4 away counts as 1
// and is accepted, while one 1.5 away counts as 2 and is refused. At equal rounded distance the
// first in the row's list wins, because only a smaller value replaces the best.
MoveSoldier* Formation::CheckFrontByline(int lev, float x, const MoveSoldier* goThis) {
    _gameObjList = nullptr;
    if (!ObjOnLevelDict) return nullptr;
    const auto it = ObjOnLevelDict->find(lev);
    if (it == ObjOnLevelDict->end()) return nullptr;
    _gameObjList = &it->second;
    float best = kNoneNear;
    MoveSoldier* result = nullptr;
    for (platform::GameObject* o : it->second) {
        MoveSoldier* u = SoldierOf(o);
        if (!u || u == goThis || TypeOf(u) == kLordType) continue;
        // Halves go to the even neighbour (the default rounding mode): 0.5 is 0, 1.5 is 2.
        const float d = std::nearbyint(std::fabs(x - u->gameObject().Position().x));
        if (d < best) {
            best = d;
            result = u;
        }
    }
    return best <= MinDist ? result : nullptr;
}

// Needs more than three soldiers on the field, since a square is the starter plus three partners.
// On success the list holds the row neighbour, then the archer of the adjoining row, then that
// archer's partner.
int Formation::Care() {
    if (CountOnField() <= 3 || CountInRow(_level) == 0) return 0;
    MoveSoldier* g = CheckFrontByline(_level, _posX, CurrentObj);
    if (!g) return 0;
    FormationList.push_back(g);
    _upDownLevels.clear();
    if (_level - 1 >= 0) _upDownLevels.push_back(_level - 1);
    if (_level + 1 <= kRowCount - 1) _upDownLevels.push_back(_level + 1);
    MoveSoldier *e = nullptr, *p = nullptr;
    bool recorded = false;
    for (int r : _upDownLevels) {
        if (CountInRow(r) < 2) continue;
        MoveSoldier* candidate = CheckFrontByline(r, _posX, g);
        if (!candidate || !candidate->IsArcher()) continue;
        // A later (higher) row's pair replaces an earlier one.
        e = candidate;
        // Measured from the row neighbour's x rather than the starter's, with the archer just
        // found left out so that it cannot be its own partner.
        p = CheckFrontByline(r, g->gameObject().Position().x, e);
        recorded = true;
    }
    if (!recorded || !p) return 0;
    FormationList.push_back(e);
    FormationList.push_back(p);
    return 1;
}

// Collects upward first, then downward, and stops at three partners. For a starter in row 2 with
// infantry in row 3 but none in row 4, rows 1 and 0 complete the four. A row whose nearest soldier
// is missing or not infantry ends that direction, which keeps the rows adjacent.
int Formation::Falanga() {
    if (CountOnField() <= 3) return 0;
    for (int r = _level + 1; r <= kRowCount - 1 && FormationList.size() <= 2; ++r) {
        MoveSoldier* u = CheckFrontByline(r, _posX, CurrentObj);
        if (!u || TypeOf(u) != 0) break;
        FormationList.push_back(u);
    }
    if (FormationList.size() <= 2) {
        for (int r = _level - 1; r >= 0 && FormationList.size() <= 2; --r) {
            MoveSoldier* u = CheckFrontByline(r, _posX, CurrentObj);
            if (!u || TypeOf(u) != 0) break;
            FormationList.push_back(u);
        }
    }
    if (FormationList.size() > 2) return 1;
    FormationList.clear();
    return 0;
}

int Formation::FlangStrike() {
    if (CountOnField() <= 1) return 0;
    // Only the two edge rows qualify; the partner is then sought in the opposite one.
    if (_level != 0 && _level != kRowCount - 1) return 0;
    _upDownLevels.assign(1, _level == 0 ? kRowCount - 1 : 0);
    const int row = _upDownLevels.front();
    MoveSoldier* u = nullptr;
    if (CountInRow(row) >= 1) {
        u = CheckFrontByline(row, _posX, CurrentObj);
        if (u && TypeOf(u) != 2) return 0;
    }
    if (!u) return 0;
    FormationList.push_back(u);
    return 1;
}

}  // namespace battle
