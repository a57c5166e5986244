/*
 * Parses hex colour strings into float channels, reporting success apart from the colour because
 * White is also a valid result.
 */
#include "platform/types.h"

#include <cstring>

namespace platform {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Color Color::FromHex(const char* hex, bool* ok) {
    if (ok) *ok = false;
    if (!hex || hex[0] != '#') return White();
    size_t n = std::strlen(hex + 1);
    if (n != 6 && n != 8) return White();
    // Alpha keeps its 1 when only six digits are given.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = HexDigit(hex[1 + 2 * i]), lo = HexDigit(hex[2 + 2 * i]);
        if (hi < 0 || lo < 0) return White();
        // "80" is 8 * 16 + 0 = 128, which gives about 0.502.
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (ok) *ok = true;
    return {ch[0], ch[1], ch[2], ch[3]};
}

}  // namespace platform
