#pragma once
// Each player's emblem (lion, tower, star, moon, tree), drawn over its flags and shields so players
// are told apart by shape as well as colour. The art is data/art/emblems/<emblem>/<place>.svg, each
// in the canvas of the art it lies on.
#include <string>
#include <string_view>

#include "platform/scene.h"

namespace campaign {

// The emblem of `player` (1.. cycling through the five), empty for 0, the provinces of nobody.
std::string_view EmblemOf(int player);
// The sprite of that emblem for `place` ("alone_flag", "lord_shield", "bar", ...); empty for none.
std::string EmblemArt(int player, std::string_view place);

// Adds the emblem sprites over an army icon's flag and shield (`prefix` "alone" or "lord"); they
// show the owner's emblem once ShowEmblems is called.
void AddEmblemSprites(platform::GameObject& icon, const std::string& prefix, platform::Vec2 size, int order);
// Shows `player`'s emblem on every emblem sprite or image below `root` (hidden for nobody).
void ShowEmblems(platform::GameObject* root, int player);

}  // namespace campaign
