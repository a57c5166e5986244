/*
 * Keeps a lord's level, experience and stats, and raises them as experience comes in. A lord is
 * set up either by SetName, which draws fresh raises, or by SetNameAndParametrLoad, which restores
 * a list made by GetParameterList. Experience then arrives through CheckExpaEnemyLord, which
 * settles all levels at once, or CheckExpaMyLord, which counts up visibly in the ScoreRun
 * coroutine. Both call SetParametrs for each level gained; it draws the raises from the engine's
 * generator and then offers or applies a perk. The two paths read the experience fields
 * differently, so they must not be mixed on one lord.
 */
#include "lords/lord_global.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "lords/lord_data.h"
#include "lords/lord_master.h"
#include "lords/perks_menu.h"
#include "platform/engine.h"
#include "platform/float_chars.h"
#include "platform/ui.h"
#include "tech/skill.h"
#include "tech/skill_arr.h"

namespace lords {

// A name's position is the index that StatField takes, so both must be changed together.
const std::array<const char*, kStatCount> kStatNames{
    "SelfAttack",       "SelfDefence",      "SelfSpeedRun",     "SelfSpeedAttack",
    "SelfHealth",       "ModifAttackMelee", "ModifSpeedAtack",  "ModifAttackRange",
    "ModifRadiusRange", "ModifDefence",     "ModifSpeedRun",    "ModifMoraleHeight",
};

namespace {

// Lord stat texts: two decimals.
std::string Format2(float v) { return fmt::format("{:.2f}", v); }

// The number of an increment label ("+0.25"); false when it holds none.
bool ParseIncrement(const std::string& text, float& out) {
    // RefreshLine writes its labels with a leading '+', which is dropped here before the number is
    // parsed.
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = platform::FloatFromChars(first, last, out);
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

constexpr int kLordUnitType = 3;

// Experience beyond this cannot come from play; a saved value above it is refused.
constexpr float kMaxSavedExperience = 1e7f;
constexpr int kMaxLevel = 100000;

}  // namespace

// Run by Start and by both naming methods, so the partners are looked up whichever of them comes
// first. Either may stay null, and the code that uses them checks for that.
void LordGlobal::FindPartners() {
    _lm = scene().FindObjectOfType<LordMaster>(true);
    _sm = scene().FindObjectOfType<tech::SkillManager>(true);
}

void LordGlobal::Start() {
    FindPartners();
    CntPerks = 0;
}

// Sets up a new lord, including a first round of raises and a perk. SetParametrs comes last
// because it needs the owner to choose between menu and automatic perk, and _lm to look the perk
// up.
void LordGlobal::SetName(const std::string& newName, int currentPlayer) {
    FindPartners();
    NameLord = newName;
    gameObject().name = ObjectName(newName);
    PlayerOwn = currentPlayer;
    SetParametrs();
}

// Returns an empty string for a usable list, otherwise the reason. The layout is 0 to 11 the
// stats, 12 level, 13 experience, 14 span, 15 growth factor, 16 old limit, 17 next total limit.
// The size is tested first because the later checks index up to 17.
std::string LordGlobal::ParameterListError(const std::vector<float>& p) {
    if (p.size() != static_cast<size_t>(kParameterCount))
        return fmt::format("holds {} values instead of {}", p.size(), kParameterCount);
    for (size_t i = 0; i < p.size(); ++i)
        if (!std::isfinite(p[i])) return fmt::format("value {} is not a finite number", i);
    // Rounded up just as the loader does it, so the value tested is the value stored: 2.3 counts
    // as level 3, while 0 is refused.
    const double level = std::ceil(static_cast<double>(p[12]));
    if (level < 1 || level > kMaxLevel) return fmt::format("level {} is outside 1..{}", p[12], kMaxLevel);
    if (p[14] < 1) return fmt::format("experience span {} is below 1", p[14]);
    if (p[15] < 1) return fmt::format("growth factor {} is below 1", p[15]);
    for (int i : {13, 16, 17})
        if (std::fabs(p[i]) > kMaxSavedExperience) return fmt::format("experience value {} ({}) is out of range", i, p[i]);
    return {};
}

// The list is checked before any field changes, so a refused one leaves the lord as it was. No
// raises are drawn here, since the saved stats already contain them.
bool LordGlobal::SetNameAndParametrLoad(const std::string& newName, int playerOwn, const std::vector<float>& p) {
    if (!ParameterListError(p).empty()) return false;
    FindPartners();
    NameLord = newName;
    gameObject().name = ObjectName(newName);
    PlayerOwn = playerOwn;
    for (int i = 0; i < kStatCount; ++i) *StatField(i) = p[i];
    ExpirenceLvl = static_cast<int>(std::ceil(p[12]));
    ExpirenceNow = p[13];
    ExpirenceMax = p[14];
    coofIncrease = p[15];
    OldExpirenceMax = p[16];
    SumExpirMax = p[17];
    return true;
}

// The order must match the indexes read by SetNameAndParametrLoad and ParameterListError; a value
// moved here would be restored into the wrong field.
std::vector<float> LordGlobal::GetParameterList() const {
    std::vector<float> p;
    p.reserve(kParameterCount);
    for (int i = 0; i < kStatCount; ++i) p.push_back(StatByIndex(i));
    p.push_back(static_cast<float>(ExpirenceLvl));
    p.push_back(ExpirenceNow);
    p.push_back(ExpirenceMax);
    p.push_back(coofIncrease);
    p.push_back(OldExpirenceMax);
    p.push_back(SumExpirMax);
    return p;
}

// The one mapping from index to field: 0 to 4 are the personal stats, 5 to 11 the modifiers. Any
// other index gives null, so callers check the range or the pointer before writing.
float* LordGlobal::StatField(int inx) {
    switch (inx) {
        case 0: return &SelfAttack;
        case 1: return &SelfDefence;
        case 2: return &SelfSpeedRun;
        case 3: return &SelfSpeedAttack;
        case 4: return &SelfHealth;
        case 5: return &ModifAttackMelee;
        case 6: return &ModifSpeedAtack;
        case 7: return &ModifAttackRange;
        case 8: return &ModifRadiusRange;
        case 9: return &ModifDefence;
        case 10: return &ModifSpeedRun;
        case 11: return &ModifMoraleHeight;
        default: return nullptr;
    }
}

// The const_cast only lets the const method share StatField's switch; nothing is written through
// the pointer.
float LordGlobal::StatByIndex(int inx) const {
    const float* f = const_cast<LordGlobal*>(this)->StatField(inx);
    return f ? *f : 0.0f;
}

// Adds a random raise to one stat and returns it for the label. A draw of 0.237 becomes 23.7,
// rounds to 24 and adds 0.24, so the two decimals on screen show the whole raise.
float LordGlobal::ParamModByIndex(int inx) {
    float* field = StatField(inx);
    if (!field) return 0;
    const RaiseRange r = kRaiseRanges[inx];
    const float drawn = engine().Rng().Range(r.min, r.max);
    // A multiple of 0.01; halves go to the even neighbour (the default rounding mode).
    const float raise = std::nearbyint(drawn * 100.0f) * 0.01f;
    *field += raise;
    return raise;
}

float LordGlobal::TechLordBonus(int slot) const {
    const tech::SkillArr* record = _sm ? _sm->Record(kHumanPlayer) : nullptr;
    return record ? record->Bonus(kLordUnitType, slot) : 0.0f;
}

// The value as displayed: the five personal stats store only what was gained, and their base and
// tech bonus are added here. With no tech bonus, a SelfHealth of 0.5 reads as 12.5. The tech slots
// are ordered differently from the stats, so defence, stat 1, takes slot 2.
float LordGlobal::ParamGetByIndex(int inx) const {
    // The lord list of the tech record: 0 attack, 1 attack speed, 2 defence, 3 run speed, 4 health.
    auto tech = [this](int slot) { return TechLordBonus(slot); };
    switch (inx) {
        case 0: return SelfAttack + 3 + tech(0);
        case 1: return SelfDefence + tech(2);
        case 2: return SelfSpeedRun + 1 + tech(3);
        case 3: return SelfSpeedAttack + 1 + tech(1);
        case 4: return SelfHealth + 12 + tech(4);
        default: return StatByIndex(inx);
    }
}

// Despite the name it also takes the modifier indexes, which SetParametrs passes in its last
// draws.
void LordGlobal::RaisePersonal(int inx) {
    const float raise = ParamModByIndex(inx);
    if (PlayerOwn == kHumanPlayer) RefreshLine(inx, raise);
}

// One level's worth of growth: four different personal stats, then health, then three modifiers,
// then a perk. The draws share the engine's generator, so changing their number or order shifts
// every result drawn afterwards.
void LordGlobal::SetParametrs() {
    _pm = scene().FindObjectOfType<PerksMenu>();
    _isMenuStatDisplay = _pm != nullptr;
    _useStatList.clear();
    auto& rng = engine().Rng();
    for (int n = 0; n < 4; ++n) {
        // Redraws until the index is new, which ends only while there are at least four personal
        // stats to choose from.
        for (;;) {
            const int inx = rng.Range(0, kPersonalStatCount - 1);
            if (std::find(_useStatList.begin(), _useStatList.end(), inx) != _useStatList.end()) continue;
            _useStatList.push_back(inx);
            RaisePersonal(inx);
            break;
        }
    }
    // Health is raised in any case, so it grows twice in a round where 4 was also drawn above.
    RaisePersonal(4);
    // Unlike the personal stats, these draws may hit the same modifier more than once.
    for (int n = 0; n < 3; ++n) RaisePersonal(rng.Range(kPersonalStatCount, kStatCount - 1));
    CntPerks += 1;
    if (PlayerOwn == kHumanPlayer && _isMenuStatDisplay) {
        // While an offer is still open no second one replaces it; the new perk just stays counted
        // in CntPerks.
        if (!_isPerk) InicialPerks();
    } else {
        InicialAutoPerks();
    }
}

// Adds the perk's amount to the stat with the same index as its key. An unknown key or a missing
// LordMaster leaves the lord unchanged.
void LordGlobal::ApplyPerkKey(int key) {
    if (!_lm || key < 0 || key >= kPersonalStatCount) return;
    auto it = _lm->SkillDict.find(key);
    if (it == _lm->SkillDict.end()) return;
    std::string title;
    float amount = 0;
    if (!ParsePerkDescription(it->second, title, amount)) return;
    *StatField(key) += amount;
}

void LordGlobal::InicialAutoPerks() { ApplyPerkKey(engine().Rng().Range(0, kPerkCount - 1)); }

// Offers two different perks in the menu and takes one off the count. _isPerk stays set until
// ShowAllStats clears it.
void LordGlobal::InicialPerks() {
    _isPerk = true;
    CntPerks -= 1;
    if (!_pm) _pm = scene().FindObjectOfType<PerksMenu>();
    auto& rng = engine().Rng();
    int first = -1;
    for (int pos = 0; pos < 2; ++pos) {
        int key = rng.Range(0, kPerkCount - 1);
        while (pos == 1 && key == first) key = rng.Range(0, kPerkCount - 1);
        if (pos == 0) first = key;
        // Checked after the draw, so the generator is used in the same way whether or not there is
        // a menu.
        if (!_lm || !_pm) continue;
        auto it = _lm->SkillDict.find(key);
        std::string title;
        float amount = 0;
        if (it == _lm->SkillDict.end() || !ParsePerkDescription(it->second, title, amount)) continue;
        _pm->ShowPerks(pos, key, title, amount);
    }
}

// Here ExpirenceNow is the progress within the current level. With 0 experience, a span of 10 and
// a factor of 1.5, earning 30 leaves 20 after the first level, then 5 after the second with its
// span of 15; the next span is 22.5.
void LordGlobal::CheckExpaEnemyLord(float earnedExp) {
    if (!std::isfinite(earnedExp)) return;
    ExpirenceNow += earnedExp;
    // A span that cannot shrink the experience any more would never let the loop end.
    if (!(ExpirenceMax > 0) || !std::isfinite(ExpirenceMax) || !(coofIncrease >= 1)) return;
    while (ExpirenceNow >= ExpirenceMax) {
        const float rest = ExpirenceNow - ExpirenceMax;
        // A float near 1e9 has neighbours 64 apart, so taking away a span of 1 changes nothing and
        // the loop would run forever.
        if (rest == ExpirenceNow) break;
        ExpirenceNow = rest;
        ExpirenceLvl += 1;
        SetParametrs();
        OldExpirenceMax = ExpirenceMax;
        ExpirenceMax = ExpirenceMax * coofIncrease;
    }
}

void LordGlobal::CheckExpaMyLord(float earnedExp) {
    if (!std::isfinite(earnedExp)) return;
    if (_isRun) {
        // A count is under way (two battles in quick succession): it goes on to the larger total
        // instead of a second count that the first one's end would cut short.
        _countTarget += earnedExp;
        return;
    }
    // A hidden record runs no sequences; it would wait for a count that never comes.
    if (!gameObject().ActiveInHierarchy()) return;
    _isRun = true;
    // The count aims at a total, not at the amount earned, because ScoreRun compares ExpirenceNow
    // with SumExpirMax, which is a running total too.
    StartCoroutine(ScoreRun(ExpirenceNow + earnedExp));
}

// Counts up by 0.8 per step and ends at the target or at the next level. From 0 towards 20 with a
// limit of 10, a span of 10 and a factor of 1.5, it stops at 10 with remainder 10, and the new
// limit is 25. The remainder goes to the perks menu, or straight into a new count when there is
// none.
platform::Co LordGlobal::ScoreRun(float ExpirenceAll) {
    _countTarget = ExpirenceAll;
    int flag = 0;
    float remainder = 0;
    _pm = scene().FindObjectOfType<PerksMenu>();
    for (;;) {
        if (!_isRun) {
            if (_pm) {
                _pm->ReturningHandling(flag, remainder);
            } else if (flag == 1) {
                // No perks menu to continue the count: the next level's count starts at once.
                CheckExpaMyLord(remainder);
            }
            co_return;
        }
        ExpirenceNow += 0.8f;
        // The last step may overshoot, so the count is set back to the exact target. This comes
        // before the level check, which may still turn the same step into a level gain.
        if (ExpirenceNow >= _countTarget) {
            ExpirenceNow = _countTarget;
            _isRun = false;
            flag = 0;
        }
        if (ExpirenceNow >= SumExpirMax) {
            const float oldSum = SumExpirMax;
            ExpirenceNow = oldSum;
            // Taken from the target rather than from the stepped value, so clamping to the limit
            // loses no experience.
            remainder = _countTarget - oldSum;
            ExpirenceMax = ExpirenceMax * coofIncrease;
            OldExpirenceMax = oldSum;
            SumExpirMax = oldSum + ExpirenceMax;
            ExpirenceLvl += 1;
            SetParametrs();
            if (_lm) _lm->PlayLevelUp();
            flag = 1;
            _isRun = false;
        }
        // OldExpirenceMax is the total at which this level began, so the second argument is the
        // progress within the level.
        if (_pm) _pm->UpdateScore(ExpirenceNow, ExpirenceNow - OldExpirenceMax);
        co_await platform::WaitSeconds{0.01f};
    }
}

// Starts a fresh display: the offer flag is cleared even without a menu, and emptied increment
// labels make RefreshLine sum from zero again.
void LordGlobal::ShowAllStats() {
    _isPerk = false;
    _pm = scene().FindObjectOfType<PerksMenu>();
    if (!_pm) return;
    for (size_t i = 0; i < _pm->StatsList.size(); ++i) {
        const StatLine& line = _pm->StatsList[i];
        if (line.Value) line.Value->text = Format2(ParamGetByIndex(static_cast<int>(i)));
        if (line.Increment) line.Increment->text.clear();
    }
}

void LordGlobal::RefreshLine(int inx, float modif) {
    if (!_isMenuStatDisplay) return;
    if (!_pm) _pm = scene().FindObjectOfType<PerksMenu>();
    if (!_pm || inx < 0 || inx >= static_cast<int>(_pm->StatsList.size())) return;
    const StatLine& line = _pm->StatsList[inx];
    if (line.Value) line.Value->text = Format2(ParamGetByIndex(inx));
    if (!line.Increment) return;
    float p = 0;
    // The label itself holds the running sum: "+0.25" followed by a raise of 0.10 becomes "+0.35".
    // An empty or unreadable label starts over with this raise alone.
    if (!line.Increment->text.empty() && ParseIncrement(line.Increment->text, p))
        line.Increment->text = "+" + Format2(modif + p);
    else
        line.Increment->text = "+" + Format2(modif);
}

// Adds a ready amount to a personal stat and shows it, whereas ApplyPerkKey looks the amount up
// and leaves the display alone. The range check also keeps StatField from returning null.
void LordGlobal::PerkWithButtonBoost(int inx, float boost) {
    if (inx < 0 || inx >= kPersonalStatCount) return;
    *StatField(inx) += boost;
    RefreshLine(inx, boost);
}

}  // namespace lords
