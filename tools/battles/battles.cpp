#include "battles.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "ai/ai.h"
#include "battle/deploy_box.h"
#include "battle/end_battle_menu.h"
#include "battle/morale.h"
#include "battle/move_arrow.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/tech_records.h"
#include "campaign/game_master.h"
#include "encounter/pre_battle_menu.h"
#include "frontend/game.h"
#include "lords/lord_master.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "tech/skill.h"
#include "tech/tech_data.h"

namespace battles {

namespace fs = std::filesystem;

namespace {

constexpr char kLetters[3] = {'i', 'a', 'c'};
// The lord's unit code and box index, after the three soldier types.
constexpr int kLord = 3;
// The enemy sends its lord once more than four of its soldiers stand and the battle is 3 s old.
constexpr int kLordAfterSoldiers = 4;
constexpr float kLordAfterSeconds = 3;
// One fixed step per frame, three battle steps per fixed step: the human side's policy looks at
// the field every 0.06 s of battle time.
constexpr float kFrameSeconds = platform::Scene::kFixedStep;
constexpr int kBattleSpeed = 3;
// The enemy's pacing: at most one soldier every 0.6 s (the human side's policies keep to it too).
constexpr float kPacingSeconds = 0.6f;
// Frames allowed between the end of the battle and the map coming back (results panel, summary).
constexpr int kCloseFrames = 60 * 60;

// A folder of its own for the game's save file, removed with the battle.
class ScratchFolder {
public:
    explicit ScratchFolder(uint64_t seed) {
        static std::atomic<int> serial{0};
        path_ = fs::temp_directory_path() / fmt::format("marchlands-battles-{}-{}-{:x}", ::getpid(), serial++, seed);
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Field {
    platform::Engine& engine;
    battle::TacticMaster& tm;
    std::vector<battle::BoxSettingTactic*> boxes;  // shown ones, by unit type, the lord last (null: none)
    std::vector<battle::Arrow*> arrows;            // by row
    float timer = 0;                               // the human side's own pacing
    double seconds = 0;                            // battle time since the start
    int pendingType = -1;                          // a choice waiting for its price

    battle::BoxSettingTactic* Box(int type) const {
        return type >= 0 && type < static_cast<int>(boxes.size()) ? boxes[type] : nullptr;
    }
    int Reserve(int type) const {
        const auto* b = Box(type);
        return b ? std::max(b->Value, 0) : 0;
    }
    int ReserveTotal() const { return Reserve(0) + Reserve(1) + Reserve(2) + Reserve(kLord); }
    int OnField() const { return battle::TacticMaster::SummArmy(tm.Counts().LevelAmountMyArmy); }
    bool RowFree(int row) const {
        return row >= 0 && row < static_cast<int>(arrows.size()) && arrows[row] && arrows[row]->IsShown() &&
               !arrows[row]->_isPause;
    }
    // A type drawn in proportion to the reserve (the lord is one of it, as in the enemy's draw).
    int RandomType() {
        const int n = ReserveTotal();
        if (n <= 0) return -1;
        int pick = engine.Rng().Range(0, n - 1);
        for (int t = 0; t <= kLord; ++t) {
            if (pick < Reserve(t)) return t;
            pick -= Reserve(t);
        }
        return -1;
    }
    // Sends one soldier of `type` into `row` through the box and the arrow; whether he went.
    bool Send(int type, int row) {
        auto* box = Box(type);
        if (!box || box->Value <= 0 || box->IsGlass || !RowFree(row)) return false;
        box->PressButton();
        const int before = OnField();
        arrows[row]->Press();
        return OnField() > before;
    }
    // A free row: `preferred` when free, else one drawn among the free ones; -1 when none is.
    int FreeRow(int preferred) {
        if (RowFree(preferred)) return preferred;
        std::vector<int> free;
        for (int r = 0; r < battle::kRowCount; ++r)
            if (RowFree(r)) free.push_back(r);
        if (free.empty()) return -1;
        return free[engine.Rng().Range(0, static_cast<int>(free.size()) - 1)];
    }
    bool Affordable(int type) const {
        const auto* b = Box(type);
        return b && b->Value > 0 && !b->IsGlass;
    }
};

// The enemy's rule of choosing a type and a row, played for the human side.
void StepMirror(Field& f) {
    auto& tm = f.tm;
    if (f.timer <= kPacingSeconds || f.ReserveTotal() <= 0) return;
    if (!tm.Parts().MyMoraleScrpt || tm.Parts().MyMoraleScrpt->MoraleVal < tm.Parts().EnemyMoraleThreshold) return;
    const auto& mine = tm.Counts().LevelAmountMyArmy;
    const auto& theirs = tm.Counts().LevelAmountEnemyArmy;
    int k = f.pendingType;
    if (k < 0 || f.Reserve(k) <= 0) {
        const int a = f.OnField();
        k = a > 3 ? f.RandomType() : (f.Reserve(0) > 0 ? 0 : f.RandomType());
    }
    // The lord, once enough of ours stand (the enemy's rule, its row as drawn below).
    const bool lordNow = f.OnField() > kLordAfterSoldiers && f.Reserve(kLord) > 0 && f.seconds > kLordAfterSeconds;
    int c = 0, best = -1;
    for (int j = 0; j < battle::kRowCount; ++j) {
        const int d = theirs[j] - mine[j];
        if (d > 0 && d > c) {
            best = j;
            c = 2 * theirs[j] - mine[j];
        }
    }
    int row;
    if (c <= 0) {
        row = f.engine.Rng().Range(0, battle::kRowCount - 1);
    } else {
        row = best;
        if (f.RowFree(best) && mine[best] >= 1 && f.Reserve(1) > 0) k = 1;
    }
    if (lordNow) k = kLord;
    // A human soldier can only go when his price is covered: the choice waits for it.
    f.pendingType = k;
    if (!f.Affordable(k)) return;
    row = f.FreeRow(row);
    if (row < 0) return;
    if (f.Send(k, row)) {
        f.pendingType = -1;
        f.timer = 0;
    }
}

// As soon as the morale covers the next soldier: the type whose share of the soldiers sent so far
// lags most behind its share of the army (melee before archers on a tie); melee into the row
// where the enemy has most soldiers over ours (the middle row first on a tie), archers into a row
// where one of our melee soldiers already stands, else as melee.
// `block` plays it as a player holding a line: melee first while three or fewer of ours stand,
// archers only behind a row our melee holds (else a melee soldier goes), and the army's blocker
// (infantry, or cavalry in an army without infantry) goes into the row of the enemy soldier who
// has come nearest our side where ours do not outnumber them.
void StepLine(Field& f, const int (&army)[3], int (&sent)[3], bool block = false) {
    auto& tm = f.tm;
    if (f.timer <= kPacingSeconds || f.ReserveTotal() <= 0) return;
    int k = -1;
    double worst = 0;
    const int total = army[0] + army[1] + army[2];
    const int sentTotal = sent[0] + sent[1] + sent[2];
    for (int t : {0, 2, 1}) {
        if (f.Reserve(t) <= 0) continue;
        const double lag = static_cast<double>(army[t]) / total * (sentTotal + 1) - sent[t];
        if (k < 0 || lag > worst) {
            k = t;
            worst = lag;
        }
    }
    const auto& mineRows = tm.Counts().LevelAmountMyArmy;
    if (block) {
        // A screen of melee first; archers only behind a row our melee already holds.
        bool held = false;
        for (int r = 0; r < battle::kRowCount; ++r)
            if (mineRows[r] > 0 && f.RowFree(r)) held = true;
        const int melee = f.Reserve(0) > 0 ? 0 : (f.Reserve(2) > 0 ? 2 : -1);
        if (melee >= 0 && (f.OnField() <= 3 || (k == 1 && !held))) k = melee;
    }
    // The lord by the enemy's rule, or when nobody else is left.
    if (f.Reserve(kLord) > 0 && (k < 0 || (f.OnField() > kLordAfterSoldiers && f.seconds > kLordAfterSeconds)))
        k = kLord;
    if (k < 0 || !f.Affordable(k)) return;
    static constexpr int kOrder[battle::kRowCount] = {2, 1, 3, 0, 4};
    int row = -1, score = -1000;
    if (block && k == (army[0] > 0 ? 0 : 2)) {
        float nearest = -1e9f;
        for (const auto& [r, list] : tm.Counts().EnemyObjOnLevelDict) {
            if (!f.RowFree(r) || mineRows[r] > tm.Counts().LevelAmountEnemyArmy[r]) continue;
            for (auto* o : list)
                if (o && !o->IsDestroyed() && o->Position().x > nearest) {
                    nearest = o->Position().x;
                    row = r;
                }
        }
        if (row >= 0) score = 1000;
    }
    for (int r : kOrder) {
        if (!f.RowFree(r)) continue;
        int s = tm.Counts().LevelAmountEnemyArmy[r] - tm.Counts().LevelAmountMyArmy[r];
        if (k == 1) s = tm.Counts().LevelAmountMyArmy[r] > 0 ? 100 + s : s;
        if (s > score) {
            score = s;
            row = r;
        }
    }
    if (row < 0) return;
    if (f.Send(k, row)) {
        ++sent[k];
        f.timer = 0;
    }
}

// The next soldier only once none of ours stands on the field: into the row of the enemy soldier
// nearest our side, else the middle row.
void StepOneByOne(Field& f) {
    auto& tm = f.tm;
    if (f.OnField() > 0 || f.ReserveTotal() <= 0) return;
    int k = -1;
    for (int t = 0; t <= kLord && k < 0; ++t)
        if (f.Reserve(t) > 0) k = t;
    if (!f.Affordable(k)) return;
    int row = battle::kRowCount / 2;
    float nearest = -1e9f;
    for (const auto& [r, list] : tm.Counts().EnemyObjOnLevelDict)
        for (auto* o : list)
            if (o && !o->IsDestroyed() && o->Position().x > nearest) {
                nearest = o->Position().x;
                row = r;
            }
    row = f.FreeRow(row);
    if (row >= 0) f.Send(k, row);
}

}  // namespace

int Army::Value(const std::vector<int>& prices) const {
    int v = 0;
    for (int t = 0; t < 3; ++t) v += count[t] * (t < static_cast<int>(prices.size()) ? prices[t] : 0);
    return v;
}

std::vector<int> Army::UnitsList() const {
    std::vector<int> list;
    for (int t = 0; t < 3; ++t) list.insert(list.end(), count[t], t);
    return list;
}

std::string Army::Text() const {
    std::string s;
    for (int t = 0; t < 3; ++t)
        if (count[t] > 0) s += (s.empty() ? "" : "+") + std::to_string(count[t]) + kLetters[t];
    return s.empty() ? "0" : s;
}

Army ParseArmy(const std::string& text) {
    Army a;
    size_t i = 0;
    auto fail = [&] { throw std::invalid_argument("an army is written like 20i, 8c or 6i+7a+3c, not \"" + text + "\""); };
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j == i || j >= text.size() || j - i > 4) fail();
        const int n = std::stoi(text.substr(i, j - i));
        const char* at = std::find(kLetters, kLetters + 3, text[j]);
        if (at == kLetters + 3) fail();
        a.count[at - kLetters] += n;
        i = j + 1;
        if (i < text.size()) {
            if (text[i] != '+') fail();
            ++i;
            if (i == text.size()) fail();
        }
    }
    if (a.Soldiers() == 0 || a.Soldiers() > 500) fail();
    return a;
}

Interval Wilson(int k, int n) {
    if (n <= 0) return {0, 1};
    const double z = 1.959964, p = static_cast<double>(k) / n;
    const double d = 1 + z * z / n;
    const double c = (p + z * z / (2.0 * n)) / d;
    const double h = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / d;
    return {std::max(0.0, c - h), std::min(1.0, c + h)};
}

namespace {

// A new campaign on the headless backend, the computer players passive, past the first battle's
// tutorial, both sides' studies applied.
struct Stage {
    ScratchFolder scratch;
    std::unique_ptr<platform::Engine> engine;
    campaign::GameMaster* gm = nullptr;
    campaign::BattleMenu* menu = nullptr;
    battle::TacticMaster* tm = nullptr;
    tech::SkillManager* sm = nullptr;

    explicit Stage(const Setup& s) : scratch(s.seed) {
        const float height = 1080;
        auto backend = std::make_unique<platform::HeadlessBackend>(
            platform::Vec2{std::round(height * s.aspect), height}, kFrameSeconds);
        engine = std::make_unique<platform::Engine>(std::move(backend), s.seed, scratch.path(), s.assets);
        engine->SetLogQuiet(true);
        try {
            frontend::StartCampaign(*engine, s.map, 1);
        } catch (const std::exception& e) {
            throw DataError(e.what());
        }
        engine->Frame();
        platform::Scene& scene = *engine->CurrentScene();
        gm = scene.FindObjectOfType<campaign::GameMaster>();
        auto* ai = scene.FindObjectOfType<ai::AI>(true);
        menu = scene.FindObjectOfType<campaign::BattleMenu>(true);
        tm = scene.FindObjectOfType<battle::TacticMaster>(true);
        sm = scene.FindObjectOfType<tech::SkillManager>(true);
        if (!gm || !ai || !menu || !tm || !sm) throw DataError("the campaign scene has no battle to fight");
        if (gm->IsTutorial) gm->CloseTutorial();
        ai->Passive = true;
        // Past the first battle's tutorial.
        sm->ScriptableObjList[1]->NumBattles = 1;
        // Both sides' studies: the head of the computer players' queue, applied as a computer
        // player's turn applies it (to the record of the player whose turn it is).
        if (s.tech > static_cast<int>(sm->QueueAISkill.size()))
            throw DataError(fmt::format("the skill queue holds {} skills, not {}", sm->QueueAISkill.size(), s.tech));
        const int turnOf = gm->Player;
        for (int player : {1, 2}) {
            gm->Player = player;
            for (int i = 0; i < s.tech; ++i)
                if (sm->QueueAISkill[i]) sm->QueueAISkill[i]->InstatiateSkill();
        }
        gm->Player = turnOf;
    }
};

}  // namespace

std::vector<int> Prices(const fs::path& assets, int tech) {
    Setup s;
    s.assets = assets;
    s.tech = tech;
    Stage stage(s);
    const tech::SkillArr* rec = campaign::TechRecordOf(stage.sm, 1);
    if (!rec) throw DataError("the campaign has no record of player 1");
    return rec->CostWarrior;
}

Outcome Fight(const Setup& s) {
    Stage stage(s);
    platform::Engine& engine = *stage.engine;
    platform::Scene& scene = *engine.CurrentScene();
    campaign::BattleMenu* menu = stage.menu;
    battle::TacticMaster* tm = stage.tm;

    campaign::Army* mine = nullptr;
    campaign::Army* enemy = nullptr;
    for (auto* a : scene.FindObjectsOfType<campaign::Army>()) {
        if (a->PlayerOwn == 1 && !mine) mine = a;
        if (a->PlayerOwn == 2 && !enemy) enemy = a;
    }
    if (!mine || !enemy) throw DataError("the map has no army of player 1 or player 2");
    mine->UnitsList = s.human.UnitsList();
    enemy->UnitsList = s.enemy.UnitsList();
    if (s.lords) {
        // A new lord for each army, as recruiting one gives him (his first raises and perk).
        auto* roster = scene.FindObjectOfType<lords::LordMaster>(true);
        if (!roster) throw DataError("the campaign scene has no lord roster");
        for (auto [army, player] : {std::pair{mine, 1}, std::pair{enemy, 2}}) {
            roster->CreateLord(*army, player);
            army->UnitsList.push_back(kLord);
        }
    }
    mine->UpdateArmyStrenght();
    enemy->UpdateArmyStrenght();
    engine.Frame();

    Outcome out;
    campaign::Army* attack = s.humanAttacks ? mine : enemy;
    campaign::Army* defence = s.humanAttacks ? enemy : mine;
    menu->OpenEncounter(attack, defence);
    const campaign::AutoPrediction forecast = menu->Forecast();
    out.forecastHuman = forecast.attackerWins == s.humanAttacks;
    menu->ManualBattle();
    if (tm->Phase != battle::BattlePhase::Fought) throw DataError("the battle did not open");
    tm->SetBattleSpeed(kBattleSpeed);
    auto territory = tm->Hooks().MakeTerritoryVal;
    tm->EditHooks().MakeTerritoryVal = [&out, territory](int v) {
        (v > 0 ? out.humanCrossings : out.enemyCrossings) += 1;
        if (territory) territory(v);
    };

    Field f{engine, *tm, {}, {}};
    f.boxes.assign(kLord + 1, nullptr);
    for (auto* o : tm->Parts().ListBox)
        if (auto* b = o ? o->GetComponent<battle::BoxSettingTactic>() : nullptr)
            if (o->ActiveSelf() && b->Index >= 0 && b->Index <= kLord) f.boxes[b->Index] = b;
    f.arrows.assign(battle::kRowCount, nullptr);
    for (auto* a : scene.FindObjectsOfType<battle::Arrow>())
        if (a->Inx >= 0 && a->Inx < battle::kRowCount) f.arrows[a->Inx] = a;
    int sent[3] = {0, 0, 0};

    const double start = tm->BattleTime();
    double last = start;
    while (!tm->IsEndBattle) {
        const double now = tm->BattleTime();
        if (now - start > s.maxSeconds) break;
        f.timer += static_cast<float>(now - last);
        f.seconds = now - start;
        last = now;
        switch (s.policy) {
        case Policy::Mirror: StepMirror(f); break;
        case Policy::Line: StepLine(f, s.human.count, sent); break;
        case Policy::OneByOne: StepOneByOne(f); break;
        case Policy::Block: StepLine(f, s.human.count, sent, true); break;
        }
        engine.Frame();
        out.humanLord = out.humanLord || tm->Lords().IsMyLordOnField;
        out.enemyLord = out.enemyLord || tm->Lords().IsEnemyLordOnField;
    }
    out.seconds = static_cast<float>(tm->BattleTime() - start);
    if (!tm->IsEndBattle) {
        out.humanLeft = static_cast<int>(mine->UnitsList.size());
        out.enemyLeft = static_cast<int>(enemy->UnitsList.size());
        return out;
    }
    out.cause = tm->Parts().TextCasusEndBattle ? tm->Parts().TextCasusEndBattle->text : "";
    const bool humanLost = mine->UnitsList.empty();
    out.winner = humanLost ? 2 : 1;
    // The closing sequence and the results panel, back to the map; the winner's soldiers may
    // still fall in the closing seconds.
    auto* results = scene.FindObjectOfType<battle::EndBattleMenu>(true);
    platform::ObjectRef<campaign::Army> myRef(mine), enemyRef(enemy);
    for (int i = 0; i < kCloseFrames && menu->IsPending(); ++i) {
        if (results && results->IsShown()) results->PressOkButton();
        engine.Frame();
    }
    out.humanLeft = myRef ? static_cast<int>(myRef->UnitsList.size()) : 0;
    out.enemyLeft = enemyRef ? static_cast<int>(enemyRef->UnitsList.size()) : 0;
    return out;
}

}  // namespace battles
