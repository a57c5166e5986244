#pragma once
// Starting the campaign the way the front end hands it over: the persistent choice record, the
// campaign scene, and the frame-rate overlay on top.
#include <filesystem>
#include <string>

#include "frontend/command_line.h"
#include "platform/engine.h"

namespace frontend {

// Registers the scenes, builds the campaign for a new game on `map` with colour `color` (or to
// continue the saved one), and adds the overlay. Throws what the scene's data loaders throw (a
// message naming the file).
// The idle-army warning starts on or off (`idleWarning`); its side-menu switch changes it for the
// campaign. `difficulty`: that of the computer players in a new campaign (0 Normal, 1 Hard).
// `passiveComputers`: computer players only pass their turns. Both settings hold for every later
// campaign of the run too (from the menu after a game over).
void StartCampaign(platform::Engine& engine, int map, int color, bool continueSaved = false,
                   bool idleWarning = false, int difficulty = 0, bool passiveComputers = false);
// What the campaign reported about a saved campaign it could not continue (empty if none).
std::string SaveErrorOf(platform::Engine& engine);
// Registers the scenes and opens the main menu with the overlay; every campaign the menu starts
// gets `settings`.
void StartMenu(platform::Engine& engine, const CampaignSettings& settings = {});

// The save folder of headless runs: $XDG_DATA_HOME/marchlands, else ~/.local/share/marchlands,
// else ./marchlands-data.
std::filesystem::path DefaultHeadlessDataFolder();
// Creates the folder when missing; throws std::runtime_error naming it when that fails.
void EnsureFolder(const std::filesystem::path& folder);

// The data folder installed beside the program (<bin>/../share/marchlands), empty when there is none.
std::filesystem::path InstalledDataFolder();
// The folders a run uses, defaults filled in: the installed data when there is some, else the
// source tree's data and the build's clips.
std::filesystem::path AssetsFolder(const Options& o);
std::filesystem::path AudioFolder(const Options& o);

// One line for the log at start: version, seed, map, colour and data folder.
std::string StartLine(uint64_t seed, const Options& o, const std::filesystem::path& dataFolder);

}  // namespace frontend
