#include "frontend/game.h"

#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

#include "campaign/game_master.h"
#include "campaign/idle_warning.h"
#include "frontend/campaign_scene.h"
#include "frontend/fps_counter.h"
#include "frontend/level_manager.h"
#include "frontend/start_scene.h"
#include "platform/files.h"

namespace frontend {

namespace fs = std::filesystem;

void StartCampaign(platform::Engine& engine, int map, int color, bool continueSaved, bool idleWarning,
                   int difficulty, bool passiveComputers) {
    // The menu is registered too: the campaign's game over leads back to it.
    RegisterScenes(engine, CampaignSettings{passiveComputers, idleWarning});
    platform::Scene& scene = engine.LoadSceneNow("_Scene_0");
    // The scene logs why its data could not be read; without a campaign there is nothing to play.
    if (!scene.FindObjectOfType<campaign::GameMaster>())
        throw std::runtime_error("the campaign cannot start: " +
                                 (engine.LogLines().empty() ? std::string("no campaign in the scene")
                                                            : engine.LogLines().back()));
    // The campaign reads the choices at its start-up, which runs with the first frame.
    LevelManager& lm = CreateLevelManagerWithLoadScreen(scene);
    lm.StateGame = continueSaved ? 0 : 1;
    lm.MapInx = map;
    lm.ColorInx = color;
    lm.Difficulty = difficulty;
    AddFpsCounter(scene);
}

void StartMenu(platform::Engine& engine, const CampaignSettings& settings) {
    RegisterScenes(engine, settings);
    platform::Scene& scene = engine.LoadSceneNow(kMenuSceneName);
    if (!scene.FindObjectOfType<Buttons>()) throw std::runtime_error("the main menu cannot be built");
    AddFpsCounter(scene);
}

std::string SaveErrorOf(platform::Engine& engine) {
    platform::Scene* scene = engine.CurrentScene();
    auto* levelManager = scene ? scene->FindObjectOfType<LevelManager>(true) : nullptr;
    return levelManager ? levelManager->SaveError : std::string();
}

fs::path DefaultHeadlessDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "marchlands";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "marchlands";
    return fs::current_path() / "marchlands-data";
}

void EnsureFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder))
        throw std::runtime_error(fmt::format("{}: cannot use as the data folder: {}", folder.string(),
                                             ec ? ec.message() : "not a folder"));
}

#ifndef ML_INSTALLED_DATA_FROM_BIN
#define ML_INSTALLED_DATA_FROM_BIN "../share/marchlands"
#endif

fs::path InstalledDataFolder() {
    const fs::path bin = platform::ExecutableFolder();
    if (bin.empty()) return {};
    const fs::path data = (bin / ML_INSTALLED_DATA_FROM_BIN).lexically_normal();
    std::error_code ec;
    return fs::is_directory(data, ec) ? data : fs::path();
}

// An installed program reads what was installed beside it; one run from its build folder has no
// such folder and reads the source tree's data and the build's clips.
fs::path AssetsFolder(const Options& o) {
    if (!o.assetsDir.empty()) return o.assetsDir;
    const fs::path installed = InstalledDataFolder();
    return installed.empty() ? fs::path(ML_DATA_DIR) : installed;
}
fs::path AudioFolder(const Options& o) {
    if (!o.audioDir.empty()) return o.audioDir;
    const fs::path installed = InstalledDataFolder();
    return installed.empty() ? fs::path(ML_AUDIO_DIR) : installed / "audio";
}

std::string StartLine(uint64_t seed, const Options& o, const fs::path& dataFolder) {
    const std::string campaign = o.continueGame ? std::string("continue") : fmt::format("map {} colour {}", o.map, o.color);
    return fmt::format("Marchlands {} seed {} {} data {}", platform::Engine::Version(), seed, campaign,
                       dataFolder.string());
}

}  // namespace frontend
