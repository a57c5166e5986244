#pragma once
// The battlefield's configured values (data/battle/field.json): row heights, the enemy's morale
// threshold, the morale price of each unit type, the right side marker, the camera over the field,
// the size of the figures and the backdrop per province kind.
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/types.h"

namespace battle {

inline constexpr int kRowCount = 5;
inline constexpr int kTypeCount = 4;  // 0 infantry, 1 archers, 2 cavalry, 3 lord
inline constexpr int kLordType = 3;

// A field file that cannot be used; the message names the file and the entry.
class FieldDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FieldData {
    std::array<int, kRowCount> ArrayLevelY{-5, -3, -1, 1, 3};
    float EnemyMoraleThreshold = 22;
    std::array<float, kTypeCount> MoraleCost{12, 15, 24, 30};
    float RightSide = 12.9f;     // x of the right side marker on a 16:9 screen
    float CameraSize = 8;        // half-height of the view over the field
    float CameraY = 0;
    float FigureScale = 1.25f;   // map units per figure unit
    std::vector<std::string> Backdrops;  // by a province's BGNum
    platform::Vec2 BackdropSize{21.6f, 12.2f};
    float BackdropY = 0;
    // Formations: the largest rounded distance in x at which two soldiers stand together, and
    // the marker of each formation (square, phalanx, flank strike).
    float MinDist = 1;
    std::array<std::string, 3> FormationMarkers{"battle/formation_square", "battle/formation_phalanx",
                                                "battle/formation_flank"};
};

FieldData ParseFieldData(const std::string& text, const std::string& file);
FieldData LoadFieldData(const std::string& path);

}  // namespace battle
