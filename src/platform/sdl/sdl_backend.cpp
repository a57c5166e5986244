/*
 * Runs the game's window on SDL: BeginFrame paces the loop, measures the time step and gathers
 * input, Draw turns a DrawList into renderer calls, and Present or PresentAndKeep shows the result
 * and remembers the list. Sprites and finished figure pictures collect in one pending batch that
 * Flush sends off, so whatever draws directly, moves the clip or ends the frame has to flush first
 * or the drawing order breaks. Item coordinates count from the corner of the picture, which the
 * viewport puts at origin_; input is mapped into the same pixels. SaveScreenshot redraws the
 * remembered list in several modes, so it needs a frame to have been presented.
 */
#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "platform/sdl/draw_math.h"
#include "platform/sdl/log.h"
#include "platform/sdl/markup.h"
#include "platform/sdl/pose_cache.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/text_cache.h"

namespace platform::sdl {

namespace fs = std::filesystem;

// One text as a screenshot drew it, in window pixels.
struct SdlBackend::TextRecord {
    // The words without their colour markup.
    std::string text;
    std::vector<Color> colors;  // every colour its runs are drawn in, alpha applied
    // The box of the visible glyph pixels, and the whole area the text was laid out in.
    Rect ink, label;
    // Empty when no textFrameOf_ is set or it knows no frame for the object.
    std::optional<Rect> frame;
    std::string frameName;
    std::string coveredBy;  // the interface element lying over it, when one does
    // The exact size asked for, before a world text's size is rounded to a 10 % step.
    float fontPx = 0;
    // Comes round again after 256 texts, so it names one text for certain only in shorter lists.
    int maskId = 0;  // its colour in the mask
    bool world = false;  // on a world canvas (moves with the map)
};

namespace {

// Clamped before scaling, because a colour above 1 would wrap round in eight bits; 0.5 becomes
// 127.5 and rounds up to 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }
// The limit is about half of one 8-bit step (0.002 * 255 = 0.51). An emission this dark is treated
// as no glow, which spares a second drawing pass.
bool IsBlack(Color c) { return c.r <= 0.002f && c.g <= 0.002f && c.b <= 0.002f; }

// Leaves `out` alone and returns false for a key the game does not use, and BeginFrame then drops
// the event. Keypad digits and Enter count as the main ones, and Android's back button acts as
// Escape.
bool MapKey(SDL_Keycode k, Key& out) {
    switch (k) {
        case SDLK_SPACE: out = Key::Space; return true;
        case SDLK_1: case SDLK_KP_1: out = Key::Num1; return true;
        case SDLK_2: case SDLK_KP_2: out = Key::Num2; return true;
        case SDLK_3: case SDLK_KP_3: out = Key::Num3; return true;
        case SDLK_4: case SDLK_KP_4: out = Key::Num4; return true;
        case SDLK_ESCAPE: case SDLK_AC_BACK: out = Key::Escape; return true;
        case SDLK_F3: out = Key::F3; return true;
        case SDLK_F11: out = Key::F11; return true;
        case SDLK_RETURN: case SDLK_KP_ENTER: out = Key::Enter; return true;
        case SDLK_LEFT: out = Key::Left; return true;
        case SDLK_RIGHT: out = Key::Right; return true;
        case SDLK_UP: out = Key::Up; return true;
        case SDLK_DOWN: out = Key::Down; return true;
        case SDLK_TAB: out = Key::Tab; return true;
        default: return false;
    }
}

// Takes a difference of two performance counter readings; a single reading has no meaningful zero.
double Seconds(uint64_t ticks) { return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency()); }

// A rectangle in screen pixels, with the pivot measured from its top-left corner.
struct ScreenQuad {
    float x, y, w, h;
    SDL_FPoint pivot;
    // Set only where a negative size was turned round; DrawSprite combines flipX with the item's
    // own flag.
    bool flipX, flipY;
};

}  // namespace

// Throws when video, the window or both kinds of renderer fail; missing PNG or font support is
// only logged and the game goes on. A constructor that throws gets no destructor call, so the
// later failures call Shutdown themselves.
SdlBackend::SdlBackend(fs::path assetFolder, fs::path audioFolder, std::string title, int width, int height)
    : assets_(std::move(assetFolder)) {
    // Rasters pass through large pixel buffers on several threads: buffers from 256 KiB on go
    // straight back to the system when freed instead of staying in a thread's heap.
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
    // ML_FRAME_SECONDS=S: every frame advances the game S seconds whatever the clock says, so a
    // scripted run in a window plays the same game as headless however slow the machine draws
    // (tools/memcheck.sh's battle).
    if (const char* report = std::getenv("ML_MEMORY_REPORT")) memoryReport_ = *report == '1';
    // Text that is no number reads as 0, which leaves the clock in charge. The upper bound is the
    // same quarter second that BeginFrame puts on measured steps.
    if (const char* step = std::getenv("ML_FRAME_SECONDS")) fixedStep_ = std::clamp(std::strtof(step, nullptr), 0.0f, 0.25f);
    // Asks for linear filtering. SDL reads this hint when a texture is created, so it has to be
    // set before the caches make any.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Nothing here talks to the graphics API behind SDL's back, so SDL may queue its commands
    // even when the renderer is chosen through SDL_RENDER_DRIVER (which turns that off by default).
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Keeps SDL from making touch events out of the mouse, which would report one click as both a
    // pointer and a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Nothing has been opened yet, so a failure here needs no Shutdown.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        throw std::runtime_error(std::string("SDL: cannot start video: ") + SDL_GetError());
    // High DPI lets the drawable have more pixels than the window has points; UpdateSize works out
    // the ratio between the two.
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(width, 64),
                               std::max(height, 64), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        // Copied first, since the SDL calls inside Shutdown may replace the error text.
        std::string why = SDL_GetError();
        Shutdown();
        throw std::runtime_error("SDL: cannot open a window: " + why);
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
        Log(std::string("video: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
        // Asked for without vsync, so Pace has to hold the frame rate with this renderer.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        std::string why = SDL_GetError();
        Shutdown();
        throw std::runtime_error("SDL: cannot make a renderer: " + why);
    }
    // The flags tell what was granted, not what was requested: a renderer without vsync leaves the
    // pacing to Pace.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        rendererName_ = info.name ? info.name : "";
        // The software renderer draws geometry unfiltered; it keeps its per-sprite copies, which are.
        batching_ = std::string_view(rendererName_) != "software";
    }
    // Applies to filled rectangles and to geometry without a texture, so translucent Rect items
    // and plain lines blend. Textures carry a blend mode of their own.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
#ifndef __EMSCRIPTEN__  // a page takes no screenshots, and its image library reads only SVG
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        Log(std::string("video: PNG support missing (screenshots fail): ") + IMG_GetError());
#endif
    if (TTF_Init() != 0) Log(std::string("text: cannot start the font engine: ") + TTF_GetError());
    sprites_ = std::make_unique<SpriteCache>(renderer_, assets_ / "art");
    // The pose cache works on the sprite cache by reference, so it is made after it and released
    // before it.
    poses_ = std::make_unique<PoseCache>(renderer_, *sprites_);
    // ML_RENDER_PARTS=1: figures drawn part by part, for comparison.
    if (const char* parts = std::getenv("ML_RENDER_PARTS"); parts && *parts == '1') pictures_ = false;
    texts_ = std::make_unique<TextCache>(renderer_);
    audio_ = OpenAudioDevice(audioFolder, &realAudio_);
    // A second, non-owning pointer to the device in audio_. The cast holds only when the real
    // device was opened; with the headless one mixer_ stays null, and its users test for that.
    if (realAudio_) mixer_ = static_cast<SdlAudioDevice*>(audio_.get());
    // Gives ScreenSize and the input mapping real values before the first frame.
    UpdateSize();
    // BeginFrame empties the samples once there are 60, so the vector does not grow past this
    // room.
    recent_.reserve(64);
}

SdlBackend::~SdlBackend() { Shutdown(); }

// Also runs on a half-built object when the constructor fails, hence the null checks. The report
// comes first because it reads the caches released below it.
void SdlBackend::Shutdown() {
    // ML_MEMORY_REPORT=1 (tools/memcheck.sh): what the caches held at most, on stderr.
    if (const char* report = std::getenv("ML_MEMORY_REPORT"); report && *report == '1' && sprites_ && texts_) {
        auto mb = [](size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
        std::fprintf(stderr,
                     "Memory breakdown (peaks): art rasters %.1f MB (atlas pages %zu of %dx%d), labels %.1f MB, "
                     "font sizes open %zu, audio buffers %.1f MB, pose cache %.1f MB (pages %zu, of %dx%d at most)\n",
                     mb(sprites_->PeakBytes()), sprites_->PeakPages(), SpriteCache::kPageSide, SpriteCache::kPageSide,
                     mb(texts_->PeakBytes()), texts_->PeakFonts(), mb(mixer_ ? mixer_->PeakCachedBytes() : 0),
                     mb(poses_ ? poses_->PeakBytes() : 0), poses_ ? poses_->PeakPages() : 0, PoseCache::kPageWidth,
                     PoseCache::kPageHeight);
        // Unlike the separate peaks above, these figures all belong to one moment, the frame in
        // which resident memory was highest.
        const MemorySample& m = memoryPeak_;
        if (m.rss > 0)
            std::fprintf(stderr,
                         "Memory at the resident peak: resident %.1f MB, art rasters %.1f MB (atlas pages %zu), "
                         "labels %.1f MB, font sizes open %zu, audio buffers %.1f MB, pose cache %.1f MB, heap in use %.1f MB, "
                         "heap held free %.1f MB; longest heap trim %.2f ms\n",
                         mb(m.rss), mb(m.art), m.pages, mb(m.labels), m.fonts, mb(m.audio), mb(m.poses), mb(m.mallocUsed),
                         mb(m.mallocFree), longestTrim_ * 1000);
    }
    // Caches go before the renderer: SDL_DestroyRenderer frees the textures it still has, and
    // releasing them afterwards would touch freed memory. Poses go before the sprites they refer
    // to, and the texts before TTF_Quit ends the font engine.
    poses_.reset();
    sprites_.reset();
    texts_.reset();
    audio_.reset();
    // It pointed into audio_, which is gone now.
    mixer_ = nullptr;
    // The audio subsystem is not among those the constructor starts, so it is closed apart from
    // them and only if it is running.
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

// Works out three measures: output_ is the whole drawable in pixels, pointScale_ the pixels per
// window point, and pixels_ with origin_ the part the game draws in. A window of 800 by 600 points
// with a drawable of 1600 by 1200 gets a scale of 2 both ways.
void SdlBackend::UpdateSize() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    // When the renderer cannot tell its size, window points stand in for pixels.
    if (SDL_GetRendererOutputSize(renderer_, &pw, &ph) != 0 || pw <= 0 || ph <= 0)
        SDL_GetWindowSize(window_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    // At least one pixel each way, so later divisions by these sizes stay defined.
    output_ = {static_cast<float>(std::max(pw, 1)), static_cast<float>(std::max(ph, 1))};
    pointScale_ = {ww > 0 ? output_.x / static_cast<float>(ww) : 1, wh > 0 ? output_.y / static_cast<float>(wh) : 1};
    pixels_ = output_;
    origin_ = {};
    if (output_.y > output_.x) {  // portrait: a landscape picture across the width
        // With an aspect of 2, a drawable of 1000 by 2000 gets a picture of 1000 by 500 at
        // origin_.y = 750, leaving a bar above and below. Both values are rounded to whole pixels
        // because the viewport takes integers. A square window gets no bars.
        pixels_.y = std::max(1.0f, std::round(output_.x / kLetterboxAspect));
        origin_.y = std::floor((output_.y - pixels_.y) / 2);
    }
}

Vec2 SdlBackend::ScreenSize() const { return pixels_; }

bool SdlBackend::ArtPending() const { return sprites_ && sprites_->PendingJobs() > 0; }

void SdlBackend::SetScreenCovered(bool covered) {
    if (sprites_) sprites_->SetUploadAll(covered);
}
size_t SdlBackend::AtlasPages() const { return sprites_ ? sprites_->Pages() : 0; }
void SdlBackend::SetArtCacheFolder(const fs::path& folder, std::unique_ptr<RasterPrefetch> prefetch) {
    sprites_->SetDiskCache(folder, std::move(prefetch));
}

// The software renderer keeps batching off whatever is asked, though the atlas setting still
// follows `on`. Both caches are emptied, so call this between frames: Draw ends with a Flush,
// which leaves no pending batch naming a dropped texture.
void SdlBackend::SetBatching(bool on) {
    batching_ = on && std::string_view(rendererName_) != "software";
    poses_->Clear();
    sprites_->Clear();
    sprites_->SetAtlas(on);
}

// With a scale of 2 and origin_.y = 750, the window point (100, 400) becomes (200, 50). Points on
// the bars are not clamped: they come out negative or beyond pixels_.
Vec2 SdlBackend::PointToPixel(float x, float y) const {
    return {x * pointScale_.x - origin_.x, y * pointScale_.y - origin_.y};
}

// Zero or less turns the pacing off.
void SdlBackend::SetFrameRate(int fps) { fps_ = fps; }

void SdlBackend::SetFullscreen(bool on) {
    // Repeating the current state does nothing, and a failed switch leaves fullscreen_ unchanged,
    // so it can be tried again.
    if (on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log(std::string("video: cannot change fullscreen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    // Makes ScreenSize right at once instead of after the resize event arrives.
    UpdateSize();
}

// Holds the frame back to the requested rate when the display does not (no vsync).
void SdlBackend::Pace() {
#ifdef __EMSCRIPTEN__
    return;  // the browser calls each frame when the display wants one; waiting here would block the page
#endif
    // Vsync already makes SDL_RenderPresent wait, unless BeginFrame has found that it does not.
    if (fps_ <= 0 || (vsync_ && !paceAnyway_)) return;
    if (!drawing_ && fixedStep_ > 0) return;  // nothing shown, and the game's time does not follow the clock
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t period = freq / static_cast<uint64_t>(fps_);
    uint64_t now = SDL_GetPerformanceCounter();
    // deadline_ is the earliest time this frame may start, 0 before the first. A frame late by
    // less than one period keeps the schedule, so the next wait is shorter and makes up for it.
    if (deadline_ == 0 || now > deadline_ + period) {
        deadline_ = now;  // fell behind: start afresh rather than rush
    } else if (now < deadline_) {
        // The division rounds down, so with 5.7 ms left it sleeps 5 ms and the loop below spins
        // through the rest. Sleeping alone would miss the deadline by up to a millisecond or more.
        uint64_t ms = (deadline_ - now) * 1000 / freq;
        if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
        while (SDL_GetPerformanceCounter() < deadline_) {
        }
    }
    // Counted from the deadline and not from the present time, so small delays do not add up to a
    // lower rate.
    deadline_ += period;
}

// Needs both variables and a positive step; otherwise, or when the count is no number or negative,
// the result is 0.
int SdlBackend::ShotFramesDrawn() {
    const char* step = std::getenv("ML_FRAME_SECONDS");
    const char* last = std::getenv("ML_SHOT_DRAW_LAST");
    if (!step || std::strtof(step, nullptr) <= 0 || !last) return 0;
    return std::max(0, std::atoi(last));
}

// Appends to `events` without clearing it and returns the seconds the game should advance. The
// wait comes before the clock is read, so the step includes it.
float SdlBackend::BeginFrame(std::vector<InputEvent>& events) {
    Pace();
    uint64_t now = SDL_GetPerformanceCounter();
    // The first frame has nothing to measure from and takes one period of the requested rate, or
    // 1/60 s when none is set.
    float dt = lastFrame_ == 0 ? 1.0f / static_cast<float>(fps_ > 0 ? fps_ : 60)
                               : static_cast<float>(Seconds(now - lastFrame_));
    lastFrame_ = now;
    // A long stall moves the game on by a quarter second at most, and the lower bound keeps the
    // step above zero.
    dt = std::clamp(dt, 1e-4f, 0.25f);
    if (fixedStep_ > 0) dt = fixedStep_;

    // A display that claims vsync but presents far faster than asked (some virtual ones) is paced.
    if (vsync_ && !paceAnyway_ && fps_ > 0) {
        recent_.push_back(dt);
        if (recent_.size() >= 60) {
            // Judged by the middle value of 60 frames, so a few odd ones do not decide. At 60
            // frames per second the limit is 0.6 / 60 = 10 ms: a display showing a frame every 8.3
            // ms gets paced, one at 16.7 ms does not.
            std::vector<float> sorted = recent_;
            std::nth_element(sorted.begin(), sorted.begin() + 30, sorted.end());
            if (sorted[30] < 0.6f / static_cast<float>(fps_)) {
                paceAnyway_ = true;
                Log("video: vsync has no effect here; pacing frames to " + std::to_string(fps_) + " per second");
            }
            recent_.clear();
        }
    }

    // Before the input is handed out, so finished voices are already let go of when the game acts
    // on this frame.
    if (mixer_) mixer_->Update();

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        InputEvent ie;
        switch (e.type) {
            case SDL_QUIT:
                ie.type = InputEvent::Type::Quit;
                events.push_back(ie);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                    Vec2 before = pixels_;
                    UpdateSize();
                    // A size change is reported even when pixels_ is the same as before, because
                    // Draw or SetFullscreen may have taken up the new size already. A move to
                    // another display counts only if the picture's size changed.
                    if (!(before == pixels_) || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        ie.type = InputEvent::Type::Resize;
                        ie.position = pixels_;
                        events.push_back(ie);
                    }
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
                // Every texture went with the device.
                poses_->Clear();
                sprites_->Clear();
                texts_->Clear();
                break;
            case SDL_RENDER_TARGETS_RESET:
                poses_->Clear();  // the pictures drawn into textures are gone
                break;
            case SDL_MOUSEMOTION:
                // SDL also makes mouse events out of touches. The finger events below report
                // those, so these are dropped, or one tap would arrive twice.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                ie.type = InputEvent::Type::PointerMove;
                ie.position = PointToPixel(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                events.push_back(ie);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                ie.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp;
                ie.position = PointToPixel(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                events.push_back(ie);
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // The precise value keeps the fractions a touchpad sends, which the whole-step
                // field would round away. A flipped direction is undone so that the sign means the
                // same on every setup.
                float y = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                // Purely sideways scrolling ends here.
                if (y == 0) break;
                int mx = 0, my = 0;
                // The wheel event's position is taken from the mouse state, which is in window
                // points like the other mouse events.
                SDL_GetMouseState(&mx, &my);
                ie.type = InputEvent::Type::Wheel;
                ie.wheel = y;
                ie.position = PointToPixel(static_cast<float>(mx), static_cast<float>(my));
                events.push_back(ie);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                ie.type = e.type == SDL_FINGERDOWN   ? InputEvent::Type::TouchDown
                          : e.type == SDL_FINGERUP   ? InputEvent::Type::TouchUp
                                                     : InputEvent::Type::TouchMove;
                // Finger positions run from 0 to 1 over the window, so they scale by output_
                // directly and not by pointScale_. On a drawable 2000 high with origin_.y = 750, a
                // finger at 0.5 lands at 250.
                ie.position = {std::clamp(e.tfinger.x, 0.0f, 1.0f) * output_.x - origin_.x,
                               std::clamp(e.tfinger.y, 0.0f, 1.0f) * output_.y - origin_.y};
                ie.fingerId = static_cast<int64_t>(e.tfinger.fingerId);
                events.push_back(ie);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Holding a key down gives one KeyDown only.
                if (e.key.repeat) break;
                if (!MapKey(e.key.keysym.sym, ie.key)) break;
                ie.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
                events.push_back(ie);
                break;
            default:
                break;
        }
    }
    return dt;
}

// ---- drawing ----

void SdlBackend::SetClip(const DrawItem& item) {
    // An empty clip rectangle means no clip. The pending quads were meant for the earlier clip, so
    // they are sent before it changes; a clipped item does this even when its clip is the same as
    // the last one's, so clipped sprites do not share a batch.
    if (item.clip.w > 0 && item.clip.h > 0) {
        Flush();
        // SDL clips to whole pixels: x = 10.6 with a width of 20.2 becomes 10 and 21. The
        // rectangle counts from the viewport's corner, as item positions do.
        SDL_Rect r{static_cast<int>(std::floor(item.clip.x)), static_cast<int>(std::floor(item.clip.y)),
                   static_cast<int>(std::ceil(item.clip.w)), static_cast<int>(std::ceil(item.clip.h))};
        SDL_RenderSetClipRect(renderer_, &r);
        clipOn_ = true;
    } else if (clipOn_) {
        Flush();
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipOn_ = false;
    }
}

// Marks something that could not be drawn with two nested magenta outlines, the inner one a pixel
// further in. It draws directly, so the pending batch goes first; sizes are kept to at least one
// pixel so a tiny item still shows.
void SdlBackend::DrawMissing(float x, float y, float w, float h) {
    Flush();
    SDL_SetRenderDrawColor(renderer_, 255, 0, 255, 255);
    for (int i = 0; i < 2; ++i) {
        SDL_FRect r{x + static_cast<float>(i), y + static_cast<float>(i), std::max(w - 2.0f * static_cast<float>(i), 1.0f),
                    std::max(h - 2.0f * static_cast<float>(i), 1.0f)};
        SDL_RenderDrawRectF(renderer_, &r);
    }
}

namespace {
// The item's rectangle on screen. World items: pos is the bottom-left corner in map units and
// the pivot is measured up from it; screen items: pos is the top-left corner in pixels and the
// pivot is measured down. A negative size mirrors the item.
ScreenQuad Quad(const DrawItem& item, const View& view) {
    Vec2 pos = item.pos, size = item.size, pivot = item.pivot;
    bool fx = false, fy = false;
    // Turns a negative size into a positive one over the same area, and the pivot keeps its place:
    // pos.x = 10, size.x = -4 and pivot.x = 0.25 become 6, 4 and 0.75, and both put the pivot at x
    // = 9.
    if (size.x < 0) pos.x += size.x, size.x = -size.x, pivot.x = 1 - pivot.x, fx = true;
    if (size.y < 0) pos.y += size.y, size.y = -size.y, pivot.y = 1 - pivot.y, fy = true;
    ScreenQuad q{};
    if (item.screenSpace) {
        q = {pos.x, pos.y, size.x, size.y, {pivot.x * size.x, pivot.y * size.y}, fx, fy};
    } else {
        float ppu = view.PixelsPerUnit();
        // Map y runs up and screen y down, so the top-left corner is the one at pos.y + size.y,
        // and the pivot is measured from the other end.
        Vec2 tl = view.ToScreen({pos.x, pos.y + size.y});
        q = {tl.x, tl.y, size.x * ppu, size.y * ppu, {pivot.x * size.x * ppu, (1 - pivot.y) * size.y * ppu}, fx, fy};
    }
    return q;
}

// No corner lies further from a pivot inside the quad than its diagonal, which is shorter than w +
// h: a quad of 30 by 40 has a diagonal of 50 and is tested with 70.
bool OffScreen(const ScreenQuad& q, Vec2 screen) {
    // Generous bounds cover any rotation about the pivot.
    float r = q.w + q.h;
    float cx = q.x + q.pivot.x, cy = q.y + q.pivot.y;
    return cx + r < 0 || cy + r < 0 || cx - r > screen.x || cy - r > screen.y;
}
// An unturned quad is off screen only when it is: the generous bounds would ask for the art of
// every sprite within a quad's size of the edges (on the map, every province).
bool OffScreenUnturned(const ScreenQuad& q, Vec2 screen) {
    return q.x + q.w <= 0 || q.y + q.h <= 0 || q.x >= screen.x || q.y >= screen.y;
}
}  // namespace

// Gathers in pieces_ the parts of the art to draw, as fractions of the quad, and then either
// batches them as triangles or copies them one by one. Both ways have to place, turn, mirror and
// tint alike, so a change to one belongs in the other too.
void SdlBackend::DrawSprite(const DrawItem& item) {
    View view{camCenter_, camOrtho_, pixels_};
    ScreenQuad q = Quad(item, view);
    if (q.w < 0.01f || q.h < 0.01f || (item.rotation == 0 ? OffScreenUnturned(q, pixels_) : OffScreen(q, pixels_))) return;
    // Two mirrorings cancel out: flipX together with a negative width shows the art the right way
    // round.
    bool flipX = item.flipX != q.flipX;
    bool scrolled = item.textureOffset.x != 0 || item.textureOffset.y != 0;
    pieces_.clear();
    if (scrolled) {
        // Scrolled art wraps inside its quad: one whole texture, cut where it wraps.
        auto tex = sprites_->Get(item.asset, item.look, {q.w, q.h});
        if (!tex) {
            DrawMissing(q.x, q.y, q.w, q.h);
            return;
        }
        for (const WrapPiece& p : WrapPieces(item.textureOffset)) {
            // Fractions of the art become texels, moved to where the raster lies in its texture:
            // 0.25 of a 200 wide raster at srcX = 64 starts at 114. Pieces rounded down to nothing
            // are left out below.
            SDL_Rect src{tex->srcX + static_cast<int>(std::lround(p.src.x * static_cast<float>(tex->width))),
                         tex->srcY + static_cast<int>(std::lround(p.src.y * static_cast<float>(tex->height))),
                         static_cast<int>(std::lround(p.src.w * static_cast<float>(tex->width))),
                         static_cast<int>(std::lround(p.src.h * static_cast<float>(tex->height)))};
            if (src.w > 0 && src.h > 0)
                pieces_.push_back({tex->texture, src, p.dst.x, p.dst.y, p.dst.w, p.dst.h, tex->texW, tex->texH});
        }
    } else {
        // The part of the art on screen, in the art's own terms (a mirrored quad shows it mirrored).
        Rect visible{0, 0, 1, 1};
        // A turned sprite asks for all of its art, since these edge sums hold only for an upright
        // quad.
        if (item.rotation == 0) {
            // A quad at x = -50 that is 200 wide, on a screen that reaches past its right edge,
            // shows the fractions 0.25 to 1.
            float x0 = std::clamp(-q.x / q.w, 0.0f, 1.0f), x1 = std::clamp((pixels_.x - q.x) / q.w, 0.0f, 1.0f);
            float y0 = std::clamp(-q.y / q.h, 0.0f, 1.0f), y1 = std::clamp((pixels_.y - q.y) / q.h, 0.0f, 1.0f);
            // A mirrored quad shows the opposite end of the art, so 0.25 to 1 becomes 0 to 0.75.
            // Both new values are worked out before either is stored, as each one needs the
            // other's old value.
            if (flipX) std::tie(x0, x1) = std::make_pair(1 - x1, 1 - x0);
            if (q.flipY) std::tie(y0, y1) = std::make_pair(1 - y1, 1 - y0);
            visible = {x0, y0, x1 - x0, y1 - y0};
        }
        if (!sprites_->Pieces(item.asset, item.look, {q.w, q.h}, visible, pieces_)) {
            DrawMissing(q.x, q.y, q.w, q.h);
            return;
        }
    }
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0);
    double angle = -item.rotation;  // counter-clockwise on screen, as in the world
    if (batching_) {
        // The quads SDL_RenderCopyExF would make: each piece's rectangle turned about the
        // item's pivot, its texture corners swapped where mirrored.
        const float rad = static_cast<float>(angle) * 3.14159265f / 180.0f;
        const float cs = item.rotation == 0 ? 1 : std::cos(rad), sn = item.rotation == 0 ? 0 : std::sin(rad);
        const SDL_FPoint pivot{q.x + q.pivot.x, q.y + q.pivot.y};
        // Screen y runs down, so a positive angle turns clockwise. For an item rotation of 90 the
        // angle is -90, and a point 10 to the right of the pivot ends up 10 above it.
        auto turn = [&](float x, float y) {
            const float rx = x - pivot.x, ry = y - pivot.y;
            return SDL_FPoint{pivot.x + rx * cs - ry * sn, pivot.y + rx * sn + ry * cs};
        };
        auto pass = [&](int blend, SDL_Color c) {
            for (const SpriteCache::Piece& p : pieces_) {
                // Edges from the same sums, so pieces that meet share their edge exactly.
                const float fx0 = p.x, fx1 = p.x + p.w, fy0 = p.y, fy1 = p.y + p.h;
                // In a mirrored quad, a piece covering 0 to 0.25 of the art lands on 0.75 to 1.
                // The edges stay in rising order, so the area counted below stays positive.
                const float x0 = q.x + (flipX ? 1 - fx1 : fx0) * q.w, x1 = q.x + (flipX ? 1 - fx0 : fx1) * q.w;
                const float y0 = q.y + (q.flipY ? 1 - fy1 : fy0) * q.h, y1 = q.y + (q.flipY ? 1 - fy0 : fy1) * q.h;
                const SDL_FPoint corners[4] = {turn(x0, y0), turn(x1, y0), turn(x1, y1), turn(x0, y1)};
                // SDL_RenderGeometry takes texture coordinates from 0 to 1 over the whole texture,
                // which may be an atlas page far larger than this art.
                const float iw = 1.0f / static_cast<float>(p.texW), ih = 1.0f / static_cast<float>(p.texH);
                float u0 = static_cast<float>(p.src.x) * iw, u1 = static_cast<float>(p.src.x + p.src.w) * iw;
                float v0 = static_cast<float>(p.src.y) * ih, v1 = static_cast<float>(p.src.y + p.src.h) * ih;
                // The edges above moved the piece to its mirrored place; this mirrors what is
                // inside it. Mirroring needs both.
                if (flipX) std::swap(u0, u1);
                if (q.flipY) std::swap(v0, v1);
                Batch(p.texture, blend, corners, u0, v0, u1, v1, c);
                // Counts the full quad, including any part outside the screen or the clip.
                stats_.pixels += static_cast<double>((x1 - x0) * (y1 - y0));
            }
        };
        const SDL_Color c = ToSdl(item.color);
        // Opaque art drawn fully opaque covers what is below: no blending gives the same pixels.
        const bool solid = c.a == 255 && std::all_of(pieces_.begin(), pieces_.end(), [](auto& p) { return p.opaque; });
        pass(solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, c);
        // The glow is the same quads added on top. Additive blending multiplies by alpha, so
        // taking over the item's alpha makes the glow fade with it. The new blend mode also ends
        // the batch begun by the first pass.
        if (!IsBlack(item.emission)) {
            SDL_Color e = ToSdl(item.emission);
            e.a = c.a;
            pass(SDL_BLENDMODE_ADD, e);
        }
        return;
    }
    auto pass = [&] {
        for (const SpriteCache::Piece& p : pieces_) {
            // A mirrored quad mirrors where its pieces land too.
            float dx = flipX ? 1 - (p.x + p.w) : p.x;
            float dy = q.flipY ? 1 - (p.y + p.h) : p.y;
            SDL_FRect dst{q.x + dx * q.w, q.y + dy * q.h, p.w * q.w, p.h * q.h};
            // SDL measures the centre from the corner of the piece being drawn, while the pieces
            // have to turn about the item's one pivot. With the pivot at 100 and a piece starting
            // at 60, the centre is 40; it may lie outside the piece.
            SDL_FPoint centre{q.pivot.x - dx * q.w, q.pivot.y - dy * q.h};
            SDL_RenderCopyExF(renderer_, p.texture, &p.src, &dst, angle, &centre, static_cast<SDL_RendererFlip>(flip));
            ++stats_.quads, ++stats_.calls;
            stats_.pixels += static_cast<double>(dst.w * dst.h);
        }
    };
    SDL_Color c = ToSdl(item.color);
    // Compares with the piece before only. Setting the same state on a texture twice does no harm.
    auto each = [&](auto f) {  // every texture once, though it gives several pieces
        SDL_Texture* last = nullptr;
        for (const SpriteCache::Piece& p : pieces_)
            if (p.texture != last) f(p.texture), last = p.texture;
    };
    const bool solid = c.a == 255 && std::all_of(pieces_.begin(), pieces_.end(), [](auto& p) { return p.opaque; });
    each([&](SDL_Texture* t) {
        SDL_SetTextureBlendMode(t, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
    });
    pass();
    if (!IsBlack(item.emission)) {
        SDL_Color e = ToSdl(item.emission);
        // The alpha set for the first pass is still on the texture, so the glow fades with the
        // item here as well.
        each([&](SDL_Texture* t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
            SDL_SetTextureColorMod(t, e.r, e.g, e.b);
        });
        pass();
        each([&](SDL_Texture* t) { SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND); });
    }
}

// Draws items first to last - 1, the parts of one figure, as a single quad. Returns false before
// anything has been drawn, so the caller can draw the parts one by one without doubling them; true
// can also mean the picture lies off screen.
bool SdlBackend::DrawPicture(const std::vector<DrawItem>& items, size_t first, size_t last) {
    View view{camCenter_, camOrtho_, pixels_};
    Vec2 anchor = view.ToScreen(items[first].pictureOrigin);
    anchor = {std::round(anchor.x), std::round(anchor.y)};  // the picture lands on whole pixels
    poseParts_.clear();
    for (size_t k = first; k < last; ++k) {
        const DrawItem& item = items[k];
        // Scrolled or glowing parts, or a clipped one, keep their own way of drawing.
        if (item.kind != DrawItem::Kind::Sprite || item.textureOffset.x != 0 || item.textureOffset.y != 0 ||
            !IsBlack(item.emission) || item.clip.w > 0)
            return false;
        const ScreenQuad q = Quad(item, view);
        const SDL_Color c = ToSdl(item.color);
        if (q.w < 0.01f || q.h < 0.01f || c.a == 0) continue;  // draws nothing
        PosePart& p = poseParts_.emplace_back();
        p.asset = &item.asset;
        p.look = item.look;
        p.color = c;
        // Measured from the anchor, so a figure that moves by whole pixels gives the same parts
        // again and its picture can be found.
        p.x = q.x - anchor.x, p.y = q.y - anchor.y, p.w = q.w, p.h = q.h;
        p.pivotX = q.pivot.x, p.pivotY = q.pivot.y;
        p.angle = -item.rotation;
        p.flipX = item.flipX != q.flipX;
        p.flipY = q.flipY;
    }
    const PoseCache::Picture* pic = poses_->Find(poseParts_, items[first].pictureState);
    if (!pic) return false;
    const float x0 = anchor.x + static_cast<float>(pic->x), y0 = anchor.y + static_cast<float>(pic->y);
    const float x1 = x0 + static_cast<float>(pic->src.w), y1 = y0 + static_cast<float>(pic->src.h);
    // Counts a picture even when it turns out to be off screen.
    ++stats_.pictures;
    if (x1 < 0 || y1 < 0 || x0 > pixels_.x || y0 > pixels_.y) return true;
    const SDL_FPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float iw = 1.0f / static_cast<float>(pic->texW), ih = 1.0f / static_cast<float>(pic->texH);
    // The parts' colours went into the search and belong to the picture, so it is drawn with a
    // neutral white tint.
    Batch(pic->texture, poses_->BlendMode(), corners, static_cast<float>(pic->src.x) * iw,
          static_cast<float>(pic->src.y) * ih, static_cast<float>(pic->src.x + pic->src.w) * iw,
          static_cast<float>(pic->src.y + pic->src.h) * ih, {255, 255, 255, 255});
    stats_.pixels += static_cast<double>((x1 - x0) * (y1 - y0));
    return true;
}

// Adds one quad to the pending batch. Corners run top-left, top-right, bottom-right, bottom-left
// as the texture shows them, to match the four pairs of u and v. The texture is only referred to,
// so it must live until the next Flush.
void SdlBackend::Batch(SDL_Texture* texture, int blend, const SDL_FPoint (&corners)[4], float u0, float v0, float u1,
                       float v1, SDL_Color color) {
    // Only neighbours that agree in texture and blend mode share a call, which keeps overlapping
    // items in list order.
    if (texture != batchTexture_ || blend != batchBlend_) {
        Flush();
        batchTexture_ = texture;
        batchBlend_ = blend;
    }
    // Written in place: the buffers keep their room from frame to frame.
    const size_t vb = batchVerts_.size(), ib = batchIndices_.size();
    batchVerts_.resize(vb + 4);
    batchIndices_.resize(ib + 6);
    SDL_Vertex* v = batchVerts_.data() + vb;
    v[0] = {corners[0], color, {u0, v0}};
    v[1] = {corners[1], color, {u1, v0}};
    v[2] = {corners[2], color, {u1, v1}};
    v[3] = {corners[3], color, {u0, v1}};
    // Indices count from the start of the batch: the second quad has vertices 4 to 7 and the
    // triangles 4, 5, 6 and 4, 6, 7.
    const int base = static_cast<int>(vb);
    int* ix = batchIndices_.data() + ib;
    ix[0] = base, ix[1] = base + 1, ix[2] = base + 2, ix[3] = base, ix[4] = base + 2, ix[5] = base + 3;
}

// Sends the pending quads in one call; with none waiting it does nothing, so callers need not
// check.
void SdlBackend::Flush() {
    if (batchVerts_.empty()) return;
    // The tint is in the vertices; the texture's own modulation stays neutral.
    SDL_SetTextureBlendMode(batchTexture_, static_cast<SDL_BlendMode>(batchBlend_));
    SDL_SetTextureColorMod(batchTexture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(batchTexture_, 255);
    SDL_RenderGeometry(renderer_, batchTexture_, batchVerts_.data(), static_cast<int>(batchVerts_.size()),
                       batchIndices_.data(), static_cast<int>(batchIndices_.size()));
    stats_.quads += batchIndices_.size() / 6, ++stats_.calls;
    batchVerts_.clear();
    batchIndices_.clear();
    // Makes the next quad set texture and blend mode afresh, whatever it uses.
    batchTexture_ = nullptr;
}

// Draws verts_ and indices_, which are separate from the batch buffers, at once. The batch has to
// be flushed beforehand, which Draw does for items other than sprites. Without a texture the
// vertex colours are drawn plain, under the renderer's own blend mode.
void SdlBackend::DrawQuadStrip(SDL_Texture* texture) {
    if (verts_.empty()) return;
    SDL_RenderGeometry(renderer_, texture, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    stats_.quads += indices_.size() / 6, ++stats_.calls;
}

// Builds the line as flat quads, half its width to either side, and repeats its texture along it.
void SdlBackend::DrawLine(const DrawItem& item) {
    View view{camCenter_, camOrtho_, pixels_};
    float ppu = item.screenSpace ? 1 : view.PixelsPerUnit();
    Vec2 a = item.screenSpace ? item.pos : view.ToScreen(item.pos);
    Vec2 b = item.screenSpace ? item.end : view.ToScreen(item.end);
    Vec2 d = b - a;
    float len = d.Length();
    float width = std::abs(item.size.x) * ppu;
    // Also keeps the division by `len` below away from zero.
    if (len < 0.01f || width < 0.01f) return;
    Vec2 dir = d / len;
    // A line from (0, 0) to (100, 0) with a width of 4 gets n = (0, 2), so its edges run at y = 2
    // and y = -2.
    Vec2 n = Vec2{-dir.y, dir.x} * (width / 2);
    if (std::max(a.x, b.x) + width < 0 || std::max(a.y, b.y) + width < 0 ||
        std::min(a.x, b.x) - width > pixels_.x || std::min(a.y, b.y) - width > pixels_.y)
        return;
    // Without a tile length one copy is stretched over the whole line. With 40 pixels to a tile, a
    // line of 100 pixels takes 2.5 tiles.
    float tilePx = item.tileLength > 0 ? item.tileLength * ppu : len;
    std::optional<SpriteCache::Texture> tex;
    if (!item.asset.empty()) tex = sprites_->Get(item.asset, Look::Normal, {tilePx, width});
    // A line that names art which cannot be had is drawn plain in magenta; one that names none
    // takes the item's colour.
    SDL_Color c = item.asset.empty() || tex ? ToSdl(item.color) : SDL_Color{255, 0, 255, 255};
    verts_.clear();
    indices_.clear();
    // The raster's part of its texture (an atlas page holds other art around it).
    float ux = 0, uw = 1, vy = 0, vh = 1;
    if (tex) {
        ux = static_cast<float>(tex->srcX) / static_cast<float>(tex->texW);
        uw = static_cast<float>(tex->width) / static_cast<float>(tex->texW);
        vy = static_cast<float>(tex->srcY) / static_cast<float>(tex->texH);
        vh = static_cast<float>(tex->height) / static_cast<float>(tex->texH);
    }
    // s0 and s1 are places along the line counted in tiles, u0 and u1 fractions of one copy of the
    // art, which are then mapped to its part of the texture.
    auto add = [&](float s0, float s1, float u0, float u1) {
        Vec2 p0 = a + dir * (s0 * tilePx), p1 = a + dir * (s1 * tilePx);
        int base = static_cast<int>(verts_.size());
        u0 = ux + u0 * uw, u1 = ux + u1 * uw;
        verts_.push_back({{p0.x + n.x, p0.y + n.y}, c, {u0, vy}});
        verts_.push_back({{p1.x + n.x, p1.y + n.y}, c, {u1, vy}});
        verts_.push_back({{p1.x - n.x, p1.y - n.y}, c, {u1, vy + vh}});
        verts_.push_back({{p0.x - n.x, p0.y - n.y}, c, {u0, vy + vh}});
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    };
    if (tex) {
        SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex->texture, 255);
        // The line is cut wherever the art repeats. Letting the coordinates run past the end
        // instead would show the other art on an atlas page.
        for (const LineTile& t : LineTiles(len / tilePx, item.textureOffset.x)) add(t.s0, t.s1, t.u0, t.u1);
        DrawQuadStrip(tex->texture);
    } else {
        add(0, len / tilePx, 0, 1);
        DrawQuadStrip(nullptr);
    }
}

// Upright rectangles use SDL's own fill, which takes the renderer's draw colour; turned ones
// become two triangles with the colour in their vertices.
void SdlBackend::DrawRect(const DrawItem& item) {
    View view{camCenter_, camOrtho_, pixels_};
    ScreenQuad q = Quad(item, view);
    if (q.w <= 0 || q.h <= 0 || OffScreen(q, pixels_)) return;
    SDL_Color c = ToSdl(item.color);
    if (item.rotation == 0) {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_FRect r{q.x, q.y, q.w, q.h};
        SDL_RenderFillRectF(renderer_, &r);
        ++stats_.quads, ++stats_.calls;
        return;
    }
    float rad = -item.rotation * 3.14159265f / 180.0f;
    float cs = std::cos(rad), sn = std::sin(rad);
    Vec2 pivot{q.x + q.pivot.x, q.y + q.pivot.y};
    auto corner = [&](float x, float y) {
        Vec2 r{x - pivot.x, y - pivot.y};
        // Screen y runs down, so this turns clockwise for a positive angle.
        return SDL_FPoint{pivot.x + r.x * cs - r.y * sn, pivot.y + r.x * sn + r.y * cs};
    };
    verts_.clear();
    indices_.clear();
    for (SDL_FPoint p : {corner(q.x, q.y), corner(q.x + q.w, q.y), corner(q.x + q.w, q.y + q.h), corner(q.x, q.y + q.h)})
        verts_.push_back({p, c, {0, 0}});
    indices_ = {0, 1, 2, 0, 2, 3};
    DrawQuadStrip(nullptr);
}

void SdlBackend::DrawText(const DrawItem& item) {
    // Leaving here keeps textIndex_ as it was, so an empty text takes no number in the mask.
    if (item.asset.empty() || skipTexts_) return;
    View view{camCenter_, camOrtho_, pixels_};
    // Only the place and size go into the quad, so a text is not rotated about a pivot.
    ScreenQuad q = Quad(DrawItem{item.kind, item.screenSpace, {}, item.pos, item.size}, view);
    if (OffScreen(q, pixels_)) return;
    float px = item.screenSpace ? item.fontSize : item.fontSize * view.PixelsPerUnit();
    // Written this way round so that a size that is not a number is refused too.
    if (!(px >= 1)) return;
    // World text follows the zoom: render at 10 % steps and scale, so a zoom does not make a
    // texture a frame; screen text is exact.
    int size = static_cast<int>(std::lround(px));
    // At 30 pixels the nearest power of 1.1 is the 36th, about 30.9, so the text is rasterised at
    // 31 and drawn at a scale of 30 / 31.
    if (!item.screenSpace) size = std::max(1, static_cast<int>(std::lround(std::pow(1.1f, std::round(std::log(px) / std::log(1.1f))))));
    float scale = px / static_cast<float>(size);
    // Wrapping happens in the raster's own pixels, before scaling: a label 200 wide at a scale of
    // 0.968 wraps at 206. A label without width passes 0.
    int wrap = q.w > 0 ? static_cast<int>(q.w / scale) : 0;
    // The glyph mask: the same words and layout in one plain colour.
    auto tex = textMask_ ? texts_->Get(StripColorMarkup(item.asset, item.color), size, Color::White(), item.bold, item.align, wrap)
                         : texts_->Get(item.asset, size, item.color, item.bold, item.align, wrap);
    if (!tex) {
        // A text of only spaces and line breaks has nothing to show, so it gets no magenta mark.
        if (StripColorMarkup(item.asset, item.color).find_first_not_of(" \n") != std::string::npos)
            DrawMissing(q.x, q.y, std::max(q.w, 8.0f), std::max(q.h, 8.0f));
        return;
    }
    float tw = static_cast<float>(tex->width) * scale, th = static_cast<float>(tex->height) * scale;
    // A negative alignment is left, a positive one right and zero centred. Vertically a text is
    // centred, so one taller than its label sticks out equally above and below.
    float x = item.align < 0 ? q.x : item.align > 0 ? q.x + q.w - tw : q.x + (q.w - tw) / 2;
    float y = q.y + (q.h - th) / 2;
    if (scale == 1) x = std::round(x), y = std::round(y);  // whole pixels keep glyphs sharp
    // The mask names each text by its colour: red and green in steps of 16 carry its number
    // (modulo 256), full blue marks a solid glyph pixel.
    const int maskId = textIndex_++ % 256;
    // Text 37 gets red 37 % 16 * 16 + 8 = 88 and green 37 / 16 * 16 + 8 = 40. The 8 puts the value
    // in the middle of its step.
    SDL_Color c = textMask_ ? SDL_Color{static_cast<Uint8>(maskId % 16 * 16 + 8), static_cast<Uint8>(maskId / 16 * 16 + 8), 255, 255}
                            : ToSdl(item.color);
    // A tinted raster takes its colour here. Others carry their colours in their pixels and must
    // not be tinted again, but the label's alpha applies to both.
    if (tex->tinted) SDL_SetTextureColorMod(tex->texture, c.r, c.g, c.b);
    else SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex->texture, c.a);
    SDL_FRect dst{x, y, tw, th};
    SDL_RenderCopyF(renderer_, tex->texture, nullptr, &dst);
    ++stats_.quads, ++stats_.calls;
    if (textRecords_ && tex->inkW > 0) {
        TextRecord r;
        r.text = StripColorMarkup(item.asset, item.color);
        for (const TextRun& run : ParseColorMarkup(item.asset, item.color)) {
            Color c = run.color;
            // A run in the label's own colour already has its alpha. In a label with alpha 0.5, a
            // run of another colour with alpha 1 counts as 0.5, while a plain run stays at 0.5
            // instead of dropping to 0.25.
            c.a *= run.color == item.color ? 1.0f : item.color.a;  // the label's alpha tints every run
            if (std::find(r.colors.begin(), r.colors.end(), c) == r.colors.end()) r.colors.push_back(c);
        }
        const Vec2 o = origin_;
        // Drawing counts from the picture's corner but the screenshot covers the whole window, so
        // the offset of the bars is added.
        r.ink = {x + static_cast<float>(tex->inkX) * scale + o.x, y + static_cast<float>(tex->inkY) * scale + o.y,
                 static_cast<float>(tex->inkW) * scale, static_cast<float>(tex->inkH) * scale};
        r.label = {q.x + o.x, q.y + o.y, q.w, q.h};
        r.fontPx = px;
        r.maskId = maskId;
        r.world = !item.screenSpace;
        if (textFrameOf_) {
            if (auto f = textFrameOf_(item.objectId)) {
                // The frame may be given in map units or in pixels, so it goes through the same
                // conversion as a Rect item.
                DrawItem box;
                box.kind = DrawItem::Kind::Rect;
                box.screenSpace = !f->world;
                box.pos = {f->rect.x, f->rect.y};
                box.size = {f->rect.w, f->rect.h};
                ScreenQuad fq = Quad(box, view);
                r.frame = Rect{fq.x + o.x, fq.y + o.y, fq.w, fq.h};
                r.frameName = f->name;
                r.coveredBy = f->coveredBy;
            }
        }
        textRecords_->push_back(std::move(r));
    }
}

// Draws a whole frame into the back buffer without showing it, so SaveScreenshot can call it
// repeatedly and read the result. It resets size, clip, viewport and statistics itself and relies
// on no state left by an earlier call.
void SdlBackend::Draw(const DrawList& list) {
    UpdateSize();
    camCenter_ = list.cameraCenter;
    // A camera size of zero or less would give no usable scale, so 5 takes its place.
    camOrtho_ = list.cameraOrthoSize > 0 ? list.cameraOrthoSize : 5;
    sprites_->BeginFrame(pixels_);
    // Pictures are drawn through the batch, so they need batching. The mask passes go part by
    // part.
    const bool pictures = pictures_ && batching_ && poses_->Usable() && !textMask_;
    if (pictures) poses_->BeginFrame();
    texts_->BeginFrame(pixels_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipOn_ = false;
    SDL_Color bg = ToSdl(list.clear);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderSetViewport(renderer_, nullptr);
    if (origin_.x != 0 || origin_.y != 0) {  // the bars of a letterboxed picture stay black
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    } else {
        SDL_RenderClear(renderer_);  // the back buffer holds whatever an earlier frame left
    }
    // From here on positions count from the picture's corner, and anything reaching into the bars
    // is cut off.
    SDL_Rect picture{static_cast<int>(origin_.x), static_cast<int>(origin_.y), static_cast<int>(pixels_.x),
                     static_cast<int>(pixels_.y)};
    SDL_RenderSetViewport(renderer_, &picture);
    // SDL_RenderClear ignores the viewport and would paint the bars as well, so a letterboxed
    // picture gets its background as a filled rectangle.
    if (origin_.x != 0 || origin_.y != 0) SDL_RenderFillRect(renderer_, nullptr);
    stats_ = {};
    stats_.items = list.items.size();
    // Numbering starts again with each call, so the same list gives a text the same number in the
    // recording pass and in the mask.
    textIndex_ = 0;
    // The mask needs a black ground, whatever colour the list clears to.
    if (textMask_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer_, nullptr);
    }
    const size_t n = list.items.size();
    size_t partByPart = 0;  // items before this of a figure with no picture yet: drawn one by one
    for (size_t i = 0; i < n; ++i) {
        const DrawItem& item = list.items[i];
        if (textMask_ && !maskShapes_ && item.kind != DrawItem::Kind::Text) continue;
        SetClip(item);
        // Neighbouring items with the same nonzero pictureOf make up one figure. If five parts
        // start at item 10, `last` is 15; once the picture is drawn, i becomes 14 and the loop
        // goes on at 15.
        if (pictures && i >= partByPart && item.pictureOf != 0) {
            size_t last = i + 1;
            while (last < n && list.items[last].pictureOf == item.pictureOf) ++last;
            if (DrawPicture(list.items, i, last)) {
                i = last - 1;
                continue;
            }
            // Without this the next part would start another search, for a figure lacking its
            // first part.
            partByPart = last;
        }
        // These kinds draw at once, so waiting sprites that come earlier in the list have to reach
        // the renderer first or they would end up on top.
        if (item.kind != DrawItem::Kind::Sprite) Flush();
        switch (item.kind) {
            case DrawItem::Kind::Sprite: DrawSprite(item); break;
            case DrawItem::Kind::Line: DrawLine(item); break;
            case DrawItem::Kind::Rect: DrawRect(item); break;
            case DrawItem::Kind::Text: DrawText(item); break;
        }
    }
    // The last batch goes out while the caches still hold this frame's textures.
    Flush();
    if (clipOn_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipOn_ = false;
    sprites_->EndFrame();
    texts_->EndFrame();
#if defined(__GLIBC__)
    // Memory freed in the middle of the heap (textures and rasters let go of, the driver's
    // scratch) stays resident until the heap is trimmed: give it back every second or so, and at
    // once after much was let go of (a change of screen), before the next screen's art comes.
    freedSinceTrim_ += sprites_->TakeFreedBytes() + texts_->TakeFreedBytes();
    if (++framesSinceTrim_ >= kTrimFrames || freedSinceTrim_ >= kTrimFreedBytes) {
        framesSinceTrim_ = 0;
        freedSinceTrim_ = 0;
        const uint64_t start = SDL_GetPerformanceCounter();
        malloc_trim(0);
        longestTrim_ = std::max(longestTrim_, Seconds(SDL_GetPerformanceCounter() - start));
    }
#endif
    // Comes after the heap trim, so memory just given back is not counted.
    if (memoryReport_) SampleMemory();
}

// Keeps a snapshot of the caches from the frame with the highest resident memory so far. On
// systems other than Linux it does nothing.
void SdlBackend::SampleMemory() {
#if defined(__linux__)
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second number is the resident size in pages. If it cannot be read, the size stays 0
        // and the comparison below ends the sampling.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    const size_t rss = static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (rss <= memoryPeak_.rss) return;
    MemorySample m;
    m.rss = rss;
    m.art = sprites_->Bytes();
    m.pages = sprites_->Pages();
    m.labels = texts_->Bytes();
    m.fonts = texts_->Fonts();
    m.audio = mixer_ ? mixer_->CachedBytes() : 0;
    m.poses = poses_ ? poses_->Bytes() : 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 mi = mallinfo2();
    // hblkhd holds the blocks mapped straight from the system, which uordblks leaves out. Large
    // buffers land there because of the threshold set in the constructor.
    m.mallocUsed = mi.uordblks + mi.hblkhd;
    m.mallocFree = mi.fordblks;
#endif
    memoryPeak_ = m;
#endif
}

// Leaves the caller's list as it is and keeps a copy for SaveScreenshot.
void SdlBackend::Present(const DrawList& list) {
    Draw(list);
    SDL_RenderPresent(renderer_);
    last_ = list;  // element-wise assignment reuses the strings' storage from frame to frame
    presented_ = true;
}

// Saves the copy by exchanging lists: afterwards `list` holds the frame before this one, so the
// caller has to rebuild it before drawing again.
void SdlBackend::PresentAndKeep(DrawList& list) {
    Draw(list);
    SDL_RenderPresent(renderer_);
    std::swap(last_, list);  // no copy: the engine rebuilds into the older list's storage
    presented_ = true;
}

namespace {
// The whole drawable (bars included) as a 24-bit surface, or null (logged).
SDL_Surface* ReadWindow(SDL_Renderer* renderer, Vec2 output) {
    int w = static_cast<int>(output.x), h = static_cast<int>(output.y);
    // A read without a rectangle covers the current viewport, so it is widened to the whole
    // window. The next Draw sets the picture's viewport again.
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    // The caller must free the surface. This has to come after Draw and before presenting, as the
    // back buffer's contents are not dependable afterwards.
    if (s && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0) return s;
    Log(std::string("screenshot: cannot read the frame: ") + SDL_GetError());
    if (s) SDL_FreeSurface(s);
    return nullptr;
}

nlohmann::json RectJson(const Rect& r) { return {r.x, r.y, r.w, r.h}; }
}  // namespace

// Returns whether the screenshot itself was written; trouble with the files beside it is only
// logged. The last list is drawn four times: without texts, as shown, as a mask of the texts
// alone, and as a mask with the other items in black.
bool SdlBackend::SaveScreenshot(const fs::path& path) {
    if (!presented_) {
        Log("screenshot: no frame has been presented yet");
        return false;
    }
    sprites_->SetUnlimited(true);
    // What lies behind the texts: the same frame with every text left out.
    skipTexts_ = true;
    // The list is the one last presented, so the game may have moved on without changing the
    // picture.
    Draw(last_);
    skipTexts_ = false;
    SDL_Surface* behind = ReadWindow(renderer_, output_);
    std::vector<TextRecord> records;
    // Points at a local vector, so it is cleared right after the one pass that fills it; later
    // passes would add the same texts again.
    textRecords_ = &records;
    Draw(last_);
    textRecords_ = nullptr;
    // Each Draw starts its counts from zero, so the figures are saved here and put back after the
    // mask passes.
    const Stats shotStats = stats_;  // what the picture itself cost, for LastStats
    SDL_Surface* s = ReadWindow(renderer_, output_);
    textMask_ = true;
    // Only Text items are drawn in this pass, so glyphs appear whole even where something lies
    // over them.
    Draw(last_);
    SDL_Surface* mask = ReadWindow(renderer_, output_);
    // The same with everything else drawn in black over and under them: the glyphs that show.
    DrawList shapes = last_;
    // Works on a copy, so last_ keeps its colours for another screenshot.
    for (DrawItem& item : shapes.items) {
        if (item.kind == DrawItem::Kind::Text) continue;
        // Black with the old alpha covers as much as the item did: an opaque panel hides the
        // glyphs beneath it, and a translucent one darkens their blue below 255.
        item.color = {0, 0, 0, item.color.a};
        item.emission = {0, 0, 0, 1};
    }
    maskShapes_ = true;
    Draw(shapes);
    maskShapes_ = false;
    textMask_ = false;
    stats_ = shotStats;
    SDL_Surface* shown = ReadWindow(renderer_, output_);
    sprites_->SetUnlimited(false);
    bool ok = s != nullptr;
    if (ok && IMG_SavePNG(s, path.string().c_str()) != 0) {
        Log("screenshot: cannot write " + path.string() + ": " + IMG_GetError());
        ok = false;
    }
    fs::path stem = path;
    // From shots/a.png come shots/a.behind.png, a.mask.png, a.shown.png and a.texts.json in the
    // same folder.
    stem.replace_extension();
    if (ok && behind) {
        const fs::path behindPath = stem.string() + ".behind.png";
        const fs::path maskPath = stem.string() + ".mask.png", shownPath = stem.string() + ".shown.png";
        // The first failure skips the remaining images, but the list of texts is still written and
        // the return value stays true.
        if (IMG_SavePNG(behind, behindPath.string().c_str()) != 0 || !mask ||
            IMG_SavePNG(mask, maskPath.string().c_str()) != 0 || !shown || IMG_SavePNG(shown, shownPath.string().c_str()) != 0)
            Log("screenshot: cannot write " + behindPath.string() + " or its masks: " + IMG_GetError());
        nlohmann::json texts = nlohmann::json::array();
        for (const TextRecord& r : records) {
            nlohmann::json colors = nlohmann::json::array();
            for (const Color& c : r.colors) colors.push_back({c.r, c.g, c.b, c.a});
            texts.push_back({{"text", r.text},
                             {"colors", std::move(colors)},
                             {"ink", RectJson(r.ink)},
                             {"label", RectJson(r.label)},
                             {"frame", r.frame ? RectJson(*r.frame) : nlohmann::json(nullptr)},
                             {"frameName", r.frameName},
                             {"coveredBy", r.coveredBy.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.coveredBy)},
                             {"fontPx", r.fontPx},
                             {"maskId", r.maskId},
                             {"world", r.world}});
        }
        // All rectangles are in window pixels as x, y, width and height; `picture` tells where the
        // game's image lies between the bars.
        nlohmann::json doc = {{"window", {output_.x, output_.y}},
                              {"picture", RectJson({origin_.x, origin_.y, pixels_.x, pixels_.y})},
                              {"screenshot", path.filename().string()},
                              {"behind", behindPath.filename().string()},
                              {"mask", maskPath.filename().string()},
                              {"shown", shownPath.filename().string()},
                              {"texts", std::move(texts)}};
        const fs::path jsonPath = stem.string() + ".texts.json";
        if (std::FILE* f = std::fopen(jsonPath.c_str(), "w")) {
            const std::string text = doc.dump(1);
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        } else {
            Log("screenshot: cannot write " + jsonPath.string());
        }
    }
    if (behind) SDL_FreeSurface(behind);
    if (mask) SDL_FreeSurface(mask);
    if (shown) SDL_FreeSurface(shown);
    if (s) SDL_FreeSurface(s);
    SDL_RenderPresent(renderer_);
    return ok;
}

}  // namespace platform::sdl
