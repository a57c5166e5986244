#pragma once
// A late-game campaign for the save benchmarks: map 2 with 40 armies of 20 to 40 soldiers (every
// fourth one with a lord), every skill of the human player studied, computer records studied
// part of their queues.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/province.h"
#include "frontend/game.h"
#include "lords/lord_master.h"
#include "platform/headless/headless_backend.h"
#include "save/save_system.h"
#include "tech/skill.h"

namespace bench {

inline std::unique_ptr<platform::Engine> HeadlessEngine(const std::filesystem::path& data) {
    auto backend = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1280, 720}, 1.0f / 60, ML_AUDIO_DIR);
    auto engine = std::make_unique<platform::Engine>(std::move(backend), 1, data, ML_DATA_DIR);
    engine->SetLogQuiet(true);
    return engine;
}

// Builds the campaign in `engine` and returns its save system.
inline save::SaveSystem& BuildLateCampaign(platform::Engine& engine) {
    frontend::StartCampaign(engine, 2, 1);
    engine.Frame();
    engine.Frame();
    platform::Scene& scene = *engine.CurrentScene();
    auto* gm = scene.FindObjectOfType<campaign::GameMaster>(true);
    auto* saves = scene.FindObjectOfType<save::SaveSystem>(true);
    auto* lords = scene.FindObjectOfType<lords::LordMaster>(true);
    if (!gm || !saves || !lords || !gm->Parts().SM) throw std::runtime_error("the campaign scene is incomplete");

    for (auto* a : scene.FindObjectsOfType<campaign::Army>()) a->DestroyArmy();
    const auto& provinces = saves->LibraryProvinces2;
    for (int i = 0; i < 40; ++i) {
        const int owner = 1 + i % gm->PlayerCount();
        std::vector<int> units;
        for (int u = 0; u < 20 + i % 21; ++u) units.push_back(u % 3);
        if (i % 4 == 0) units.push_back(3);
        campaign::Army* army = provinces[static_cast<size_t>(i) % provinces.size()]->CreateArmyOnLoad(owner, units);
        if (army && i % 4 == 0) {
            gm->Player = owner;
            lords->CreateLord(*army, owner);
        }
    }
    gm->Player = 1;
    engine.Frame();

    // Every node of the tree, bought in an order its prerequisites allow.
    tech::SkillManager& sm = *gm->Parts().SM;
    gm->PlayerMoneyList[1] = 1 << 28;
    for (bool bought = true; bought;) {
        bought = false;
        for (const auto* s : sm.AllSkills)
            if (s->GetState() == tech::Skill::State::Available && sm.PressNode(s->Id)) {
                sm.BuyButton();
                bought = true;
            }
    }
    for (int p = 2; p <= gm->PlayerCount(); ++p)
        for (int k = 0; k < 12; ++k) {
            gm->Player = p;
            sm.Record(p)->WaitNextTechLevel = 0;
            sm.Record(p)->ToApplySkill();
        }
    gm->Player = 1;
    gm->NumTurn = 40;
    return *saves;
}

// Writes the late campaign's save into `data` (a folder of its own).
inline void WriteLateCampaignSave(const std::filesystem::path& data) {
    std::filesystem::create_directories(data);
    auto engine = HeadlessEngine(data);
    if (!BuildLateCampaign(*engine).Save()) throw std::runtime_error("the late campaign was not saved");
}

}  // namespace bench
