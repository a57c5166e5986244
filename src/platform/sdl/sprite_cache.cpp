#include "platform/sdl/sprite_cache.h"

#include <SDL2/SDL_image.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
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
    // Whole path components are compared, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : fs::path(name))
        if (part == "..") return false;
    return true;
}

// The stream reads the caller's string in place, so `text` must live until this returns. The sized
// SVG loader leaves the stream open, hence the close here. The caller owns the surface; on null,
// `error` gets the loader's message.
SDL_Surface* RasteriseSvg(const std::string& text, int width, int height, std::string* error) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s && error) *error = IMG_GetError();
    return s;
}

// Whether every pixel of the part (x, y, w, h) of a surface with an alpha channel is fully opaque.
bool OpaquePart(SDL_Surface* s, int x, int y, int w, int h) {
    const SDL_PixelFormat* f = s->format;
    // Formats this loop cannot read count as not opaque, the answer that keeps blending on.
    if (f->BytesPerPixel != 4 || f->Amask == 0) return false;
    SDL_LockSurface(s);
    bool opaque = true;
    for (int row = y; row < y + h && opaque; ++row) {
        // Rows are stepped by the pitch in bytes, since a surface may pad its rows beyond width
        // times 4.
        const auto* p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                          static_cast<ptrdiff_t>(row) * s->pitch) + x;
        for (int i = 0; i < w; ++i)
            if ((p[i] & f->Amask) != f->Amask) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(s);
    return opaque;
}

// Both sides are widened before multiplying: 30000 x 30000 x 4 is 3.6 billion, more than a 32-bit
// int holds.
size_t PixelBytes(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }

uint64_t Fnv1a(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// A raster on disk: "MLPX", the pixel format, width and height (32 bits each, this machine's
// byte order), then the rows without padding.
constexpr char kRasterMagic[4] = {'M', 'L', 'P', 'X'};

// wantW < 0: any size.
SDL_Surface* ReadRaster(const fs::path& path, int wantW, int wantH) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    char magic[4] = {};
    uint32_t format = 0;
    int32_t w = 0, h = 0;
    in.read(magic, sizeof magic);
    in.read(reinterpret_cast<char*>(&format), sizeof format);
    in.read(reinterpret_cast<char*>(&w), sizeof w);
    in.read(reinterpret_cast<char*>(&h), sizeof h);
    // The loader may round a size by a pixel; anything further off is not this raster.
    if (!in || std::memcmp(magic, kRasterMagic, sizeof magic) != 0 || SDL_BYTESPERPIXEL(format) != 4 ||
        SDL_ISPIXELFORMAT_FOURCC(format) || (wantW >= 0 && (std::abs(w - wantW) > 1 || std::abs(h - wantH) > 1)) ||
        w < 1 || h < 1 || w > 4096 || h > 4096)
        return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    if (!s) return nullptr;
    for (int y = 0; y < h && in; ++y)
        in.read(static_cast<char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch, static_cast<std::streamsize>(w) * 4);
    if (!in || in.peek() != std::char_traits<char>::eof()) {  // cut short or longer than it says
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

// Written under a name of its own and renamed, so another start never reads half a file.
void WriteRaster(const fs::path& path, SDL_Surface* s) {
    if (SDL_BYTESPERPIXEL(s->format->format) != 4 || SDL_MUSTLOCK(s)) return;
    fs::path tmp = path;
    tmp += "." + std::to_string(getpid()) + ".tmp";
    std::ofstream out(tmp, std::ios::binary);
    if (!out) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        out.open(tmp, std::ios::binary);
        if (!out) return;
    }
    const uint32_t format = s->format->format;
    const int32_t w = s->w, h = s->h;
    out.write(kRasterMagic, sizeof kRasterMagic);
    out.write(reinterpret_cast<const char*>(&format), sizeof format);
    out.write(reinterpret_cast<const char*>(&w), sizeof w);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (int y = 0; y < h; ++y)
        out.write(static_cast<const char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch, static_cast<std::streamsize>(w) * 4);
    out.close();
    std::error_code ec;
    if (out) fs::rename(tmp, path, ec);
    if (!out || ec) fs::remove(tmp, ec);
}

// Keeps the folder's rasters within `maxBytes`: over it, the least recently used go until half
// of it is left (a raster read back is touched, so it counts as used).
void TrimRasterFolder(const fs::path& folder, uintmax_t maxBytes) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    struct File {
        fs::file_time_type time;
        uintmax_t size;
        fs::path path;
    };
    std::vector<File> files;
    uintmax_t total = 0;
    const auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (it->path().extension() == ".tmp" && it->last_write_time(fe) < stale && !fe) {
            fs::remove(it->path(), fe);  // left by a start that ended while writing
            continue;
        }
        if (it->path().extension() != ".px" || !it->is_regular_file(ec)) continue;
        File f{it->last_write_time(ec), it->file_size(ec), it->path()};
        if (ec) continue;
        total += f.size;
        files.push_back(std::move(f));
    }
    if (total <= maxBytes) return;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time < b.time; });
    for (const File& f : files) {
        if (total <= maxBytes / 2) break;
        if (fs::remove(f.path, ec)) total -= f.size;
    }
}

// The cost of standing in for `want` with `have`: a step up costs less than a step down.
int StandInCost(int have, int want) { return have >= want ? (have - want) * 2 : (want - have) * 2 + 1; }
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, fs::path artDir) : renderer_(renderer), dir_(std::move(artDir)) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
        maxSide_ = std::min({maxSide_, info.max_texture_width, info.max_texture_height});
    if (!kWorkers) return;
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
    if (!firstFramesListed_) ListFirstFrameFiles();  // a start of one frame
    if (trimmer_.joinable()) trimmer_.join();
    for (Done& d : done_) SDL_FreeSurface(d.surface);
    Clear();
}

void SpriteCache::Clear() {
    for (auto& [name, art] : arts_)
        for (auto& [key, r] : art.rasters)
            if (r.page < 0 && r.texture) SDL_DestroyTexture(r.texture);
    for (Page& p : pages_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    pages_.clear();
    arts_.clear();
    bytes_ = 0;
}

static_assert(SpriteCache::kDiskCacheMaxSide >= SpriteCache::kPreviewSide, "the first rasters go to disk");

RasterPrefetch::RasterPrefetch(fs::path folder) {
    thread_ = std::thread([this, folder = std::move(folder)] {
        std::ifstream list(folder / kFirstFrameList);
        for (std::string name; std::getline(list, name);) {
            // Plain file names of this folder only.
            if (name.empty() || name.find('/') != std::string::npos || name[0] == '.' || surfaces_.count(name)) continue;
            if (SDL_Surface* s = ReadRaster(folder / name, -1, -1)) surfaces_[name] = s;
        }
    });
}

RasterPrefetch::~RasterPrefetch() {
    if (thread_.joinable()) thread_.join();
    for (auto& [name, s] : surfaces_) SDL_FreeSurface(s);
}

SDL_Surface* RasterPrefetch::Take(const fs::path& path, int wantW, int wantH) {
    if (thread_.joinable()) thread_.join();
    auto it = surfaces_.find(path.filename().string());
    if (it == surfaces_.end()) return nullptr;
    SDL_Surface* s = it->second;
    surfaces_.erase(it);
    if (std::abs(s->w - wantW) > 1 || std::abs(s->h - wantH) > 1) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

void SpriteCache::SetDiskCache(fs::path folder, std::unique_ptr<RasterPrefetch> prefetch) {
    if (trimmer_.joinable()) trimmer_.join();
    prefetch_ = std::move(prefetch);
    disk_ = std::move(folder);
    if (!disk_.empty()) trimmer_ = std::thread([dir = disk_] { TrimRasterFolder(dir, kDiskCacheMaxBytes); });
}

// The art's text, the raster's size and part, and the loader's version name a raster on disk.
fs::path SpriteCache::DiskPath(Art& art, const Job& job) const {
    if (art.textHash == 0) {
        const SDL_version* v = IMG_Linked_Version();
        const std::array<int, 4> seed{1, v->major, v->minor, v->patch};  // 1: the file layout
        art.textHash = Fnv1a(Fnv1a(0xcbf29ce484222325ull, seed.data(), sizeof seed), art.text->data(), art.text->size());
    }
    const std::array<int32_t, 3> ints{job.width, job.height, job.key.second == kWhole ? 0 : 1};
    const std::array<float, 4> part{job.x, job.y, job.w, job.h};
    const uint64_t h = Fnv1a(Fnv1a(art.textHash, ints.data(), sizeof ints), part.data(), sizeof part);
    char name[24];
    std::snprintf(name, sizeof name, "%016llx.px", static_cast<unsigned long long>(h));
    return disk_ / name;
}

// An evicted page leaves an empty slot behind, so the vector's size would count too many.
size_t SpriteCache::Pages() const {
    return static_cast<size_t>(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.texture; }));
}

double SpriteCache::NowMs() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

// A finished job stays in the job map until BeginFrame collects it, so it counts twice here. Use
// the result as a test for zero, not as an exact number of jobs.
size_t SpriteCache::PendingJobs() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + done_.size();
}

size_t SpriteCache::BudgetBytes() const {
    // The floor of 1 covers a screen size that is still zero. At 1920 x 1080 one screen is
    // 8,294,400 bytes, which kBudgetScreens then multiplies.
    double screen = static_cast<double>(std::max(screen_.x, 1.0f)) * static_cast<double>(std::max(screen_.y, 1.0f)) * 4;
    return std::max(kMinBudgetBytes, static_cast<size_t>(screen * kBudgetScreens));
}

// What a job rasterises: a whole raster of the bucket, or one tile of it with a rim of one pixel
// of its neighbours, so the drawn tiles filter across their edges as one picture would.
SpriteCache::Job SpriteCache::MakeJob(const Art& art, const std::string& file, Key key) const {
    RasterChoice c = RasterForBucket(art.intrinsic, key.first, maxSide_);
    Job j;
    j.file = file;
    j.key = key;
    // The text is shared, not borrowed: a worker can go on reading it after Clear has dropped the
    // art.
    j.text = art.text;
    if (key.second == kWhole) {
        j.width = j.drawW = c.width;
        j.height = j.drawH = c.height;
        return j;
    }
    const TileGrid grid = TilesFor(c);
    const TileGrid::Box b = grid.Tile(key.second);
    // The rim is cut off at the picture's edge. A tile at x 512, 512 wide, in a grid 1024 wide
    // gives x0 = 511 and x1 = 1024: 513 pixels are made, srcX is 1 and drawW 512. The first tile
    // has no left neighbour, so its srcX is 0.
    int x0 = std::max(b.x - 1, 0), y0 = std::max(b.y - 1, 0);
    int x1 = std::min(b.x + b.w + 1, grid.width), y1 = std::min(b.y + b.h + 1, grid.height);
    // Art units per raster pixel: art 100 units wide on a grid of 1000 pixels gives 0.1, so pixel
    // 511 starts at unit 51.1.
    float sx = art.intrinsic.x / static_cast<float>(grid.width), sy = art.intrinsic.y / static_cast<float>(grid.height);
    j.width = x1 - x0;
    j.height = y1 - y0;
    j.x = static_cast<float>(x0) * sx;
    j.y = static_cast<float>(y0) * sy;
    j.w = static_cast<float>(j.width) * sx;
    j.h = static_cast<float>(j.height) * sy;
    j.srcX = b.x - x0;
    j.srcY = b.y - y0;
    j.drawW = b.w;
    j.drawH = b.h;
    return j;
}

// Works from the job alone and no cache state, so workers run it without the lock and RasteriseNow
// runs it on the calling thread. A tile is made by narrowing the SVG's view to the job's box and
// rasterising that at the tile's size.
SDL_Surface* SpriteCache::RunJob(const Job& job, std::string* error) {
    if (job.key.second == kWhole) return RasteriseSvg(*job.text, job.width, job.height, error);
    auto text = SvgViewport(*job.text, job.x, job.y, job.w, job.h, job.width, job.height);
    if (!text) {
        if (error) *error = "no usable root <svg>";
        return nullptr;
    }
    return RasteriseSvg(*text, job.width, job.height, error);
}

// The most recently wanted job first; jobs nobody asked for lately are dropped (a zoom passes
// through sizes it will not need, a drag past tiles). Called with mutex_ held.
bool SpriteCache::NextJob(Job& job) {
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
    if (best == jobs_.end()) return false;
    best->second.running = true;
    job = best->second;
    return true;
}

void SpriteCache::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] {
            return stop_ || (doneBytes_ < kMaxDoneBytes && workerFrame_ > kFirstFrame &&
                             std::any_of(jobs_.begin(), jobs_.end(), [](auto& kv) { return !kv.second.running; }));
        });
        if (stop_) return;
        Job job;
        if (!NextJob(job)) continue;
        RunAndKeep(job, lock);
    }
}

void SpriteCache::RunAndKeep(const Job& job, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    Done d{job, nullptr, {}};
    d.surface = RunJob(job, &d.error);
    lock.lock();
    if (d.surface) doneBytes_ += PixelBytes(d.surface->w, d.surface->h);
    done_.push_back(std::move(d));
}

// Without workers: what they would do, for at most `budgetMs` (at least one job a frame).
void SpriteCache::RunJobsHere(double budgetMs) {
    const double start = NowMs();
    std::unique_lock lock(mutex_);
    while (doneBytes_ < kMaxDoneBytes) {
        Job job;
        if (!NextJob(job)) return;
        RunAndKeep(job, lock);
        if (NowMs() - start >= budgetMs) return;
    }
}

void SpriteCache::ListFirstFrameFiles() {
    firstFramesListed_ = true;
    prefetch_.reset();  // what the first frame did not take is not wanted
    if (disk_.empty() || firstFrameFiles_.empty()) return;
    // Written under a name of its own and renamed, as the rasters are.
    const fs::path list = disk_ / RasterPrefetch::kFirstFrameList;
    fs::path tmp = list;
    tmp += "." + std::to_string(getpid()) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const std::string& name : firstFrameFiles_) out << name << "\n";
        if (!out) return;
    }
    std::error_code ec;
    fs::rename(tmp, list, ec);
    if (ec) fs::remove(tmp, ec);
    std::vector<std::string>().swap(firstFrameFiles_);
}

void SpriteCache::BeginFrame(Vec2 screenPx) {
    // The first frame is out: the next start's list of what it read.
    if (frame_ >= kFirstFrame && !firstFramesListed_) ListFirstFrameFiles();
    ++frame_;
    spentMs_ = 0;
    screen_ = screenPx;
    if (!kWorkers) {
        {
            std::lock_guard lock(mutex_);
            workerFrame_ = frame_;
        }
        RunJobsHere(kJobsHereMs);
    }
    std::vector<Done> finished;
    {
        std::lock_guard lock(mutex_);
        workerFrame_ = frame_;
        // A few uploads a frame, and only one big one: a large texture is slow to hand over.
        size_t n = 0, bytes = 0;
        while (n < done_.size() && (uploadAll_ || n < static_cast<size_t>(kUploadsPerFrame))) {
            const SDL_Surface* s = done_[n].surface;
            size_t b = s ? PixelBytes(s->w, s->h) : 0;
            if (n > 0 && bytes + b > kUploadBytesPerFrame && !uploadAll_) break;
            bytes += b;
            ++n;
        }
        finished.assign(std::make_move_iterator(done_.begin()), std::make_move_iterator(done_.begin() + n));
        done_.erase(done_.begin(), done_.begin() + n);
        for (Done& d : finished) {
            if (d.surface) doneBytes_ -= std::min(doneBytes_, PixelBytes(d.surface->w, d.surface->h));
            auto job = jobs_.find({d.job.file, d.job.key.first, d.job.key.second});
            if (job != jobs_.end()) {
                d.job.requested = job->second.requested;
                jobs_.erase(job);
            }
        }
    }
    if (!finished.empty() || frame_ == kFirstFrame + 1) wake_.notify_all();  // room for more, or the first frame is out
    for (Done& d : finished) {
        // A tile scrolled away or a size zoomed past while it was made is not kept.
        if (d.surface && !unlimited_ && d.job.requested + 3 < frame_) {
            SDL_FreeSurface(d.surface);
            continue;
        }
        auto it = arts_.find(d.job.file);
        if (!d.surface) {
            LogOnce("art: cannot rasterise " + d.job.file + ".svg: " + d.error);
            if (it != arts_.end()) it->second.ok = false, it->second.waiting = false;
            continue;
        }
        if (it != arts_.end() && it->second.ok && !it->second.rasters.count(d.job.key))
            Upload(it->second, d.job, d.surface);
        SDL_FreeSurface(d.surface);
    }
}

SpriteCache::Art& SpriteCache::Load(const std::string& file) {
    auto it = arts_.find(file);
    if (it != arts_.end()) return it->second;
    // The entry is made before anything is checked, so art that fails is remembered as well and
    // the disk is not read again for it.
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
    // A size below one unit on either side is refused: 0.5 x 20 is not usable.
    art.ok = art.intrinsic.x >= 1 && art.intrinsic.y >= 1;
    if (!art.ok) LogOnce("art: " + path.string() + " has no size");
    return art;
}

// Any look but the normal one asks for the outlined file: "scout" gives "scout.outline" if that
// file exists, else "scout" itself. The answer is remembered, so the disk is asked once per name.
// For the normal look the result is the caller's own string, so it lives no longer than that.
const std::string& SpriteCache::Resolve(const std::string& name, Look look) {
    if (look == Look::Normal) return name;
    auto it = outline_.find(name);
    if (it == outline_.end()) {
        std::string candidate = name + ".outline";
        std::error_code ec;
        // With an error code passed in, a failing file check does not throw and counts as a
        // missing file.
        bool exists = SafeName(candidate) && fs::exists(dir_ / (candidate + ".svg"), ec);
        it = outline_.emplace(name, exists ? candidate : name).first;
    }
    return it->second;
}

// A place for the part `crop` of the raster on an atlas page, with a rim of one pixel that
// repeats its edge (so filtering at its border reads what a texture of its own would: its own
// edge pixels); null when no page has room and no more pages may be made.
SpriteCache::Raster* SpriteCache::UploadToAtlas(Art& art, const Job& job, SDL_Surface* s, const SDL_Rect& crop,
                                                int w, int h) {
    const int pw = crop.w + 2, ph = crop.h + 2;
    int pageIndex = -1, px = 0, py = 0;
    auto fits = [&](Page& p) {
        Shelf* best = nullptr;
        for (Shelf& sh : p.shelves)
            if (sh.h >= ph && sh.x + pw <= kPageSide && (!best || sh.h < best->h)) best = &sh;
        // A shelf much taller than the raster wastes its height: a new one, while there is room.
        if ((!best || best->h > ph + ph / 2 + 4) && p.top + ph <= kPageSide) {
            p.shelves.push_back({p.top, ph, 0});
            p.top += ph;
            best = &p.shelves.back();
        }
        if (!best) return false;
        px = best->x, py = best->y;
        best->x += pw;
        return true;
    };
    for (size_t i = 0; i < pages_.size() && pageIndex < 0; ++i)
        if (pages_[i].texture && fits(pages_[i])) pageIndex = static_cast<int>(i);
    if (pageIndex < 0) {
        auto slot = std::find_if(pages_.begin(), pages_.end(), [](const Page& p) { return !p.texture; });
        if (slot == pages_.end() && pages_.size() >= static_cast<size_t>(kMaxPages)) return nullptr;
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSide,
                                           kPageSide);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        {
            // Cleared a band at a time: a whole page of zeros would be a second page in memory.
            std::vector<uint32_t> clear(static_cast<size_t>(kPageSide) * 64, 0);
            for (int y = 0; y < kPageSide; y += 64) {
                SDL_Rect band{0, y, kPageSide, std::min(64, kPageSide - y)};
                SDL_UpdateTexture(t, &band, clear.data(), kPageSide * 4);
            }
        }
        if (slot == pages_.end()) slot = pages_.insert(pages_.end(), Page{});
        *slot = Page{t, {}, 0};
        pageIndex = static_cast<int>(slot - pages_.begin());
        bytes_ += PixelBytes(kPageSide, kPageSide);
        peakBytes_ = std::max(peakBytes_, bytes_);
        peakPages_ = std::max(peakPages_, Pages());
        if (!fits(*slot)) return nullptr;
    }
    SDL_Surface* c = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!c) return nullptr;
    atlasScratch_.resize(static_cast<size_t>(pw) * static_cast<size_t>(ph));
    SDL_LockSurface(c);
    for (int y = 0; y < ph; ++y) {
        const int sy = crop.y + std::clamp(y - 1, 0, crop.h - 1);
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) +
                                                            static_cast<ptrdiff_t>(sy) * c->pitch) + crop.x;
        uint32_t* out = atlasScratch_.data() + static_cast<size_t>(y) * static_cast<size_t>(pw);
        out[0] = row[0];
        std::copy(row, row + crop.w, out + 1);
        out[pw - 1] = row[crop.w - 1];
    }
    SDL_UnlockSurface(c);
    if (c != s) SDL_FreeSurface(c);
    Page& page = pages_[static_cast<size_t>(pageIndex)];
    SDL_Rect dst{px, py, pw, ph};
    if (SDL_UpdateTexture(page.texture, &dst, atlasScratch_.data(), pw * 4) != 0) return nullptr;
    Raster& r = art.rasters[job.key];
    r = Raster{page.texture, std::max(w, 1), std::max(h, 1), px + 1 + job.srcX - crop.x, py + 1 + job.srcY - crop.y,
               frame_, kPageSide, kPageSide, pageIndex};
    return &r;
}

namespace {
// The box of the pixels of (x, y, w, h) that are not fully clear, one pixel wider all round
// (clamped to the part), relative to (x, y): outside it a filtered sample reads only clear
// pixels, so drawing just the box changes no pixel. Zero width: every pixel is clear. A surface
// without alpha is all shown.
SDL_Rect ShownBox(SDL_Surface* s, int x, int y, int w, int h) {
    const SDL_PixelFormat* f = s->format;
    if (f->BytesPerPixel != 4 || f->Amask == 0) return {0, 0, w, h};
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    SDL_LockSurface(s);
    for (int row = 0; row < h; ++row) {
        const auto* p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                          static_cast<ptrdiff_t>(y + row) * s->pitch) + x;
        int first = 0;
        while (first < w && (p[first] & f->Amask) == 0) ++first;
        if (first == w) continue;
        int last = w - 1;
        while ((p[last] & f->Amask) == 0) --last;
        x0 = std::min(x0, first), x1 = std::max(x1, last), y0 = std::min(y0, row), y1 = std::max(y1, row);
    }
    SDL_UnlockSurface(s);
    if (x1 < 0) return {0, 0, 0, 0};
    x0 = std::max(x0 - 1, 0), y0 = std::max(y0 - 1, 0);
    x1 = std::min(x1 + 2, w), y1 = std::min(y1 + 2, h);
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

// Only the part of a raster that shows anything is kept (with the pixel around it that filtering
// reads), so the clear corners of a province or a figure's part cost no memory; a raster with
// nothing to show keeps no texture at all. Art read whole (scrolled art, lines) is kept whole,
// and so is every raster drawn the plain way (SetAtlas(false)), which the compact way is held to.
SpriteCache::Raster* SpriteCache::Upload(Art& art, const Job& job, SDL_Surface* s) {
    // The loader may round a size by a pixel; never read outside the raster.
    const int w = std::min(job.drawW, s->w - job.srcX), h = std::min(job.drawH, s->h - job.srcY);
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Rect shown = ShownBox(s, job.srcX, job.srcY, w, h);
    SDL_Rect crop{0, 0, s->w, s->h};
    const bool compact = atlas_ && !art.readWhole;
    if (compact) {
        if (shown.w == 0) {
            Raster& r = art.rasters[job.key];
            r = Raster{nullptr, w, h, 0, 0, frame_, 1, 1, -1};
            r.blank = true;
            art.waiting = false;
            return &r;
        }
        // The shown box and one pixel more of the surface (a tile's rim, read when the picture
        // reaches the tile's edge).
        const int x0 = std::max(job.srcX + shown.x - 1, 0), y0 = std::max(job.srcY + shown.y - 1, 0);
        const int x1 = std::min(job.srcX + shown.x + shown.w + 1, s->w), y1 = std::min(job.srcY + shown.y + shown.h + 1, s->h);
        crop = {x0, y0, x1 - x0, y1 - y0};
    }
    Raster* r = nullptr;
    if (atlas_ && s->w + 2 <= kAtlasMaxSide && s->h + 2 <= kAtlasMaxSide)
        r = UploadToAtlas(art, job, s, crop, w, h);
    if (!r) {
        SDL_Surface* part = s;
        if (crop.x != 0 || crop.y != 0 || crop.w != s->w || crop.h != s->h)
            part = SDL_CreateRGBSurfaceWithFormatFrom(
                static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(crop.y) * s->pitch + crop.x * 4, crop.w,
                crop.h, 32, s->pitch, s->format->format);
        SDL_Texture* t = part ? SDL_CreateTextureFromSurface(renderer_, part) : nullptr;
        if (part && part != s) SDL_FreeSurface(part);
        if (!t) {
            LogOnce("art: cannot make a texture of " + job.file + ".svg: " + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        r = &art.rasters[job.key];
        *r = Raster{t, w, h, job.srcX - crop.x, job.srcY - crop.y, frame_, crop.w, crop.h, -1};
        // Filtering reads one pixel past the drawn part (a tile's rim), so that pixel counts too.
        const int x0 = std::max(job.srcX - 1, 0), y0 = std::max(job.srcY - 1, 0);
        if (shown.w == w && shown.h == h)
            r->opaque = OpaquePart(s, x0, y0, std::min(job.srcX + w + 1, s->w) - x0, std::min(job.srcY + h + 1, s->h) - y0);
        bytes_ += PixelBytes(crop.w, crop.h);
        peakBytes_ = std::max(peakBytes_, bytes_);
    }
    r->cropped = compact;
    if (compact && (shown.w < w || shown.h < h)) r->trimX = shown.x, r->trimY = shown.y, r->trimW = shown.w, r->trimH = shown.h;
    art.waiting = false;
    return r;
}

SpriteCache::Raster* SpriteCache::RasteriseNow(Art& art, const std::string& file, Key key) {
    Job job = MakeJob(art, file, key);
    const bool onDisk = !disk_.empty() && std::max(job.width, job.height) <= kDiskCacheMaxSide;
    fs::path path;
    SDL_Surface* s = nullptr;
    if (onDisk) {
        path = DiskPath(art, job);
        if (frame_ <= kFirstFrame && !firstFramesListed_) firstFrameFiles_.push_back(path.filename().string());
        if (prefetch_ && (s = prefetch_->Take(path, job.width, job.height))) ++prefetchHits_;
        if (s || (s = ReadRaster(path, job.width, job.height))) {
            ++diskHits_;
            std::error_code ec;
            fs::last_write_time(path, fs::file_time_type::clock::now(), ec);  // used: kept longest
        }
    }
    if (!s) {
        std::string error;
        s = RunJob(job, &error);
        if (!s) {
            LogOnce("art: cannot rasterise " + file + ".svg: " + error);
            art.ok = false;
            return nullptr;
        }
        if (onDisk) WriteRaster(path, s);
    }
    Raster* r = Upload(art, job, s);
    SDL_FreeSurface(s);
    return r;
}

// Must be repeated in each frame the raster is still wanted: that renews the frame stamp, which
// decides the workers' order and keeps both the job and its result from being dropped as stale.
void SpriteCache::Request(Art& art, const std::string& file, Key key) {
    {
        std::lock_guard lock(mutex_);
        auto jobKey = std::make_tuple(file, key.first, key.second);
        if (auto it = jobs_.find(jobKey); it != jobs_.end()) {
            it->second.requested = frame_;
            return;
        }
        Job j = MakeJob(art, file, key);
        j.requested = frame_;
        jobs_[jobKey] = std::move(j);
    }
    wake_.notify_one();
}

// The largest bucket up to `want` whose raster is a quick one to make.
int SpriteCache::PreviewBucket(const Art& art, int want) const {
    int preview = want;
    // Each step down is tested by its longer side. At kMinBucket the loop ends whatever the size;
    // a `want` that is already small comes back unchanged.
    while (preview > kMinBucket) {
        RasterChoice c = RasterForBucket(art.intrinsic, preview, maxSide_);
        if (std::max(c.width, c.height) <= kPreviewSide) break;
        --preview;
    }
    return preview;
}

// The whole raster of bucket `want` (at most `maxSide` a side), or the nearest cached one while
// the workers make it; null when there is nothing to show yet.
SpriteCache::Raster* SpriteCache::Whole(Art& art, const std::string& file, int want, int maxSide, bool touch) {
    auto hit = art.rasters.find({want, kWhole});
    if (hit != art.rasters.end()) {
        hit->second.lastFrame = frame_;
        return &hit->second;
    }
    Raster* r = nullptr;
    bool any = std::any_of(art.rasters.begin(), art.rasters.end(), [](auto& kv) { return kv.first.second == kWhole; });
    if (unlimited_) {
        r = RasteriseNow(art, file, {want, kWhole});
    } else if (!any && !art.waiting && spentMs_ < kNewArtMs) {
        // Something to show now: a small raster at once, the full size from the workers.
        int preview = PreviewBucket(art, want);
        double start = NowMs();
        r = RasteriseNow(art, file, {preview, kWhole});
        spentMs_ += NowMs() - start;
        if (preview != want && art.ok) Request(art, file, {want, kWhole});
    } else if (art.ok) {
        Request(art, file, {want, kWhole});
        art.waiting = !any;
    }
    if (!r) {
        int bestCost = 1 << 30;
        for (auto& [key, raster] : art.rasters) {
            if (key.second != kWhole) continue;
            RasterChoice c = RasterForBucket(art.intrinsic, key.first, maxSide_);
            if (std::max(c.width, c.height) > maxSide) continue;
            int cost = StandInCost(key.first, want);
            if (!r || cost < bestCost) r = &raster, bestCost = cost;
        }
    }
    if (r && touch) r->lastFrame = frame_;
    return r;
}

std::optional<SpriteCache::Texture> SpriteCache::Get(const std::string& name, Look look, Vec2 drawnPx) {
    const std::string& file = Resolve(name, look);
    Art& art = Load(file);
    if (!art.ok) return std::nullopt;
    if (!art.readWhole) {
        // Read whole from now on: rasters kept for drawing as pieces may hold only part of it.
        art.readWhole = true;
        std::vector<Key> cropped;
        for (auto& [key, raster] : art.rasters)
            if (raster.cropped || raster.blank) cropped.push_back(key);
        for (const Key& key : cropped) DropRaster(art, key);
    }
    int cap = std::min(maxSide_, static_cast<int>(kWholeScreens * std::max(screen_.x, screen_.y)));
    int want = ChooseRaster(art.intrinsic, drawnPx, std::max(cap, 1)).bucket;
    Raster* r = Whole(art, file, want, std::max(cap, 1));
    if (!r) return std::nullopt;  // shown once the worker has it
    return Texture{r->texture, r->width, r->height, r->srcX, r->srcY, r->texW, r->texH};
}

void SpriteCache::AddPiece(Raster& r, Rect place, Rect part, std::vector<Piece>& out) {
    r.lastFrame = frame_;
    if (r.blank) return;
    // The part in the raster's pixels, on whole pixels, within what shows; where it lands follows
    // the rounding.
    const float x0 = std::max(part.x, place.x), y0 = std::max(part.y, place.y);
    const float x1 = std::min(part.x + part.w, place.x + place.w), y1 = std::min(part.y + part.h, place.y + place.h);
    const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
    const int lx = r.trimW > 0 ? r.trimX : 0, ly = r.trimW > 0 ? r.trimY : 0;
    const int hx = r.trimW > 0 ? r.trimX + r.trimW : r.width, hy = r.trimW > 0 ? r.trimY + r.trimH : r.height;
    int px0 = static_cast<int>(std::floor((x0 - place.x) / place.w * w));
    int py0 = static_cast<int>(std::floor((y0 - place.y) / place.h * h));
    int px1 = static_cast<int>(std::ceil((x1 - place.x) / place.w * w));
    int py1 = static_cast<int>(std::ceil((y1 - place.y) / place.h * h));
    px0 = std::clamp(px0, lx, hx), px1 = std::clamp(px1, px0, hx);
    py0 = std::clamp(py0, ly, hy), py1 = std::clamp(py1, py0, hy);
    if (px1 <= px0 || py1 <= py0) return;
    out.push_back({r.texture, {r.srcX + px0, r.srcY + py0, px1 - px0, py1 - py0},
                   place.x + place.w * static_cast<float>(px0) / w, place.y + place.h * static_cast<float>(py0) / h,
                   place.w * static_cast<float>(px1 - px0) / w, place.h * static_cast<float>(py1 - py0) / h, r.texW,
                   r.texH, r.opaque});
}

// Pieces of bucket `bucket` that cover `part` (fractions of the quad), when it has all of them.
bool SpriteCache::Cover(Art& art, int bucket, Rect part, std::vector<Piece>& out) {
    if (auto it = art.rasters.find({bucket, kWhole}); it != art.rasters.end()) {
        AddPiece(it->second, {0, 0, 1, 1}, part, out);
        return true;
    }
    const TileGrid grid = TilesFor(RasterForBucket(art.intrinsic, bucket, maxSide_));
    if (!grid.Tiled()) return false;
    grid.Overlapping(part.x, part.y, part.x + part.w, part.y + part.h, scratch2_);
    for (int t : scratch2_)
        if (!art.rasters.count({bucket, t})) return false;
    const float gw = static_cast<float>(grid.width), gh = static_cast<float>(grid.height);
    for (int t : scratch2_) {
        const TileGrid::Box b = grid.Tile(t);
        const Rect place{static_cast<float>(b.x) / gw, static_cast<float>(b.y) / gh, static_cast<float>(b.w) / gw,
                         static_cast<float>(b.h) / gh};
        AddPiece(art.rasters[{bucket, t}], place, part, out);
    }
    return true;
}

bool SpriteCache::Pieces(const std::string& name, Look look, Vec2 drawnPx, Rect visible, std::vector<Piece>& out,
                         bool* exact) {
    out.clear();
    if (exact) *exact = false;
    const std::string& file = Resolve(name, look);
    Art& art = Load(file);
    if (!art.ok) return false;
    if (drawnPx.x != art.choicePx.x || drawnPx.y != art.choicePx.y) {
        art.choice = ChooseRaster(art.intrinsic, drawnPx, maxSide_);
        art.choicePx = drawnPx;
    }
    const RasterChoice choice = art.choice;
    const TileGrid grid = TilesFor(choice);
    if (!grid.Tiled()) {
        // The common case, every figure's part every frame: its raster at the chosen size.
        if (auto hit = art.rasters.find({choice.bucket, kWhole}); hit != art.rasters.end()) {
            AddPiece(hit->second, {0, 0, 1, 1}, {0, 0, 1, 1}, out);
            if (exact) *exact = true;
            return true;
        }
        // The stand-in it gives counts as used only when it is the one drawn: a better one found
        // below lets it go.
        Raster* r = Whole(art, file, choice.bucket, maxSide_, false);
        if (!art.ok) return false;
        if (!unlimited_) {
            // Not at the chosen size yet. Zooming out of tiled sizes: the tiles of a nearer size
            // may stand in better than the nearest whole raster.
            int have = kMinBucket - 1;
            for (auto& [k, raster] : art.rasters)
                if (k.second == kWhole && &raster == r) have = k.first;
            int best = have, bestCost = have < kMinBucket ? 1 << 30 : StandInCost(have, choice.bucket);
            for (auto& [k, raster] : art.rasters)
                if (k.second != kWhole && StandInCost(k.first, choice.bucket) < bestCost)
                    best = k.first, bestCost = StandInCost(k.first, choice.bucket);
            if (best != have && Cover(art, best, visible, out)) return true;
            out.clear();
        }
        if (r) AddPiece(*r, {0, 0, 1, 1}, {0, 0, 1, 1}, out);
        return true;
    }
    // Only the tiles on screen; each missing one is asked for and stood in for meanwhile.
    grid.Overlapping(visible.x, visible.y, visible.x + visible.w, visible.y + visible.h, scratch_);
    std::vector<int> standIns;  // cached buckets, best first
    bool listed = false;
    const float gw = static_cast<float>(grid.width), gh = static_cast<float>(grid.height);
    for (int t : scratch_) {
        const Key key{choice.bucket, t};
        auto hit = art.rasters.find(key);
        Raster* r = hit != art.rasters.end() ? &hit->second : nullptr;
        if (!r && unlimited_) r = RasteriseNow(art, file, key);
        if (!art.ok) return false;
        const TileGrid::Box b = grid.Tile(t);
        const Rect part{static_cast<float>(b.x) / gw, static_cast<float>(b.y) / gh, static_cast<float>(b.w) / gw,
                        static_cast<float>(b.h) / gh};
        if (r) {
            AddPiece(*r, part, part, out);
            continue;
        }
        Request(art, file, key);
        if (!listed) {
            listed = true;
            for (auto& [k, raster] : art.rasters)
                if (k.first != choice.bucket && (standIns.empty() || standIns.back() != k.first)) standIns.push_back(k.first);
            std::sort(standIns.begin(), standIns.end(),
                      [&](int a, int b2) { return StandInCost(a, choice.bucket) < StandInCost(b2, choice.bucket); });
            standIns.erase(std::unique(standIns.begin(), standIns.end()), standIns.end());
        }
        bool covered = false;
        for (int b2 : standIns) {
            size_t mark = out.size();
            if (Cover(art, b2, part, out)) {
                covered = true;
                break;
            }
            out.resize(mark);
        }
        if (!covered && spentMs_ < kNewArtMs) {
            // Nothing to stand in: a small whole raster now, kept for the next tiles too.
            int preview = PreviewBucket(art, choice.bucket);
            double start = NowMs();
            if (!art.rasters.count({preview, kWhole}) && RasteriseNow(art, file, {preview, kWhole}))
                standIns.insert(standIns.begin(), preview);
            spentMs_ += NowMs() - start;
            if (!art.ok) return false;
            if (art.rasters.count({preview, kWhole})) Cover(art, preview, part, out);
        }
    }
    return true;
}

// A raster with a texture of its own goes with it; one on an atlas page leaves its place unused
// until the page goes.
void SpriteCache::DropRaster(Art& art, Key key) {
    auto it = art.rasters.find(key);
    if (it == art.rasters.end()) return;
    Raster& r = it->second;
    if (r.page < 0 && r.texture) {
        bytes_ -= std::min(bytes_, PixelBytes(r.texW, r.texH));
        freedBytes_ += PixelBytes(r.texW, r.texH);
        SDL_DestroyTexture(r.texture);
    }
    art.rasters.erase(it);
}

void SpriteCache::EvictPage(int page) {
    for (auto& [name, art] : arts_)
        for (auto it = art.rasters.begin(); it != art.rasters.end();)
            it = it->second.page == page ? art.rasters.erase(it) : std::next(it);
    Page& p = pages_[static_cast<size_t>(page)];
    SDL_DestroyTexture(p.texture);
    p = Page{};
    bytes_ -= std::min(bytes_, PixelBytes(kPageSide, kPageSide));
    freedBytes_ += PixelBytes(kPageSide, kPageSide);
}

void SpriteCache::EndFrame() {
    const size_t budget = BudgetBytes();
    if (bytes_ <= budget) return;
    struct Entry {
        uint64_t lastFrame;
        Art* art;  // null: the atlas page `page`
        Key key;
        int page;
    };
    std::vector<Entry> all;
    std::vector<uint64_t> pageLast(pages_.size(), 0);  // a page was last used when its latest raster was
    for (auto& [name, art] : arts_)
        for (auto& [key, r] : art.rasters) {
            if (r.page < 0) all.push_back({r.lastFrame, &art, key, -1});
            else pageLast[static_cast<size_t>(r.page)] = std::max(pageLast[static_cast<size_t>(r.page)], r.lastFrame);
        }
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].texture) all.push_back({pageLast[i], nullptr, {}, static_cast<int>(i)});
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.lastFrame < b.lastFrame; });
    for (const Entry& e : all) {
        if (bytes_ <= budget * 3 / 4 || e.lastFrame >= frame_) break;  // this frame's stay
        if (!e.art) {
            EvictPage(e.page);
            continue;
        }
        DropRaster(*e.art, e.key);
    }
}

}  // namespace platform::sdl
