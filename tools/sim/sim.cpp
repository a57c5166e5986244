#include "sim.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>

#include <fmt/format.h>

#include "ai/ai.h"
#include "battle/end_battle_menu.h"
#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/province.h"
#include "encounter/pre_battle_menu.h"
#include "frontend/game.h"
#include "lords/lord_global.h"
#include "lords/perks_menu.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "tech/skill.h"

namespace sim {

namespace fs = std::filesystem;
using campaign::Army;
using campaign::GameMaster;
using campaign::Province;

namespace {

// Simulated time per frame: seven and a half fixed steps (the engine runs at most eight a frame),
// so a computer turn of 0.72 s takes five frames.
constexpr float kFrameSeconds = 0.15f;
// A computer turn that has not passed after this many frames (simulated minutes) is stuck.
constexpr int kStuckFrames = 3000;
// Limits how many encounters in a row may hold the end of player 1's turn before the turn is
// reported as stuck.
constexpr int kMaxHeldEnds = 16;
// The entry in an army's UnitsList that stands for its lord; Check pairs it with the army's
// LordGlobal.
constexpr int kLordCode = 3;

// One step of SplitMix64. Different inputs always give different outputs, and neighbouring inputs
// give unrelated ones. The unsigned arithmetic is meant to wrap around.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Clamping comes first so that each channel fits two hex digits: (1, 0.5, 0) gives #ff8000, as
// 127.5 rounds to 128.
std::string Hex(const platform::Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return fmt::format("#{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b));
}

// A folder of its own for the game's data files (the save file), removed with the game.
class ScratchFolder {
public:
    explicit ScratchFolder(int game, uint64_t seed) {
        // In memory where there is such a folder: the save written every round is synced to its
        // disk, which on a busy disk costs more than the whole round.
        std::error_code ec;
        const fs::path shm = "/dev/shm";
        const fs::path base = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
        path_ = base / fmt::format("marchlands-sim-{}-{}-{:x}", ::getpid(), game, seed);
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

class Game {
public:
    Game(const GameSettings& s, int game) : settings_(s), game_(game), seed_(GameSeed(s.seed, game)), scratch_(game, seed_) {
        auto backend = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1280, 720}, kFrameSeconds, s.audio);
        backend->SetDrawListsRead(false);  // nobody looks at the frames
        engine_ = std::make_unique<platform::Engine>(std::move(backend), seed_, scratch_.path(), s.assets);
        engine_->SetLogQuiet(true);
        try {
            frontend::StartCampaign(*engine_, s.map, ColorOfGame(s, game), false, false, static_cast<int>(s.difficulty));
        } catch (const std::exception& e) {
            throw DataError(e.what());
        }
        engine_->Frame();  // start-up of the scene
        gm_ = Scene().FindObjectOfType<GameMaster>();
        ai_ = Scene().FindObjectOfType<ai::AI>(true);
        if (!gm_ || !ai_) throw DataError("the campaign scene has no campaign controller or computer player driver");
        // A new campaign opens with the tutorial, which holds the turn until it is closed.
        if (gm_->IsTutorial) gm_->CloseTutorial();
        players_ = gm_->PlayerCount();
        ai_->HardPlayers = s.hardSeats;
        won_.assign(players_ + 1, 0);
        lost_.assign(players_ + 1, 0);
        result_.game = game;
        result_.seed = seed_;
        result_.color = ColorOfGame(s, game);
        for (int p = 0; p <= players_; ++p) result_.homeOf.push_back(p ? HomeOf(p, result_.color) : 0);
        for (auto* v : {&result_.outAt, &result_.homeAttackedAt}) v->assign(players_ + 1, -1);
        for (auto* v : {&result_.decisionTurns, &result_.hoardTurns, &result_.longestHoard}) v->assign(players_ + 1, 0);
        hoardRun_.assign(players_ + 1, 0);
        home_.assign(players_ + 1, nullptr);
        for (auto* a : Scene().FindObjectsOfType<Army>())
            if (a->PlayerOwn >= 1 && a->PlayerOwn <= players_ && !home_[a->PlayerOwn]) home_[a->PlayerOwn] = a->MyProvince;
        for (const auto& c : gm_->PlayerColor) result_.colors.push_back(Hex(c));
        for (auto* p : Scene().FindObjectsOfType<Province>()) totalIncome_ += std::max(p->MoneyIncome, 0);
        lastMoney_ = gm_->PlayerMoneyList;
    }

    // The limit is tested between cycles only, so a cycle that has begun is played to its end. The
    // starting scene is checked before the first move.
    GameResult Play(const TurnHook& onTurn) {
        if (settings_.check) Check();
        while (gm_->NumTurn < settings_.turns) {
            PlayHumanTurn();
            PlayComputerTurns();
            Record();
            if (onTurn) onTurn(Scene());
            if (int w = SoleOwner()) {
                result_.winner = w;
                break;
            }
        }
        result_.turns = gm_->NumTurn;
        result_.humanWon = humanWon_;
        return std::move(result_);
    }

private:
    platform::Scene& Scene() { return *engine_->CurrentScene(); }

    [[noreturn]] void Fail(const std::string& what) {
        throw CheckFailure(fmt::format("game {} turn {} player {}: {}", game_, gm_->NumTurn, gm_->Player, what));
    }

    void PlayHumanTurn() {
        if (settings_.human == Human::Ai) {
            Observe([&] { ai_->StartAI(1); });
            NoteDecisions(1);
            Observe([&] { ai_->PassTurn(); });
        } else {
            Observe([&] { gm_->EndTurn(); });
        }
        // An encounter that opened at the end of the turn holds it; once resolved the turn carries
        // on by itself in the frame after the map is back (one more frame lets the armies the
        // next player raised in it take their places).
        bool resolved = false;
        for (int i = 0; i < kMaxHeldEnds && gm_->Player == 1 && ResolveEncounters(); ++i) {
            resolved = true;
            if (gm_->Player == 1) Observe([&] { engine_->Frame(); });
        }
        if (resolved) Observe([&] { engine_->Frame(); });
        // The campaign's game over in the encounter drops the end of turn it held (the player
        // sees the end screen); here the turn passes all the same.
        if (gm_->Player == 1 && gm_->IsGameOver) {
            PlayOnAfterGameOver();
            Observe([&] { gm_->EndTurn(); });
            ++result_.turnsPassedAfterGameOver;
        }
        if (gm_->Player == 1) Fail("the human player's turn did not pass (" + WhyHeld() + ")");
        AfterTurn();
    }

    // Encounters with player 1 open the pre-battle menu: the simulated player takes the automatic
    // resolution and confirms its results. Whether there was one.
    bool ResolveEncounters() {
        auto* menu = Scene().FindObjectOfType<campaign::BattleMenu>(true);
        if (!menu || !menu->IsPending()) return false;
        auto* results = Scene().FindObjectOfType<battle::EndBattleMenu>(true);
        auto* perks = Scene().FindObjectOfType<lords::PerksMenu>(true);
        Observe([&] {
            for (int frames = 0; menu->IsPending(); ++frames) {
                if (frames > kStuckFrames) Fail("an encounter with player 1 did not end");
                if (menu->IsOpen())
                    menu->AutoBattleButton();
                else if (results && results->IsShown())
                    results->PressOkButton();
                else if (perks && perks->IsOpen())
                    TakePerksAndLeave(*perks);
                engine_->Frame();
            }
        });
        PlayOnAfterGameOver();
        return true;
    }

    // The perks menu after a battle player 1's lord lived through: the first offer shown is taken
    // while one waits, then OK.
    void TakePerksAndLeave(lords::PerksMenu& perks) {
        if (!perksOpen_) ++result_.perksMenus;
        perksOpen_ = true;
        if (perks._isPerkActive) {
            for (lords::Perk* p : perks.PerkList)
                if (p && p->gameObject().ActiveInHierarchy()) {
                    p->PressButton();
                    return;
                }
        }
        perks.PerksPressOk();
        perksOpen_ = perks.IsOpen();
    }

    // A computer-played seat has just decided its turn: whether it hoarded (it could pay its
    // cheapest unit and bought nothing).
    void NoteDecisions(int player) {
        if (player < 1 || player > players_ || CountProvinces(player) == 0) return;
        if (player == 1 && settings_.human != Human::Ai) return;
        ++result_.decisionTurns[player];
        const tech::SkillArr* record = gm_->TechRecord(player);
        int cheapest = -1;
        if (record)
            for (int type = 0; type < 3 && type < static_cast<int>(record->CostWarrior.size()); ++type)
                if (cheapest < 0 || record->CostWarrior[type] < cheapest) cheapest = record->CostWarrior[type];
        const int money = player < static_cast<int>(gm_->PlayerMoneyList.size()) ? gm_->PlayerMoneyList[player] : 0;
        if (cheapest >= 0 && ai_->BoughtThisTurn == 0 && money >= cheapest) {
            ++result_.hoardTurns[player];
            result_.longestHoard[player] = std::max(result_.longestHoard[player], ++hoardRun_[player]);
        } else {
            hoardRun_[player] = 0;
        }
    }

    // Frames until the turn comes back to player 1, checking after every player's turn.
    void PlayComputerTurns() {
        int player = gm_->Player;
        NoteDecisions(player);
        for (int frames = 0; gm_->Player != 1; ++frames) {
            if (frames > kStuckFrames) Fail("the turn did not pass (" + WhyHeld() + ")");
            ResolveEncounters();
            Observe([&] { engine_->Frame(); });
            PlayOnAfterGameOver();
            if (gm_->Player != player) {
                player = gm_->Player;
                frames = 0;
                AfterTurn();
                if (player != 1) NoteDecisions(player);
            }
        }
    }

    // What holds a computer turn that does not pass.
    std::string WhyHeld() {
        // Serves only the text of a failure. Every reason found is listed, since several can hold
        // a turn at once.
        std::vector<std::string> why;
        if (!ai_->IsEndAIMove) why.push_back("its decisions are not taken");
        if (ai_->IsBattleWithPlayer) why.push_back("a battle with the human player is pending");
        if (gm_->IsTutorial) why.push_back("the tutorial is open");
        for (auto* a : Scene().FindObjectsOfType<Army>())
            if (a->IsMove && !a->IsDead())
                why.push_back(fmt::format("army \"{}\" marches from {} to ({:.2f}, {:.2f})", a->gameObject().name,
                                          a->MyProvince ? std::string(a->MyProvince->gameObject().name) : std::string("nowhere"),
                                          a->PointDest.x, a->PointDest.y));
        std::string text;
        for (const auto& w : why) text += (text.empty() ? "" : "; ") + w;
        return text.empty() ? "nothing visible holds it" : text;
    }

    // The campaign's game over (at the end of a turn, or after an encounter in the middle of one)
    // holds the computer turns for good; here they play on.
    void PlayOnAfterGameOver() {
        // The outcome is recorded the first time only: player 1 won if any province is still
        // theirs, otherwise this turn is noted as the defeat. The battle flag is cleared on every
        // call, because it would keep holding the computer turns.
        if (!gm_->IsGameOver) return;
        if (!gameOverSeen_) {
            gameOverSeen_ = true;
            humanWon_ = CountProvinces(1) > 0;
            if (!humanWon_) result_.humanDefeatedAt = gm_->NumTurn;
        }
        if (ai_->IsBattleWithPlayer) ai_->OffIsBattleBool();
    }

    void AfterTurn() {
        PlayOnAfterGameOver();
        // A home taken without a battle was attacked too.
        for (int p = 1; p <= players_; ++p)
            if (home_[p] && home_[p]->PlayerOwn != p && result_.homeAttackedAt[p] < 0)
                result_.homeAttackedAt[p] = gm_->NumTurn + 1;
        if (settings_.check) Check();
    }

    int CountProvinces(int player) {
        int n = 0;
        for (auto* p : Scene().FindObjectsOfType<Province>())
            if (p->PlayerOwn == player) ++n;
        return n;
    }

    // The one player who holds provinces, when only one does.
    int SoleOwner() {
        // Provinces without an owner are left out: owners 2, 2 and 0 make player 2 the sole owner,
        // while 1 and 2 give 0, as does a map where nobody owns anything.
        std::set<int> owners;
        for (auto* p : Scene().FindObjectsOfType<Province>())
            if (p->PlayerOwn > 0) owners.insert(p->PlayerOwn);
        return owners.size() == 1 ? *owners.begin() : 0;
    }

    // --- Battles: an army that vanished where an army of another owner now stands lost a battle
    // to it; one that vanished into an army of its own owner merged.
    struct Seen {
        // The army is kept by id because its object may be destroyed during the step. The province
        // is kept as a pointer, so it has to outlive the step.
        uint64_t id;
        int owner;
        Province* at;  // where it stands, or the province it marches to
    };
    Province* Destination(const Army& a) {
        if (!a.IsMove && a.MyProvince) return a.MyProvince;
        if (!a.IsMove) {
            // An attacker waiting on the pre-battle menu stands in no province's list.
            const platform::Vec2 at = (a.Center ? a.Center : &a.gameObject())->Position().xy();
            for (auto* col : engine_->Physics().OverlapCircleAll(at, Army::kLookupRadius))
                if (auto* p = col->gameObject().GetComponent<Province>()) return p;
            return nullptr;
        }
        for (auto* p : Scene().FindObjectsOfType<Province>())
            if (p->CenterPosition().xy() == a.PointDest) return p;
        return a.MyProvince;
    }
    template <class Fn>
    void Observe(Fn&& fn) {
        seen_.clear();
        for (auto* a : Scene().FindObjectsOfType<Army>())
            if (!a->IsDead()) seen_.push_back({a->gameObject().Id(), a->PlayerOwn, Destination(*a)});
        fn();
        for (const auto& s : seen_) {
            auto* obj = Scene().FindById(s.id);
            auto* a = obj ? obj->GetComponent<Army>() : nullptr;
            if (a && !a->IsDead()) continue;
            const Army* standing = nullptr;
            if (s.at)
                for (auto* b : s.at->ArmyList)
                    if (b && !b->IsDead()) {
                        standing = b;
                        break;
                    }
            if (standing && standing->PlayerOwn == s.owner) continue;  // merged
            // A battle in a home province: that home was attacked.
            for (int p = 1; p <= players_; ++p)
                if (s.at && s.at == home_[p] && result_.homeAttackedAt[p] < 0) result_.homeAttackedAt[p] = gm_->NumTurn + 1;
            if (s.owner >= 0 && s.owner <= players_) ++lost_[s.owner];
            if (standing && standing->PlayerOwn >= 0 && standing->PlayerOwn <= players_) ++won_[standing->PlayerOwn];
        }
    }

    void Record() {
        const auto armies = Scene().FindObjectsOfType<Army>();
        const auto provinces = Scene().FindObjectsOfType<Province>();
        std::vector<TurnRow> rows(players_ + 1);
        for (int p = 1; p <= players_; ++p) {
            TurnRow& r = rows[p];
            r.game = game_;
            r.seed = seed_;
            r.turn = gm_->NumTurn;
            r.player = p;
            r.treasury = p < static_cast<int>(gm_->PlayerMoneyList.size()) ? gm_->PlayerMoneyList[p] : 0;
            tech::SkillArr* record = gm_->TechRecord(p);
            r.techLevel = record ? record->TechLevel : 0;
            r.battlesWon = won_[p];
            r.battlesLost = lost_[p];
        }
        int unowned = 0;
        for (auto* p : provinces) {
            if (p->PlayerOwn >= 1 && p->PlayerOwn <= players_)
                ++rows[p->PlayerOwn].provinces;
            else
                ++unowned;
        }
        int liveArmies = 0, liveSoldiers = 0, liveLords = 0;
        for (auto* a : armies) {
            if (a->IsDead()) continue;
            ++liveArmies;
            liveSoldiers += static_cast<int>(a->UnitsList.size());
            if (a->LordGlobal) ++liveLords;
            if (a->PlayerOwn < 1 || a->PlayerOwn > players_) continue;
            TurnRow& r = rows[a->PlayerOwn];
            ++r.armies;
            r.soldiers += static_cast<int>(a->UnitsList.size());
            if (a->LordGlobal) ++r.lords;
        }
        if (settings_.check) {
            // The rows add up to the scene they were read from.
            int sumProv = unowned, sumArmies = 0, sumSoldiers = 0, sumLords = 0;
            for (int p = 1; p <= players_; ++p) {
                sumProv += rows[p].provinces;
                sumArmies += rows[p].armies;
                sumSoldiers += rows[p].soldiers;
                sumLords += rows[p].lords;
                const int before = p < static_cast<int>(lastMoney_.size()) ? lastMoney_[p] : 0;
                if (rows[p].treasury - before > totalIncome_)
                    Fail(fmt::format("the treasury of player {} grew by {} in one turn, more than the whole map pays ({})",
                                     p, rows[p].treasury - before, totalIncome_));
            }
            if (sumProv != static_cast<int>(provinces.size()))
                Fail("the rows count " + std::to_string(sumProv) + " provinces of " + std::to_string(provinces.size()));
            if (sumArmies != liveArmies || sumSoldiers != liveSoldiers || sumLords != liveLords)
                Fail(fmt::format("the rows count {} armies, {} soldiers, {} lords; the map holds {}, {}, {}", sumArmies,
                                 sumSoldiers, sumLords, liveArmies, liveSoldiers, liveLords));
            lastMoney_ = gm_->PlayerMoneyList;
        }
        for (int p = 1; p <= players_; ++p) {
            if (rows[p].provinces == 0 && result_.outAt[p] < 0) result_.outAt[p] = gm_->NumTurn;
            result_.rows.push_back(rows[p]);
        }
    }

    // --- Invariants of the scene.
    void Check() {
        platform::Scene& s = Scene();
        const auto provinces = s.FindObjectsOfType<Province>();
        const auto allArmies = s.FindObjectsOfType<Army>(true);
        const std::set<const Army*> live(allArmies.begin(), allArmies.end());
        const auto allLords = s.FindObjectsOfType<lords::LordGlobal>(true);
        const std::set<const lords::LordGlobal*> liveLords(allLords.begin(), allLords.end());
        auto name = [](const platform::Component* c) { return "\"" + c->gameObject().name + "\""; };

        if (static_cast<int>(gm_->PlayerMoneyList.size()) < players_ + 1)
            Fail("the treasury list is shorter than the players");
        std::map<const Army*, int> listings;
        for (auto* p : provinces) {
            for (auto* a : p->ArmyList) {
                if (!a || !live.count(a) || a->IsDead()) Fail("province " + name(p) + " lists a destroyed army");
                ++listings[a];
                if (a->PlayerOwn != p->PlayerOwn)
                    Fail(fmt::format("province {} of player {} holds army {} of player {}", name(p), p->PlayerOwn,
                                     name(a), a->PlayerOwn));
            }
        }
        int armiesWithLords = 0;
        for (auto* a : allArmies) {
            if (a->IsDead()) continue;
            const int listed = listings.count(a) ? listings[a] : 0;
            if (listed != 1) Fail(fmt::format("army {} is listed by {} provinces", name(a), listed));
            if (!a->MyProvince || std::find(a->MyProvince->ArmyList.begin(), a->MyProvince->ArmyList.end(), a) ==
                                      a->MyProvince->ArmyList.end())
                Fail("army " + name(a) + " is not in the army list of its own province");
            // The next player's marches have begun; the armies that stand are where they are listed.
            const platform::Vec2 at = (a->Center ? a->Center : &a->gameObject())->Position().xy();
            Province* under = a->IsMove ? a->MyProvince : nullptr;
            if (!a->IsMove)
                for (auto* col : engine_->Physics().OverlapCircleAll(at, Army::kLookupRadius))
                    if ((under = col->gameObject().GetComponent<Province>())) break;
            if (under != a->MyProvince)
                Fail("army " + name(a) + " stands on " + (under ? name(under) : std::string("no province")) +
                     " but is listed in " + name(a->MyProvince));
            const auto lordEntries = std::count(a->UnitsList.begin(), a->UnitsList.end(), kLordCode);
            if (lordEntries > 1) Fail(fmt::format("army {} holds {} lord entries", name(a), lordEntries));
            if ((a->LordGlobal != nullptr) != (lordEntries == 1))
                Fail(fmt::format("army {} holds {} lord entries and {} lord record", name(a), lordEntries,
                                 a->LordGlobal ? "a" : "no"));
            if (a->LordGlobal) {
                ++armiesWithLords;
                if (!liveLords.count(a->LordGlobal)) Fail("army " + name(a) + " holds a destroyed lord record");
            }
        }
        if (armiesWithLords != static_cast<int>(allLords.size()))
            Fail(fmt::format("{} lord records exist for {} armies with lords", allLords.size(), armiesWithLords));
        if (gm_->Selection().CurrentArmy && !live.count(gm_->Selection().CurrentArmy)) Fail("the selected army is destroyed");
        for (auto* a : ai_->ArmyActive)
            if (!live.count(a)) Fail("the computer player's list of movers holds a destroyed army");
    }

    GameSettings settings_;
    int game_;
    uint64_t seed_;
    ScratchFolder scratch_;
    std::unique_ptr<platform::Engine> engine_;
    GameMaster* gm_ = nullptr;
    ai::AI* ai_ = nullptr;
    int players_ = 0;
    int totalIncome_ = 0;
    std::vector<int> won_, lost_;
    std::vector<int> lastMoney_;
    std::vector<Seen> seen_;
    std::vector<Province*> home_;  // per player: the province its army started in
    std::vector<int> hoardRun_;
    bool perksOpen_ = false;  // the perks menu was open at the last look
    bool gameOverSeen_ = false, humanWon_ = false;
    GameResult result_;
};

}  // namespace

// The run's seed is mixed before the game number is added. Without that, seed 7 with game 1 and
// seed 8 with game 0 would both start from 8 and play the same game. The result does not depend on
// which thread plays the game or when.
uint64_t GameSeed(uint64_t runSeed, int game) { return SplitMix(SplitMix(runSeed) + static_cast<uint64_t>(game)); }

GameResult PlayGame(const GameSettings& settings, int game, const TurnHook& onTurn) {
    // The Game is a temporary, so its engine and its folder are gone when the result is returned.
    return Game(settings, game).Play(onTurn);
}

int HomeOf(int player, int color) {
    if (player == 1) return color;
    if (player == color) return 1;
    return player;
}

int ColorOfGame(const GameSettings& settings, int game) {
    constexpr int kHomes = 5;
    return settings.color > 0 ? settings.color : 1 + game % kHomes;
}

std::string CsvHeader() {
    return "game,seed,turn,player,treasury,provinces,armies,soldiers,tech_level,lords,battles_won,battles_lost\n";
}

std::string CsvLine(const TurnRow& r) {
    return fmt::format("{},{},{},{},{},{},{},{},{},{},{},{}\n", r.game, r.seed, r.turn, r.player, r.treasury, r.provinces,
                       r.armies, r.soldiers, r.techLevel, r.lords, r.battlesWon, r.battlesLost);
}

bool OrderedWriter::Add(GameResult r, std::vector<GameResult>& kept) {
    std::lock_guard lock(m_);
    const int game = r.game;
    pending_.emplace(game, std::move(r));
    return Flush(kept, false);
}

bool OrderedWriter::FlushAll(std::vector<GameResult>& kept) {
    std::lock_guard lock(m_);
    return Flush(kept, true);
}

bool OrderedWriter::Flush(std::vector<GameResult>& kept, bool all) {
    while (!pending_.empty() && (all || pending_.begin()->first == next_)) {
        GameResult r = std::move(pending_.begin()->second);
        pending_.erase(pending_.begin());
        std::string text;
        for (const auto& row : r.rows) text += CsvLine(row);
        csv_ << text << std::flush;
        summary_ << SummaryLine(r) << "\n" << std::flush;
        r.rows.clear();
        r.rows.shrink_to_fit();
        next_ = r.game + 1;
        kept.push_back(std::move(r));
    }
    return static_cast<bool>(csv_);
}

std::string SummaryLine(const GameResult& g) {
    std::string line = g.winner ? fmt::format("game {}: winner {} in {} turns", g.game, g.winner, g.turns)
                                : fmt::format("game {}: winner none after {} turns", g.game, g.turns);
    if (g.humanWon) line += " (campaign victory)";
    // A negative turn means that player 1 was not defeated.
    if (g.humanDefeatedAt >= 0) line += fmt::format(" (player 1 defeated in turn {})", g.humanDefeatedAt);
    return line;
}

}  // namespace sim
