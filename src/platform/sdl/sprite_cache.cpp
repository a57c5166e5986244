#include "platform/sdl/sprite_cache.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/sdl/log.h"
#include "platform/sdl/svg_size.h"

namespace platform::sdl {

namespace fs = std::filesystem;

namespace {
// Art names are paths below the art folder; anything that climbs out is refused.
bool SafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    for (const auto& part : fs::path(name))
        if (part == "..") return false;
    return true;
}

SDL_Surface* RasteriseSvg(const std::string& text, int width, int height, std::string* error) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s && error) *error = IMG_GetError();
    return s;
}
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, fs::path artDir) : renderer_(renderer), dir_(std::move(artDir)) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
        maxSide_ = std::min({maxSide_, info.max_texture_width, info.max_texture_height});
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const int n = std::clamp(static_cast<int>(cores) - 1, 1, kMaxWorkers);
    for (int i = 0; i < n; ++i) workers_.emplace_back([this] { Work(); });
}

SpriteCache::~SpriteCache() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
    for (Done& d : done_) SDL_FreeSurface(d.surface);
    Clear();
}

void SpriteCache::Clear() {
    for (auto& [name, art] : arts_)
        for (auto& [bucket, r] : art.rasters) SDL_DestroyTexture(r.texture);
    arts_.clear();
    bytes_ = 0;
}

double SpriteCache::NowMs() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

size_t SpriteCache::PendingJobs() {
    std::lock_guard lock(mutex_);
    return jobs_.size() + done_.size();
}

// The worker: the most recently wanted job first; jobs nobody asked for lately are dropped
// (a zoom passes through sizes it will not need).
void SpriteCache::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] {
            return stop_ || std::any_of(jobs_.begin(), jobs_.end(), [](auto& kv) { return !kv.second.running; });
        });
        if (stop_) return;
        auto best = jobs_.end();
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (!it->second.running && it->second.requested + 3 < workerFrame_) {
                it = jobs_.erase(it);
                continue;
            }
            if (!it->second.running && (best == jobs_.end() || it->second.requested > best->second.requested))
                best = it;
            ++it;
        }
        if (best == jobs_.end()) continue;
        best->second.running = true;
        Job job = best->second;
        lock.unlock();
        Done d{job.file, job.bucket, nullptr, {}};
        d.surface = RasteriseSvg(*job.text, job.width, job.height, &d.error);
        lock.lock();
        done_.push_back(std::move(d));
    }
}

void SpriteCache::BeginFrame() {
    ++frame_;
    spentMs_ = 0;
    std::vector<Done> finished;
    {
        std::lock_guard lock(mutex_);
        workerFrame_ = frame_;
        // A few uploads a frame, and only one big one: a 4096-pixel texture is slow to hand over.
        size_t n = 0, bytes = 0;
        while (n < done_.size() && n < static_cast<size_t>(kUploadsPerFrame)) {
            const SDL_Surface* s = done_[n].surface;
            size_t b = s ? static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4 : 0;
            if (n > 0 && bytes + b > kUploadBytesPerFrame) break;
            bytes += b;
            ++n;
        }
        finished.assign(std::make_move_iterator(done_.begin()), std::make_move_iterator(done_.begin() + n));
        done_.erase(done_.begin(), done_.begin() + n);
        for (const Done& d : finished) jobs_.erase({d.file, d.bucket});
    }
    for (Done& d : finished) {
        auto it = arts_.find(d.file);
        if (!d.surface) {
            LogOnce("art: cannot rasterise " + d.file + ".svg: " + d.error);
            if (it != arts_.end()) it->second.ok = false, it->second.waiting = false;
            continue;
        }
        if (it != arts_.end() && it->second.ok && !it->second.rasters.count(d.bucket))
            Upload(it->second, d.file, d.bucket, d.surface);
        SDL_FreeSurface(d.surface);
    }
}

SpriteCache::Art& SpriteCache::Load(const std::string& file) {
    auto it = arts_.find(file);
    if (it != arts_.end()) return it->second;
    Art& art = arts_[file];
    if (!SafeName(file)) {
        LogOnce("art: bad sprite name \"" + file + "\"");
        return art;
    }
    fs::path path = dir_ / (file + ".svg");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogOnce("art: missing " + path.string());
        return art;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    art.text = std::make_shared<const std::string>(ss.str());
    // The size decides every raster; art without one would come out at the loader's whim.
    auto size = SvgIntrinsicSize(*art.text);
    if (!size) {
        LogOnce("art: " + path.string() + " is not a usable SVG: its root <svg> needs width and height or a viewBox");
        return art;
    }
    art.intrinsic = *size;
    art.ok = art.intrinsic.x >= 1 && art.intrinsic.y >= 1;
    if (!art.ok) LogOnce("art: " + path.string() + " has no size");
    return art;
}

const std::string& SpriteCache::Resolve(const std::string& name, Look look) {
    if (look == Look::Normal) return name;
    auto it = outline_.find(name);
    if (it == outline_.end()) {
        std::string candidate = name + ".outline";
        std::error_code ec;
        bool exists = SafeName(candidate) && fs::exists(dir_ / (candidate + ".svg"), ec);
        it = outline_.emplace(name, exists ? candidate : name).first;
    }
    return it->second;
}

bool SpriteCache::Upload(Art& art, const std::string& file, int bucket, SDL_Surface* s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    if (!t) {
        LogOnce("art: cannot make a texture of " + file + ".svg: " + SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    Raster r{t, s->w, s->h, frame_};
    art.rasters[bucket] = r;
    art.waiting = false;
    bytes_ += static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
    return true;
}

bool SpriteCache::Rasterise(Art& art, const std::string& file, int bucket) {
    RasterChoice c = RasterForBucket(art.intrinsic, bucket, maxSide_);
    std::string error;
    SDL_Surface* s = RasteriseSvg(*art.text, c.width, c.height, &error);
    if (!s) {
        LogOnce("art: cannot rasterise " + file + ".svg: " + error);
        art.ok = false;
        return false;
    }
    bool ok = Upload(art, file, bucket, s);
    SDL_FreeSurface(s);
    return ok;
}

void SpriteCache::Request(Art& art, const std::string& file, int bucket) {
    {
        std::lock_guard lock(mutex_);
        auto key = std::make_pair(file, bucket);
        if (auto it = jobs_.find(key); it != jobs_.end()) {
            it->second.requested = frame_;
            return;
        }
        RasterChoice c = RasterForBucket(art.intrinsic, bucket, maxSide_);
        jobs_[key] = Job{file, bucket, c.width, c.height, art.text, frame_, false};
    }
    wake_.notify_one();
}

std::optional<SpriteCache::Texture> SpriteCache::Get(const std::string& name, Look look, Vec2 drawnPx) {
    const std::string& file = Resolve(name, look);
    Art& art = Load(file);
    if (!art.ok) return std::nullopt;
    int want = ChooseRaster(art.intrinsic, drawnPx, maxSide_).bucket;
    auto hit = art.rasters.find(want);
    if (hit == art.rasters.end()) {
        if (unlimited_) {
            if (Rasterise(art, file, want)) hit = art.rasters.find(want);
        } else if (art.rasters.empty() && !art.waiting && spentMs_ < kNewArtMs) {
            // Something to show now: a small raster at once, the full size from the workers.
            int preview = want;
            while (preview > kMinBucket) {
                RasterChoice c = RasterForBucket(art.intrinsic, preview, maxSide_);
                if (std::max(c.width, c.height) <= kPreviewSide) break;
                --preview;
            }
            double start = NowMs();
            if (Rasterise(art, file, preview)) hit = art.rasters.find(preview);
            spentMs_ += NowMs() - start;
            if (preview != want && art.ok) Request(art, file, want);
        } else if (art.ok) {
            Request(art, file, want);
            art.waiting = art.rasters.empty();
        }
        if (hit == art.rasters.end()) {
            if (art.rasters.empty()) return std::nullopt;  // shown once the worker has it
            std::vector<int> have;
            have.reserve(art.rasters.size());
            for (auto& [b, r] : art.rasters) have.push_back(b);
            hit = art.rasters.find(NearestBucket(have, want));
        }
    }
    hit->second.lastFrame = frame_;
    return Texture{hit->second.texture, hit->second.width, hit->second.height};
}

void SpriteCache::EndFrame() {
    if (bytes_ <= kBudgetBytes) return;
    struct Entry {
        uint64_t lastFrame;
        Art* art;
        int bucket;
    };
    std::vector<Entry> all;
    for (auto& [name, art] : arts_)
        for (auto& [bucket, r] : art.rasters) all.push_back({r.lastFrame, &art, bucket});
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.lastFrame < b.lastFrame; });
    for (const Entry& e : all) {
        if (bytes_ <= kBudgetBytes * 3 / 4 || e.lastFrame >= frame_) break;  // this frame's stay
        Raster& r = e.art->rasters[e.bucket];
        bytes_ -= static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
        SDL_DestroyTexture(r.texture);
        e.art->rasters.erase(e.bucket);
    }
}

}  // namespace platform::sdl
