#include "tech/number_text.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "platform/float_chars.h"

namespace tech {

std::string FloatText(float v) {
    if (v == 0) return "0";  // no "-0"
    return platform::FloatToText(v);
}

std::string FixedText(float v, int decimals) {
    // Halves round away from zero, as a reader expects: 0.25 -> "0.3", 0.125 -> "0.13".
    double scale = std::pow(10.0, decimals);
    double rounded = std::round(static_cast<double>(v) * scale) / scale;
    std::string s = fmt::format("{:.{}f}", rounded, decimals);
    // A value that rounds to zero is written without a sign.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

}  // namespace tech
