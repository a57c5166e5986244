#pragma once
// Geometry of drawing, free of SDL: the camera mapping, texture wrapping and line tiles.
#include <vector>

#include "platform/types.h"

namespace platform::sdl {

// World (map units, y up) to screen pixels (y down) for an orthographic camera.
struct View {
    Vec2 center{};
    float orthoSize = 5;
    Vec2 screen{1, 1};  // pixels
    float PixelsPerUnit() const { return orthoSize > 0 ? screen.y / (2 * orthoSize) : 1; }
    Vec2 ToScreen(Vec2 w) const {
        float ppu = PixelsPerUnit();
        return {(w.x - center.x) * ppu + screen.x / 2, screen.y / 2 - (w.y - center.y) * ppu};
    }
};

// One piece of a wrapped texture: a source rectangle and where it lands in the quad, both in
// 0..1 of their own extent, y down.
struct WrapPiece {
    Rect src, dst;
};

// The pieces that draw a texture scrolled by `offset` (texture units; y up, as art offsets are
// authored) inside a quad: one piece when the offset is whole, up to four otherwise.
std::vector<WrapPiece> WrapPieces(Vec2 offset);

// One tile of a textured line: from s0 to s1 along the line (in tiles) showing u0..u1 of the art.
struct LineTile {
    float s0, s1, u0, u1;
};
// Tiles covering a line `lengthInTiles` long whose art is scrolled by `offset` tiles.
// At most `maxTiles`; beyond that the tiles are stretched to fit.
std::vector<LineTile> LineTiles(float lengthInTiles, float offset, int maxTiles = 4096);

}  // namespace platform::sdl
