#pragma once
// Whole figures (a rig's parts, one SortingGroup block) drawn as one picture each. A figure
// takes the first cached picture of its kind (the parts' art, colours, mirroring and sizes, and
// the state of its animation, DrawItem::pictureState) whose parts lie within kPositionTolerance
// pixels and kAngleTolerance degrees of its own: the figures of an army share a few pictures of
// each state, the moments of its animation a picture apart at most that far. Figures whose state
// is not known are told apart by where their parts lie, on whole pixels and kAngleStep degrees.
// A pose seen again kSettleFrames later is composited into the page (a render-target texture) from
// its parts' rasters at the start of the next frame, at most kPicturesPerFrame a frame, and
// from then on the figure draws as one quad trimmed to what its parts cover; until then it is
// drawn part by part, so a new pose never stalls a frame. The page holds shelves (rows of
// pictures of about one height); when it is full, the shelf drawn longest ago is cleared for the
// new pictures, within kMaxBytes. One page, so a whole army of pictures draws in one call.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render.h"
#include "platform/sdl/sprite_cache.h"

namespace platform::sdl {

// One part of a figure on screen, relative to the figure's anchor (pixels, y down).
struct PosePart {
    const std::string* asset = nullptr;
    Look look = Look::Normal;
    SDL_Color color{255, 255, 255, 255};
    float x = 0, y = 0, w = 0, h = 0;  // the quad before it turns
    float pivotX = 0, pivotY = 0;      // what it turns about, from the quad's top-left
    float angle = 0;                   // degrees, clockwise on screen (as SDL turns)
    bool flipX = false, flipY = false;
};

// The four corners of the part `p` of a raster, laid as `part` places it, and its texture
// corners (u0, v0, u1, v1), mirrored where the part is.
struct PieceQuad {
    SDL_FPoint corners[4];
    float u0, v0, u1, v1;
};
PieceQuad PlacePiece(const PosePart& part, const SpriteCache::Piece& p);

class PoseCache {
public:
    PoseCache(SDL_Renderer* renderer, SpriteCache& sprites);
    ~PoseCache();
    PoseCache(const PoseCache&) = delete;
    PoseCache& operator=(const PoseCache&) = delete;

    // False when the renderer cannot draw into textures or blend premultiplied pictures: the
    // cache stays empty and every figure is drawn part by part.
    bool Usable() const { return usable_; }

    static constexpr float kPositionStep = 1;       // pixels (figures with no state)
    static constexpr float kAngleStep = 2.5f;       // degrees (figures with no state)
    static constexpr float kSizeStep = 0.25f;       // pixels (sizes, pivots)
    static constexpr float kPositionTolerance = 2;  // pixels
    static constexpr float kAngleTolerance = 10;    // degrees
    static constexpr size_t kMaxVariants = 32;      // pictures of one kind and state
    static constexpr int kPicturesPerFrame = 24;    // composited at the start of a frame at most
    static constexpr uint64_t kSettleFrames = 10;   // a pose is made once seen again this much later
    static constexpr int kSlotStep = 8;             // slot sides are multiples of this
    static constexpr int kMaxSide = 256;            // larger figures are always drawn part by part
    static constexpr int kPageWidth = 2048, kPageHeight = 512;  // at most
    static constexpr int kFirstPageHeight = 256;  // a page starts this tall and doubles when full
    static constexpr size_t kMaxBytes = 4u << 20;
    static constexpr size_t kMaxCandidates = 8192;  // keys seen once, waiting to be seen again

    // A cached picture: `src` of `texture`, drawn with its top-left at (x, y) from the anchor,
    // unscaled, in premultiplied blending (BlendMode()).
    struct Picture {
        SDL_Texture* texture = nullptr;
        SDL_Rect src{};
        int texW = 1, texH = 1;
        int x = 0, y = 0;
    };
    // The picture of the figure made of `parts` in the state `state` (DrawItem::pictureState),
    // or null: then the figure is drawn part by part this frame, and its picture is made at the
    // start of a later frame. `parts` are rounded in place to the steps the cache tells them by.
    const Picture* Find(std::vector<PosePart>& parts, uint64_t state);

    // Makes the pictures asked for in the last frame (some of them): call before anything of the
    // frame is drawn, with the screen as the render target.
    void BeginFrame();
    void Clear();  // drops every picture (the renderer lost its textures)
    SDL_BlendMode BlendMode() const { return premultiplied_; }

    size_t Bytes() const {
        size_t b = 0;
        for (const Page& p : pages_) b += static_cast<size_t>(kPageWidth) * static_cast<size_t>(p.height) * 4;
        return b;
    }
    size_t PeakBytes() const { return peakBytes_; }
    size_t Pictures() const { return pictures_; }
    size_t PeakPages() const { return peakPages_; }
    // Figures drawn from a picture and part by part since the start (the last frame's, and all).
    struct Counts {
        uint64_t hits = 0, misses = 0, made = 0, evicted = 0;
    };
    const Counts& Totals() const { return totals_; }

    // Rounds the sizes and pivots (and, for a figure with no state, where it lies) to the steps.
    static void Quantise(PosePart& p, bool placement);
    using Key = std::pair<uint64_t, uint64_t>;
    // What the pictures of a pose are filed under: the parts' art, looks, colours, mirroring and
    // sizes, the state, and with no state (0) the parts' places.
    static Key KeyOf(const std::vector<PosePart>& parts, uint64_t state);
    // Whether every part lies within the tolerances of `placed` (x, y, angle per part).
    static bool Matches(const std::vector<PosePart>& parts, const std::vector<float>& placed);

private:
    struct KeyHash {
        size_t operator()(const Key& k) const { return static_cast<size_t>(k.first ^ (k.second * 0x9E3779B97F4A7C15ull)); }
    };
    struct Slot {
        Key key{};
        uint64_t lastFrame = 0;
        int x = 0, w = 0;
        bool used = false;
    };
    // A row of pictures of about one height, side by side; reused as a whole.
    struct Shelf {
        int y = 0, h = 0, x = 0;  // x: where the next picture goes
        std::vector<Slot> slots;
        uint64_t LastFrame() const {
            uint64_t last = 0;
            for (const Slot& s : slots)
                if (s.used) last = std::max(last, s.lastFrame);
            return last;
        }
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        std::vector<Shelf> shelves;
        int top = 0;  // the first row no shelf has taken
        int height = kFirstPageHeight;
    };
    struct Place {
        int page = -1, shelf = -1, slot = -1;
        bool operator==(const Place&) const = default;
    };
    struct Variant {
        Picture picture;
        Place place;
        std::vector<float> placed;  // x, y, angle of each part as composited
    };
    struct Entry {
        std::vector<Variant> variants;
        bool tooLarge = false;  // always part by part
    };
    struct OwnedPart {
        std::string asset;
        PosePart part;
    };
    struct Job {
        Key key;
        std::vector<OwnedPart> parts;
    };
    Slot& SlotAt(const Place& p) {
        return pages_[static_cast<size_t>(p.page)].shelves[static_cast<size_t>(p.shelf)].slots[static_cast<size_t>(p.slot)];
    }
    static size_t PageBytes(int height) { return static_cast<size_t>(kPageWidth) * static_cast<size_t>(height) * 4; }
    // The page twice as tall (its pictures copied over); false when it may not grow.
    bool Grow(size_t page);
    bool Make(const Job& job);
    // Room for a picture of (w, h) (multiples of kSlotStep): false when none can be had now.
    bool TakeSlot(int w, int h, Place& place);
    void DropSlot(const Place& place);
    void ClearShelf(int page, int shelf);

    SDL_Renderer* renderer_;
    SpriteCache& sprites_;
    bool usable_ = false;
    SDL_BlendMode premultiplied_ = SDL_BLENDMODE_BLEND;
    uint64_t frame_ = 1;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::unordered_map<Key, uint64_t, KeyHash> candidates_;  // key -> frame first seen
    std::vector<Job> jobs_;
    SDL_Texture* target_ = nullptr;  // drawn into while composing
    std::vector<Page> pages_;
    size_t peakBytes_ = 0, peakPages_ = 0, pictures_ = 0;
    Counts totals_{};
    std::vector<SpriteCache::Piece> pieces_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
};

}  // namespace platform::sdl
