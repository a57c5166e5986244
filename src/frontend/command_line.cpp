/*
 * Turns the argument list into a ParseResult with CLI11. Options bind straight to the fields of
 * Options, and the checks declared on them reject bad values during the parse. The seed, the
 * difficulty, the menu flag and the window size land in locals first and are translated only once
 * the parse has succeeded. Nothing is printed here: a usage error, like help and version, comes
 * back as an exit code with its message, so the caller must look at exitCode before using the
 * options.
 */
#include "frontend/command_line.h"

#include <CLI/CLI.hpp>
#include <regex>
#include <sstream>

namespace frontend {

namespace {

// "1280x720" -> (1280, 720); nullopt when malformed or outside a sane window size.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& s) {
    // At most five digits a side keeps std::stoi from overflowing: "99999x300" still matches and
    // is then turned down by the range test below.
    static const std::regex re(R"(^\s*(\d{1,5})\s*[xX]\s*(\d{1,5})\s*$)");
    std::smatch m;
    if (!std::regex_match(s, m, re)) return std::nullopt;
    const int w = std::stoi(m[1]), h = std::stoi(m[2]);
    if (w < 320 || h < 240 || w > 16384 || h > 16384) return std::nullopt;
    return std::pair{w, h};
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv) {
    ParseResult r;
    Options& o = r.options;
    CLI::App app{"Marchlands: a medieval strategy game", "marchlands"};
    app.set_version_flag("--version", std::string(
#ifdef ML_VERSION
        ML_VERSION
#else
        "unknown"
#endif
        ));

    auto* mapOpt = app.add_option("--map", o.map, "Map to play, 0 to 2")->check(CLI::Range(0, 2));
    auto* colorOpt = app.add_option("--color", o.color, "Flag colour of the human player, 1 to 5")
        ->check(CLI::Range(1, 5));
    std::string difficulty = "normal";
    auto* difficultyOpt = app.add_option("--difficulty", difficulty, "Computer players of a new campaign: normal or hard")
                              ->check(CLI::IsMember({"normal", "hard"}));
    // Only options actually given conflict with this one; the defaults, map 0 and colour 1, do
    // not.
    app.add_flag("--continue", o.continueGame, "Continue the saved campaign of the data folder")
        ->excludes(mapOpt)
        ->excludes(colorOpt)
        ->excludes(difficultyOpt);
    auto* headless = app.add_flag("--headless", o.headless, "Run without a window (scripted)");
    // Kept apart from o.seed, which must stay empty unless the option was given, so that a given
    // seed of 0 differs from none.
    uint64_t seed = 0;
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random source");
    app.add_option("--script", o.script, "Input script to play (headless, or in the window before it runs on)")
        ->check(CLI::ExistingFile);
    app.add_option("--dump", o.dump, "Headless: JSON snapshot written at the end")->needs(headless);
    app.add_flag("--passive-computers", o.passiveComputers,
                 "Computer players only pass their turns (for scripted checks and screenshots)");
    app.add_option("--idle-warning", o.idleWarning,
                   "Ask before ending a turn with armies left to move: on or off (default on, off for scripts)")
        ->check(CLI::IsMember({"on", "off"}));
    app.add_option("--data-dir", o.dataDir, "Folder of the save file");
    app.add_option("--assets", o.assetsDir, "Folder of the game data (maps, art)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--audio", o.audioDir, "Folder of the sound clips")
        ->check(CLI::ExistingDirectory);
    app.add_option("--quit-after-frames", o.quitAfterFrames, "Quit cleanly after N frames")
        ->check(CLI::Range(1, 1 << 30));
    auto* shot = app.add_option("--screenshot", o.screenshot,
                                "Save the last frame as an image before quitting");
    bool menuFlag = false;
    app.add_flag("--menu", menuFlag, "Start in the main menu (the default of a window without --map, --color or --continue)");
    std::string windowed;
    app.add_option("--windowed", windowed, "Window size (headless: screen size), e.g. 1280x720");
    shot->excludes(headless);

    try {
        // CLI11 throws for --help and --version too, as a ParseError whose exit code is 0.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        r.exitCode = app.exit(e, out, err);
        if (r.exitCode != 0) {
            // CLI11 has its own code for each kind of error; they are all folded into 2.
            r.exitCode = 2;
            r.message = err.str() + "\n" + app.help();
        } else {
            r.message = out.str();
        }
        return r;
    }
    if (seedOpt->count()) o.seed = seed;
    o.difficulty = difficulty == "hard" ? 1 : 0;
    // Counts the options instead of comparing values, because "--map 0" equals the default yet
    // asks for a campaign. No arguments give the menu, "--map 0" does not, and "--headless" needs
    // "--menu" as well.
    o.menu = menuFlag || (!o.headless && !o.continueGame && app.count("--map") == 0 && app.count("--color") == 0);
    if (!windowed.empty()) {
        auto size = ParseWindowSize(windowed);
        if (!size) {
            r.exitCode = 2;
            r.message = "--windowed: expected WIDTHxHEIGHT between 320x240 and 16384x16384, got \"" +
                        windowed + "\"\n\n" + app.help();
            return r;
        }
        o.windowWidth = size->first;
        o.windowHeight = size->second;
    }
    return r;
}

}  // namespace frontend
