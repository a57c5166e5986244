#pragma once
// What the sprite cache needs to know of an SVG file before rasterising it, and the choice of
// raster sizes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::sdl {

// The intrinsic size in pixels of an SVG document: the root's width and height (px, pt, pc,
// mm, cm, in at 96 dpi), else its viewBox. Empty when the text has no usable root <svg>.
std::optional<Vec2> SvgIntrinsicSize(std::string_view svg);

// Raster sizes grow in steps of kBucketStep, so a zoom re-rasterises only every 12 % and a raster
// is never more than 12 % a side larger than drawn (25 % steps made rasters a quarter larger in
// memory on average, and half as large again at worst).
constexpr float kBucketStep = 1.12f;
constexpr int kMinBucket = -48, kMaxBucket = 48;

// The smallest bucket whose scale covers `scale` (a hair of slack so 1.25 itself is bucket 1).
int SizeBucket(float scale);
float BucketScale(int bucket);

// The best stand-in among cached buckets for `want`: the nearest, a larger one winning a tie
// (downscaling looks better). Empty input gives `want`.
int NearestBucket(const std::vector<int>& cached, int want);

// Raster size of an art of intrinsic size `intrinsic` drawn at `drawnPx` pixels: the uniform
// scale that covers both axes, bucketed, clamped to `maxSide` pixels a side.
struct RasterChoice {
    int bucket = 0;
    int width = 1, height = 1;
};
RasterChoice ChooseRaster(Vec2 intrinsic, Vec2 drawnPx, int maxSide);
// The pixel size of a bucket, same clamps.
RasterChoice RasterForBucket(Vec2 intrinsic, int bucket, int maxSide);

// A raster larger than a tile side is cut into tiles of kTileSide pixels (the last row and
// column narrower), so only the tiles on screen are rasterised and kept.
constexpr int kTileSide = 512;
struct TileGrid {
    int width = 1, height = 1;  // the whole raster
    int cols = 1, rows = 1;
    bool Tiled() const { return cols * rows > 1; }
    int Count() const { return cols * rows; }
    // Tile `index` (row-major) in raster pixels.
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
    };
    Box Tile(int index) const;
    // Tile indices overlapping the part [x0, x1) x [y0, y1) of the raster given as fractions of
    // its size (y down), clamped to the raster; `out` is cleared first.
    void Overlapping(float x0, float y0, float x1, float y1, std::vector<int>& out) const;
};
TileGrid TilesFor(const RasterChoice& raster);

// The SVG document rasterising to `outW` x `outH` pixels the part of it that covers
// [x, x + w) x [y, y + h) of its intrinsic size (y down): the root's width, height and viewBox are
// rewritten, the rest is kept as is. Empty without a usable root <svg>.
std::optional<std::string> SvgViewport(std::string_view svg, float x, float y, float w, float h, int outW, int outH);

}  // namespace platform::sdl
