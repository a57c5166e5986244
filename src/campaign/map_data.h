#pragma once
// The campaign's read-only data: the three maps (data/maps/mapN.json) and the campaign scene's
// values (data/campaign.json). Loaders refuse anything malformed with MapDataError, whose
// message starts with the file's name and says what is wrong.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/types.h"

namespace campaign {

class MapDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Battlefield backdrops a province may name (bgNum).
inline constexpr int kBattleBackdropCount = 4;
// Highest unit type code (0 infantry, 1 archers, 2 cavalry, 3 lord).
inline constexpr int kLordUnitType = 3;

struct ProvinceData {
    std::string name;                    // unique on its map; armies and the save refer to it
    std::string sprite;                  // art name; sprite + ".outline" is the outline look
    platform::Rect spriteRect;           // world rectangle the art covers
    std::vector<platform::Vec2> polygon; // collider, world coordinates
    platform::Vec2 center;               // where armies stand
    int income = 0;
    int owner = 0;
    std::vector<std::string> neighbours; // symmetric
    int bgNum = 0;
    platform::Color hoverColor;
};

struct ArmyPlacement {
    int owner = 1;
    std::string province;
    std::vector<int> units;
    platform::Vec2 position;  // the province centre unless the file gives "position"
};

struct BackdropData {
    std::string sprite;
    platform::Vec2 center;
    platform::Vec2 size;
    platform::Rect Bounds() const { return {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y}; }
};

struct MapData {
    int index = 0;
    BackdropData backdrop;
    std::vector<ProvinceData> provinces;
    std::vector<ArmyPlacement> armies;

    const ProvinceData* FindProvince(const std::string& name) const;
    // The province whose polygon contains p (the first one), or null.
    const ProvinceData* ProvinceAt(platform::Vec2 p) const;
};

struct CloudConfig {
    float MinSpeed = 0.2f;
    float MaxSpeed = 0.6f;
    std::vector<int> CountPerMap;       // clouds per map index
    std::vector<std::string> Sprites;   // art names, chosen in turn
};

struct CampaignConfig {
    std::vector<platform::Color> PlayerColorLibrary;
    std::vector<platform::Color> PlayerColor;  // its length - 1 is the number of players P
    std::vector<int> PlayerMoneyList;
    float SpeedPlayer = 5;
    float CameraSpeed = 2;
    float SpeedZoom = 0.03f;
    float MinZoomWheel = 3;
    float maxZoomWheelMap1 = 9.7f;
    CloudConfig Cloud;

    int PlayerCount() const { return static_cast<int>(PlayerColor.size()) - 1; }
};

// maxOwner: the highest player index an owner may name (P of the campaign).
MapData LoadMapData(const std::string& path, int maxOwner = 5);
CampaignConfig LoadCampaignConfig(const std::string& path);

// Geometry used by the loader and by the map's colliders.
bool PointInPolygon(platform::Vec2 p, const std::vector<platform::Vec2>& polygon);

}  // namespace campaign
