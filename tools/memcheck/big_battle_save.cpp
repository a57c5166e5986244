// Writes the save of a campaign on map 0 set for a big battle, for tools/memcheck.sh:
//   big_battle_save DATA_DIR
// Every army is taken off the map; the human player (colour 1) keeps Kestmere with an army of 26
// (10 infantry, 8 archers, 8 cavalry) and the computer player 2 holds its neighbour Rhungate with
// 6 (2 of each). tools/memcheck/big_battle.script continues it and fights that battle.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/province.h"
#include "frontend/game.h"
#include "platform/headless/headless_backend.h"
#include "save/save_system.h"

namespace {

campaign::Province* Named(platform::Scene& scene, const std::string& name) {
    for (auto* p : scene.FindObjectsOfType<campaign::Province>())
        if (p->gameObject().name == name) return p;
    throw std::runtime_error("map 0 has no province " + name);
}

std::vector<int> Units(int infantry, int archers, int cavalry) {
    std::vector<int> units(static_cast<size_t>(infantry), 0);
    units.insert(units.end(), static_cast<size_t>(archers), 1);
    units.insert(units.end(), static_cast<size_t>(cavalry), 2);
    return units;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: big_battle_save DATA_DIR\n");
        return 2;
    }
    try {
        const std::filesystem::path data = argv[1];
        std::filesystem::create_directories(data);
        auto backend = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1280, 720}, 1.0f / 60, ML_AUDIO_DIR);
        platform::Engine engine(std::move(backend), 1, data, ML_DATA_DIR);
        engine.SetLogQuiet(true);
        frontend::StartCampaign(engine, 0, 1);
        engine.Frame();
        engine.Frame();
        platform::Scene& scene = *engine.CurrentScene();
        auto* gm = scene.FindObjectOfType<campaign::GameMaster>(true);
        auto* saves = scene.FindObjectOfType<save::SaveSystem>(true);
        if (!gm || !saves) throw std::runtime_error("the campaign scene is incomplete");
        for (auto* a : scene.FindObjectsOfType<campaign::Army>()) a->DestroyArmy();
        engine.Frame();
        campaign::Province* home = Named(scene, "Kestmere");
        campaign::Province* enemy = Named(scene, "Rhungate");
        home->PlayerOwn = 1;
        enemy->PlayerOwn = 2;
        if (!home->CreateArmyOnLoad(1, Units(10, 8, 8)) || !enemy->CreateArmyOnLoad(2, Units(2, 2, 2)))
            throw std::runtime_error("the armies were not made");
        gm->Player = 1;
        engine.Frame();
        if (!saves->Save()) throw std::runtime_error("the campaign was not saved");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "big_battle_save: %s\n", e.what());
        return 1;
    }
    return 0;
}
