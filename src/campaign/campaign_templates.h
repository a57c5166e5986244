#pragma once
// Object templates of the campaign map: a province from its map data, a map army and a movement
// line. The scene and the tests build their objects from these.
#include "campaign/map_data.h"
#include "platform/scene.h"

namespace tech { struct RigManifest; }

namespace campaign {

// Drawing orders on the map, back to front.
namespace draw_order {
inline constexpr int kBackdrop = -100;
inline constexpr int kProvince = 0;
inline constexpr int kCloud = 4000;
// Outlined provinces draw at 5000 (Province::kHighlightOrder).
inline constexpr int kIncomeLabel = 5050;
inline constexpr int kLine = 5100;
inline constexpr int kArmy = 5200;
inline constexpr int kArmyCounts = 5300;
}  // namespace draw_order

// A province object as the map data describes it (owner, income and neighbours are set on the
// component by the caller once every province exists).
platform::Prefab MakeProvincePrefab(const ProvinceData& data);
// A map army: icons with and without lord, count panels, lord badge, the press collider, the
// "Click" bounce. `linePrefab` becomes its LinePrefab. With `rigs` (which must outlive the
// armies), the icon shows a figure of the army's leading unit in its owner's equipment.
platform::Prefab MakeArmyPrefab(float speed, platform::Prefab linePrefab, const tech::RigManifest* rigs = nullptr);
platform::Prefab MakeLinePrefab();

}  // namespace campaign
