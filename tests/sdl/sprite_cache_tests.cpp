// Large art is kept as tiles, and only those on screen: drawn through the real backend and read
// back, and through the cache itself for what it keeps. Dummy video driver, software renderer.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/svg_size.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;

const bool kDrivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

struct Rgb {
    int r, g, b;
};
Rgb PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r, g, b};
}

// The quadrants art (red | green over blue | white), 30 map units square, middle at y = 0, at
// 18 px a unit: drawn 540 px wide and rastered in two columns of tiles, the second 14 % wide.
TEST(SpriteTiles, TilesLandWhereTheArtIsAndFollowAMirror) {
    const fs::path tmp = fs::temp_directory_path() / ("ml_sdl_tiles_" + std::to_string(getpid()));
    fs::create_directories(tmp);
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};
    struct Point {
        int x, y;
        Rgb want;
    };
    struct Case {
        const char* what;
        Vec2 pos, size;
        std::vector<Point> points;
        int seam;  // screen x where the tile columns meet
    };
    const Case cases[] = {
        // x -20..10 units: the quadrants' edge at screen x 70, the tiles' at 264.
        {"plain", {-20, -15}, {30, 30}, {{40, 45, red}, {40, 135, blue}, {150, 45, green}, {300, 45, green}, {150, 135, white}}, 264},
        // Mirrored over x -5..25: only its right half (the art's) is on screen, the narrow
        // second tile column at its left, x 70..146.
        {"mirrored", {25, -15}, {-30, 30}, {{40, 45, black}, {100, 45, green}, {250, 45, green}, {100, 135, white}}, 146},
    };
    for (const Case& c : cases) {
        {
            SdlBackend backend(ML_SDL_FIXTURES, tmp / "audio", "sdl_tests", 320, 180);
            DrawList list;
            list.clear = Color::Black();
            list.cameraOrthoSize = 5;
            DrawItem it;
            it.kind = DrawItem::Kind::Sprite;
            it.asset = "test/quadrants";
            it.pos = c.pos;
            it.size = c.size;
            it.color = Color::White();
            list.items.push_back(it);
            std::vector<InputEvent> events;
            backend.BeginFrame(events);
            backend.Present(list);
            ASSERT_TRUE(backend.SaveScreenshot(tmp / "shot.png"));
        }
        SDL_Surface* shot = IMG_Load((tmp / "shot.png").string().c_str());
        ASSERT_NE(shot, nullptr) << IMG_GetError();
        auto near = [&](int x, int y, Rgb want) {
            Rgb got = PixelAt(shot, x, y);
            return std::abs(got.r - want.r) < 30 && std::abs(got.g - want.g) < 30 && std::abs(got.b - want.b) < 30;
        };
        for (const Point& p : c.points) EXPECT_TRUE(near(p.x, p.y, p.want)) << c.what << " at " << p.x << "," << p.y;
        for (int x = c.seam - 10; x < c.seam + 10; ++x) EXPECT_TRUE(near(x, 45, green)) << c.what << ": seam at x " << x;
        SDL_FreeSurface(shot);
    }
    fs::remove_all(tmp);
}

class SpriteCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("t", 0, 0, 320, 180, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        cache = std::make_unique<SpriteCache>(renderer, fs::path(ML_SDL_FIXTURES) / "art");
    }
    void TearDown() override {
        cache.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // One frame asking for the quadrants art at `side` px, `visible` of it on screen.
    bool Frame(float side, Rect visible) {
        cache->BeginFrame({320, 180});
        bool ok = cache->Pieces("test/quadrants", Look::Normal, {side, side}, visible, pieces);
        cache->EndFrame();
        return ok;
    }
    // Frames until the workers have finished what was asked for.
    void Settle(float side, Rect visible) {
        for (int i = 0; i < 2000 && (cache->PendingJobs() > 0 || i < 2); ++i) {
            Frame(side, visible);
            SDL_Delay(1);
        }
        Frame(side, visible);
    }
    static float Area(const std::vector<SpriteCache::Piece>& ps) {
        float a = 0;
        for (const auto& p : ps) a += p.w * p.h;
        return a;
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SpriteCache> cache;
    std::vector<SpriteCache::Piece> pieces;
};

TEST_F(SpriteCacheTest, KeepsOnlyTheTilesOnScreen) {
    // 4000 px a side: 64 MB whole; a corner of 200 x 120 px on screen is one tile.
    const Rect corner{0, 0, 0.05f, 0.03f};
    Settle(4000, corner);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].src.w, kTileSide);
    EXPECT_LT(cache->Bytes(), size_t(4) << 20) << "only the visible tile and a small stand-in are kept";
    // The middle of the art: the tiles around it, covering it whole.
    const Rect middle{0.45f, 0.45f, 0.1f, 0.1f};
    Settle(4000, middle);
    EXPECT_EQ(pieces.size(), 4u);
    EXPECT_NEAR(Area(pieces), 4 * 0.125f * 0.125f, 1e-4) << "four 512 px tiles of 4096";
}

TEST_F(SpriteCacheTest, StandInsLeaveNoHoleAndComeFromTheNearestSize) {
    const Rect part{0.3f, 0.2f, 0.3f, 0.5f};
    Settle(1500, part);
    const float settled = Area(pieces);
    ASSERT_GE(settled, 0.3f * 0.5f);
    // One zoom step on: nothing at the new size is made within this frame, yet the visible part
    // is covered by the tiles of the size before.
    ASSERT_TRUE(Frame(1900, part));
    EXPECT_GE(Area(pieces) + 1e-3f, 0.3f * 0.5f) << "a hole where a tile is missing";
    Settle(1900, part);
    EXPECT_GE(Area(pieces) + 1e-3f, 0.3f * 0.5f);

    // Out of the tiled sizes by one step (596 px in tiles, then 477 px whole): the tiles stand in,
    // not the small first raster.
    Settle(560, part);
    ASSERT_TRUE(Frame(450, part));
    ASSERT_FALSE(pieces.empty());
    int widest = 0;
    for (const auto& p : pieces) {
        int w = 0, h = 0;
        SDL_QueryTexture(p.texture, nullptr, nullptr, &w, &h);
        widest = std::max(widest, w);
    }
    EXPECT_GT(widest, SpriteCache::kPreviewSide) << "stood in for by the small first raster";
    EXPECT_GE(Area(pieces) + 1e-3f, 0.3f * 0.5f);
}

TEST_F(SpriteCacheTest, MemoryStaysWithinTheBudgetAcrossZoomsAndDrags) {
    // Zooms and drags over the art: what earlier frames left is let go of.
    for (int step = 0; step < 24; ++step) {
        float side = 600 * std::pow(1.25f, static_cast<float>(step % 8));
        float at = static_cast<float>(step % 5) * 0.2f;
        Settle(side, {at, at, 0.08f, 0.08f});
        EXPECT_LE(cache->Bytes(), std::max(cache->BudgetBytes(), size_t(12) << 20)) << "step " << step;
    }
    EXPECT_LE(cache->Bytes(), cache->BudgetBytes());
}

// Small art at many sizes shares one atlas page without overlapping, and a piece covers only
// the part of its art that shows anything (the part fixture's shapes span x 8..36, y 12..31 of
// its 48 x 40).
TEST_F(SpriteCacheTest, SmallArtSharesOnePageAndCoversOnlyWhatShows) {
    struct Ask {
        const char* art;
        Vec2 px;
    };
    std::vector<Ask> asks;
    for (int i = 0; i < 12; ++i) {
        const float k = 1 + 0.3f * static_cast<float>(i);
        asks.push_back({"test/part", {48 * k, 40 * k}});
        asks.push_back({"test/square", {12 * k, 12 * k}});
        asks.push_back({"test/halves", {40 * k, 6 * k}});
    }
    std::vector<std::vector<SpriteCache::Piece>> got(asks.size());
    // One more art a frame, each settled before the next is asked for: rasters are made on
    // background threads, and the order they land on the page must not depend on which
    // finishes first.
    for (size_t n = 1; n <= asks.size(); ++n) {
        for (int f = 0; f < 2000 && (f < 3 || cache->PendingJobs() > 0); ++f) {
            cache->BeginFrame({320, 180});
            for (size_t i = 0; i < n; ++i)
                ASSERT_TRUE(cache->Pieces(asks[i].art, Look::Normal, asks[i].px, {0, 0, 1, 1}, got[i]));
            cache->EndFrame();
            SDL_Delay(1);
        }
    }
    EXPECT_EQ(cache->Pages(), 1u);
    std::vector<SDL_Rect> used;
    for (size_t i = 0; i < asks.size(); ++i) {
        ASSERT_EQ(got[i].size(), 1u) << asks[i].art;
        const SpriteCache::Piece& p = got[i][0];
        EXPECT_EQ(p.texture, got[0][0].texture) << asks[i].art << " is on a page of its own";
        EXPECT_EQ(p.texW, SpriteCache::kPageSide);
        // Sizes of one raster bucket share their raster; different rasters never overlap.
        bool same = false;
        for (const SDL_Rect& r : used) {
            same = same || SDL_RectEquals(&r, &p.src);
            EXPECT_TRUE(SDL_RectEquals(&r, &p.src) || !SDL_HasIntersection(&r, &p.src))
                << asks[i].art << " overlaps another raster";
        }
        if (!same) used.push_back(p.src);
        if (std::string(asks[i].art) == "test/part") {
            EXPECT_LE(p.x, 8.0f / 48) << "the shapes' left edge is drawn";
            EXPECT_GE(p.x + p.w, 36.0f / 48);
            EXPECT_LE(p.y, 12.0f / 40);
            EXPECT_GE(p.y + p.h, 31.0f / 40);
            EXPECT_LT(p.w * p.h, 0.7f) << "the clear margins are drawn too";
        } else {
            EXPECT_EQ(p.w * p.h, 1.0f) << asks[i].art << " shows everywhere, so all of it is drawn";
        }
    }
}

// A raster keeps only the part that shows: the island fixture (an ellipse in its upper left and a
// dot near its top-right corner, clear elsewhere) at some 750 px is four tiles, its lower-right
// one clear. Kept that way, it takes a fraction of the memory of the whole tiles, the clear tile no
// texture, and the windows of it drawn from its pieces are those drawn from the whole tiles.
TEST_F(SpriteCacheTest, KeepsOnlyWhatShowsAndDrawsTheSamePicture) {
    // Drawn at its raster's own size, so every piece lands on whole pixels.
    const int bucket = SizeBucket(7.45f);
    const float side = static_cast<float>(RasterForBucket({100, 100}, bucket, 4096).width);
    ASSERT_EQ(ChooseRaster({100, 100}, {side, side}, 4096).bucket, bucket);
    ASSERT_GT(side - kTileSide + 2, SpriteCache::kAtlasMaxSide) << "the second column of tiles fits an atlas page";
    const Rect all{0, 0, 1, 1};
    SpriteCache plain(renderer, fs::path(ML_SDL_FIXTURES) / "art");
    plain.SetAtlas(false);
    std::vector<SpriteCache::Piece> plainPieces;
    for (int i = 0; i < 2000 && (i < 3 || cache->PendingJobs() > 0 || plain.PendingJobs() > 0); ++i) {
        for (SpriteCache* c : {cache.get(), &plain}) {
            c->BeginFrame({320, 180});
            ASSERT_TRUE(c->Pieces("test/island", Look::Normal, {side, side}, all, c == &plain ? plainPieces : pieces));
            c->EndFrame();
        }
        SDL_Delay(1);
    }
    ASSERT_EQ(plainPieces.size(), 4u);
    EXPECT_EQ(pieces.size(), 3u) << "the clear tile is drawn";
    for (const auto& p : pieces) EXPECT_NE(p.texture, nullptr);
    EXPECT_LT(cache->Bytes() * 2, plain.Bytes()) << "clear parts are kept";

    // Windows of the screen's size onto the art, drawn from each cache's pieces.
    struct Window {
        const char* what;
        float x, y;  // the art's top-left corner on screen
    };
    const Window windows[] = {
        {"the ellipse's top", -40, -20}, {"the tile seam by the dot", -380, 0}, {"the clear corner", -420, -560},
        {"the ellipse's foot over the lower tiles", -60, -400}};
    auto draw = [&](SpriteCache& c, Window w) {
        std::vector<SpriteCache::Piece> ps;
        const Rect visible{-w.x / side, -w.y / side, 320 / side, 180 / side};
        c.BeginFrame({320, 180});
        EXPECT_TRUE(c.Pieces("test/island", Look::Normal, {side, side}, visible, ps));
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const auto& p : ps) {
            const SDL_FRect dst{w.x + p.x * side, w.y + p.y * side, p.w * side, p.h * side};
            SDL_RenderCopyF(renderer, p.texture, &p.src, &dst);
        }
        c.EndFrame();
        std::vector<Uint32> out(320 * 180);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), 320 * 4);
        return out;
    };
    for (const Window& w : windows) {
        const std::vector<Uint32> a = draw(*cache, w), b = draw(plain, w);
        int off = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            int d = 0;
            for (int sh = 0; sh < 24; sh += 8)
                d = std::max(d, std::abs(static_cast<int>((a[i] >> sh) & 0xff) - static_cast<int>((b[i] >> sh) & 0xff)));
            off += d > 24;
        }
        EXPECT_EQ(off, 0) << w.what << ": pixels clearly different";
        const bool clear = std::count(b.begin(), b.end(), 0xff000000u) == static_cast<long>(b.size());
        EXPECT_EQ(clear, w.x == -420) << w.what;
    }
}

// What a start rasterises at once is kept on disk: the next start draws the same pixels from it,
// and art whose text changed, or a file cut short, is rasterised afresh.
TEST_F(SpriteCacheTest, ArtKeptOnDiskDrawsTheSameAndFollowsTheArtsText) {
    const fs::path tmp = fs::temp_directory_path() / ("ml_sdl_disk_" + std::to_string(getpid()));
    const fs::path art = tmp / "art", disk = tmp / "cache";
    fs::create_directories(art / "test");
    fs::copy_file(fs::path(ML_SDL_FIXTURES) / "art/test/part.svg", art / "test/part.svg");
    const Vec2 px{96, 80};
    // One frame drawing test/part at `px` from a new cache over `art` (keeping rasters in `folder`
    // unless empty): the window's pixels and how many rasters came from the folder.
    // `ahead`: with the folder's rasters read ahead as a start does; `aheadHits`: how many of the
    // hits were found read ahead.
    auto draw = [&](const fs::path& folder, size_t* hits, bool ahead = false, size_t* aheadHits = nullptr) {
        SpriteCache c(renderer, art);
        if (!folder.empty()) c.SetDiskCache(folder, ahead ? std::make_unique<RasterPrefetch>(folder) : nullptr);
        std::vector<SpriteCache::Piece> ps;
        c.BeginFrame({320, 180});
        EXPECT_TRUE(c.Pieces("test/part", Look::Normal, px, {0, 0, 1, 1}, ps));
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const auto& p : ps) {
            const SDL_FRect dst{p.x * px.x, p.y * px.y, p.w * px.x, p.h * px.y};
            SDL_RenderCopyF(renderer, p.texture, &p.src, &dst);
        }
        c.EndFrame();
        std::vector<Uint32> out(320 * 180);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), 320 * 4);
        if (hits) *hits = c.DiskHits();
        if (aheadHits) *aheadHits = c.PrefetchHits();
        return out;
    };
    auto files = [&] {
        size_t n = 0;
        std::error_code ec;
        for (fs::directory_iterator it(disk, ec), end; !ec && it != end; it.increment(ec)) n += it->path().extension() == ".px";
        return n;
    };
    const std::vector<Uint32> plain = draw({}, nullptr);
    ASSERT_NE(std::count(plain.begin(), plain.end(), 0xff000000u), static_cast<long>(plain.size())) << "nothing drawn";
    size_t hits = 99;
    EXPECT_EQ(draw(disk, &hits), plain);
    EXPECT_EQ(hits, 0u);
    ASSERT_EQ(files(), 1u) << "the raster is kept";
    EXPECT_EQ(draw(disk, &hits), plain);
    EXPECT_EQ(hits, 1u) << "the next start reads it back";
    // A start that read the last first frame's rasters ahead, while its window opened, draws the
    // same from memory.
    size_t ahead = 0;
    EXPECT_EQ(draw(disk, &hits, true, &ahead), plain);
    EXPECT_EQ(hits, 1u);
    EXPECT_EQ(ahead, 1u) << "the first frame's raster was read ahead";

    // A file cut short is not read, and is written again whole.
    fs::path kept;
    for (const auto& e : fs::directory_iterator(disk))
        if (e.path().extension() == ".px") kept = e.path();
    fs::resize_file(kept, fs::file_size(kept) / 2);
    EXPECT_EQ(draw(disk, &hits, true, &ahead), plain);
    EXPECT_EQ(hits, 0u);
    EXPECT_EQ(ahead, 0u);
    EXPECT_EQ(draw(disk, &hits), plain);
    EXPECT_EQ(hits, 1u);

    // The same name with other text: its own raster, not the old one.
    {
        std::ifstream in(art / "test/part.svg");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t end = text.rfind("</svg>");
        ASSERT_NE(end, std::string::npos);
        text.insert(end, "<rect x='0' y='0' width='48' height='40' fill='#ffffff'/>");
        std::ofstream(art / "test/part.svg", std::ios::trunc) << text;
    }
    const std::vector<Uint32> changed = draw(disk, &hits);
    EXPECT_EQ(hits, 0u);
    EXPECT_NE(changed, plain);
    EXPECT_EQ(changed, draw({}, nullptr));
    EXPECT_EQ(files(), 2u);
    fs::remove_all(tmp);
}

}  // namespace
}  // namespace platform::sdl
