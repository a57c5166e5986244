/*
 * Picks the players' emblem pictures and swaps them when an owner changes. The sprite path itself
 * carries the place, so Show can walk an object tree and rebuild each emblem path for a new owner
 * without further data. AddEmblemSprites lays down such paths first, and ShowEmblems then turns
 * them into the owner's.
 */
#include "campaign/emblems.h"

#include <array>

#include "campaign/scene_parts.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace campaign {

namespace {
constexpr std::array<std::string_view, 5> kEmblems{"lion", "tower", "star", "moon", "tree"};
constexpr std::string_view kFolder = "emblems/";

// "emblems/<emblem>/<place>" -> "<place>".
std::string_view PlaceOf(std::string_view art) {
    const auto slash = art.rfind('/');
    return slash == std::string_view::npos ? art : art.substr(slash + 1);
}

void Show(platform::GameObject& o, int player) {
    auto retarget = [&](std::string& sprite) {
        // Other pictures in the tree are left alone, visibility included.
        if (!sprite.starts_with(kFolder)) return;
        const std::string art = EmblemArt(player, PlaceOf(sprite));
        // For nobody the old path is kept while the object is hidden, so a later owner still finds
        // the place in it.
        if (!art.empty()) sprite = art;
        o.SetActive(!art.empty());
    };
    if (auto* s = o.GetComponent<platform::Sprite>()) retarget(s->sprite);
    if (auto* img = o.GetComponent<platform::Image>()) retarget(img->sprite);
    for (auto* child : o.Children()) Show(*child, player);
}
}  // namespace

std::string_view EmblemOf(int player) {
    if (player <= 0) return {};
    // Player 6 gives (6 - 1) % 5 = 0, the lion again.
    return kEmblems[static_cast<size_t>(player - 1) % kEmblems.size()];
}

std::string EmblemArt(int player, std::string_view place) {
    const auto emblem = EmblemOf(player);
    if (emblem.empty()) return {};
    return std::string(kFolder) + std::string(emblem) + "/" + std::string(place);
}

void AddEmblemSprites(platform::GameObject& icon, const std::string& prefix, platform::Vec2 size, int order) {
    // Player 1's emblem until the owner is known; the place stays in the name.
    parts::AddSprite(parts::Child(icon, "FlagEmblem"), EmblemArt(1, prefix + "_flag"), size, order);
    parts::AddSprite(parts::Child(icon, "ShieldEmblem"), EmblemArt(1, prefix + "_shield"), size, order);
}

void ShowEmblems(platform::GameObject* root, int player) {
    if (root) Show(*root, player);
}

}  // namespace campaign
