/*
 * Composites figures into render-target pages and hands the results back for drawing. Find rounds
 * the parts, files them under a key and either returns a matching variant or notes the pose,
 * queueing a job once it has waited long enough. BeginFrame then runs the queued jobs through
 * Make, which asks SpriteCache for rasters, takes room with TakeSlot and draws. Entries and page
 * slots refer to each other, a slot by key and a variant by Place, so both sides have to change
 * together. Textures and the render target change only in BeginFrame, Clear and the constructor
 * and destructor, not in Find.
 */
#include "platform/sdl/pose_cache.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

namespace platform::sdl {

namespace {
uint64_t Mix(uint64_t x) {  // splitmix64's finaliser
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
// Whole steps nearest to v, halves going away from zero: 10.1 at a step of 0.25 is 40.4 steps, so
// 40.
int64_t Steps(float v, float step) { return std::lround(v / step); }
// For v of zero or more: 13 with step 8 gives (13 + 7) / 8 * 8 = 16, and 16 stays 16.
int RoundUp(int v, int step) { return (v + step - 1) / step * step; }
}  // namespace

PieceQuad PlacePiece(const PosePart& part, const SpriteCache::Piece& p) {
    // Edges from the same sums as the backend's own sprites, so a picture lays its parts as they lie.
    const float fx0 = p.x, fx1 = p.x + p.w, fy0 = p.y, fy1 = p.y + p.h;
    // p holds fractions of the part's size. A mirrored part takes the piece from the opposite
    // side: 0 to 0.25 becomes 0.75 to 1. x0 stays the left edge either way, and the picture itself
    // is mirrored by swapping the texture corners below.
    const float x0 = part.x + (part.flipX ? 1 - fx1 : fx0) * part.w, x1 = part.x + (part.flipX ? 1 - fx0 : fx1) * part.w;
    const float y0 = part.y + (part.flipY ? 1 - fy1 : fy0) * part.h, y1 = part.y + (part.flipY ? 1 - fy0 : fy1) * part.h;
    const float rad = part.angle * 3.14159265f / 180.0f;
    // An unturned part gets exact 1 and 0, so its corners pick up no error from the trigonometry.
    const float cs = part.angle == 0 ? 1 : std::cos(rad), sn = part.angle == 0 ? 0 : std::sin(rad);
    const float px = part.x + part.pivotX, py = part.y + part.pivotY;
    auto turn = [&](float x, float y) {
        const float rx = x - px, ry = y - py;
        return SDL_FPoint{px + rx * cs - ry * sn, py + rx * sn + ry * cs};
    };
    PieceQuad q{{turn(x0, y0), turn(x1, y0), turn(x1, y1), turn(x0, y1)}, 0, 0, 0, 0};
    const float iw = 1.0f / static_cast<float>(p.texW), ih = 1.0f / static_cast<float>(p.texH);
    q.u0 = static_cast<float>(p.src.x) * iw, q.u1 = static_cast<float>(p.src.x + p.src.w) * iw;
    q.v0 = static_cast<float>(p.src.y) * ih, q.v1 = static_cast<float>(p.src.y + p.src.h) * ih;
    if (part.flipX) std::swap(q.u0, q.u1);
    if (part.flipY) std::swap(q.v0, q.v1);
    return q;
}

PoseCache::PoseCache(SDL_Renderer* renderer, SpriteCache& sprites) : renderer_(renderer), sprites_(sprites) {
    // A picture holds its parts already blended over clear pixels (colour times coverage), so it
    // is laid over the frame as colour + frame x (1 - coverage): the same pixels as its parts.
    premultiplied_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) return;
    // Composing a blend mode does not tell whether the renderer supports it; setting it on a real
    // target texture does. The cache stays off unless this succeeds.
    if (SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 16, 16)) {
        usable_ = SDL_SetTextureBlendMode(probe, premultiplied_) == 0;
        SDL_DestroyTexture(probe);
    }
}

PoseCache::~PoseCache() { Clear(); }

// Entries, slots and jobs go together, since each picture points at a page texture destroyed here.
// The frame counter, totals and peaks run on.
void PoseCache::Clear() {
    for (Page& p : pages_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    pages_.clear();
    entries_.clear();
    pictures_ = 0;
    target_ = nullptr;
    candidates_.clear();
    jobs_.clear();
}

void PoseCache::Quantise(PosePart& p, bool placement) {
    auto snap = [](float& v, float step) { v = static_cast<float>(Steps(v, step)) * step; };
    snap(p.w, kSizeStep), snap(p.h, kSizeStep), snap(p.pivotX, kSizeStep), snap(p.pivotY, kSizeStep);
    // Wrapped before snapping so equal turns get equal keys: 350 degrees becomes -10, which is -4
    // steps of 2.5.
    p.angle = std::remainder(p.angle, 360.0f);
    if (placement) snap(p.x, kPositionStep), snap(p.y, kPositionStep), snap(p.angle, kAngleStep);
}

// Expects parts that went through Quantise, as angles are not wrapped here. Each value is mixed
// into the running sums, so the order of the parts counts: the same parts stacked differently get
// another key.
PoseCache::Key PoseCache::KeyOf(const std::vector<PosePart>& parts, uint64_t state) {
    // Two independent 64-bit sums: two poses sharing a key are not a practical worry.
    uint64_t a = 0x243F6A8885A308D3ull, b = 0x13198A2E03707344ull;
    auto add = [&](uint64_t v) {
        a = Mix(a ^ v);
        b = Mix(b + v * 0xD6E8FEB86659FD93ull);
    };
    add(state);
    for (const PosePart& p : parts) {
        add(std::hash<std::string_view>{}(*p.asset));
        add(static_cast<uint64_t>(p.look) | static_cast<uint64_t>(p.flipX) << 8 | static_cast<uint64_t>(p.flipY) << 9 |
            static_cast<uint64_t>(p.color.r) << 16 | static_cast<uint64_t>(p.color.g) << 24 |
            static_cast<uint64_t>(p.color.b) << 32 | static_cast<uint64_t>(p.color.a) << 40);
        // Joined with xor, because a negative step count fills the upper 32 bits with ones, and an
        // or would then swallow the second value.
        add(static_cast<uint64_t>(Steps(p.w, kSizeStep)) ^ static_cast<uint64_t>(Steps(p.h, kSizeStep)) << 32);
        add(static_cast<uint64_t>(Steps(p.pivotX, kSizeStep)) ^ static_cast<uint64_t>(Steps(p.pivotY, kSizeStep)) << 32);
        // With a known state the places stay out of the key, so one entry gathers many placements
        // and Matches picks among them.
        if (state == 0) {
            add(static_cast<uint64_t>(Steps(p.x, kPositionStep)) ^ static_cast<uint64_t>(Steps(p.y, kPositionStep)) << 32);
            add(static_cast<uint64_t>(Steps(p.angle, kAngleStep)));
        }
    }
    add(parts.size());
    return {a, b};
}

bool PoseCache::Matches(const std::vector<PosePart>& parts, const std::vector<float>& placed) {
    if (placed.size() != parts.size() * 3) return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const PosePart& p = parts[i];
        // The difference is wrapped too: 179 against -179 degrees is 358 apart by subtraction but
        // 2 after the remainder, so it matches. A difference equal to the tolerance still matches.
        if (std::fabs(p.x - placed[3 * i]) > kPositionTolerance || std::fabs(p.y - placed[3 * i + 1]) > kPositionTolerance ||
            std::fabs(std::remainder(p.angle - placed[3 * i + 2], 360.0f)) > kAngleTolerance)
            return false;
    }
    return true;
}

// The returned pointer reaches into an entry's variants, so it holds only until the next
// BeginFrame or Clear. Each part's asset must be set, since both the key and the job read the
// name.
const PoseCache::Picture* PoseCache::Find(std::vector<PosePart>& parts, uint64_t state) {
    if (!usable_ || parts.empty()) return nullptr;
    for (PosePart& p : parts) Quantise(p, state == 0);
    const Key key = KeyOf(parts, state);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        if (it->second.tooLarge) return nullptr;
        // The first variant within tolerance wins, not the nearest. When none fits, the search
        // goes on as a miss and may queue a further variant under the same key.
        for (Variant& v : it->second.variants)
            if (Matches(parts, v.placed)) {
                // This stamp is what keeps the picture's shelf from being cleared for others.
                SlotAt(v.place).lastFrame = frame_;
                ++totals_.hits;
                return &v.picture;
            }
    }
    ++totals_.misses;
    // A pose seen for a moment only (a figure fading, a zoom under way) is not worth a picture:
    // it is made once seen again kSettleFrames later.
    auto [seen, first] = candidates_.try_emplace(key, frame_);
    // A key first seen in frame 100 can be queued from frame 110 on. When the job list is full the
    // key keeps its first frame, so it can be queued as soon as it is seen in a later frame with
    // room.
    if (first || seen->second + kSettleFrames > frame_ || jobs_.size() >= static_cast<size_t>(kPicturesPerFrame))
        return nullptr;
    // Figures sharing a key may all miss in one frame; only the first of them gets a job.
    for (const Job& j : jobs_)
        if (j.key == key) return nullptr;
    Job& job = jobs_.emplace_back();
    job.key = key;
    job.parts.reserve(parts.size());
    for (const PosePart& p : parts) {
        OwnedPart& o = job.parts.emplace_back();
        // The job runs in the next frame, when the caller's string may be gone, so the name is
        // copied and the borrowed pointer cleared.
        o.asset = *p.asset;
        o.part = p;
        o.part.asset = nullptr;
    }
    return nullptr;
}

void PoseCache::BeginFrame() {
    ++frame_;
    if (candidates_.size() > kMaxCandidates) {
        // Ages count from the first sighting: a key first seen in frame 100 goes from frame 121
        // on. If that frees too little, all are forgotten and simply start their wait again.
        for (auto it = candidates_.begin(); it != candidates_.end();)
            it = it->second + 2 * kSettleFrames < frame_ ? candidates_.erase(it) : std::next(it);
        if (candidates_.size() > kMaxCandidates) candidates_.clear();
    }
    if (jobs_.empty()) return;
    target_ = nullptr;
    // A failed job leaves its candidate with the old first frame, so the pose is queued again the
    // next time it is missed. A finished one is erased, so another variant of that key has to wait
    // afresh.
    for (const Job& job : jobs_)
        if (Make(job)) candidates_.erase(job.key);
    jobs_.clear();
    // Set only if a page became the target. The clip is lifted while that page is still current,
    // then drawing goes back to the screen.
    if (target_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        target_ = nullptr;
    }
}

// Gathers every quad before touching the pages, so a missing raster costs no slot. Returns true
// when the job is settled, which includes a figure found too large, and false when it should be
// tried again.
bool PoseCache::Make(const Job& job) {
    // Every part at its exact raster (a stand-in would be kept blurred), and where it lands.
    struct Laid {
        SDL_Texture* texture;
        PieceQuad quad;
        SDL_Color color;
    };
    std::vector<Laid> laid;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const OwnedPart& o : job.parts) {
        bool exact = false;
        if (!sprites_.Pieces(o.asset, o.part.look, {o.part.w, o.part.h}, {0, 0, 1, 1}, pieces_, &exact) || !exact)
            return false;
        for (const SpriteCache::Piece& p : pieces_) {
            const PieceQuad q = PlacePiece(o.part, p);
            for (const SDL_FPoint& c : q.corners) {
                minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
                minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
            }
            laid.push_back({p.texture, q, o.part.color});
        }
    }
    if (laid.empty()) return false;
    // Trimmed to what the parts cover, with a clear pixel around it for the filtering.
    const int ox = static_cast<int>(std::floor(minX)) - 1, oy = static_cast<int>(std::floor(minY)) - 1;
    const int w = static_cast<int>(std::ceil(maxX)) + 1 - ox, h = static_cast<int>(std::ceil(maxY)) + 1 - oy;
    if (w > kMaxSide || h > kMaxSide) {
        // The mark is on the whole key: Find checks it before the variants, so no figure of this
        // kind gets a picture until Clear.
        entries_[job.key].tooLarge = true;
        return true;
    }
    // Done before taking a slot, so the room freed here can serve the new picture.
    if (auto it = entries_.find(job.key); it != entries_.end() && it->second.variants.size() >= kMaxVariants) {
        // The one drawn longest ago makes room.
        auto& vs = it->second.variants;
        auto oldest = std::min_element(vs.begin(), vs.end(), [&](const Variant& a, const Variant& b) {
            return SlotAt(a.place).lastFrame < SlotAt(b.place).lastFrame;
        });
        DropSlot(oldest->place);  // may drop the entry
    }
    Place place;
    if (!TakeSlot(RoundUp(w, kSlotStep), RoundUp(h, kSlotStep), place)) return false;  // may drop entries
    // These references are taken only now, because TakeSlot can erase entries and move the pages,
    // shelves and slots in memory.
    Entry& entry = entries_[job.key];
    Page& pg = pages_[static_cast<size_t>(place.page)];
    const Shelf& shelf = pg.shelves[static_cast<size_t>(place.shelf)];
    const Slot& room = shelf.slots[static_cast<size_t>(place.slot)];
    const int sx = room.x, sy = shelf.y;
    if (target_ != pg.texture) {
        if (SDL_SetRenderTarget(renderer_, pg.texture) != 0) {
            usable_ = false;  // the renderer has no texture targets after all
            return false;
        }
        target_ = pg.texture;
    }
    // The whole slot is wiped, not just w by h, since a reused slot may be wider and hold an older
    // picture. The previous clip is lifted first or it would cut the fill; the new one keeps the
    // parts off neighbouring pictures.
    const SDL_Rect area{sx, sy, room.w, shelf.h};
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer_, &area);
    SDL_RenderSetClipRect(renderer_, &area);
    // Moves anchor coordinates into the slot: with sx 64 and ox -12, dx is 76 and an edge at -10.3
    // lands at 65.7.
    const float dx = static_cast<float>(sx - ox), dy = static_cast<float>(sy - oy);
    // Only neighbouring pieces with the same texture share a call. Sorting by texture would save
    // calls but change which part lies on top.
    for (size_t i = 0; i < laid.size();) {
        SDL_Texture* t = laid[i].texture;
        verts_.clear();
        indices_.clear();
        for (; i < laid.size() && laid[i].texture == t; ++i) {
            const Laid& l = laid[i];
            const int base = static_cast<int>(verts_.size());
            const SDL_FPoint* c = l.quad.corners;
            verts_.push_back({{c[0].x + dx, c[0].y + dy}, l.color, {l.quad.u0, l.quad.v0}});
            verts_.push_back({{c[1].x + dx, c[1].y + dy}, l.color, {l.quad.u1, l.quad.v0}});
            verts_.push_back({{c[2].x + dx, c[2].y + dy}, l.color, {l.quad.u1, l.quad.v1}});
            verts_.push_back({{c[3].x + dx, c[3].y + dy}, l.color, {l.quad.u0, l.quad.v1}});
            for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
        }
        // Plain blending over clear pixels yields premultiplied colour: 200 at half coverage is
        // stored as 100 with alpha one half.
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_RenderGeometry(renderer_, t, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
    }
    Slot& taken = SlotAt(place);
    // Marked used only after drawing, so an earlier return leaves the slot free. The current frame
    // as stamp protects it from the jobs that follow.
    taken.key = job.key, taken.lastFrame = frame_, taken.used = true;
    Variant& v = entry.variants.emplace_back();
    v.picture = {pg.texture, {sx, sy, w, h}, kPageWidth, pg.height, ox, oy};
    v.place = place;
    v.placed.reserve(job.parts.size() * 3);
    for (const OwnedPart& o : job.parts) v.placed.insert(v.placed.end(), {o.part.x, o.part.y, o.part.angle});
    ++pictures_;
    ++totals_.made;
    return true;
}

// Frees a slot and removes the variant shown from it, keeping the slot's width in its shelf for
// reuse.
void PoseCache::DropSlot(const Place& place) {
    Slot& s = SlotAt(place);
    if (!s.used) return;
    if (auto it = entries_.find(s.key); it != entries_.end()) {
        auto& vs = it->second.variants;
        for (auto v = vs.begin(); v != vs.end(); ++v)
            if (v->place == place) {
                // The place passed in may belong to this very variant, so it must not be read
                // after the erase.
                vs.erase(v);
                --pictures_;
                break;
            }
        if (vs.empty() && !it->second.tooLarge) entries_.erase(it);
    }
    s.used = false;
    ++totals_.evicted;
}

bool PoseCache::Grow(size_t page) {
    Page& p = pages_[page];
    const int height = std::min(kPageHeight, p.height * 2);
    // A page of 256 rows takes 2048 * 256 * 4 bytes, 2 MiB, and one of 512 rows takes 4 MiB, which
    // is exactly the bound. A page therefore doubles once at most.
    if (height <= p.height || Bytes() + PageBytes(height) - PageBytes(p.height) > kMaxBytes) return false;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kPageWidth, height);
    if (!t || SDL_SetTextureBlendMode(t, premultiplied_) != 0 || SDL_SetRenderTarget(renderer_, t) != 0) {
        if (t) SDL_DestroyTexture(t);
        return false;
    }
    target_ = t;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer_, nullptr);
    // The pictures so far, copied as they are.
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
    // Copied to the same coordinates, so every Place and source rectangle stays valid and only the
    // texture and its height need updating in the variants.
    const SDL_Rect old{0, 0, kPageWidth, p.height};
    SDL_RenderCopy(renderer_, p.texture, &old, &old);
    SDL_DestroyTexture(p.texture);
    for (auto& [key, entry] : entries_)
        for (Variant& v : entry.variants)
            if (v.place.page == static_cast<int>(page)) v.picture.texture = t, v.picture.texH = height;
    p.texture = t;
    p.height = height;
    peakBytes_ = std::max(peakBytes_, Bytes());
    return true;
}

// Every slot is dropped before the list is emptied, as new slots reuse the same indices and a
// variant left behind would show a stranger's picture. The shelf keeps its row and height.
void PoseCache::ClearShelf(int page, int shelf) {
    Shelf& sh = pages_[static_cast<size_t>(page)].shelves[static_cast<size_t>(shelf)];
    for (size_t n = 0; n < sh.slots.size(); ++n) DropSlot({page, shelf, static_cast<int>(n)});
    sh.slots.clear();
    sh.x = 0;
}

// Tries the cheapest room first: free slots and shelf ends, unclaimed rows, stale shelves, a
// taller page, a new page, and last a shelf in recent use. The slot handed out is still unused;
// Make marks it.
bool PoseCache::TakeSlot(int w, int h, Place& place) {
    // Shelves as tall or a little taller take it.
    auto fits = [&](const Shelf& sh) { return sh.h >= h && sh.h <= h + 2 * kSlotStep; };
    auto append = [&](size_t i, size_t k) {
        Shelf& sh = pages_[i].shelves[k];
        sh.slots.push_back({Key{}, 0, sh.x, w, false});
        sh.x += w;
        place = {static_cast<int>(i), static_cast<int>(k), static_cast<int>(sh.slots.size() - 1)};
        return true;
    };
    for (size_t i = 0; i < pages_.size(); ++i)
        for (size_t k = 0; k < pages_[i].shelves.size(); ++k) {
            Shelf& sh = pages_[i].shelves[k];
            if (!fits(sh)) continue;
            for (size_t n = 0; n < sh.slots.size(); ++n)  // a picture dropped on its own left room
                if (!sh.slots[n].used && sh.slots[n].w >= w) {
                    place = {static_cast<int>(i), static_cast<int>(k), static_cast<int>(n)};
                    return true;
                }
            if (sh.x + w <= kPageWidth) return append(i, k);
        }
    // A new shelf where a page has room, or a new page while the memory bound allows.
    auto newShelf = [&](size_t i) {
        Page& p = pages_[i];
        Shelf& sh = p.shelves.emplace_back();
        sh.y = p.top, sh.h = h;
        p.top += h;
        return append(i, p.shelves.size() - 1);
    };
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].top + h <= pages_[i].height) return newShelf(i);
    // A shelf of about this height none of whose pictures was drawn for a while, before the page
    // grows (the poses of a zoom level left behind, of the dead, of a battle before).
    constexpr uint64_t kStaleFrames = 60;
    for (size_t i = 0; i < pages_.size(); ++i)
        for (size_t k = 0; k < pages_[i].shelves.size(); ++k) {
            const Shelf& sh = pages_[i].shelves[k];
            // A shelf last drawn in frame 100 is stale from frame 161. One with no used slots
            // reports frame 0, so it counts as very old.
            if (fits(sh) && sh.LastFrame() + kStaleFrames < frame_) {
                ClearShelf(static_cast<int>(i), static_cast<int>(k));
                return append(i, k);
            }
        }
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].top + h <= kPageHeight && Grow(i)) return newShelf(i);
    if (Bytes() + PageBytes(kFirstPageHeight) <= kMaxBytes) {
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kPageWidth, kFirstPageHeight);
        if (t && SDL_SetTextureBlendMode(t, premultiplied_) == 0) {
            pages_.emplace_back().texture = t;
            peakPages_ = std::max(peakPages_, pages_.size());
            peakBytes_ = std::max(peakBytes_, Bytes());
            return newShelf(pages_.size() - 1);
        }
        if (t) SDL_DestroyTexture(t);
    }
    // The shelf drawn longest ago, unless it was drawn in the last frame: of about this height
    // first, else any as tall not drawn for a while.
    int bestPage = -1, bestShelf = -1;
    // The comparison below is strict, so shelves drawn in the last frame or filled in this one are
    // spared. If nothing else is left the request fails and the figure keeps being drawn by parts.
    uint64_t bestFrame = frame_ - 1;
    for (int pass = 0; pass < 2 && bestPage < 0; ++pass)
        for (size_t i = 0; i < pages_.size(); ++i)
            for (size_t k = 0; k < pages_[i].shelves.size(); ++k) {
                const Shelf& sh = pages_[i].shelves[k];
                const uint64_t last = sh.LastFrame();
                const bool ok = pass == 0 ? fits(sh) : sh.h >= h && last + kStaleFrames < frame_;
                if (ok && last < bestFrame) bestFrame = last, bestPage = static_cast<int>(i), bestShelf = static_cast<int>(k);
            }
    if (bestPage < 0) return false;
    ClearShelf(bestPage, bestShelf);
    return append(static_cast<size_t>(bestPage), static_cast<size_t>(bestShelf));
}

}  // namespace platform::sdl
