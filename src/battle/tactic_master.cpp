// The battle controller: set-up, deployment of the enemy, the counters, the clock.
#include "battle/tactic_master.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "audio/sound_kartateka.h"
#include "battle/ai_formation.h"
#include "battle/arrow.h"
#include "battle/deploy_box.h"
#include "battle/deploy_interface.h"
#include "battle/lord_panel.h"
#include "battle/morale.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "campaign/army.h"
#include "campaign/map_battle.h"
#include "campaign/tech_records.h"
#include "lords/lord_global.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tech/skill.h"

namespace battle {

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

namespace {
constexpr float kEnemyEntry = -12.5f;      // authored x of the enemy's entry, 16:9
// Only the x of the probe is scaled to the screen width; the rise and radius are used as they are.
constexpr float kEntryProbeX = -12.45f;    // the entry-point test
constexpr float kEntryProbeRise = 0.46f;
constexpr float kEntryProbeRadius = 0.78f;
constexpr float kPacingSeconds = 0.6f;
// Negative because the timer must climb from -2.4 past 0.6, so 3 seconds pass between a
// formation's last placement and the next enemy.
constexpr float kFormationPause = -2.4f;
constexpr float kFormationEntry = -12.0f;  // authored x of an enemy formation's entry, 16:9
constexpr float kLordTimer = 3;
constexpr float kWideScreenPx = 2440;
constexpr float kBackScaleWide = 1.39f, kBackScale = 1.324f;
constexpr int kBoxCount = 4;

bool HasLord(const campaign::Army* a) {
    return a && std::find(a->UnitsList.begin(), a->UnitsList.end(), kLordType) != a->UnitsList.end();
}
}  // namespace

// ---- start and the clock

void TacticMaster::Start() {
    GetScreenSize();
    _timerBattle = 0;
    SetListOnZero();
    ClearDictOnLevel();
    // The first box is selected by the deployment interface when it starts.
}

void TacticMaster::GetScreenSize() {
    const Vec2 screen = engine().ScreenSize();
    _widthScreen = screen.x;
    _heightScreen = screen.y;
    CoofWH = _heightScreen > 0 ? _widthScreen / _heightScreen : 1.778f;
    if (_sidesPlaced) return;  // the markers are scaled once
    _sidesPlaced = true;
    PlaceSides();
}

// Multiplies the marker's current x, so a second run would scale it again: a factor of 1.2 would
// become 1.44. The left marker mirrors the right around x 0.35: a scaled 10 puts it at -9.3.
void TacticMaster::PlaceSides() {
    const float w = WidthFactor();
    if (_parts.RightSide) {
        const Vec3 p = _parts.RightSide->Position();
        _parts.RightSide->SetPosition({p.x * w, p.y, 0});
        if (_parts.LeftSide) _parts.LeftSide->SetPosition({0.7f - p.x * w, p.y, 0});
    }
}

void TacticMaster::Update(float dt) {
    (void)dt;
    const auto& in = engine().Input();
    // Speed: Up faster, Down slower, Enter pauses and resumes (the digits choose boxes).
    if (Phase == BattlePhase::Fought) {
        // Steps from the chosen speed, not the running one, so a key pressed in a pause also
        // resumes: chosen 2, paused, Up gives 3.
        if (in.KeyPressed(platform::Key::Up)) SetBattleSpeed(std::min(3, _chosenSpeed + 1));
        if (in.KeyPressed(platform::Key::Down)) SetBattleSpeed(std::max(1, _chosenSpeed - 1));
        if (in.KeyPressed(platform::Key::Enter)) TogglePause();
    }
}

// Keeps the choice within 1 to 3; a pause is BattleSpeed 0 and leaves _chosenSpeed as it was.
void TacticMaster::SetBattleSpeed(int speed) {
    _chosenSpeed = std::clamp(speed, 1, 3);
    BattleSpeed = _chosenSpeed;
}

void TacticMaster::TogglePause() { BattleSpeed = BattleSpeed == 0 ? _chosenSpeed : 0; }

// Speed repeats whole steps of the same dt: 3 runs three steps, 0 none. Stretching dt instead
// could move units further per step than the row look-ahead allows for.
void TacticMaster::FixedUpdate(float dt) {
    for (int i = 0; i < BattleSpeed; ++i) BattleStep(dt);
}

// One step in fixed order: enemy pacing and morale, start of new units, row sort, unit steps,
// arrows, then removal. The sort must follow the starts and precede the steps, because units look
// ahead through the sorted rows; queued removals wait for the end so those objects do not vanish
// while others are being stepped.
void TacticMaster::BattleStep(float dt) {
    // While set, UnregisterUnit leaves null holes in _units and RemoveAtEndOfStep queues, so the
    // index loop below stays valid.
    _stepping = true;
    _battleTime += dt;
    _timerBattle += dt;

    // Diagnostic view of the reserve and the rows.
    _counts.VisEnDict.assign(kBoxCount, "type:");
    _counts.VisLevelObjDict.assign(kRowCount, " |");
    for (const auto& [t, n] : _counts.DictEnemyByTypes.Entries()) {
        if (t < 0) continue;
        if (t >= static_cast<int>(_counts.VisEnDict.size())) _counts.VisEnDict.resize(t + 1, "type:");
        _counts.VisEnDict[t] = "v:" + std::to_string(n);
    }
    for (const auto& [r, list] : _counts.MyObjOnLevelDict) {
        if (r < 0 || r >= kRowCount) continue;
        const auto it = _counts.EnemyObjOnLevelDict.find(r);
        const size_t en = it == _counts.EnemyObjOnLevelDict.end() ? 0 : it->second.size();
        _counts.VisLevelObjDict[r] = fmt::format("vEn:{}  vMy:{}", en, list.size());
    }

    // Enemy pacing and morale, from a fought battle's opening until the map comes back (the
    // pacing itself stops at the end of the battle).
    if (_fought && Phase != BattlePhase::Idle) {
        _timer += dt;
        if (!IsEndBattle) {
            if (IsFormationFill) {
                // The next soldier of the enemy formation being placed.
                if (_parts.AIF)
                    _parts.AIF->MakeFormationFormList();
                else
                    IsFormationFill = false;
                _timer = kFormationPause;
            } else if (_timer > kPacingSeconds && _parts.EnemyMoraleScrpt &&
                       _parts.EnemyMoraleScrpt->MoraleVal >= _parts.EnemyMoraleThreshold && _counts.EnemyAmount >= 1) {
                // A whole formation when the reserve allows one and none stands, else one soldier.
                if (_counts.EnemyAmount < 4 || IsEnemyFormation || !_parts.AIF ||
                    _parts.AIF->CheckFormation(_counts.DictEnemyByTypes, EnemyArmy, WidthFactor() * kFormationEntry) == 0) {
                    // Reached with fewer than four in reserve, a formation already standing, no
                    // formation builder, or a CheckFormation answer of 0; the conditions are tried
                    // in that order, so CheckFormation runs only when the others fail.
                    SelectPositionAndLauchSoldier();
                    _timer = 0;
                }
            }
        }
        // Morale goes on after the end of the battle, through the closing sequence.
        if (_parts.MyMoraleScrpt) _parts.MyMoraleScrpt->BattleStep(dt);
        if (_parts.EnemyMoraleScrpt) _parts.EnemyMoraleScrpt->BattleStep(dt);
    }

    // Units made since the last step start now, in creation order.
    if (!_pending.empty()) {
        std::vector<MoveUnit*> starting;
        // Swapped out so that units registered while others start wait in _pending for the next
        // step.
        starting.swap(_pending);
        for (MoveUnit* u : starting)
            if (u) u->StartBattleUnit();
    }
    SortRows();
    // By index with the size read afresh, because a step may register units and grow the vector;
    // those are skipped until they have started.
    for (size_t i = 0; i < _units.size(); ++i) {
        MoveUnit::PrefetchForStep(_units, i);
        MoveUnit* u = _units[i];
        if (u && u->IsBattleStarted()) u->BattleStep(dt);
    }
    // Arrows in flight, after the units that loosed them.
    if (auto* arrows = scene().FindObjectOfType<ArrowPool>(true)) arrows->BattleStep(dt);
    _units.erase(std::remove(_units.begin(), _units.end(), nullptr), _units.end());
    std::vector<GameObject*> gone;
    gone.swap(_removeAtEnd);
    for (GameObject* o : gone)
        if (o && !o->IsDestroyed()) scene().Destroy(*o);
    _stepping = false;
}

// ---- unit registry and the row look-ahead

void TacticMaster::RegisterUnit(MoveUnit* unit) {
    if (!unit) return;
    _units.push_back(unit);
    _pending.push_back(unit);
}

// Replaces with null during a step rather than erasing, so loop indexes hold. Rows are erased at
// once so that no look-ahead finds the unit; the slots behind it are then one too high until the
// next sort, which FirstUnitAhead allows for by checking the slot.
void TacticMaster::UnregisterUnit(MoveUnit* unit) {
    std::replace(_units.begin(), _units.end(), unit, static_cast<MoveUnit*>(nullptr));
    std::replace(_pending.begin(), _pending.end(), unit, static_cast<MoveUnit*>(nullptr));
    for (auto& row : _rows) {
        auto it = std::find(row.begin(), row.end(), unit);
        if (it != row.end()) row.erase(it);
    }
    if (!_stepping) _units.erase(std::remove(_units.begin(), _units.end(), nullptr), _units.end());
}

void TacticMaster::RemoveAtEndOfStep(GameObject& unit) {
    if (_stepping) {
        _removeAtEnd.push_back(&unit);
    } else {
        scene().Destroy(unit);
    }
}

void TacticMaster::SortRows() {
    // Each row is ordered by x, ties by the unit's place in `_units`. The rows are kept from the
    // step before, so they are nearly in order already: only the units that left a row are taken
    // out and the ones that joined it merged in.
    const uint64_t stamp = ++_rowStamp;
    for (size_t i = 0; i < _units.size(); ++i) {
        MoveUnit::PrefetchForRows(_units, i);
        MoveUnit* u = _units[i];
        if (!u) continue;
        // Left at -1 with an old stamp when the unit has not started or has no valid row, which
        // drops it from its row below.
        u->_rowWanted = -1;
        if (!u->IsBattleStarted() || !u->Health()) continue;
        const int r = u->Health()->LevelInx;
        if (r < 0 || r >= kRowCount) continue;
        // Sorting and the look-ahead's stop test use this snapshot, because positions change while
        // the units are stepped one by one.
        u->_rowX = u->gameObject().Position().x;
        u->_rowWanted = r;
        u->_rowOrder = static_cast<uint32_t>(i);
        u->_rowStamp = stamp;
    }
    // With equal x the earlier place in _units comes first, so units standing at the same spot
    // still have a definite order.
    auto before = [](const MoveUnit* a, const MoveUnit* b) {
        return a->_rowX != b->_rowX ? a->_rowX < b->_rowX : a->_rowOrder < b->_rowOrder;
    };
    for (int r = 0; r < kRowCount; ++r) {
        auto& row = _rows[r];
        // Stayers keep their place (and are marked); a unit new to the row joins below.
        size_t kept = 0;
        for (MoveUnit* u : row) {
            // Drops a unit that is not placed this step, belongs to another row now, or was
            // already seen. The mark -2 stands for seen and tells the newcomer loop to leave the
            // unit out.
            if (u->_rowStamp != stamp || u->_rowWanted != r || u->_rowSlot == -2) continue;
            u->_rowSlot = -2;  // seen in its row this step
            row[kept++] = u;
        }
        row.resize(kept);
        // Nearly sorted from one step to the next: insertion sort is linear then.
        for (size_t i = 1; i < row.size(); ++i) {
            MoveUnit* u = row[i];
            size_t j = i;
            // For x values 1, 3, 2 only the 2 moves, past the 3; a row already in order costs one
            // comparison per unit.
            while (j > 0 && before(u, row[j - 1])) {
                row[j] = row[j - 1];
                --j;
            }
            row[j] = u;
        }
    }
    for (auto& n : _rowNewcomers) n.clear();
    // Units with this step's stamp but without the mark were not found in their wanted row: new
    // ones and those that changed rows.
    for (MoveUnit* u : _units)
        if (u && u->_rowStamp == stamp && u->_rowSlot != -2) _rowNewcomers[u->_rowWanted].push_back(u);
    for (int r = 0; r < kRowCount; ++r) {
        auto& row = _rows[r];
        auto& joining = _rowNewcomers[r];
        if (!joining.empty()) {
            std::sort(joining.begin(), joining.end(), before);
            const auto mid = static_cast<std::ptrdiff_t>(row.size());
            row.insert(row.end(), joining.begin(), joining.end());
            // Both halves are sorted, so a merge is enough: [1, 4] and [2, 3] become [1, 2, 3, 4].
            std::inplace_merge(row.begin(), row.begin() + mid, row.end(), before);
        }
        // Replaces the -2 mark by the real index. A mark left over would make the next sort drop
        // the unit as already seen and keep it out of the newcomers too.
        for (size_t i = 0; i < row.size(); ++i) row[i]->_rowSlot = static_cast<int>(i);
    }
}

// Finds the unit whose near edge is closest to origin in direction dir, at most maxDistance away;
// a body covering origin counts as distance 0. The caller's own unit is ignored. With nobody in
// reach the result is null and distance is maxDistance, or 0 when the row is invalid or empty.
MoveUnit* TacticMaster::FirstUnitAhead(int row, Vec2 origin, float dir, float maxDistance, const MoveUnit* self,
                                        float& distance) const {
    distance = 0;
    if (row < 0 || row >= kRowCount) return nullptr;
    const auto& list = _rows[row];
    if (list.empty()) return nullptr;
    // Start next to `self` when it is in this row, else from the nearest position by x.
    size_t start = 0;
    // The slot is used only if the row still holds self there, since an erased neighbour shifts
    // the row.
    if (self && self->_rowSlot >= 0 && self->_rowSlot < static_cast<int>(list.size()) && list[self->_rowSlot] == self) {
        start = static_cast<size_t>(self->_rowSlot);
    } else {
        start = static_cast<size_t>(
            std::lower_bound(list.begin(), list.end(), origin.x, [](const MoveUnit* u, float x) { return u->_rowX < x; }) -
            list.begin());
        // The search gives the end when every unit is left of origin; step back to the last one.
        if (start >= list.size()) start = list.size() - 1;
    }
    MoveUnit* best = nullptr;
    float bestDist = maxDistance;
    // The order is by the positions at the start of the step; a unit moves far less than this
    // in one step, and no unit is wider than twice 1.
    constexpr float kReach = 1.0f + 0.25f;
    auto consider = [&](MoveUnit* u) {
        if (u == self || u->gameObject().IsDestroyed()) return;
        const float cx = u->gameObject().Position().x, hw = u->HalfWidth();
        const float left = cx - hw, right = cx + hw;
        float d;
        if (origin.x >= left && origin.x <= right) {
            d = 0;
        } else if (dir < 0) {
            if (right > origin.x) return;
            // From 5 looking toward -x, a unit at 3 with half width 0.3 has its near edge at 3.3,
            // a distance of 1.7.
            d = origin.x - right;
        } else {
            if (left < origin.x) return;
            d = left - origin.x;
        }
        // Equal distances go to the lower Serial, so the answer does not depend on the walking
        // order. The first find may lie exactly at maxDistance.
        if (d <= bestDist && (!best || d < bestDist || u->Serial() < best->Serial())) {
            best = u;
            bestDist = d;
        }
    };
    // Walk both ways from the start while a unit could still be nearer than the best so far.
    for (size_t i = start + 1; i-- > 0;) {
        MoveUnit* u = list[i];
        const float cx = u->_rowX;
        // Walking toward smaller x. Looking that way, it ends once even the nearest possible edge
        // is too far: origin 5, best 0.6, unit at 3 gives 5 - 4.25 = 0.75. Looking the other way,
        // only a body that could still cover origin matters.
        if (dir < 0 ? origin.x - (cx + kReach) > bestDist : cx + kReach < origin.x) break;
        consider(u);
    }
    for (size_t i = start + 1; i < list.size(); ++i) {
        MoveUnit* u = list[i];
        const float cx = u->_rowX;
        if (dir > 0 ? (cx - kReach) - origin.x > bestDist : cx - kReach > origin.x) break;
        consider(u);
    }
    distance = bestDist;
    return best;
}

// ---- set-up

void TacticMaster::MadePrimalCopyArmyList(campaign::Army* attack, campaign::Army* defence) {
    _outcome.PrimalArmyAttackList.clear();
    _outcome.PrimalArmyDefenceList.clear();
    if (attack) _outcome.PrimalArmyAttackList = attack->UnitsList;
    if (defence) _outcome.PrimalArmyDefenceList = defence->UnitsList;
}

void TacticMaster::ClearDictOnLevel() {
    _counts.MyObjOnLevelDict.clear();
    _counts.EnemyObjOnLevelDict.clear();
    for (int r = 0; r < kRowCount; ++r) {
        _counts.MyObjOnLevelDict[r] = {};
        _counts.EnemyObjOnLevelDict[r] = {};
    }
}

void TacticMaster::SetListOnZero() {
    _counts.LevelAmountMyArmy.assign(kRowCount, 0);
    _counts.LevelAmountEnemyArmy.assign(kRowCount, 0);
}

void TacticMaster::DisableArmyList() {
    ArmyOnDisable.clear();
    for (campaign::Army* a : scene().FindObjectsOfType<campaign::Army>()) {
        if (!a || a->gameObject().IsDestroyed()) continue;
        ArmyOnDisable.push_back(&a->gameObject());
    }
    // Switched off only after the search is finished; the list lets EnableArmyList bring back
    // exactly these.
    for (GameObject* o : ArmyOnDisable) o->SetActive(false);
}

void TacticMaster::EnableArmyList() {
    for (GameObject* o : ArmyOnDisable)
        if (o && !o->IsDestroyed()) o->SetActive(true);
}

// The player's reserve is only a total here; the type matters for the enemy alone, whose soldiers
// are drawn by type.
void TacticMaster::AddToReserve(bool human, int type) {
    if (human) {
        _counts.MyArmyAmount += 1;
    } else {
        _counts.DictEnemyByTypes[type] += 1;
        _counts.EnemyAmount += 1;
    }
}
void TacticMaster::FillingDictValues() {
    if (!EnemyArmy) return;
    // Adds to what is there, so StartBattle clears the counts first. [0, 0, 2] gives two of type 0
    // and one of type 2.
    for (int t : EnemyArmy->UnitsList) _counts.DictEnemyByTypes[t] += 1;
}

int TacticMaster::SummArmy(const std::vector<int>& Army) {
    int s = 0;
    for (int v : Army) s += v;
    return s;
}

void TacticMaster::ShowAMountText() {
    if (_parts.EnemyArmyText) _parts.EnemyArmyText->text = std::to_string(_counts.EnemyAmount);
}

int TacticMaster::CheckWarriorbyIndex(int inx) const { return _counts.DictEnemyByTypes.Get(inx); }

float TacticMaster::MoraleCostOf(int type) const {
    if (type < 0 || type >= kTypeCount) return 0;
    return _parts.MoraleCostList[type];
}

int TacticMaster::EnemyDisplayIndex() const { return EnemyIndex; }

std::pair<platform::Color, platform::Color> TacticMaster::SideColors() const {
    platform::Color mine = platform::Color::White(), enemy = platform::Color::White();
    if (_setup.HasColor(1)) mine = _setup.ColorOf(1);
    if (_setup.HasColor(EnemyIndex)) enemy = _setup.ColorOf(EnemyIndex);
    return {mine, enemy};
}

void TacticMaster::ApplyBackground(int inxSprite) {
    if (!_parts.BG_spriteRender) return;
    // An index outside the list keeps the sprite already shown; the scale is set either way.
    if (inxSprite >= 0 && inxSprite < static_cast<int>(_parts.BGListSprites.size()))
        _parts.BG_spriteRender->sprite = _parts.BGListSprites[inxSprite];
    const float s = _widthScreen > kWideScreenPx ? kBackScaleWide : kBackScale;
    _parts.BG_spriteRender->gameObject().localScale = {s, s, 1};
}

// Switches between map and field. On showing, it remembers which map interface objects were active
// and hides them; on hiding, it brings back just those. Two shows in a row would lose that memory,
// as the second finds them already hidden.
void TacticMaster::ShowField(bool shown, bool withInterface) {
    if (_parts.BattleField) _parts.BattleField->SetActive(shown);
    if (_parts.BattleCanvas) _parts.BattleCanvas->SetActive(shown && withInterface);
    if (shown) {
        _mapInterfaceShown.clear();
        for (GameObject* o : _parts.MapInterface)
            if (o && !o->IsDestroyed() && o->ActiveSelf()) {
                _mapInterfaceShown.push_back(o);
                o->SetActive(false);
            }
    } else {
        for (GameObject* o : _mapInterfaceShown)
            if (o && !o->IsDestroyed()) o->SetActive(true);
        _mapInterfaceShown.clear();
    }
    if (!_parts.Camera) return;
    GameObject& cam = _parts.Camera->gameObject();
    if (shown && !_cameraOnField) {
        _mapCameraPos = cam.Position();
        _mapCameraSize = _parts.Camera->orthoSize;
        _cameraOnField = true;
        cam.SetPosition({0, _parts.CameraY, _mapCameraPos.z});
        _parts.Camera->orthoSize = _parts.CameraSize;
        // The map's drag and zoom would pull the view back over the map.
        for (auto& c : cam.Components())
            if (c.get() != _parts.Camera) c->enabled = false;
    } else if (!shown && _cameraOnField) {
        _cameraOnField = false;
        cam.SetPosition(_mapCameraPos);
        _parts.Camera->orthoSize = _mapCameraSize;
        for (auto& c : cam.Components()) c->enabled = true;
    }
}

// Opens a fought battle. Counters and flags of the last one are cleared first, then sides,
// colours, field, boxes and reserves are filled, then the lords' health. BattleStep paces the
// enemy once _fought and Phase are set.
void TacticMaster::StartBattle(campaign::Army* Attack, campaign::Army* Defence, int inxSprite) {
    if (!Attack || !Defence) return;
    _sm = _setup.Skills;
    // The cause of the last battle's end is not this battle's.
    if (_parts.TextCasusEndBattle) _parts.TextCasusEndBattle->text.clear();
    GetScreenSize();
    ApplyBackground(inxSprite);
    IsFormationFill = false;
    MadePrimalCopyArmyList(Attack, Defence);
    ClearDictOnLevel();
    IsEndBattle = _outcome.IsMyLordLiveAfterBattle = IsMyFormation = IsEnemyFormation = false;
    DisableArmyList();
    _counts.DictEnemyByTypes.Clear();
    _counts.VisEnDict.clear();
    if (_parts.GlobalMap) _parts.GlobalMap->SetActive(false);
    SetListOnZero();
    // Owner 1 is the player. When owner 1 does not attack, the defender is taken as the player's
    // army.
    if (Attack->PlayerOwn == 1) {
        _outcome.IsAttack = true;
        MyArmy = Attack;
        EnemyArmy = Defence;
    } else {
        _outcome.IsAttack = false;
        EnemyArmy = Attack;
        MyArmy = Defence;
    }
    EnemyIndex = EnemyArmy->PlayerOwn;
    const auto [c1, c2] = SideColors();
    Phase = BattlePhase::Fought;
    _fought = true;
    ShowField(true);
    // The territory bar, the enemy side's tint and the row arrows are coloured by the deployment
    // interface from these colours when it is shown.
    if (_parts.MyMoraleScrpt) _parts.MyMoraleScrpt->SetMorale(47, 120, 0.76f, c1);
    if (_parts.EnemyMoraleScrpt) _parts.EnemyMoraleScrpt->SetMorale(40, 120, 0.7f, c2);
    if (_parts.MyModifLordOnField) _parts.MyModifLordOnField->SetColor(c1);
    if (_parts.EnemyModifLordOnField) _parts.EnemyModifLordOnField->SetColor(c2);
    if (_parts.SoundKartateka) _parts.SoundKartateka->StartBack();
    OpenDeployment(*this, c1, c2);
    CreateBoxTypeArmy(MyArmy);
    if (!_parts.ListBox.empty() && _parts.ListBox[0])
        if (auto* first = _parts.ListBox[0]->GetComponent<BoxSettingTactic>()) first->SetSelected();
    FillingDictValues();
    _counts.EnemyAmount = static_cast<int>(EnemyArmy->UnitsList.size());
    _counts.MyArmyAmount = static_cast<int>(MyArmy->UnitsList.size());
    tech::SkillArr* myRecord = campaign::TechRecordOf(_sm, 1);
    if (HasLord(MyArmy)) InitialSettingsMyLord();
    if (HasLord(EnemyArmy)) {
        _lords.EnemyLordHealth = -1;
        const tech::SkillArr* rec = campaign::TechRecordOf(_sm, EnemyIndex);
        const float tech = rec && rec->SkillParamGrantList.size() > 3 && rec->SkillParamGrantList[3] &&
                                   rec->SkillParamGrantList[3]->size() > 4
                               ? (*rec->SkillParamGrantList[3])[4]
                               : 0.0f;
        // A lord's own 20 with a tech bonus of 3 makes 35. SoldierHealth::BattleStart takes the
        // full health from here.
        _lords.EnemyLordHealthFull = (EnemyArmy->LordGlobal ? EnemyArmy->LordGlobal->SelfHealth : 0) + 12 + tech;
        _lords.EnemLordExp = 0;
    }
    // Before AddBattles, so the tutorial test sees the record as it was before this battle.
    StartTutorial();
    if (myRecord) myRecord->AddBattles();
    _timer = 0;
    ShowAMountText();
}

void TacticMaster::CreateBoxTypeArmy(campaign::Army* army) { FillDeploymentBoxes(*this, army); }

void TacticMaster::InitialSettingsMyLord() {
    // Stays -1 until the lord walks off the field alive and RefreshLordHealthandExp records his
    // health.
    _lords.MyLordHealth = -1;
    const tech::SkillArr* rec = campaign::TechRecordOf(_sm, 1);
    const float tech = rec && rec->SkillParamGrantList.size() > 3 && rec->SkillParamGrantList[3] &&
                               rec->SkillParamGrantList[3]->size() > 4
                           ? (*rec->SkillParamGrantList[3])[4]
                           : 0.0f;
    _lords.MyLordHealthFull = (MyArmy && MyArmy->LordGlobal ? MyArmy->LordGlobal->SelfHealth : 0) + 12 + tech;
    _lords.MyLordExpEarned = 0;
    SetUpLordBox(*this);
}

int TacticMaster::FindIndexInBoxes(int inxWarr) const {
    for (size_t i = 0; i < _parts.ListBox.size(); ++i)
        if (auto* box = _parts.ListBox[i] ? _parts.ListBox[i]->GetComponent<BoxSettingTactic>() : nullptr)
            if (box->Index == inxWarr) return static_cast<int>(i);
    return -1;
}

void TacticMaster::ButtonEnabled(BoxSettingTactic* boxSettingTactic) {
    // Choosing the current box again changes nothing. AddSoldier takes its soldier off the box
    // kept here.
    if (boxSettingTactic == CurrentBoxSettingTactic) return;
    if (CurrentBoxSettingTactic) CurrentBoxSettingTactic->UnSelected();
    CurrentBoxSettingTactic = boxSettingTactic;
}

void TacticMaster::StartTutorial() {
    const tech::SkillArr* rec = campaign::TechRecordOf(_sm, 1);
    if (!rec || rec->NumBattles > 0) {
        FinishTutorial();
        return;
    }
    // While set, SelectPositionAndLauchSoldier and CreateEnemySoldier do nothing, so no single
    // enemy enters through them.
    IsTutorialTactic = true;
    if (_parts.Tutorial) _parts.Tutorial->SetActive(true);
}

void TacticMaster::FinishTutorial() {
    IsTutorialTactic = false;
    if (_parts.Tutorial) _parts.Tutorial->SetActive(false);
}

// ---- the enemy's deployment

int TacticMaster::GetRandomEnemyWarrior() {
    // One entry per soldier, so the draw follows the counts: three of type 0 and one of type 1
    // give type 0 a chance of 3 in 4. An empty reserve gives 0.
    std::vector<int> pool;
    for (const auto& [t, n] : _counts.DictEnemyByTypes.Entries())
        for (int i = 0; i < n; ++i) pool.push_back(t);
    if (pool.empty()) return 0;
    return pool[engine().Rng().Range(0, static_cast<int>(pool.size()) - 1)];
}

void TacticMaster::SelectPositionAndLauchSoldier() {
    if (IsEndBattle || IsTutorialTactic) return;
    auto& rng = engine().Rng();
    const int a = SummArmy(_counts.LevelAmountEnemyArmy);
    int k;
    // With three or fewer enemies on the field, type 0 is preferred while the reserve has one.
    if (a > 3)
        k = GetRandomEnemyWarrior();
    else
        k = CheckWarriorbyIndex(0) > 0 ? 0 : GetRandomEnemyWarrior();
    int c = 0, i = -1;
    for (int j = 0; j < kRowCount; ++j) {
        const int d = _counts.LevelAmountMyArmy[j] - _counts.LevelAmountEnemyArmy[j];
        // Looks for rows where the player has more units. The bar c is set higher than the lead
        // itself, so a later row needs a clear margin: 2 against 1 sets c to 3, and a later 4
        // against 1 leads by 3 and does not replace it.
        if (d > 0 && d > c) {
            i = j;
            c = 2 * _counts.LevelAmountMyArmy[j] - _counts.LevelAmountEnemyArmy[j];
        }
    }
    int r;
    // The player leads in no row, so i is still -1 and must not be used as an index.
    if (c <= 0) {
        r = rng.Range(0, kRowCount - 1);
    } else {
        const float w = WidthFactor();
        const Vec2 probe{w * kEntryProbeX, static_cast<float>(_parts.ArrayLevelY[i]) + kEntryProbeRise};
        const auto hits = engine().Physics().OverlapCircleAll(probe, kEntryProbeRadius);
        // Something occupies the entry. Up to five draws look for another row; if all hit the same
        // row, a last draw takes whatever comes, so the loop always ends.
        if (!hits.empty()) {
            r = i;
            for (int n = 1;; ++n) {
                const int pick = rng.Range(0, kRowCount - 1);
                if (pick != i) {
                    r = pick;
                    break;
                }
                if (n == 5) {
                    r = rng.Range(0, kRowCount - 1);
                    break;
                }
                engine().Log(fmt::format("Занято  Lev:{}  - {}  Попытка: {}", i, hits.front()->gameObject().name.str(), n));
            }
        } else {
            r = i;
            if (_counts.LevelAmountEnemyArmy[i] >= 1) k = CheckWarriorbyIndex(1) > 0 ? 1 : GetRandomEnemyWarrior();
        }
    }
    // The lord overrides the choice above once five or more enemies stand, he is in reserve and
    // the battle timer is past 3.
    if (a > 4 && _counts.DictEnemyByTypes.Contains(kLordType) && _counts.DictEnemyByTypes.Get(kLordType) >= 1 && _timerBattle > kLordTimer)
        k = kLordType;
    CreateEnemySoldier(static_cast<float>(_parts.ArrayLevelY[r]), r, k);
}

namespace {
// Makes one enemy unit of template `prefab` at `at` for row `row`.
GameObject* MakeEnemyUnit(TacticMaster& tm, const platform::Prefab& prefab, Vec3 at, int row, int owner) {
    // Units stand at the root of the scene: their positions are their own.
    GameObject& unit = tm.scene().Instantiate(prefab, at);
    // Owner and row are set before the unit's start: SoldierHealth::BattleStart copies the owner,
    // and SortRows files the unit by LevelInx.
    if (auto* mu = unit.GetComponent<MoveUnit>()) mu->PlayerOwn = owner;
    if (auto* h = unit.GetComponent<SoldierHealth>()) h->LevelInx = row;
    return &unit;
}
}  // namespace

void TacticMaster::CreateEnemySoldier(float pY, int levelInx, int inxWarrior) {
    if (IsTutorialTactic) return;
    if (inxWarrior < 0 || inxWarrior >= static_cast<int>(_parts.PrefabsEnemyWarriorList.size()) ||
        !_parts.PrefabsEnemyWarriorList[inxWarrior])
        return;
    GameObject* unit = MakeEnemyUnit(*this, _parts.PrefabsEnemyWarriorList[inxWarrior], {EnemyEntryX(), pY - 0.5f, 0},
                                     levelInx, EnemyIndex);
    AddSoldier(levelInx, EnemyIndex, inxWarrior, unit);
    // Each soldier is paid for in morale, not below 0: 10 less a cost of 12 leaves 0.
    if (_parts.EnemyMoraleScrpt)
        _parts.EnemyMoraleScrpt->MoraleVal =
            std::clamp(_parts.EnemyMoraleScrpt->MoraleVal - MoraleCostOf(inxWarrior), 0.0f, _parts.EnemyMoraleScrpt->TotalVal);
}

// A formation soldier costs a fifth more morale: 5 becomes 6. The row is checked here because it
// indexes ArrayLevelY.
void TacticMaster::CreateEnemySoldierForFormation(float posX, int levelInx, int inxWarrior) {
    if (inxWarrior < 0 || inxWarrior >= static_cast<int>(_parts.PrefabsEnemyWarriorList.size()) ||
        !_parts.PrefabsEnemyWarriorList[inxWarrior] || levelInx < 0 || levelInx >= kRowCount)
        return;
    GameObject* unit = MakeEnemyUnit(*this, _parts.PrefabsEnemyWarriorList[inxWarrior],
                                     {posX, static_cast<float>(_parts.ArrayLevelY[levelInx]) - 0.5f, 0}, levelInx, EnemyIndex);
    AddSoldier(levelInx, EnemyIndex, inxWarrior, unit);
    if (_parts.EnemyMoraleScrpt)
        _parts.EnemyMoraleScrpt->MoraleVal = std::clamp(_parts.EnemyMoraleScrpt->MoraleVal - 1.2f * MoraleCostOf(inxWarrior), 0.0f,
                                                 _parts.EnemyMoraleScrpt->TotalVal);
}

// Moves one soldier from reserve to row; SubstractSoldier undoes it for a unit that returns. A row
// out of range changes no count.
void TacticMaster::AddSoldier(int level, int playerOwn, int inxWarr, GameObject* newSoldr) {
    if (level < 0 || level >= kRowCount) return;
    if (playerOwn == 1) {
        _counts.LevelAmountMyArmy[level] += 1;
        _counts.MyObjOnLevelDict[level].push_back(newSoldr);
        // The selected box pays for the player's soldier, so it must still be the one the soldier
        // came from.
        if (CurrentBoxSettingTactic) CurrentBoxSettingTactic->DecrementArmy(1);
        _counts.MyArmyAmount -= 1;
    } else {
        _counts.LevelAmountEnemyArmy[level] += 1;
        _counts.EnemyObjOnLevelDict[level].push_back(newSoldr);
        _counts.DictEnemyByTypes[inxWarr] -= 1;
        _counts.EnemyAmount -= 1;
    }
    ShowAMountText();
}

// ---- automatic resolution's rule, shared with the forecast

float TacticMaster::StrengthOf(const campaign::Army* army) const {
    if (!army) return 0;
    const tech::SkillArr* rec = campaign::TechRecordOf(_sm, army->PlayerOwn);
    // A side without a tech record fights at tech level 0.
    return campaign::ArmyStrength(rec ? rec->TechLevel : 0, static_cast<int>(army->UnitsList.size()), HasLord(army));
}

// Rests on the same StrengthOf as StartAutoBatle, so forecast and battle compare the same figures;
// neither army is changed.
TacticMaster::AutoForecast TacticMaster::PredictAutoBattle(const campaign::Army* Attack,
                                                            const campaign::Army* Defence) const {
    if (!Attack || !Defence) return {};
    // CalculateLosse puts the lord's code back for an army with a lord record.
    return campaign::PredictAuto(StrengthOf(Attack), StrengthOf(Defence), static_cast<int>(Attack->UnitsList.size()),
                                 static_cast<int>(Defence->UnitsList.size()), Attack->LordGlobal != nullptr,
                                 Defence->LordGlobal != nullptr);
}

}  // namespace battle
