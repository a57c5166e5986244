#pragma once
// The lords' read-only data in data/lords/: the name list (names.json), the lord template
// (lord.json) and the five perks (perks.json). Loaders refuse anything malformed with
// LordDataError, whose message starts with the file's name and names the entry at fault.
#include <stdexcept>
#include <string>
#include <vector>

namespace lords {

class LordDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Perk keys 0..4, each the index of the personal stat it raises.
inline constexpr int kPerkCount = 5;
// Names need not be many, but a roster of a few would repeat at once.
inline constexpr int kMinLordNames = 40;
inline constexpr std::size_t kMaxLordNameLength = 32;
// The prefix of computer players' lords; no listed name may start with it.
inline constexpr const char* kEnemyPrefix = "Enemy_";

struct LordTemplate {
    float coofIncrease = 1.5f;  // growth of a level's experience span, at least 1
};

struct PerkData {
    int key = 0;               // 0..4: the personal stat it raises
    std::string description;   // "title;number": the perk adds number x 0.1
    std::string picture;       // art name of the perk button's picture
};

struct LordData {
    std::vector<std::string> names;
    LordTemplate lordTemplate;
    std::vector<PerkData> perks;  // by key, 0..4
};

std::vector<std::string> LoadLordNames(const std::string& path);
LordTemplate LoadLordTemplate(const std::string& path);
// `artFolder` non-empty: every perk picture must exist there as <picture>.svg.
std::vector<PerkData> LoadPerks(const std::string& path, const std::string& artFolder = {});
// The three files of `folder` (data/lords); `artFolder` as for LoadPerks.
LordData LoadLordData(const std::string& folder, const std::string& artFolder = {});

// Splits "title;number" into its title and number x 0.1. False when it has no ';', an empty
// title or a second part that is not a finite number.
bool ParsePerkDescription(const std::string& description, std::string& title, float& amount);

}  // namespace lords
