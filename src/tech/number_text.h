#pragma once
// Number texts of the tech menus.
#include <string>

namespace tech {

// The shortest decimal text that reads back as the same float: 2, 0.5, -0.25, 0.1.
std::string FloatText(float v);
// Fixed decimals, halves away from zero: FixedText(3.75f, 2) = "3.75", FixedText(0.25f, 1) = "0.3".
std::string FixedText(float v, int decimals);

}  // namespace tech
