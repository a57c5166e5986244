// Writes a save file over and over, as the game does at the start of every human turn, until it
// is killed: the save lists of SOURCE with treasury entry 1 alternating between that value + 1
// and its value. One byte on standard output says the writing begins.
// Usage: save_kill_writer FILE SOURCE
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include "save/save_system.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_kill_writer FILE SOURCE\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = save::DecodeFile(bytes);
    if (auto* e = std::get_if<save::LoadError>(&decoded)) {
        std::fprintf(stderr, "save_kill_writer: %s\n", e->Text().c_str());
        return 1;
    }
    save::SaveLists lists = std::get<save::SaveLists>(decoded);
    const int32_t first = lists.KaznaList.at(1);
    std::fputc('w', stdout);
    std::fflush(stdout);
    for (unsigned n = 1;; ++n) {
        lists.KaznaList[1] = first + static_cast<int32_t>(n % 2);
        std::string error;
        if (!save::WriteSaveFile(argv[1], lists, &error)) {
            std::fprintf(stderr, "save_kill_writer: %s\n", error.c_str());
            return 1;
        }
    }
}
