#pragma once
// A headless engine with an empty scene and the lord roster built from the real data/lords/.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lords/lord_data.h"
#include "lords/lord_global.h"
#include "lords/lord_master.h"
#include "lords/perks_menu.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/ui.h"

namespace lords::test {

inline const LordData& RealData() {
    static const LordData data = LoadLordData(std::string(ML_TEST_DATA_DIR) + "/lords");
    return data;
}

// Stands in for a map army: the roster only stores the record in it.
struct FakeArmy {
    lords::LordGlobal* LordGlobal = nullptr;
};

class LordTest : public ::testing::Test {
protected:
    void Build(uint64_t seed = 7) {
        engine.reset();
        engine = std::make_unique<platform::Engine>(
            std::make_unique<platform::HeadlessBackend>(platform::Vec2{1920, 1080}, 1.0f / 60), seed,
            std::filesystem::path{}, std::filesystem::path{});
        engine->SetLogQuiet(true);
        engine->NewScene("_Scene_0");
        lm = &AddLordMaster(scene(), RealData());
        lm->LevelUpSound = [this] { ++levelUpSounds; };
    }
    void SetUp() override { Build(); }
    void TearDown() override { engine.reset(); }

    platform::Scene& scene() { return *engine->CurrentScene(); }
    platform::Random& rng() { return engine->Rng(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }

    // Frames until the lord's count has ended (counts of later levels included); the value
    // after each frame.
    std::vector<float> CountToEnd(LordGlobal& lord, int limit = 2000) {
        std::vector<float> seen;
        for (int i = 0; i < limit; ++i) {
            if (!lord.IsCounting()) {
                Frames(1);  // a count that stopped at a level may go on in its last step
                if (!lord.IsCounting()) break;
            }
            Frames(1);
            seen.push_back(lord.ExpirenceNow);
        }
        return seen;
    }

    // A perks menu with twelve stat lines, a level label, a score label, a bar and two offers.
    PerksMenu& AddPerksMenu() {
        auto& obj = scene().CreateObject("PerksMenu");
        obj.AddComponent<platform::Canvas>();
        auto& pm = obj.AddComponent<PerksMenu>();
        auto label = [&](const std::string& name) {
            return &scene().CreateObject(name, &obj).AddComponent<platform::Label>();
        };
        for (int i = 0; i < kStatCount; ++i) pm.StatsList.push_back({label("Value"), label("Increment")});
        pm.LevelText = label("LevelText");
        pm.ScoreText = label("ScoreText");
        pm.Slider = &scene().CreateObject("Slider", &obj).AddComponent<platform::Slider>();
        for (int i = 0; i < 2; ++i) {
            auto& perkObj = scene().CreateObject("Perk", &obj);
            auto& perk = perkObj.AddComponent<Perk>();
            perk.TitleText = &perkObj.AddComponent<platform::Label>();
            perk.LM = lm;
            perkObj.SetActive(false);
            pm.PerkList.push_back(&perk);
        }
        return pm;
    }

    std::unique_ptr<platform::Engine> engine;
    LordMaster* lm = nullptr;
    int levelUpSounds = 0;
};

}  // namespace lords::test
