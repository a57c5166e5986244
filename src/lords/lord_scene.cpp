#include "lords/lord_scene.h"

#include "audio/common_and_global.h"
#include "lords/lord_data.h"
#include "platform/engine.h"

namespace lords {

LordMaster* BuildLordMaster(platform::Scene& scene, platform::GameObject* parent) {
    const auto folder = scene.engine().AssetFolder();
    LordData data;
    try {
        data = LoadLordData((folder / "lords").string(), (folder / "art").string());
    } catch (const LordDataError& e) {
        scene.engine().Log(e.what());
        return nullptr;
    }
    LordMaster& lm = AddLordMaster(scene, data, parent);
    // Partners are looked up when needed: the scene may build them after the roster.
    platform::Scene* s = &scene;
    lm.LevelUpSound = [s] {
        if (auto* director = s->FindObjectOfType<audio::CommonAndGlobal>(true)) director->LevelUpLordPlay();
    };
    return &lm;
}

}  // namespace lords
