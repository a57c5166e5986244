#include "golden_games.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "campaign/army.h"
#include "campaign/game_master.h"
#include "encounter/pre_battle_menu.h"
#include "campaign/province.h"
#include "frontend/runner.h"
#include "frontend/script.h"
#include "tech/skill.h"
#include "tech/tech_json.h"

namespace golden {

namespace fs = std::filesystem;

const std::vector<Game>& Games() {
    static const std::vector<Game> games = {
        // name            map colour seed turns fight  passive continues
        {"campaign_map0",    0, 1, 11, 30, false, true, ""},
        {"campaign_map1",    1, 3, 12, 30, false, true, ""},
        {"campaign_map2",    2, 5, 13, 30, false, true, ""},
        {"computers_map0",   0, 2, 21, 30, true, false, ""},
        {"computers_map1",   1, 4, 22, 30, false, false, ""},
        {"save_start",       2, 1, 31, 3, false, false, ""},
        {"save_continued",   2, 1, 32, 30, false, false, "save_start"},
    };
    return games;
}

const Game* FindGame(const std::string& name) {
    for (const auto& g : Games())
        if (g.name == name) return &g;
    return nullptr;
}

namespace {

constexpr const char* kSaveFolder = "save";  // relative, so the dump's start line is the same anywhere

frontend::Options OptionsOf(const Game& game) {
    frontend::Options o;
    o.headless = true;
    o.seed = game.seed;
    o.map = game.map;
    o.color = game.color;
    o.continueGame = !game.continues.empty();
    o.dataDir = kSaveFolder;
    o.idleWarning = "off";
    o.passiveComputers = game.passive;
    return o;
}

// Runs `body` with the working folder set to `work`.
template <typename F>
auto InFolder(const std::string& work, F body) {
    fs::create_directories(work);
    const fs::path before = fs::current_path();
    fs::current_path(work);
    struct Back {
        fs::path to;
        ~Back() { fs::current_path(to); }
    } back{before};
    return body();
}

// The player: tries inputs the way a plain player would and keeps those the game took.
class Player {
public:
    Player(frontend::HeadlessGame& game, bool fight) : game_(game), fight_(fight) {}

    // True when the input reached its target (and was given); false when the target is not there.
    bool Try(const std::string& line) {
        const auto commands = frontend::ParseScript(line + "\n", "golden player");
        try {
            game_.Runner().Execute(commands.front());
        } catch (const frontend::ScriptError&) {
            return false;
        }
        script_ += line + "\n";
        return true;
    }

    void PlayTurns(int turns, bool newCampaign) {
        if (newCampaign) Try("press button TutorialClose");
        Settle();
        for (int t = 0; t < turns && !Over(); ++t) {
            if (t % 4 == 3) Study();
            Recruit();
            March();
            if (Over()) break;
            Try("key Space");
            Settle();
        }
    }

    std::string Script() const { return script_; }

private:
    campaign::GameMaster* Gm() const {
        auto* scene = game_.Engine().CurrentScene();
        return scene ? scene->FindObjectOfType<campaign::GameMaster>(true) : nullptr;
    }
    bool Over() const {
        const auto* gm = Gm();
        return !gm || gm->IsGameOver;
    }

    std::vector<campaign::Army*> MyArmies() const {
        std::vector<campaign::Army*> out;
        for (auto* a : game_.Engine().CurrentScene()->FindObjectsOfType<campaign::Army>())
            if (!a->IsDead() && a->PlayerOwn == 1 && a->MyProvince) out.push_back(a);
        std::stable_sort(out.begin(), out.end(), [](const campaign::Army* a, const campaign::Army* b) {
            return a->MyProvince->gameObject().name < b->MyProvince->gameObject().name;
        });
        return out;
    }

    // Answers whatever the game asks until it is the player's turn again with nothing under way.
    void Settle() {
        for (int i = 0; i < 400 && !Over(); ++i) {
            if (Try("press button TutorialClose")) continue;
            if (Try("press button ExchangeCancel")) continue;
            if (fight_ && Try("press button ManualBattle")) {
                Fight();
                continue;
            }
            if (Try("press button AutoBattle")) {
                Try("wait 1 s");
                continue;
            }
            if (Try("press button BattleOk")) {
                Try("wait 1 s");
                continue;
            }
            if (Try("press perk 0")) {
                Try("wait 10 frames");
                Try("press button PerksOk");
                Try("wait 1 s");
                continue;
            }
            const auto* gm = Gm();
            const auto armies = game_.Engine().CurrentScene()->FindObjectsOfType<campaign::Army>();
            const bool marching = std::any_of(armies.begin(), armies.end(),
                                              [](const campaign::Army* a) { return !a->IsDead() && a->IsMove; });
            const bool pending = campaign::BattleMenuToJson(*game_.Engine().CurrentScene())["pending"] == true;
            if (gm->Player == 1 && !marching && !pending) return;
            Try("wait 1 s");
        }
    }

    // The battle on the field: every box in turn into the rows in turn until the results show.
    void Fight() {
        Try("wait 1 s");
        Try("press button TacticTutorialClose");
        Try("wait 0.5 s");
        for (int i = 0; i < 400; ++i) {
            if (Try("press button BattleOk")) {
                Try("wait 1 s");
                return;
            }
            const int box = 1 + i % 4, row = (i * 3) % 5;
            if (Try(fmt::format("press box {}", box))) Try(fmt::format("press arrow {}", row));
            Try("wait 0.5 s");
        }
    }

    void Deselect() {
        if (Gm()->Selection().CurrentArmy || Gm()->Selection().CurrentProvince) Try("press empty");
    }

    bool Select(campaign::Army& army) {
        if (Gm()->Selection().CurrentArmy.Get() == &army) return true;
        Deselect();
        return Try("press army-in " + army.MyProvince->gameObject().name) && Gm()->Selection().CurrentArmy.Get() == &army;
    }

    // One node of the tree, the first the treasury allows.
    void Study() {
        auto* scene = game_.Engine().CurrentScene();
        auto* sm = scene->FindObjectOfType<tech::SkillManager>(true);
        if (!sm || !Try("press side-menu")) return;
        Try("wait 20 frames");
        const auto available = tech::TechToJson(*sm)["available"];
        for (const auto& id : available) {
            if (!Try("press node " + id.get<std::string>())) continue;
            Try("wait 10 frames");
            if (Try("press buy")) {
                Try("wait 20 frames");
                Try("press button Close");  // the formation page a formation opens
                break;
            }
        }
        Try("wait 10 frames");
        Try("press button CloseSideMenu");
        Try("wait 1 s");
    }

    // Soldiers for the largest army while the treasury allows, and a lord for an army without one.
    void Recruit() {
        auto armies = MyArmies();
        if (armies.empty()) return;
        auto* largest = *std::max_element(armies.begin(), armies.end(), [](auto* a, auto* b) {
            return a->UnitsList.size() < b->UnitsList.size();
        });
        if (!Select(*largest)) return;
        Try("wait 20 frames");  // the recruitment menu slides in
        static const char* const kTypes[] = {"infantry", "archers", "infantry", "cavalry"};
        for (int i = 0; i < 3; ++i) {
            const int before = Gm()->PlayerMoneyList[1];
            if (before < 100) break;
            Try(fmt::format("press recruit {}", kTypes[recruited_ % 4]));
            if (Gm()->PlayerMoneyList[1] == before) Try("press recruit archers");  // the cheapest
            if (Gm()->PlayerMoneyList[1] == before) break;
            ++recruited_;
        }
        const bool hasLord = std::any_of(armies.begin(), armies.end(), [](auto* a) { return a->LordGlobal != nullptr; });
        if (!hasLord && Gm()->PlayerMoneyList[1] >= 1200) Try("press recruit lord");
        Try("wait 10 frames");
        Deselect();
    }

    // Every army with its move goes one province on: onto a smaller enemy army, else into land of
    // nobody's, else (once it has eight soldiers) into a computer player's; the rest stay.
    void March() {
        for (auto* army : MyArmies()) {
            if (Over()) return;
            if (army->IsDead() || army->IsMadeHisMove || !army->MyProvince) continue;
            campaign::Province* target = nullptr;
            int best = 0;
            std::vector<campaign::Province*> around = army->MyProvince->Neighbours;
            std::stable_sort(around.begin(), around.end(), [](auto* a, auto* b) {
                return a->gameObject().name < b->gameObject().name;
            });
            for (auto* p : around) {
                if (!p) continue;
                int enemy = 0;
                bool mine = false;
                for (auto* a : p->ArmyList)
                    if (a && !a->IsDead()) {
                        if (a->PlayerOwn == 1) mine = true;
                        else enemy += static_cast<int>(a->UnitsList.size());
                    }
                int score = 0;
                if (mine) score = 0;
                else if (enemy > 0) score = enemy < static_cast<int>(army->UnitsList.size()) ? 5 : 0;
                else if (p->PlayerOwn == 0) score = 2;
                else if (p->PlayerOwn != 1 && army->UnitsList.size() >= 8) score = 4;
                if (score > best) best = score, target = p;
            }
            if (!target || !Select(*army)) continue;
            if (Try("press province " + target->gameObject().name)) Try("wait 2 s");
            Settle();
            Deselect();
        }
    }

    frontend::HeadlessGame& game_;
    bool fight_ = false;
    int recruited_ = 0;
    std::string script_;
};

std::string Header(const Game& g) {
    return fmt::format(
        "# Golden game \"{}\": map {}, colour {}, seed {}{}. Written by tools/update_goldens.sh; do not edit.\n",
        g.name, g.map, g.color, g.seed, g.continues.empty() ? "" : ", continuing the save of " + g.continues);
}

std::string ReplayOne(const Game& game, const std::string& script) {
    const std::string path = game.name + ".script";
    std::ofstream(path) << script;
    auto o = OptionsOf(game);
    o.script = path;
    const auto commands = frontend::LoadScript(path);
    frontend::HeadlessGame g(o);
    g.Runner().Run(commands);
    return g.Dump();
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

Played Play(const Game& game, const std::string& work) {
    return InFolder(work, [&] {
        if (!game.continues.empty()) {
            const Game* before = FindGame(game.continues);
            if (before) Play(*before, ".");
        } else {
            fs::remove_all(kSaveFolder);
        }
        frontend::HeadlessGame g(OptionsOf(game));
        Player player(g, game.fight);
        player.PlayTurns(game.turns, game.continues.empty());
        return Played{Header(game) + player.Script(), g.Dump()};
    });
}

std::string Replay(const Game& game, const std::string& script, const std::string& work) {
    return InFolder(work, [&] {
        if (!game.continues.empty()) {
            const Game* before = FindGame(game.continues);
            if (before) Replay(*before, ReadFile(fs::path(GOLDEN_DIR) / (before->name + ".script")), ".");
        } else {
            fs::remove_all(kSaveFolder);
        }
        return ReplayOne(game, script);
    });
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::vector<std::string> a, b;
    for (auto [text, lines] : {std::pair{&expected, &a}, std::pair{&actual, &b}}) {
        std::istringstream in(*text);
        for (std::string l; std::getline(in, l);) lines->push_back(l);
    }
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    std::string out = fmt::format("first difference at line {} (kept {} lines, now {}):\n", i + 1, a.size(), b.size());
    const size_t from = i >= 3 ? i - 3 : 0;
    for (size_t k = from; k < i; ++k) out += "  " + a[k] + "\n";
    for (size_t k = i; k < std::min(a.size(), i + 4); ++k) out += "- " + a[k] + "\n";
    for (size_t k = i; k < std::min(b.size(), i + 4); ++k) out += "+ " + b[k] + "\n";
    return out;
}

}  // namespace golden
