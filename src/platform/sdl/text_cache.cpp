/*
 * Draws text into textures and keeps them for reuse. A lookup builds a key from the text and its
 * layout settings; on a miss the text is split into coloured runs, laid out in lines, drawn on one
 * surface and uploaded, and the result is stored under that key. Texts and fonts are both stamped
 * with the current frame number, which decides what goes first when room is needed. The cache owns
 * the textures and fonts it hands out, so callers must not free them.
 */
#include "platform/sdl/text_cache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sdl/log.h"
#include "platform/sdl/markup.h"

namespace platform::sdl {

namespace {
constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

SDL_Color ToSdl(Color c) {
    // Clamped first, so out-of-range channels cannot wrap in the Uint8; 0.5 gives 127.5, which
    // rounds to 128.
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}
// The trailing bar keeps neighbouring numbers apart: 12 then 3 gives "12|3|", 1 then 23 gives
// "1|23|".
void AppendInt(std::string& s, long v) { s += std::to_string(v); s += '|'; }
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextCache::~TextCache() {
    Clear();
    for (auto& [k, f] : fonts_)
        if (f.font) TTF_CloseFont(f.font);
}

// Only the textures go. The fonts do not depend on the renderer, so they stay open for the next
// render.
void TextCache::Clear() {
    for (auto& [k, e] : entries_) SDL_DestroyTexture(e.tex.texture);
    entries_.clear();
    bytes_ = 0;
}

// A font that fails to open is stored as null, so later calls return null without trying the file
// again while that entry lasts. The pointer returned is good only until a later call closes that
// font to make room.
TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastFrame = frame_;
        return it->second.font;
    }
    if (fonts_.size() >= kMaxFonts) {
        // Sizes come and go with zooms: the one used longest ago is closed (each keeps its own
        // face and glyph cache).
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastFrame < b.second.lastFrame; });
        if (oldest->second.font) TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    const char* path = bold ? kBold : kRegular;
    TTF_Font* f = TTF_OpenFont(path, pixelSize);
    if (!f) LogOnce(std::string("text: cannot open font ") + path + ": " + TTF_GetError());
    fonts_[key] = {f, frame_};
    peakFonts_ = std::max(peakFonts_, fonts_.size());
    return f;
}

std::optional<TextCache::Texture> TextCache::Get(const std::string& text, int pixelSize, Color color, bool bold,
                                                 int align, int wrapWidth) {
    if (text.empty() || pixelSize <= 0) return std::nullopt;
    // Clamped before the key is built, so all larger sizes share the entry for 1024.
    pixelSize = std::min(pixelSize, 1024);
    // Plain text is cached in white and tinted when drawn, so a fading or blinking label
    // keeps its texture; marked-up text bakes its colours in (the alpha is still applied later).
    bool plain = text.find("<color=") == std::string::npos;
    SDL_Color c = ToSdl(color);
    // The key is built in a member string that keeps its capacity, so a hit usually allocates
    // nothing.
    key_.clear();
    key_ += text;
    key_ += '\x1f';
    AppendInt(key_, pixelSize);
    AppendInt(key_, bold);
    AppendInt(key_, align);
    AppendInt(key_, wrapWidth);
    // Marked-up text has the base colour in its pixels, so the colour must be part of the key:
    // 255, 128, 0 gives 0xFF8000. Alpha is left out because it is applied when drawing, so a fade
    // reuses the entry.
    if (!plain) AppendInt(key_, (long(c.r) << 16) | (long(c.g) << 8) | c.b);
    if (auto it = entries_.find(key_); it != entries_.end()) {
        it->second.lastFrame = frame_;
        // An entry without a texture records an earlier blank or failed render.
        if (!it->second.tex.texture) return std::nullopt;
        return it->second.tex;
    }
    std::string key = key_;
    Color base = plain ? Color::White() : Color{color.r, color.g, color.b, 1};
    std::optional<Texture> tex = Render(text, pixelSize, base, bold, align, wrapWidth);
    Entry e;
    if (tex) {
        tex->tinted = plain;
        e.tex = *tex;
        // Four bytes a pixel: a 200 x 30 label counts as 24000.
        e.bytes = static_cast<size_t>(tex->width) * static_cast<size_t>(tex->height) * 4;
    }
    e.lastFrame = frame_;
    bytes_ += e.bytes;
    peakBytes_ = std::max(peakBytes_, bytes_);
    entries_.emplace(std::move(key), e);  // a blank result is cached too, so it is not retried
    return tex;
}

std::optional<TextCache::Texture> TextCache::Render(const std::string& text, int pixelSize, Color base, bool bold,
                                                    int align, int wrapWidth) {
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return std::nullopt;
    std::vector<TextRun> runs = ParseColorMarkup(text, base);
    auto measure = [font](const std::string& s) {
        int w = 0, h = 0;
        if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0.0f;
        return static_cast<float>(w);
    };
    // A hair of slack: a label sized to its text must not wrap because of rounding.
    float maxWidth = wrapWidth > 0 ? static_cast<float>(wrapWidth) * 1.02f + 1 : 0;
    // With a wrapWidth of 100 the limit is 103 pixels; zero or less passes 0.
    std::vector<TextLine> lines = LayoutLines(runs, maxWidth, measure);
    int skip = TTF_FontLineSkip(font);
    int width = 0;
    for (const TextLine& l : lines) width = std::max(width, static_cast<int>(std::ceil(l.width)));
    int height = skip * static_cast<int>(lines.size());
    if (width <= 0 || height <= 0) return std::nullopt;
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!block) {
        LogOnce(std::string("text: cannot make a surface: ") + SDL_GetError());
        return std::nullopt;
    }
    SDL_FillRect(block, nullptr, 0);
    int y = 0;
    for (const TextLine& line : lines) {
        int lw = static_cast<int>(std::ceil(line.width));
        // Negative aligns left, positive right, zero centres: a 61 pixel line in a 100 pixel block
        // starts at 0, 39 or 19.
        int x = align < 0 ? 0 : align > 0 ? width - lw : (width - lw) / 2;
        for (const TextRun& run : line.runs) {
            if (run.text.empty()) continue;
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, run.text.c_str(), ToSdl(run.color));
            if (!s) {
                LogOnce(std::string("text: cannot render \"") + run.text + "\": " + TTF_GetError());
                continue;
            }
            // Runs sit side by side and never overlap, so a plain copy keeps their alpha.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_Rect dst{x, y, s->w, s->h};
            SDL_BlitSurface(s, nullptr, block, &dst);
            x += static_cast<int>(measure(run.text));
            SDL_FreeSurface(s);
        }
        y += skip;
    }
    // Where the glyphs lie within the block (line spacing and side bearings left out).
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    // The box starts inside out (minimum past the end, maximum at -1), so it stays recognisably
    // empty when no pixel counts.
    if (SDL_LockSurface(block) == 0) {
        for (int py = 0; py < height; ++py) {
            // The pitch is in bytes and may exceed width * 4, so the row is found through a byte
            // pointer.
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(block->pixels) + py * block->pitch);
            for (int px = 0; px < width; ++px) {
                // Alpha is the top byte of ARGB8888; pixels below 32 of 255 are too faint to count
                // as ink.
                if ((row[px] >> 24) < 0x20) continue;
                x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
            }
        }
        SDL_UnlockSurface(block);
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, block);
    SDL_FreeSurface(block);
    if (!t) {
        LogOnce(std::string("text: cannot make a texture: ") + SDL_GetError());
        return std::nullopt;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    Texture out{t, width, height, false};
    // Both ends are inclusive, hence the + 1: ink from column 12 to 40 is 29 wide.
    if (x1 >= x0 && y1 >= y0) out.inkX = x0, out.inkY = y0, out.inkW = x1 - x0 + 1, out.inkH = y1 - y0 + 1;
    return out;
}

// A 1280 x 720 screen is 3686400 bytes, multiplied by kBudgetScreens and never less than
// kMinBudgetBytes. Sides below 1 count as 1.
size_t TextCache::BudgetBytes() const {
    double screen = static_cast<double>(std::max(screen_.x, 1.0f)) * static_cast<double>(std::max(screen_.y, 1.0f)) * 4;
    return std::max(kMinBudgetBytes, static_cast<size_t>(screen * kBudgetScreens));
}

// Once either limit is passed, entries go oldest first until both count and bytes are at three
// quarters of their limits, so the next few new labels do not set off another sort. Entries used
// in the current frame stay even if that leaves the cache over budget.
void TextCache::EndFrame() {
    const size_t budget = BudgetBytes();
    if (entries_.size() <= kMaxEntries && bytes_ <= budget) return;
    std::vector<std::pair<uint64_t, const std::string*>> order;
    order.reserve(entries_.size());
    for (auto& [k, e] : entries_) order.emplace_back(e.lastFrame, &k);
    std::sort(order.begin(), order.end());
    std::vector<std::string> drop;
    size_t count = entries_.size(), bytes = bytes_;
    for (auto& [frame, key] : order) {
        if ((count <= kMaxEntries * 3 / 4 && bytes <= budget * 3 / 4) || frame >= frame_) break;
        const Entry& e = entries_.at(*key);
        bytes -= e.bytes;
        --count;
        // The key is copied because the pointer refers to the map's own key, which dies with its
        // entry when erased below.
        drop.push_back(*key);
    }
    for (const std::string& k : drop) {
        auto it = entries_.find(k);
        SDL_DestroyTexture(it->second.tex.texture);
        bytes_ -= it->second.bytes;
        freedBytes_ += it->second.bytes;
        entries_.erase(it);
    }
}

}  // namespace platform::sdl
