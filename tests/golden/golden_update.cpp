// Plays every golden game (or those named on the command line) and writes its script and dump
// into the folder given first. Run through tools/update_goldens.sh.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "golden_games.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2) {
        std::cerr << "usage: golden_update <tests/golden folder> [game ...]\n";
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    std::vector<std::string> only(argv + 2, argv + argc);
    int status = 0;
    for (const auto& game : golden::Games()) {
        if (!only.empty() && std::find(only.begin(), only.end(), game.name) == only.end()) continue;
        const fs::path work = fs::temp_directory_path() / ("ml_golden_update_" + std::to_string(::getpid()));
        fs::remove_all(work);
        try {
            const auto played = golden::Play(game, (work / "play").string());
            std::ofstream(out / (game.name + ".script"), std::ios::binary) << played.script;
            std::ofstream(out / (game.name + ".json"), std::ios::binary) << played.dump;
            // The written script must give the same game when replayed on its own.
            const auto replayed = golden::Replay(game, played.script, (work / "replay").string());
            if (replayed != played.dump) {
                std::cerr << game.name << ": the replayed script gives another game; "
                          << golden::FirstDifference(played.dump, replayed);
                status = 1;
            } else {
                std::cout << game.name << ": written\n";
            }
        } catch (const std::exception& e) {
            std::cerr << game.name << ": " << e.what() << "\n";
            status = 1;
        }
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    return status;
}
