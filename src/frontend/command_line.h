#pragma once
// The program's command line, parsed apart from main so it can be tested.
#include <cstdint>
#include <optional>
#include <string>

namespace frontend {

// What the command line sets for every campaign of a run, however the campaign starts: at once,
// from the main menu, or from the menu again after a game over.
struct CampaignSettings {
    bool passiveComputers = false;  // computer players only pass their turns
    bool idleWarning = true;        // the idle-army question at the end of a turn starts on
};

struct Options {
    int map = 0;     // 0..2
    int color = 1;   // 1..5
    int difficulty = 0;  // of the computer players in a new campaign: 0 normal, 1 hard
    bool continueGame = false;  // continue the saved campaign instead of a new one
    bool headless = false;
    std::optional<uint64_t> seed;  // headless: 1 when not given; windowed: from the clock
    std::string script;            // played first (headless, or in the window)
    std::string dump;              // headless only
    std::string dataDir, assetsDir, audioDir;  // empty = the defaults
    int quitAfterFrames = 0;       // 0 = never (windowed), after the script (headless)
    std::string screenshot;        // windowed only: the last frame, saved before quitting
    int windowWidth = 1280, windowHeight = 720;
    bool passiveComputers = false;  // headless: computer players only pass their turns
    // The idle-army warning at the end of a turn: "on", "off", or empty for on unless a script is
    // played (scripts end their turns without being asked unless they ask for it).
    std::string idleWarning;
    bool IdleWarningOn() const { return idleWarning.empty() ? script.empty() : idleWarning == "on"; }
    CampaignSettings Campaign() const { return {passiveComputers, IdleWarningOn()}; }
    // Start in the main menu: the window's default when no campaign is asked for (--map,
    // --color); headless only with --menu.
    bool menu = false;
};

struct ParseResult {
    // -1: run the game with `options`; otherwise exit at once with this status after printing
    // `message` (0: help or version on stdout, 2: a usage error on stderr).
    int exitCode = -1;
    std::string message;
    Options options;
};

ParseResult ParseCommandLine(int argc, const char* const* argv);

}  // namespace frontend
