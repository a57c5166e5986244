// Draws through the real backend with the dummy video driver (software rendering) and plays to the dummy sound
// driver; colours are read back from a screenshot.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/headless/headless_audio.h"
#include "platform/sdl/log.h"
#include "platform/sdl/pose_cache.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"
#include "../platform/wav_writer.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;

// Without a display these run on SDL's dummy video and sound drivers.
const bool kDrivers = [] {
    // The last argument 0 keeps a driver already chosen in the environment. This runs during
    // static initialisation, before a test can start SDL.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

// The process id keeps test processes running side by side out of each other's files. The caller
// removes the directory.
fs::path TempDir(const char* name) {
    fs::path d = fs::temp_directory_path() / (std::string("ml_sdl_") + name + "_" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
}

struct Rgb {
    int r, g, b;
};
// The pitch is the row length in bytes and may include padding, so rows are stepped by it and not
// by width times pixel size. There is no bounds check: x and y must lie inside the surface.
Rgb PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r, g, b};
}
::testing::AssertionResult Near(Rgb got, Rgb want, const char* what) {
    // The tolerance applies to each channel on its own, leaving room for blending at edges: 215
    // still passes for 255, 214 does not.
    if (std::abs(got.r - want.r) <= 40 && std::abs(got.g - want.g) <= 40 && std::abs(got.b - want.b) <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": got " << got.r << "," << got.g << "," << got.b << " want "
                                         << want.r << "," << want.g << "," << want.b;
}

// With the pivot left at its default, pos is the lower left corner in map units, y up: {-8, -1}
// with size {2, 2} covers pixels 16 to 52 across and 72 to 108 down in the 320x180 test below.
DrawItem Sprite(const char* art, Vec2 pos, Vec2 size, Color color) {
    DrawItem it;
    it.kind = DrawItem::Kind::Sprite;
    it.asset = art;
    it.pos = pos;
    it.size = size;
    it.color = color;
    return it;
}

TEST(SdlBackend, DrawsSpritesLinesRectsAndTextWhereTheCameraSays) {
    std::vector<std::string> log;
    SetLogSink([&](const std::string& l) { log.push_back(l); });
    fs::path tmp = TempDir("draw");
    {
        SdlBackend backend(ML_SDL_FIXTURES, tmp / "audio", "sdl_tests", 320, 180);
        ASSERT_EQ(backend.ScreenSize(), (Vec2{320, 180}));
        EXPECT_FALSE(backend.SaveScreenshot(tmp / "none.png"));  // nothing presented yet

        DrawList list;
        list.clear = Color::Black();
        list.cameraCenter = {0, 0};
        list.cameraOrthoSize = 5;  // 18 px per map unit at 180 px high
        list.items.push_back(Sprite("test/square", {-8, -1}, {2, 2}, {1, 0, 0, 1}));
        DrawItem outline = Sprite("test/square", {-4, -1}, {2, 2}, Color::White());
        outline.look = Look::Outline;  // its own (blue) outline file
        list.items.push_back(outline);
        DrawItem scrolled = Sprite("test/halves", {0, -1}, {4, 2}, Color::White());
        scrolled.textureOffset = {0.5f, 0};  // green|blue scrolled by half: blue|green
        list.items.push_back(scrolled);
        list.items.push_back(Sprite("test/missing", {4, -1}, {2, 2}, Color::White()));
        DrawItem glow = Sprite("test/square", {-8, 2}, {2, 2}, Color::Black());
        glow.emission = {0, 0, 1, 1};  // black art plus blue glow reads blue
        list.items.push_back(glow);
        DrawItem line;
        line.kind = DrawItem::Kind::Line;
        line.asset = "test/square";
        line.pos = {-8, -4};
        line.end = {8, -4};
        // For a line only size.x counts here, as its thickness: 0.5 units is 9 px, centred on
        // pixel row 162.
        line.size = {0.5f, 0};
        line.tileLength = 0.3f;
        line.color = {1, 1, 0, 1};
        list.items.push_back(line);
        DrawItem rect;
        rect.kind = DrawItem::Kind::Rect;
        // Screen-space items are placed in pixels from the top left with y down, unaffected by the
        // camera.
        rect.screenSpace = true;
        rect.pos = {0, 0};
        rect.size = {20, 10};
        rect.color = {0, 1, 0, 1};
        list.items.push_back(rect);
        DrawItem text;
        text.kind = DrawItem::Kind::Text;
        text.screenSpace = true;
        text.asset = "<color=#ff0000>HHH</color>";
        text.pos = {200, 140};
        text.size = {100, 30};
        text.fontSize = 24;
        text.color = Color::White();
        list.items.push_back(text);

        std::vector<InputEvent> events;
        // More than one frame is needed for the log check at the end: art that was reported on
        // every frame would give three lines instead of one.
        for (int i = 0; i < 3; ++i) {
            backend.BeginFrame(events);
            backend.Present(list);
        }
        ASSERT_TRUE(backend.SaveScreenshot(tmp / "shot.png"));
    }
    SDL_Surface* shot = IMG_Load((tmp / "shot.png").string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 320);
    // Sample points follow from x = 160 + 18 * mapX and y = 90 - 18 * mapY. The first sprite's
    // centre is (-7, 0), which gives 160 - 126 = 34 and 90.
    EXPECT_TRUE(Near(PixelAt(shot, 34, 90), {255, 0, 0}, "tinted sprite"));
    EXPECT_TRUE(Near(PixelAt(shot, 106, 90), {0, 0, 255}, "outline look"));
    // The scrolled sprite spans pixels 160 to 232, so its halves meet at 196; 170 and 220 fall
    // well to either side.
    EXPECT_TRUE(Near(PixelAt(shot, 170, 90), {0, 0, 255}, "scrolled, left half"));
    EXPECT_TRUE(Near(PixelAt(shot, 220, 90), {0, 255, 0}, "scrolled, right half"));
    // Map x 4 is pixel 232, the left edge of the missing sprite. Its centre at 250 shows the black
    // clear colour, so the placeholder is a hollow frame and not a filled square.
    EXPECT_TRUE(Near(PixelAt(shot, 232, 90), {255, 0, 255}, "missing art frame"));
    EXPECT_TRUE(Near(PixelAt(shot, 250, 90), {0, 0, 0}, "inside the missing frame"));
    EXPECT_TRUE(Near(PixelAt(shot, 34, 36), {0, 0, 255}, "emission"));
    EXPECT_TRUE(Near(PixelAt(shot, 160, 162), {255, 255, 0}, "line"));
    EXPECT_TRUE(Near(PixelAt(shot, 5, 5), {0, 255, 0}, "screen rect"));
    // Glyph shapes depend on the font, so red pixels are counted over the whole text box instead
    // of probing one point. The item's own colour is white, so text that ignored the tag would
    // fail the green and blue limits.
    int red = 0;
    for (int y = 140; y < 170; ++y)
        for (int x = 200; x < 300; ++x) {
            Rgb p = PixelAt(shot, x, y);
            red += p.r > 200 && p.g < 60 && p.b < 60;
        }
    EXPECT_GT(red, 30) << "marked-up text";
    SDL_FreeSurface(shot);
    fs::remove_all(tmp);
    // The sink captures the local log by reference, so it has to be removed before this test
    // returns.
    SetLogSink({});
    int missing = 0;
    for (const std::string& l : log) missing += l.find("test/missing.svg") != std::string::npos;
    EXPECT_EQ(missing, 1) << "a missing art is logged once, not every frame";
}

#if defined(__SANITIZE_ADDRESS__)
// Allocations made on this thread while the object lives are left out of the leak report. The
// pause ends with the scope, also when the test leaves it early.
struct LeakCheckPaused {
    LeakCheckPaused() { __lsan_disable(); }
    ~LeakCheckPaused() { __lsan_enable(); }
};
#else
struct LeakCheckPaused {};
#endif

// Sprites gathered into one draw call per texture (small art sharing an atlas page, drawn only
// where it shows anything) give the picture of one copy per sprite from textures of their own:
// turned, mirrored both ways, tinted, see-through, glowing, half off screen, with a rectangle and
// a text between them. Needs an accelerated renderer (SDL's offscreen video driver).
TEST(SdlBackend, BatchedSpritesDrawThePictureOfOneCopyEach) {
    // Override priority is needed because SDL otherwise prefers the SDL_VIDEODRIVER variable,
    // which kDrivers has set. The hint must be in place before the backend is constructed.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    fs::path tmp = TempDir("batch");
    DrawList list;
    list.clear = {0.2f, 0.3f, 0.25f, 1};
    list.cameraOrthoSize = 5;  // 18 px a unit
    // The returned reference points into list.items and goes stale at the next add, so callers
    // change the item within the same statement.
    auto add = [&](const char* art, Vec2 pos, Vec2 size, float rotation, Color color) -> DrawItem& {
        DrawItem& it = list.items.emplace_back(Sprite(art, pos, size, color));
        it.rotation = rotation;
        return it;
    };
    // The row starts at x = -9.5, beyond the left screen edge at about -8.9, so clipping is
    // covered too. The first sprite's angle varies with i: -45, -14, 17, then 93 % 90 - 45 = -42.
    for (int i = 0; i < 12; ++i) {
        const float x = -9.5f + static_cast<float>(i) * 1.6f;
        add("test/part", {x, -3}, {2.4f, 2}, static_cast<float>(i * 31 % 90) - 45, Color::White());
        add("test/part", {x + 2, 0}, {-2.4f, 2}, 20, {0.4f, 0.8f, 1, 0.6f}).pivot = {0.2f, 0.7f};  // mirrored
        add("test/square", {x, 2.5f}, {0.8f, -0.8f}, 10, {1, 1, 0, 1});  // upside down
        add("test/halves", {x + 0.5f, 3}, {1.2f, 0.6f}, 0, Color::White()).flipX = true;
    }
    add("test/part", {-10, 1}, {3, 2.5f}, 0, Color::Black()).emission = {1, 0.2f, 0.2f, 1};  // half off screen, glowing
    DrawItem rect;
    rect.kind = DrawItem::Kind::Rect;
    rect.pos = {-2, -1};
    rect.size = {1, 3};
    rect.color = {0.9f, 0.9f, 0.9f, 0.5f};
    // Index 20 falls after five full rounds of four sprites. The half-transparent rectangle must
    // be drawn at that point in the order: a batch that carried sprites across it would blend
    // differently.
    list.items.insert(list.items.begin() + 20, rect);
    DrawItem text;
    text.kind = DrawItem::Kind::Text;
    text.screenSpace = true;
    text.asset = "Hh";
    text.pos = {140, 60};
    text.size = {60, 30};
    text.fontSize = 20;
    text.color = Color::White();
    // The rectangle already shifted the list by one, so index 30 comes after 29 sprites, in the
    // middle of a round. The text thus splits a round's sprites as well.
    list.items.insert(list.items.begin() + 30, text);
    list.items.push_back(Sprite("test/part", {3, -4.5f}, {2.4f, 2}, Color::White()));

    SdlBackend::Stats batched{}, plain{};
    {
        // The GL driver keeps allocations it never frees past its unloading; the leak checker
        // looks away while it is loaded (the other tests check the backend's own memory).
        [[maybe_unused]] LeakCheckPaused paused;
        SdlBackend backend(ML_SDL_FIXTURES, tmp / "audio", "sdl_tests", 320, 180);
        if (std::string_view(backend.RendererName()) == "software") {
            // GTEST_SKIP returns from the test, so the hint is reset here first; otherwise later
            // tests would inherit the offscreen driver.
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            GTEST_SKIP() << "no accelerated renderer here";
        }
        std::vector<InputEvent> events;
        // Both passes use one backend and one list, so batching is the only setting that differs.
        // Each pass takes its picture and statistics after its third frame, when the art has
        // already been drawn in that mode.
        for (int pass = 0; pass < 2; ++pass) {
            backend.SetBatching(pass == 0);
            for (int i = 0; i < 3; ++i) {
                backend.BeginFrame(events);
                backend.Present(list);
            }
            ASSERT_TRUE(backend.SaveScreenshot(tmp / (pass == 0 ? "batched.png" : "plain.png")));
            (pass == 0 ? batched : plain) = backend.LastStats();
        }
    }
    // The backend is gone by now, so the driver choice can return to what the environment says.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    EXPECT_EQ(batched.items, plain.items);
    // Batching must save more than three quarters of the calls: against 52 plain calls, 12 pass
    // (48 < 52) and 13 do not.
    EXPECT_LT(batched.calls * 4, plain.calls) << "sprites of one texture share a draw call";
    EXPECT_LT(batched.pixels, plain.pixels) << "clear margins are not drawn";
    SDL_Surface* a = IMG_Load((tmp / "batched.png").string().c_str());
    SDL_Surface* b = IMG_Load((tmp / "plain.png").string().c_str());
    ASSERT_TRUE(a && b) << IMG_GetError();
    ASSERT_EQ(a->w, b->w);
    long total = 0;
    int off = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            Rgb p = PixelAt(a, x, y), q = PixelAt(b, x, y);
            // A pixel's difference is that of its worst channel, so an error in one colour is not
            // averaged away by the other two.
            const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            total += d;
            off += d > 24;
        }
    // Rounding at a quad's edge may move a pixel of it; nothing else differs.
    EXPECT_LE(off, 8) << "pixels clearly different";
    // This catches what the count above misses: a shift of 1 in every pixel is never over 24, yet
    // gives a mean of 1. For 320x180 the differences must total less than 28800.
    EXPECT_LT(static_cast<double>(total) / (a->w * a->h), 0.5) << "mean difference per pixel";
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    fs::remove_all(tmp);
}

// A sprite that is not turned and lies wholly beyond an edge is neither drawn nor rasterised,
// however close it lies (the map's provinces around the screen cost no memory).
TEST(SdlBackend, UnturnedSpritesBeyondTheEdgesAreLeftOut) {
    fs::path tmp = TempDir("offscreen");
    {
        SdlBackend backend(ML_SDL_FIXTURES, tmp / "audio", "sdl_tests", 320, 180);
        DrawList list;
        list.cameraOrthoSize = 5;  // 18 px a unit: x -8.9..8.9, y -5..5 on screen
        struct Case {
            Vec2 pos;
            int quads;  // drawn
        } cases[] = {{{-1, -1}, 1}, {{8.95f, -1}, 0}, {{-11, -1}, 0}, {{-1, 5.05f}, 0}, {{-1, -7.1f}, 0}, {{8.8f, 4.9f}, 1}};
        std::vector<InputEvent> events;
        for (const Case& c : cases) {
            list.items = {Sprite("test/square", c.pos, {2, 2}, Color::White())};
            for (int i = 0; i < 3; ++i) {
                backend.BeginFrame(events);
                backend.Present(list);
            }
            EXPECT_EQ(backend.LastStats().quads, static_cast<size_t>(c.quads)) << c.pos.x << "," << c.pos.y;
        }
    }
    fs::remove_all(tmp);
}

// A rig in one sorting block, posed by `turn` (degrees added to its arm), its foot at `at`.
void AddFigure(DrawList& list, uint64_t id, Vec2 at, float turn, uint64_t state = 3) {
    auto add = [&](const char* art, Vec2 offset, Vec2 size, float rotation, Color color) -> DrawItem& {
        DrawItem& it = list.items.emplace_back(Sprite(art, at + offset, size, color));
        it.rotation = rotation;
        it.pictureOf = id;
        it.pictureOrigin = at;
        it.pictureState = state;
        return it;
    };
    add("test/square", {-0.6f, 0}, {1.2f, 1.6f}, 0, {0.8f, 0.5f, 0.3f, 1});
    add("test/part", {-0.5f, 1.2f}, {1.4f, 1.1f}, 30 + turn, Color::White()).pivot = {0.2f, 0.3f};
    add("test/part", {1.5f, 0.2f}, {-1.2f, 1}, -20, {0.8f, 1, 1, 0.6f});  // mirrored, see-through
    add("test/halves", {-0.4f, 1.8f}, {0.9f, -0.5f}, 0, Color::White()).flipX = true;  // both ways
}

SdlBackend::Stats DrawAndShoot(SdlBackend& backend, const DrawList& list, int frames, const fs::path& shot) {
    std::vector<InputEvent> events;
    // First until the art is rasterised at its drawn sizes (the workers may take a while).
    for (int i = 0; i < 2 || (backend.ArtPending() && i < 2000); ++i) {
        backend.BeginFrame(events);
        backend.Present(list);
    }
    for (int i = 0; i < frames; ++i) {
        backend.BeginFrame(events);
        backend.Present(list);
    }
    SdlBackend::Stats s = backend.LastStats();
    if (!shot.empty()) {
        EXPECT_TRUE(backend.SaveScreenshot(shot));
    }
    return s;
}

// Figures (one sorting block each) drawn from one cached picture apiece give the picture of
// their parts drawn one by one: turned, mirrored both ways, tinted, see-through, overlapping;
// one a fraction of a pixel off the pixel grid, one a little further on in its swing (within the
// tolerances: it shares the others' picture), one glowing (drawn part by part). Needs an
// accelerated renderer.
TEST(SdlBackend, FiguresDrawnAsOnePictureEachLookLikeTheirParts) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    fs::path tmp = TempDir("poses");
    DrawList list;
    list.clear = {0.2f, 0.3f, 0.25f, 1};
    list.cameraOrthoSize = 4.5f;  // 20 px a unit: figures placed on twentieths lie on whole pixels
    for (int i = 0; i < 5; ++i) AddFigure(list, 10 + i, {-6.5f + 2.4f * static_cast<float>(i), -3.2f}, 0);
    AddFigure(list, 20, {-5.013f, 0.487f}, 0);  // off the grid
    AddFigure(list, 21, {-2.4f, 0.5f}, 4);      // a little further on
    AddFigure(list, 22, {0.2f, 0.5f}, 40);      // much further on: a picture of its own
    AddFigure(list, 23, {2.8f, 0.5f}, 0, 0);    // no known state: told by where its parts lie
    AddFigure(list, 24, {5.4f, 0.5f}, 0);
    for (size_t i = list.items.size() - 4; i < list.items.size(); ++i) list.items[i].emission = {0.6f, 0.1f, 0.1f, 1};
    SdlBackend::Stats pictures{}, parts{};
    {
        [[maybe_unused]] LeakCheckPaused paused;
        SdlBackend backend(ML_SDL_FIXTURES, tmp / "audio", "sdl_tests", 320, 180);
        if (std::string_view(backend.RendererName()) == "software" || !backend.Poses()->Usable()) {
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            GTEST_SKIP() << "no accelerated renderer with texture targets here";
        }
        // Seen, seen again a while later, made at the start of the next frame: drawn as pictures
        // from then on (a second pose of the same kind follows a little later).
        pictures = DrawAndShoot(backend, list, 2 * static_cast<int>(PoseCache::kSettleFrames) + 6, tmp / "pictures.png");
        EXPECT_EQ(backend.Poses()->Pictures(), 3u) << "the figures' poses, the far swing, the stateless one";
        backend.SetPictures(false);
        parts = DrawAndShoot(backend, list, 2, tmp / "parts.png");
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    EXPECT_EQ(pictures.pictures, 9u) << "every figure but the glowing one";
    EXPECT_EQ(parts.pictures, 0u);
    EXPECT_EQ(pictures.quads + 9 * 3, parts.quads);
    SDL_Surface* a = IMG_Load((tmp / "pictures.png").string().c_str());
    SDL_Surface* b = IMG_Load((tmp / "parts.png").string().c_str());
    ASSERT_TRUE(a && b) << IMG_GetError();
    ASSERT_EQ(a->w, b->w);
    // On the pixel grid the picture is the parts' own to rounding; the figure off it and the one
    // further on in its swing are within a pixel or two (their edges differ), the rest the same.
    auto compare = [&](int x0, int y0, int x1, int y1, double& mean, int& off) {
        long total = 0;
        off = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgb p = PixelAt(a, x, y), q = PixelAt(b, x, y);
                const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                total += d;
                off += d > 24;
            }
        mean = static_cast<double>(total) / ((x1 - x0) * (y1 - y0));
    };
    double mean = 0;
    int off = 0;
    compare(0, 100, a->w, a->h, mean, off);  // the row on the grid
    EXPECT_LE(off, 4) << "pixels clearly different on the grid";
    EXPECT_LT(mean, 0.3);
    compare(0, 0, a->w, 100, mean, off);  // the other row
    EXPECT_LT(mean, 1.5);
    EXPECT_GT(off, 0) << "the figures off the grid and further on are drawn from the shared picture";
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    fs::remove_all(tmp);
}

// Poses are filed by what their parts show and their state; within a state a picture serves
// the poses whose parts lie within the tolerances of its own.
TEST(PoseCache, KeysAndTolerances) {
    const std::string part = "test/part", other = "test/square";
    auto pose = [&](auto change) {
        std::vector<PosePart> parts(2);
        for (PosePart& p : parts) p.asset = &part, p.x = 3, p.y = -7, p.w = 20, p.h = 12, p.pivotX = 4, p.angle = 30;
        parts[1].asset = &other;
        change(parts);
        return parts;
    };
    const auto base = pose([](auto&) {});
    struct Case {
        const char* what;
        std::function<void(std::vector<PosePart>&)> change;
        bool sameKey, matches;  // with a state
        bool sameKeyNoState;
    };
    const float tol = PoseCache::kPositionTolerance, turn = PoseCache::kAngleTolerance;
    const std::vector<Case> cases = {
        {"a hair larger", [](auto& p) { p[0].w += 0.1f; }, true, true, true},
        {"a size step larger", [](auto& p) { p[0].w += 0.5f; }, false, true, false},
        {"another colour", [](auto& p) { p[1].color.g = 200; }, false, true, false},
        {"mirrored", [](auto& p) { p[0].flipX = true; }, false, true, false},
        {"other art", [&](auto& p) { p[0].asset = &other; }, false, true, false},
        {"outline", [](auto& p) { p[1].look = Look::Outline; }, false, true, false},
        {"a part fewer", [](auto& p) { p.pop_back(); }, false, false, false},
        {"moved within the tolerance", [&](auto& p) { p[1].x += tol * 0.9f; }, true, true, false},
        {"moved beyond it", [&](auto& p) { p[1].y -= tol * 1.2f; }, true, false, false},
        {"turned within it", [&](auto& p) { p[0].angle += turn * 0.9f; }, true, true, false},
        {"turned beyond it", [&](auto& p) { p[0].angle -= turn * 1.2f; }, true, false, false},
        {"turned a whole turn", [](auto& p) { p[0].angle += 360; }, true, true, true},
    };
    std::vector<float> placed;
    for (const PosePart& p : base) placed.insert(placed.end(), {p.x, p.y, p.angle});
    for (const Case& c : cases) {
        auto a = base, b = pose(c.change);
        for (auto& p : a) PoseCache::Quantise(p, false);
        for (auto& p : b) PoseCache::Quantise(p, false);
        EXPECT_EQ(PoseCache::KeyOf(a, 5) == PoseCache::KeyOf(b, 5), c.sameKey) << c.what;
        EXPECT_EQ(PoseCache::Matches(b, placed), c.matches) << c.what;
        EXPECT_NE(PoseCache::KeyOf(b, 5), PoseCache::KeyOf(b, 6)) << c.what << ": another state";
        auto qa = base, qb = pose(c.change);
        for (auto& p : qa) PoseCache::Quantise(p, true);
        for (auto& p : qb) PoseCache::Quantise(p, true);
        EXPECT_EQ(PoseCache::KeyOf(qa, 0) == PoseCache::KeyOf(qb, 0), c.sameKeyNoState) << c.what << ": no state";
    }
}

// More poses than the cache holds: it stays within its memory, and the poses drawn now get
// pictures in place of those drawn longest ago.
TEST(SdlBackend, ThePoseCacheStaysWithinItsMemory) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    fs::path tmp = TempDir("pose_memory");
    {
        [[maybe_unused]] LeakCheckPaused paused;
        SdlBackend backend(ML_SDL_FIXTURES, tmp / "audio", "sdl_tests", 320, 180);
        if (std::string_view(backend.RendererName()) == "software" || !backend.Poses()->Usable()) {
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            GTEST_SKIP() << "no accelerated renderer with texture targets here";
        }
        const PoseCache& poses = *backend.Poses();
        // Each set: 96 figures in states of their own, until each is drawn as its picture.
        constexpr int kSet = 96;
        size_t sets = 0;
        SdlBackend::Stats last{};
        while (poses.Totals().evicted < 2 * kSet && sets < 60) {
            DrawList list;
            list.cameraOrthoSize = 4.5f;
            for (int k = 0; k < kSet; ++k)
                AddFigure(list, 100 + k, {-7 + 0.15f * static_cast<float>(k), -2}, 0, 1000 * sets + k + 1);
            last = DrawAndShoot(backend, list, 3 + static_cast<int>(PoseCache::kSettleFrames) + kSet / PoseCache::kPicturesPerFrame, {});
            ASSERT_LE(poses.Bytes(), PoseCache::kMaxBytes);
            ++sets;
        }
        EXPECT_GE(poses.Totals().evicted, 2u * kSet) << "the cache filled up after " << sets << " sets";
        EXPECT_EQ(last.pictures, static_cast<size_t>(kSet)) << "the last set is drawn from pictures";
        EXPECT_LE(poses.PeakBytes(), PoseCache::kMaxBytes);
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    fs::remove_all(tmp);
}

// A window held upright shows a 16:9 picture across its width between black bars: the engine sees
// the picture's size, presses arrive within it, and the screenshot (the whole window) reports each
// text where it landed, with its frame.
TEST(SdlBackend, APortraitWindowShowsALetterboxedLandscapePicture) {
    fs::path tmp = TempDir("portrait");
    {
        SdlBackend backend(ML_SDL_FIXTURES, tmp / "audio", "sdl_tests", 180, 320);
        ASSERT_EQ(backend.ScreenSize(), (Vec2{180, 101}));
        ASSERT_EQ(backend.PictureOrigin(), (Vec2{0, 109}));
        backend.SetTextFrameLookup([](uint64_t id) -> std::optional<TextFrame> {
            if (id != 7) return std::nullopt;
            return TextFrame{{5, 5, 120, 60}, false, "Plate", ""};
        });
        DrawList list;
        list.clear = {1, 0, 0, 1};
        DrawItem text;
        text.kind = DrawItem::Kind::Text;
        text.screenSpace = true;
        text.asset = "HH";
        text.pos = {10, 10};
        text.size = {80, 30};
        text.fontSize = 20;
        text.color = Color::White();
        text.objectId = 7;
        list.items.push_back(text);
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        press.button.x = 90;
        press.button.y = 160;
        SDL_PushEvent(&press);
        std::vector<InputEvent> events;
        bool pressed = false;
        for (int i = 0; i < 3; ++i) {
            events.clear();
            backend.BeginFrame(events);
            for (const auto& e : events)
                if (e.type == InputEvent::Type::PointerDown) {
                    pressed = true;
                    EXPECT_EQ(e.position, (Vec2{90, 51})) << "within the picture";
                }
            backend.Present(list);
        }
        EXPECT_TRUE(pressed);
        ASSERT_TRUE(backend.SaveScreenshot(tmp / "shot.png"));
    }
    SDL_Surface* shot = IMG_Load((tmp / "shot.png").string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 180);
    EXPECT_EQ(shot->h, 320);
    EXPECT_TRUE(Near(PixelAt(shot, 150, 50), {0, 0, 0}, "the bar above"));
    EXPECT_TRUE(Near(PixelAt(shot, 150, 270), {0, 0, 0}, "the bar below"));
    EXPECT_TRUE(Near(PixelAt(shot, 150, 200), {255, 0, 0}, "the picture"));
    SDL_FreeSurface(shot);
    std::ifstream in(tmp / "shot.texts.json");
    const auto doc = nlohmann::json::parse(in);
    ASSERT_EQ(doc["texts"].size(), 1u);
    const auto& t = doc["texts"][0];
    EXPECT_EQ(t["text"], "HH");
    EXPECT_EQ(t["label"], nlohmann::json({10, 119, 80, 30}));
    EXPECT_EQ(t["frame"], nlohmann::json({5, 114, 120, 60}));
    EXPECT_EQ(t["frameName"], "Plate");
    const float inkY = t["ink"][1], inkH = t["ink"][3];
    EXPECT_GT(inkY, 119);
    EXPECT_LT(inkY + inkH, 149);
    for (const char* f : {"shot.behind.png", "shot.mask.png"}) EXPECT_TRUE(fs::exists(tmp / f)) << f;
    fs::remove_all(tmp);
}

TEST(SdlBackend, BrokenArtIsLoggedAndFramed) {
    std::vector<std::string> log;
    SetLogSink([&](const std::string& l) { log.push_back(l); });
    fs::path tmp = TempDir("broken");
    {
        SdlBackend backend(ML_SDL_FIXTURES, tmp, "sdl_tests", 160, 90);
        DrawList list;
        list.clear = Color::Black();
        list.items.push_back(Sprite("test/broken", {-2, -2}, {4, 4}, Color::White()));
        // A name that climbs out of the art directory must be refused by name. Both sprites cover
        // the same square, so the log lines tell the two cases apart, not the pixel.
        list.items.push_back(Sprite("../../etc/passwd", {-2, -2}, {4, 4}, Color::White()));
        std::vector<InputEvent> events;
        backend.BeginFrame(events);
        backend.Present(list);
        ASSERT_TRUE(backend.SaveScreenshot(tmp / "shot.png"));
    }
    // Removed only after the backend's scope has closed, so lines logged during its destruction
    // are still captured.
    SetLogSink({});
    SDL_Surface* shot = IMG_Load((tmp / "shot.png").string().c_str());
    ASSERT_NE(shot, nullptr);
    // The list leaves cameraOrthoSize at its default. The sample fits a value of 5: 90 / 10 = 9 px
    // per unit puts the frame's left edge at 80 - 2 * 9 = 62.
    EXPECT_TRUE(Near(PixelAt(shot, 62, 45), {255, 0, 255}, "frame of the unreadable art"));
    SDL_FreeSurface(shot);
    fs::remove_all(tmp);
    bool broken = false, refused = false;
    for (const std::string& l : log) {
        broken |= l.find("test/broken.svg") != std::string::npos;
        refused |= l.find("bad sprite name") != std::string::npos;
    }
    EXPECT_TRUE(broken);
    EXPECT_TRUE(refused);
}

TEST(SdlAudio, VoicesStartStopAndGoStaleOnTheDummyDriver) {
    fs::path dir = TempDir("audio");
    test::WriteWav(dir / "music" / "map_0.wav", 8000, 1, 80000);  // 10 s
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    bool real = false;
    {
        auto dev = OpenAudioDevice(dir, &real);
        ASSERT_TRUE(real) << "the dummy driver opens";
        // The cast holds only because the assertion above has established that the real device
        // opened; the silent fallback is a different class.
        auto& mixer = static_cast<SdlAudioDevice&>(*dev);
        EXPECT_NEAR(dev->ClipLength("music/map_0"), 10, 0.01);
        // 0 is the id for "no voice", returned here because the clip has no file.
        EXPECT_EQ(dev->Play("music/none", 1, 1, false), 0u);

        uint64_t a = dev->Play("music/map_0", 0.5f, 1, true);
        uint64_t b = dev->Play("music/map_0", 0.5f, 1.5f, false);  // a cross-fade partner, pitched
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        EXPECT_TRUE(dev->IsPlaying(a));
        EXPECT_TRUE(dev->IsPlaying(b));
        dev->SetPitch(a, 1.2f);  // restarts on the same channel from where it was
        EXPECT_TRUE(dev->IsPlaying(a));
        dev->Stop(a);
        EXPECT_FALSE(dev->IsPlaying(a));
        dev->Stop(a);  // twice is harmless
        EXPECT_TRUE(dev->IsPlaying(b));
        // More voices than the 32 channels: the mixer grows, every id stays distinct.
        std::vector<uint64_t> ids;
        for (int i = 0; i < 40; ++i) ids.push_back(dev->Play("music/map_0", 0.1f, 1, false));
        // Sorting brings equal ids together for adjacent_find, and puts a failed Play's 0 at the
        // front, where the next check finds it.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
        EXPECT_EQ(ids.front() == 0, false);
        dev->SetMasterVolume(0.5f);
        EXPECT_FLOAT_EQ(dev->MasterVolume(), 0.5f);
        mixer.Update();
        EXPECT_GT(mixer.CachedBytes(), 0u);
    }
    // The device was destroyed with the block above, before the audio subsystem it uses is shut
    // down.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    fs::remove_all(dir);
}

// Without a sound device the backend still keeps clip time, so waits for a sound to end finish.
TEST(SdlAudio, FallsBackToADeviceThatCountsClipTime) {
    fs::path dir = TempDir("silent");
    test::WriteWav(dir / "sfx" / "hit.wav", 1000, 1, 500);  // 0.5 s
    // SDL picks its driver when audio is initialised, so the bad name below has an effect only if
    // no earlier test left audio running.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    std::string driver = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    std::vector<std::string> log;
    SetLogSink([&](const std::string& l) { log.push_back(l); });
    // Starts as true so that the check below proves OpenAudioDevice wrote false.
    bool real = true;
    auto dev = OpenAudioDevice(dir, &real);
    SetLogSink({});
    // Restored at once, before any check can end the test, so later tests open the usual driver.
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    EXPECT_FALSE(real);
    ASSERT_NE(dynamic_cast<HeadlessAudio*>(dev.get()), nullptr);
    EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.find("running silent") != std::string::npos; }),
              log.end());
    EXPECT_FLOAT_EQ(dev->ClipLength("sfx/hit"), 0.5f);
    uint64_t v = dev->Play("sfx/hit", 1, 1, false);
    ASSERT_NE(v, 0u);
    // Time moves only by the amounts passed in, so no waiting is needed: 0.3 s is within the 0.5 s
    // clip, 0.6 s is past its end.
    dev->Advance(0.3f);
    EXPECT_TRUE(dev->IsPlaying(v));
    dev->Advance(0.3f);
    EXPECT_FALSE(dev->IsPlaying(v));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace platform::sdl
