#pragma once
// A campaign of the real scene on the headless backend with its own data folder, driven through
// the script runner's input path, and the state a saved campaign must bring back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/province.h"
#include "frontend/dump.h"
#include "frontend/game.h"
#include "frontend/runner.h"
#include "frontend/script.h"
#include "platform/headless/headless_backend.h"
#include "save/save_system.h"
#include "tech/skill.h"

namespace save::test {

namespace fs = std::filesystem;

// A fresh folder under the test's temporary directory, removed with the object.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const std::string& name) {
        path = fs::temp_directory_path() /
               ("ml_save_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(Counter()++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    static int& Counter() {
        static int n = 0;
        return n;
    }
    fs::path File() const { return SaveFilePath(path); }
    // Files of the folder whose name starts with `prefix`.
    std::vector<fs::path> Files(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(path))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
        return out;
    }
};

inline std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class Game {
public:
    // A new campaign on `map` with `color`, or (continueSaved) the folder's saved one.
    Game(const fs::path& folder, int map, int color, bool continueSaved = false, uint64_t seed = 7) {
        auto b = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1920, 1080}, 1.0f / 60);
        backend = b.get();
        engine = std::make_unique<platform::Engine>(std::move(b), seed, folder, ML_DATA_DIR);
        engine->SetLogQuiet(true);
        frontend::StartCampaign(*engine, map, color, continueSaved);
        runner = std::make_unique<frontend::ScriptRunner>(*engine, *backend, "test");
        runner->Frames(2);
        gm = engine->CurrentScene()->FindObjectOfType<campaign::GameMaster>(true);
        // A new campaign opens with the tutorial, which blocks purchases and the end of the turn.
        if (gm && gm->IsTutorial) gm->CloseTutorial();
        saves = engine->CurrentScene()->FindObjectOfType<SaveSystem>(true);
        sm = engine->CurrentScene()->FindObjectOfType<tech::SkillManager>(true);
    }

    void Run(const std::string& script) { runner->Run(frontend::ParseScript(script, "test")); }
    // Ends the human turn and runs the frames until it comes back.
    void EndTurn() {
        const int turn = gm->NumTurn;
        Run("press button EndTurn");
        for (int i = 0; i < 6000 && !(gm->Player == 1 && gm->NumTurn > turn); ++i) runner->Frames(1);
        ASSERT_EQ(gm->Player, 1);
        ASSERT_GT(gm->NumTurn, turn);
        runner->Frames(1);
    }
    std::vector<campaign::Army*> Armies(int owner) const {
        std::vector<campaign::Army*> out;
        for (auto* a : engine->CurrentScene()->FindObjectsOfType<campaign::Army>())
            if (!a->IsDead() && a->PlayerOwn == owner) out.push_back(a);
        return out;
    }
    bool Logged(const std::string& line) const {
        for (const auto& l : engine->LogLines())
            if (l.find(line) != std::string::npos) return true;
        return false;
    }

    // What a continued campaign must bring back: the dump less what the file does not keep
    // (army names carry the turn they were made in, whether an army moved, slot 0 of the
    // treasuries, the tree panel, the camera, clouds, sounds and log).
    nlohmann::json State() const {
        nlohmann::json d = frontend::MakeDump(*engine);
        for (const char* k : {"log", "sounds", "camera", "clouds", "selectedArmy", "selectedProvince", "lines", "levelManager", "saveNotice"})
            d.erase(k);
        d["treasuries"].erase(0);
        if (d.contains("battle") && d["battle"].is_object()) d["battle"].erase("battleTime");  // scene time
        // The tree panel's own state and the nodes bought in this scene are not the campaign's.
        for (const char* k : {"bought", "descriptionOpen", "detailOpen", "formationOpen", "selected", "buyShown", "noMoneyShown"}) d["tech"].erase(k);
        for (auto& a : d["armies"]) {
            a.erase("name");
            a.erase("moved");
        }
        d["map"] = gm->MapInx;
        d["color"] = gm->MyColorInx;
        nlohmann::json colors = nlohmann::json::array();
        for (const auto& c : gm->PlayerColor) colors.push_back({c.r, c.g, c.b, c.a});
        d["playerColors"] = colors;
        nlohmann::json nodes = nlohmann::json::array();
        for (const auto* s : sm->AllSkills) nodes.push_back({s->Id, s->IsActive, s->IsUpgrade});
        d["nodes"] = nodes;
        nlohmann::json queues = nlohmann::json::array();
        for (const auto* r : sm->ScriptableObjList) queues.push_back({r->QueueSkillnotStudies.size(), r->WaitNextTechLevel});
        d["queues"] = queues;
        return d;
    }

    std::unique_ptr<platform::Engine> engine;
    platform::HeadlessBackend* backend = nullptr;
    std::unique_ptr<frontend::ScriptRunner> runner;
    campaign::GameMaster* gm = nullptr;
    SaveSystem* saves = nullptr;
    tech::SkillManager* sm = nullptr;
};

// The JSON paths where two states differ (a readable failure message).
inline std::string Differences(const nlohmann::json& a, const nlohmann::json& b) {
    std::string out;
    for (const auto& op : nlohmann::json::diff(a, b)) out += op.dump() + "\n";
    return out;
}

}  // namespace save::test
