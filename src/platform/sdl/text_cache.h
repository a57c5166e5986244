#pragma once
// Label textures: DejaVu text rendered blended at the exact pixel size, colour runs side by
// side, cached by (text, size, colour, bold, wrap width) with a least-recently-used bound.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/types.h"

namespace platform::sdl {

class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        bool tinted = false;  // plain text: drawn white, coloured at draw time
        // The inked part of the texture (pixels with visible alpha), in texture pixels.
        int inkX = 0, inkY = 0, inkW = 0, inkH = 0;
    };
    // The label texture; empty when the font is missing (logged once) or the text is blank.
    // `align` places lines within the block. `wrapWidth` <= 0: no wrapping.
    std::optional<Texture> Get(const std::string& text, int pixelSize, Color color, bool bold, int align,
                               int wrapWidth);
    void BeginFrame(Vec2 screenPx) { ++frame_, screen_ = screenPx; }
    void EndFrame();  // trims over the bound
    void Clear();

    static constexpr size_t kMaxEntries = 768;
    // Labels kept: this many screens of pixels (what one frame uses always stays). Counters and
    // clocks make a new label at every change, so what is kept beyond a frame's own is mostly
    // stale: half a screen.
    static constexpr float kBudgetScreens = 0.5f;
    static constexpr size_t kMinBudgetBytes = 4u << 20;
    size_t BudgetBytes() const;
    // Open sizes, the least recently used closed beyond: a frame draws in a few, world text
    // passes through many in a zoom.
    static constexpr size_t kMaxFonts = 8;
    // For the memory breakdown: label pixels kept (4 bytes each) and open font sizes, at most so far.
    size_t Bytes() const { return bytes_; }
    size_t TakeFreedBytes() { return std::exchange(freedBytes_, 0); }  // label bytes let go of since the last call
    size_t PeakBytes() const { return peakBytes_; }
    size_t Fonts() const { return fonts_.size(); }
    size_t PeakFonts() const { return peakFonts_; }

private:
    TTF_Font* Font(int pixelSize, bool bold);
    std::optional<Texture> Render(const std::string& text, int pixelSize, Color color, bool bold, int align,
                                  int wrapWidth);

    struct Entry {
        Texture tex;
        size_t bytes = 0;
        uint64_t lastFrame = 0;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry> entries_;
    struct OpenFont {
        TTF_Font* font = nullptr;  // null: it would not open (logged once)
        uint64_t lastFrame = 0;
    };
    std::map<std::pair<int, bool>, OpenFont> fonts_;
    std::string key_;  // reused so a cache hit allocates nothing
    size_t bytes_ = 0, peakBytes_ = 0, peakFonts_ = 0, freedBytes_ = 0;
    uint64_t frame_ = 1;
    Vec2 screen_{1280, 720};
};

}  // namespace platform::sdl
