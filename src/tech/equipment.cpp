/*
 * Dresses unit figures from a player's record in the skill controller, where each unit type has a
 * dictionary of body-part category to variant number. The dressers share one path: find the
 * partners, take the dictionary for a player and unit type, then let Dress match its categories to
 * the rig's sprite selectors. They differ in when they dress: battle units on Start, menu figures
 * when they are shown again, map figures when their dictionary changes. Only battle units write
 * back, removing from the record the categories their rig could not show.
 */
#include "tech/equipment.h"

#include <algorithm>
#include <charconv>

#include "tech/param_panels.h"
#include "tech/skill.h"
#include "tech/skill_arr.h"
#include "tech/unit_figure.h"

namespace tech {

namespace {

constexpr int kInfantry = 0;
constexpr int kLord = 3;

// True only if the whole text is a number: "12" passes, while "12a" and an empty string fail.
// Callers must ignore out on failure, since "12a" still stores 12 there.
bool ReadInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// The record of a player index from the skill controller, or null.
SkillArr* RecordOf(SkillManager* sm, int player) {
    // The entry itself may be null too, so callers test the result even for an index in range.
    if (!sm || player < 0 || player >= static_cast<int>(sm->ScriptableObjList.size())) return nullptr;
    return sm->ScriptableObjList[player];
}

// The body-part dictionary of a unit type in a record, or null (records not initialised).
const PartsDict* DictOf(const SkillArr* record, int type) {
    if (!record || type < 0 || type >= static_cast<int>(record->PartsOfBodyGrantDict.size())) return nullptr;
    return &record->PartsOfBodyGrantDict[type];
}

}  // namespace

// Can be called before every dressing: whatever is already set is kept, and only what is still
// missing is looked up.
void FigureDresser::FindPartners() {
    if (!_sm) _sm = scene().FindObjectOfType<SkillManager>(true);
    if (!Figure) Figure = gameObject().GetComponentInChildren<UnitFigure>();
    if (!Figure) return;
    if (SpritesReslover.empty()) SpritesReslover = Figure->SpritesReslover;
    if (!Shield) Shield = Figure->Shield;
    if (!Mantle) Mantle = Figure->Mantle;
}

void FigureDresser::CheckShield(const std::string&, const std::string& val) {
    int inx = 0;
    if (!Shield || !ReadInt(val, inx)) return;
    if (auto* s = Shield->GetComponent<ShieldScrpt>()) s->SetSprite(inx);
}

void FigureDresser::CheckMantleAndWeapon(const std::string& partName, const std::string&) {
    if (_dressType == kInfantry && partName == kArmorCategory && Mantle) Mantle->SetActive(false);
}

void FigureDresser::Dress(const PartsDict& d, int type) {
    // Set before the loop because the mantle and weapon hooks called from it depend on the unit
    // type.
    _dressType = type;
    _listOnRemove.clear();
    for (const auto& [category, variant] : d) {
        const std::string label = std::to_string(variant);
        bool done = false;
        for (platform::SpriteResolver* selector : SpritesReslover) {
            // "Shield" is the shield object's, never a selector's; it is tested before the selector.
            if (category == kShieldCategory) {
                CheckShield(category, label);
                done = true;
                break;
            }
            if (!selector || selector->category != category) continue;
            if (category == kHorseCroupCategory) {
                if (auto* sprite = selector->gameObject().GetComponent<platform::Sprite>()) {
                    int order = type == kLord ? kCroupOrderLord : kCroupOrderRider;
                    if (Figure)
                        Figure->SetOrder(*sprite, order);
                    else
                        sprite->order = order;
                }
            }
            // Virtual, and reached only once a selector for the category is found, so a rig
            // without an armour selector keeps its mantle.
            CheckMantleAndWeapon(category, label);
            selector->SetCategoryAndLabel(category, label);
            done = true;
            break;
        }
        if (!done) _listOnRemove.push_back(category);
    }
    if (Figure) Figure->Sync();
}

// ---------------------------------------------------------------- battle units

void SpriteChange::Start() { DressFromOwner(); }

void SpriteChange::DressFromOwner() {
    FindPartners();
    SkillArr* record = RecordOf(_sm, _playerOwn);
    const PartsDict* d = DictOf(record, _inx);
    if (!d) return;
    // The dictionary changes below: dress after a copy of it.
    PartsDict entries = *d;
    Dress(entries, _inx);
    // What this rig cannot show leaves the owner's record for good (and so the save).
    for (const std::string& category : _listOnRemove) record->RemoveComponent(_inx, category);
}

void SpriteChange::CheckMantleAndWeapon(const std::string& partName, const std::string& val) {
    if (DressType() != kInfantry) return;
    FigureDresser::CheckMantleAndWeapon(partName, val);
    int n = 0;
    // Variants 0, 1, 2 and 4 pass true; 3, 5 and above pass false.
    if (partName == kWeaponCategory && ReadInt(val, n) && TurnSwap) TurnSwap(n < 3 || n == 4);
}

// ---------------------------------------------------------------- menu figures

void ShownDresser::Update(float) {
    uint64_t frame = scene().FrameCount();
    // Not drawn in the frame before: it has just been shown (or is new).
    if (!_seen || frame > _lastFrame + 1) OnShown();
    _seen = true;
    _lastFrame = frame;
}

void SpriteChangerInterior::OnShown() {
    FindPartners();
    // Climbs from this object through its parents to the nearest WarriorParam, which is then kept
    // for later showings.
    if (!_mySh)
        for (platform::GameObject* o = &gameObject(); o && !_mySh; o = o->Parent()) _mySh = o->GetComponent<WarriorParam>();
    if (_mySh) _inx = _mySh->IndexWarrior;
    if (const PartsDict* d = DictOf(RecordOf(_sm, 1), _inx)) Dress(*d, _inx);
}

void RecruitSpriteChanger::OnShown() {
    FindPartners();
    SkillArr* record = RecordOf(_sm, 1);
    // Records not initialised yet: the figure stays as built.
    if (!record || record->PartsOfBodyGrantDict.empty()) return;
    if (const PartsDict* d = DictOf(record, Inx)) Dress(*d, Inx);
}

// ---------------------------------------------------------------- map army figures

void OwnerSpriteChanger::Update(float) {
    if (!_sm) FindPartners();
    const PartsDict* d = DictOf(RecordOf(_sm, PlayerOwn), Inx);
    if (!d) return;
    // The four-iterator comparison also checks length, so an added or removed part triggers a
    // redress as a changed variant does. _done separates a figure never dressed from one dressed
    // with an empty dictionary, as both have an empty _dressed.
    if (_done && std::equal(d->begin(), d->end(), _dressed.begin(), _dressed.end())) return;
    Redress();
}

void OwnerSpriteChanger::Redress() {
    FindPartners();
    const PartsDict* d = DictOf(RecordOf(_sm, PlayerOwn), Inx);
    if (!d) return;
    _dressed.assign(d->begin(), d->end());
    _done = true;
    Dress(*d, Inx);
}

}  // namespace tech
