#pragma once
// Rasterised SVG art, cached per (art, size bucket) under a memory bound. A sprite drawn at a
// new size is rasterised on a worker thread while the nearest cached size stands in, so a zoom
// never stalls a frame; art seen for the first time is rasterised at once, small, within a time
// budget, and at its full size on the workers.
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
#include <unordered_map>
#include <vector>

#include "platform/render.h"

namespace platform::sdl {

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, std::filesystem::path artDir);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    // The texture for `name` (its outline file for Look::Outline, when there is one) to be drawn
    // at `drawnPx` pixels. Empty when the art is missing or unreadable (logged once).
    std::optional<Texture> Get(const std::string& name, Look look, Vec2 drawnPx);

    void BeginFrame();  // uploads what the worker finished
    void EndFrame();  // evicts the least recently used rasters over the budget
    // Rasterises every size at once (a screenshot wants every size exact).
    void SetUnlimited(bool on) { unlimited_ = on; }
    void Clear();     // drops every texture (the renderer lost them)

    size_t Bytes() const { return bytes_; }
    static constexpr size_t kBudgetBytes = 256u << 20;
    // Time a frame may spend rasterising art that has nothing to stand in for it.
    static constexpr double kNewArtMs = 40;
    static constexpr int kUploadsPerFrame = 4;  // finished rasters turned into textures a frame
    static constexpr size_t kUploadBytesPerFrame = 8u << 20;
    // Art seen for the first time is first rasterised this small (fast), then at full size by
    // the workers: the first frame comes quickly and sharpens a moment later.
    static constexpr int kPreviewSide = 320;
    static constexpr int kMaxWorkers = 3;
    size_t PendingJobs();

private:
    struct Raster {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastFrame = 0;
    };
    struct Art {
        bool ok = false;  // readable SVG
        std::shared_ptr<const std::string> text;
        Vec2 intrinsic{};
        std::map<int, Raster> rasters;  // by bucket
        bool waiting = false;           // nothing cached yet, the worker has it
    };
    Art& Load(const std::string& file);
    const std::string& Resolve(const std::string& name, Look look);
    bool Rasterise(Art& art, const std::string& file, int bucket);
    bool Upload(Art& art, const std::string& file, int bucket, SDL_Surface* surface);
    void Request(Art& art, const std::string& file, int bucket);
    void Work();
    double NowMs() const;

    struct Job {
        std::string file;
        int bucket = 0;
        int width = 0, height = 0;
        std::shared_ptr<const std::string> text;
        uint64_t requested = 0;  // last frame that asked for it
        bool running = false;
    };
    struct Done {
        std::string file;
        int bucket = 0;
        SDL_Surface* surface = nullptr;  // null: failed, `error` says why
        std::string error;
    };
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::pair<std::string, int>, Job> jobs_;  // waiting or running, by (file, bucket)
    std::vector<Done> done_;
    uint64_t workerFrame_ = 1;  // frame_ as the worker sees it
    bool stop_ = false;
    std::vector<std::thread> workers_;

    SDL_Renderer* renderer_;
    std::filesystem::path dir_;
    std::unordered_map<std::string, Art> arts_;            // by file name without .svg
    std::unordered_map<std::string, std::string> outline_;  // name -> outline file or name
    int maxSide_ = 4096;
    uint64_t frame_ = 1;
    size_t bytes_ = 0;
    double spentMs_ = 0;
    bool unlimited_ = false;
};

}  // namespace platform::sdl
