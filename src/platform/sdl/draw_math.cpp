/*
 * Cuts scrolled, repeating art into pieces that each show part of a single copy of the texture.
 * Offsets are first reduced to a fraction; WrapPieces then crosses a split in x with one in y,
 * while LineTiles walks the line and cuts wherever the art starts over.
 */
#include "platform/sdl/draw_math.h"

#include <cmath>

namespace platform::sdl {

namespace {
float Frac(float v) {
    if (!std::isfinite(v)) return 0;
    float f = v - std::floor(v);
    return f >= 1 ? 0 : f;
}
// 1D split: the quad shows texture from `o` to 1, then from 0 to `o`.
struct Span {
    float src0, src1, dst0, dst1;
};
int Split(float o, Span out[2]) {
    if (o <= 1e-6f) {
        out[0] = {0, 1, 0, 1};
        return 1;
    }
    // With o = 0.25, source 0.25..1 fills 0..0.75 of the quad and source 0..0.25 fills the rest.
    out[0] = {o, 1, 0, 1 - o};
    out[1] = {0, o, 1 - o, 1};
    return 2;
}
}  // namespace

std::vector<WrapPiece> WrapPieces(Vec2 offset) {
    Span xs[2], ys[2];
    int nx = Split(Frac(offset.x), xs);
    // Art offsets scroll up; rows of a texture run down.
    int ny = Split(Frac(-offset.y), ys);
    std::vector<WrapPiece> pieces;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            pieces.push_back({{xs[i].src0, ys[j].src0, xs[i].src1 - xs[i].src0, ys[j].src1 - ys[j].src0},
                              {xs[i].dst0, ys[j].dst0, xs[i].dst1 - xs[i].dst0, ys[j].dst1 - ys[j].dst0}});
    return pieces;
}

std::vector<LineTile> LineTiles(float length, float offset, int maxTiles) {
    std::vector<LineTile> tiles;
    if (!(length > 0) || !std::isfinite(length)) return tiles;
    float stretch = 1;
    if (length + 1 > static_cast<float>(maxTiles)) {
        stretch = (length + 1) / static_cast<float>(maxTiles);
        length /= stretch;
    }
    float o = Frac(offset);
    float s = 0;
    while (s < length - 1e-6f) {
        float u0 = Frac(s + o);
        // Rounding can leave u0 a hair under 1 at a seam; the step would then be too small to move
        // s along.
        if (u0 > 1 - 1e-6f) u0 = 0;
        float step = std::fmin(1 - u0, length - s);
        tiles.push_back({s * stretch, (s + step) * stretch, u0, u0 + step});
        s += step;
    }
    return tiles;
}

}  // namespace platform::sdl
