#pragma once
// Rasterised SVG art, cached per (art, size bucket) under a memory bound that follows the screen
// size. A raster larger than a tile is kept as tiles, and only the tiles on screen are
// rasterised, so memory follows what the screen shows, not the zoom. A sprite drawn at a new size
// (or a tile scrolled into view) is rasterised on a worker thread while the nearest cached size
// stands in, so a zoom or a drag never stalls a frame; art seen for the first time is rasterised
// at once, small, within a time budget, and at its full size on the workers.
#include <SDL2/SDL.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <unordered_map>
#include <vector>

#include "platform/render.h"
#include "platform/sdl/svg_size.h"

namespace platform::sdl {

struct TileGrid;

// The rasters the last start's first frame took from the art cache on disk (the folder lists
// them in kFirstFrameList), read again on a thread of their own while the window opens, so the
// first frame finds them in memory.
class RasterPrefetch {
public:
    explicit RasterPrefetch(std::filesystem::path folder);  // starts reading
    ~RasterPrefetch();  // waits for the reading, frees what nobody took
    RasterPrefetch(const RasterPrefetch&) = delete;
    RasterPrefetch& operator=(const RasterPrefetch&) = delete;
    // The raster of the file `path` when it was read and is `wantW` x `wantH` (give or take the
    // loader's pixel), else null; it is the caller's then. Waits for the reading to end.
    SDL_Surface* Take(const std::filesystem::path& path, int wantW, int wantH);
    static constexpr const char* kFirstFrameList = "first frame";

private:
    std::thread thread_;
    std::unordered_map<std::string, SDL_Surface*> surfaces_;  // by file name
};

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, std::filesystem::path artDir);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The art's pixels are `width` x `height` at (srcX, srcY) of a texture `texW` x `texH`
    // (small rasters share atlas pages, so the texture may hold other art around it).
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        int srcX = 0, srcY = 0, texW = 1, texH = 1;
    };
    // The whole texture for `name` (its outline file for Look::Outline, when there is one) to be
    // drawn at `drawnPx` pixels, at most a few screens a side. Empty when the art is missing or
    // unreadable (logged once). For art that is scrolled inside its quad, and line tiles.
    std::optional<Texture> Get(const std::string& name, Look look, Vec2 drawnPx);

    // A part of a texture and where it lands in the drawn quad (fractions of it, y down).
    struct Piece {
        SDL_Texture* texture = nullptr;
        SDL_Rect src{};
        float x = 0, y = 0, w = 1, h = 1;
        int texW = 1, texH = 1;  // the texture's size
        bool opaque = false;     // every pixel of it fully opaque (drawn untinted in alpha, it needs no blending)
    };
    // The pieces that draw `name` at `drawnPx` pixels, covering at least the part `visible` of
    // it (fractions of the quad, y down). False when the art is missing or
    // unreadable; true with no pieces when nothing of it is ready yet. `exact` (when given) tells
    // whether the pieces are the art's raster for that size, not a stand-in.
    bool Pieces(const std::string& name, Look look, Vec2 drawnPx, Rect visible, std::vector<Piece>& out,
                bool* exact = nullptr);

    void BeginFrame(Vec2 screenPx);  // uploads what the workers finished
    void EndFrame();  // evicts the least recently used rasters over the budget
    // Rasterises every size at once (a screenshot wants every size exact).
    void SetUnlimited(bool on) { unlimited_ = on; }
    // Every finished raster is uploaded at the next frame, not a few a frame (nobody sees the
    // frame take longer: a loading picture covers the screen).
    void SetUploadAll(bool on) { uploadAll_ = on; }
    // Small rasters go to atlas pages and every raster keeps only the part of it that shows (on
    // by default); off: every raster has its own texture, whole. Takes effect for rasters made
    // from now on.
    void SetAtlas(bool on) { atlas_ = on; }
    void Clear();     // drops every texture (the renderer lost them)
    // Small rasters made on the main thread (art seen for the first time, drawn small at once)
    // are also kept in `folder` as raw pixels, named by a hash of the art's text and the raster's
    // size, so the next start reads them back instead of rasterising and its first frame comes
    // sooner. Empty: none (the default). Trimmed to kDiskCacheMaxBytes, oldest first, on a thread
    // of its own. Only for the main thread's rasters: the workers' larger ones come later anyway.
    void SetDiskCache(std::filesystem::path folder, std::unique_ptr<RasterPrefetch> prefetch = nullptr);
    static constexpr int kDiskCacheMaxSide = 320;  // the first, small rasters (kPreviewSide)
    static constexpr uintmax_t kDiskCacheMaxBytes = 64u << 20;
    size_t DiskHits() const { return diskHits_; }  // rasters read back from the folder
    size_t PrefetchHits() const { return prefetchHits_; }  // of those, found read ahead

    size_t Bytes() const { return bytes_; }
    size_t PeakBytes() const { return peakBytes_; }
    // Texture bytes let go of since the last call (the backend trims the heap after much).
    size_t TakeFreedBytes() { return std::exchange(freedBytes_, 0); }
    // The rasters kept: this many screens of pixels (what one frame uses always stays). Beyond a
    // frame's own, they are what a zoom back or a drag back finds ready, and what a change of
    // scene leaves behind until it goes.
    static constexpr float kBudgetScreens = 2;
    static constexpr size_t kMinBudgetBytes = 8u << 20;
    size_t BudgetBytes() const;
    // Time a frame may spend rasterising art that has nothing to stand in for it.
    static constexpr double kNewArtMs = 40;
    static constexpr int kUploadsPerFrame = 16;  // finished rasters turned into textures a frame
    // What comes in while the rasters it replaces are still in use is memory twice over, so a
    // frame takes a few tiles' worth (the first upload of a frame whatever its size).
    static constexpr size_t kUploadBytesPerFrame = 2u << 20;
    // Art seen for the first time is first rasterised this small (fast), then at full size by
    // the workers: the first frame comes quickly and sharpens a moment later.
    static constexpr int kPreviewSide = 320;
    // A whole texture (Get) is at most this many screen sides long.
    static constexpr float kWholeScreens = 2;
    static constexpr int kMaxWorkers = 3;
    // Without threads (a browser build) the jobs run on the main thread, this long per frame.
    static constexpr double kJobsHereMs = 6;
    static constexpr bool kWorkers =
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        false;
#else
        true;
#endif
    // Finished rasters waiting for their upload; the workers pause beyond this. A few tiles: the
    // main thread uploads them within a frame or two, and every waiting one is memory twice over
    // once it is a texture too.
    static constexpr size_t kMaxDoneBytes = 4u << 20;
    size_t PendingJobs() const;
    // Small rasters (both sides, with a one-pixel rim, at most kAtlasMaxSide) share atlas pages,
    // so a whole army of figures draws from one texture. A page is kept or evicted as a whole.
    static constexpr int kPageSide = 1024;
    static constexpr int kAtlasMaxSide = 256;
    static constexpr int kMaxPages = 8;
    size_t Pages() const;
    size_t PeakPages() const { return peakPages_; }  // for the memory breakdown

private:
    static constexpr int kWhole = -1;  // the tile index of a whole raster
    // The workers start on the sharper rasters once the first frame is out: until then the
    // cores are the first frame's (its drawing, the driver's threads).
    static constexpr uint64_t kFirstFrame = 2;
    using Key = std::pair<int, int>;   // (bucket, tile)
    struct Raster {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // the part drawn
        int srcX = 0, srcY = 0;     // where it starts in the texture (tiles carry a rim of their neighbours)
        uint64_t lastFrame = 0;
        int texW = 1, texH = 1;     // the texture's size
        int page = -1;              // its atlas page, or -1 for a texture of its own
        // The part of it that shows anything (with a clear pixel around it), relative to
        // (srcX, srcY); zero width: all of it. Drawing only this part draws the same picture.
        int trimX = 0, trimY = 0, trimW = 0, trimH = 0;
        bool opaque = false;  // every pixel of the drawn part fully opaque
        bool blank = false;   // nothing of it shows: no texture, nothing to draw
        bool cropped = false;  // the texture holds only the part that shows (and its rim)
    };
    // An atlas page, filled in shelves (rows of rasters) from the top; a raster goes on the
    // lowest shelf it fits, so thin bars do not take the room of tall figures' rows.
    struct Shelf {
        int y = 0, h = 0, x = 0;  // x: where the next raster goes
    };
    struct Page {
        SDL_Texture* texture = nullptr;  // null: a free slot
        std::vector<Shelf> shelves;
        int top = 0;  // the first row no shelf has taken
    };
    struct Art {
        bool ok = false;  // readable SVG
        std::shared_ptr<const std::string> text;
        uint64_t textHash = 0;  // of `text`, for the disk cache's names; 0: not yet taken
        Vec2 intrinsic{};
        std::map<Key, Raster> rasters;
        bool waiting = false;  // nothing cached yet, the worker has it
        bool readWhole = false;  // asked for as a whole texture (Get): its rasters are kept uncropped
        // The raster size last chosen and the drawn size it was for: the figures of an army
        // draw each part at one size, frame after frame.
        Vec2 choicePx{-1, -1};
        RasterChoice choice{};
    };
    struct Job {
        std::string file;
        Key key;
        int width = 0, height = 0;  // the surface
        // Tiles: the part of the art in intrinsic pixels.
        float x = 0, y = 0, w = 0, h = 0;
        int srcX = 0, srcY = 0, drawW = 0, drawH = 0;
        std::shared_ptr<const std::string> text;
        uint64_t requested = 0;  // last frame that asked for it
        bool running = false;
    };
    struct Done {
        Job job;
        SDL_Surface* surface = nullptr;  // null: failed, `error` says why
        std::string error;
    };

    Art& Load(const std::string& file);
    const std::string& Resolve(const std::string& name, Look look);
    Job MakeJob(const Art& art, const std::string& file, Key key) const;
    static SDL_Surface* RunJob(const Job& job, std::string* error);
    Raster* RasteriseNow(Art& art, const std::string& file, Key key);
    std::filesystem::path DiskPath(Art& art, const Job& job) const;
    Raster* Upload(Art& art, const Job& job, SDL_Surface* surface);
    Raster* UploadToAtlas(Art& art, const Job& job, SDL_Surface* surface, const SDL_Rect& crop, int w, int h);
    // The piece of `r`, placed at `place` in the quad (fractions, y down), that covers `part` of
    // the quad, trimmed to what shows; nothing when none of it shows.
    void AddPiece(Raster& r, Rect place, Rect part, std::vector<Piece>& out);
    void DropRaster(Art& art, Key key);
    void EvictPage(int page);
    void Request(Art& art, const std::string& file, Key key);
    // `touch`: the raster returned counts as used this frame.
    Raster* Whole(Art& art, const std::string& file, int want, int maxSide, bool touch = true);
    bool Cover(Art& art, int bucket, Rect part, std::vector<Piece>& out);
    int PreviewBucket(const Art& art, int want) const;
    void Work();
    // Takes the most recently wanted job waiting (dropping stale ones); false when there is none.
    bool NextJob(Job& job);
    // Rasterises `job` with `lock` released and files the result among the finished ones.
    void RunAndKeep(const Job& job, std::unique_lock<std::mutex>& lock);
    void RunJobsHere(double budgetMs);
    double NowMs() const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::tuple<std::string, int, int>, Job> jobs_;  // waiting or running
    std::vector<Done> done_;
    size_t doneBytes_ = 0;
    uint64_t workerFrame_ = 1;  // frame_ as the workers see it
    bool stop_ = false;
    std::vector<std::thread> workers_;
    std::filesystem::path disk_;
    std::thread trimmer_;
    size_t diskHits_ = 0, prefetchHits_ = 0;
    std::unique_ptr<RasterPrefetch> prefetch_;
    // The disk cache's files the first frame used, listed for the next start's prefetch once it
    // is out.
    std::vector<std::string> firstFrameFiles_;
    bool firstFramesListed_ = false;
    void ListFirstFrameFiles();

    SDL_Renderer* renderer_;
    std::filesystem::path dir_;
    std::unordered_map<std::string, Art> arts_;            // by file name without .svg
    std::unordered_map<std::string, std::string> outline_;  // name -> outline file or name
    int maxSide_ = 4096;
    Vec2 screen_{1280, 720};
    uint64_t frame_ = 1;
    size_t bytes_ = 0, peakBytes_ = 0, peakPages_ = 0, freedBytes_ = 0;
    double spentMs_ = 0;
    bool unlimited_ = false;
    bool uploadAll_ = false;
    bool atlas_ = true;
    std::vector<int> scratch_, scratch2_;
    std::vector<Page> pages_;
    std::vector<uint32_t> atlasScratch_;
};

}  // namespace platform::sdl
