// Tiles of a large raster, rasterised apart from each other, must put together the very picture
// the whole raster gives.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl/svg_size.h"

namespace platform::sdl {
namespace {

SDL_Surface* Rasterise(const std::string& svg, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return rgba;
}

const uint8_t* Px(const SDL_Surface* s, int x, int y) {
    return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

TEST(SvgTiles, TilesPutTogetherTheWholeRaster) {
    // A viewBox that does not start at 0 and is not in pixels, a gradient, strokes over the tile
    // edges and a transformed group: all of it must land where the whole raster has it.
    const std::string svg = R"svg(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200" viewBox="-30 10 150 100">
<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#204080"/>
<stop offset="1" stop-color="#e0c040"/></linearGradient></defs>
<rect x="-30" y="10" width="150" height="100" fill="url(#g)"/>
<path d="M-25,20 L110,100 L60,15 Z" fill="#a02020" stroke="#101010" stroke-width="3"/>
<g transform="translate(40 60) rotate(30)"><circle r="22" fill="#30a050" fill-opacity="0.6"/></g>
</svg>)svg";
    const RasterChoice whole{3, 1400, 933};  // 4.67x: three columns, two rows of tiles
    const TileGrid grid = TilesFor(whole);
    ASSERT_EQ(grid.cols, 3);
    ASSERT_EQ(grid.rows, 2);
    SDL_Surface* full = Rasterise(svg, whole.width, whole.height);
    ASSERT_NE(full, nullptr) << IMG_GetError();
    ASSERT_EQ(full->w, whole.width);
    ASSERT_EQ(full->h, whole.height);
    const float sx = 300.0f / static_cast<float>(whole.width), sy = 200.0f / static_cast<float>(whole.height);
    long long far = 0, total = 0, count = 0;
    for (int i = 0; i < grid.Count(); ++i) {
        const TileGrid::Box b = grid.Tile(i);
        auto text = SvgViewport(svg, static_cast<float>(b.x) * sx, static_cast<float>(b.y) * sy,
                                static_cast<float>(b.w) * sx, static_cast<float>(b.h) * sy, b.w, b.h);
        ASSERT_TRUE(text);
        SDL_Surface* tile = Rasterise(*text, b.w, b.h);
        ASSERT_NE(tile, nullptr) << IMG_GetError();
        ASSERT_EQ(tile->w, b.w) << "tile " << i;
        ASSERT_EQ(tile->h, b.h) << "tile " << i;
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x)
                for (int c = 0; c < 4; ++c) {
                    int d = std::abs(Px(tile, x, y)[c] - Px(full, b.x + x, b.y + y)[c]);
                    far += d > 48;
                    total += d;
                    ++count;
                }
        SDL_FreeSurface(tile);
    }
    SDL_FreeSurface(full);
    EXPECT_LE(total / count, 1) << "on average the tiles differ from the whole raster";
    // Edges may fall a fraction of a pixel apart; nothing else may move.
    EXPECT_LE(far * 200, count) << far << " of " << count << " tile channels differ far from the whole raster's";
}

TEST(SvgTiles, GridCoversTheRasterAndFindsTheVisibleTiles) {
    const TileGrid small = TilesFor({0, kTileSide, 40});
    EXPECT_FALSE(small.Tiled());
    const TileGrid g = TilesFor({0, 2 * kTileSide + 10, kTileSide + 1});
    EXPECT_EQ(g.cols, 3);
    EXPECT_EQ(g.rows, 2);
    EXPECT_EQ(g.Tile(2).w, 10);       // the last column is narrow
    EXPECT_EQ(g.Tile(5).h, 1);
    EXPECT_EQ(g.Tile(4).x, kTileSide);
    std::vector<int> v;
    g.Overlapping(0, 0, 1, 1, v);
    EXPECT_EQ(v, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    g.Overlapping(0.55f, 0.1f, 0.6f, 0.2f, v);  // inside the middle column, top row
    EXPECT_EQ(v, (std::vector<int>{1}));
    g.Overlapping(-3, -3, 0.01f, 2, v);          // clamped to the raster; left column
    EXPECT_EQ(v, (std::vector<int>{0, 3}));
    const float edge = static_cast<float>(kTileSide) / static_cast<float>(g.width);
    g.Overlapping(0, 0, edge, 0.5f, v);          // ends exactly on a tile edge
    EXPECT_EQ(v, (std::vector<int>{0}));
    g.Overlapping(0.3f, 0.3f, 0.3f, 0.6f, v);    // empty part
    EXPECT_TRUE(v.empty());
}

TEST(SvgTiles, ViewportRewritesOnlyTheRoot) {
    auto out = SvgViewport(R"(<!-- <svg width="1"> --><svg xmlns="x" width="20" height='10' preserveAspectRatio="xMinYMin"><rect width="5" height="5"/></svg>)",
                           5, 2, 10, 4, 100, 40);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, R"(<!-- <svg width="1"> --><svg width="100" height="40" viewBox="5 2 10 4" preserveAspectRatio="none" xmlns="x"   ><rect width="5" height="5"/></svg>)");
    EXPECT_FALSE(SvgViewport("<html/>", 0, 0, 1, 1, 1, 1));
    EXPECT_FALSE(SvgViewport(R"(<svg width="4" height="4">)", 0, 0, 0, 1, 1, 1));
}

}  // namespace
}  // namespace platform::sdl
