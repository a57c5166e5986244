#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/headless/headless_audio.h"
#include "platform/sdl/log.h"
#include "platform/sdl/wav.h"

namespace platform::sdl {

namespace fs = std::filesystem;

// ---- SDL_mixer device ----

struct SdlAudioDevice::Sound {
    Mix_Chunk* chunk = nullptr;
    std::vector<int16_t> samples;  // owned audio of a pitched copy (the chunk points into it)
    size_t bytes = 0;
    uint64_t lastUse = 0;
    ~Sound() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

struct SdlAudioDevice::Voice {
    std::string clip;
    float volume = 1, pitch = 1;
    bool loop = false;
    std::shared_ptr<Sound> sound;  // kept while the channel may read it
    Mix_Chunk* partial = nullptr;  // a chunk starting mid-clip (after a pitch change)
    bool resumeLoop = false;       // partial played once; the full loop follows
    bool pending = false;          // waits for the loader; sound is null meanwhile
    double startOffset = 0;        // clip seconds at the start of this play
    uint64_t startTicks = 0;
    ~Voice() {
        if (partial) Mix_FreeChunk(partial);
    }
};

namespace {
void LogClipError(const std::string& line) { LogOnce("audio: " + line); }

std::unique_ptr<AudioDevice> Silent(const fs::path& audioDir) {
    return std::make_unique<HeadlessAudio>(audioDir, LogClipError);
}

std::string Key(const std::string& clip, float pitch) {
    return clip + "@" + std::to_string(static_cast<int>(std::lround(RoundPitch(pitch) * 100)));
}
}  // namespace

SdlAudioDevice::SdlAudioDevice(fs::path audioDir) : lengths_(std::move(audioDir), LogClipError) {}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(fs::path audioDir, std::string* error) {
    // No format changes allowed: SDL converts for the hardware, so every chunk is S16 stereo.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        if (error) *error = Mix_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice(std::move(audioDir)));
    int n = Mix_AllocateChannels(32);
    dev->table_.Resize(n);
    dev->voices_.resize(static_cast<size_t>(n));
    dev->StartLoader();
    return dev;
}

SdlAudioDevice::~SdlAudioDevice() {
    // The loader finishes at most the file it is reading; chunks need the mixer still open.
    {
        std::lock_guard lock(loadMutex_);
        stopLoader_ = true;
    }
    loadWake_.notify_all();
    if (loader_) SDL_WaitThread(loader_, nullptr);
    for (Loaded& l : loaded_)
        if (l.chunk) Mix_FreeChunk(l.chunk);
    loaded_.clear();
    Mix_HaltChannel(-1);
    voices_.clear();
    cache_.clear();
    Mix_CloseAudio();
}

// ---- the loader thread: only reads files into chunks; channels stay on the main thread ----

void SdlAudioDevice::StartLoader() {
    std::vector<std::string> clips;
    std::error_code ec;
    const fs::path& dir = lengths_.Dir();
    if (!dir.empty()) {
        for (fs::recursive_directory_iterator it(dir / "music", ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".wav") continue;
            fs::path rel = it->path().lexically_relative(dir);
            rel.replace_extension();
            clips.push_back(rel.generic_string());
        }
    }
    // The map music plays first, so it loads first.
    auto isMap = [](const std::string& c) { return c.rfind("music/map_", 0) == 0; };
    std::sort(clips.begin(), clips.end(), [&](const std::string& a, const std::string& b) {
        return isMap(a) != isMap(b) ? isMap(a) : a < b;
    });
    toLoad_.assign(clips.begin(), clips.end());
    loader_ = SDL_CreateThread(
        [](void* self) {
            static_cast<SdlAudioDevice*>(self)->LoaderMain();
            return 0;
        },
        "ml_audio_loader", this);
    if (!loader_) {
        // Without the thread every clip loads on first use, as short ones do.
        LogOnce(std::string("audio: no loader thread (") + SDL_GetError() + "); clips load when played");
        toLoad_.clear();
    }
}

void SdlAudioDevice::LoaderMain() {
    const fs::path& dir = lengths_.Dir();  // fixed for the device's life
    std::unique_lock lock(loadMutex_);
    for (;;) {
        loadWake_.wait(lock, [&] { return stopLoader_ || !toLoad_.empty(); });
        if (stopLoader_) return;
        Loaded out;
        out.clip = std::move(toLoad_.front());
        toLoad_.pop_front();
        loading_ = out.clip;
        lock.unlock();
        std::error_code ec;
        auto path = ClipPath(dir, out.clip);
        if (!path) {
            out.error = "bad clip name \"" + out.clip + "\"";
        } else if (!fs::exists(*path, ec)) {
            out.error = "missing " + path->string();
        } else if (SDL_RWops* rw = SDL_RWFromFile(path->string().c_str(), "rb"); !rw) {
            out.error = "cannot load " + path->string() + ": " + SDL_GetError();
        } else if (out.chunk = Mix_LoadWAV_RW(rw, 1); !out.chunk) {
            out.error = "cannot load " + path->string() + ": " + Mix_GetError();
        }
        lock.lock();
        loading_.clear();
        loaded_.push_back(std::move(out));
    }
}

bool SdlAudioDevice::IsLong(const std::string& clip) {
    auto [it, fresh] = isLong_.try_emplace(clip, false);
    if (fresh) {
        if (auto path = ClipPath(lengths_.Dir(), clip)) {
            std::error_code ec;
            uintmax_t size = fs::file_size(*path, ec);
            it->second = !ec && size >= kLongClipBytes;
        }
    }
    return it->second;
}

// Puts `clip` at the head of the loader's queue, unless it is being read already.
void SdlAudioDevice::RequestLoad(const std::string& clip) {
    {
        std::lock_guard lock(loadMutex_);
        if (loading_ == clip) return;
        toLoad_.erase(std::remove(toLoad_.begin(), toLoad_.end(), clip), toLoad_.end());
        toLoad_.push_front(clip);
    }
    loadWake_.notify_one();
}

// Caches what the loader read and starts the voices waiting for it. A clip nobody waits for
// yet is kept only while it fits the budget, so it never pushes out sounds in use.
void SdlAudioDevice::TakeLoaded() {
    std::vector<Loaded> got;
    {
        std::lock_guard lock(loadMutex_);
        got.swap(loaded_);
    }
    for (Loaded& l : got) {
        std::vector<int> waiting;
        for (int ch = 0; ch < table_.Slots(); ++ch) {
            const Voice* v = voices_[static_cast<size_t>(ch)].get();
            if (v && v->pending && v->clip == l.clip) waiting.push_back(ch);
        }
        if (!l.chunk) {
            LogOnce("audio: " + l.error);
            for (int ch : waiting) Release(ch);
            continue;
        }
        std::string key = l.clip + "@100";
        if (cache_.count(key) || (waiting.empty() && cachedBytes_ + l.chunk->alen > kCacheBudget)) {
            Mix_FreeChunk(l.chunk);
        } else {
            auto s = std::make_shared<Sound>();
            s->chunk = l.chunk;
            s->bytes = l.chunk->alen;
            s->lastUse = waiting.empty() ? 0 : ++useClock_;
            cache_[key] = s;
            cachedBytes_ += s->bytes;
            Trim();
        }
        for (int ch : waiting) StartPending(ch);
    }
}

// The clip's data is in: the voice sounds from where its clip time has got to since the Play.
void SdlAudioDevice::StartPending(int ch) {
    Voice& v = *voices_[static_cast<size_t>(ch)];
    v.pending = false;
    auto sound = GetSound(v.clip, v.pitch);  // a pitched voice gets its copy made here
    if (!sound) {
        Release(ch);
        return;
    }
    double elapsed = static_cast<double>(SDL_GetTicks64() - v.startTicks) / 1000.0;
    double at = v.startOffset + elapsed * v.pitch;
    double length = ClipLength(v.clip);
    if (length > 0) {
        if (v.loop) {
            at = std::fmod(at, length);
        } else if (at >= length) {
            Release(ch);  // it would have ended already
            return;
        }
    }
    v.sound = std::move(sound);
    v.startOffset = at;
    StartOnChannel(ch, v, static_cast<int>(at / v.pitch * freq_));
}

// ---- clips on the main thread ----

std::shared_ptr<SdlAudioDevice::Sound> SdlAudioDevice::LoadOriginal(const std::string& clip) {
    auto path = ClipPath(lengths_.Dir(), clip);
    if (!path) {
        LogOnce("audio: bad clip name \"" + clip + "\"");
        return nullptr;
    }
    std::error_code ec;
    if (!fs::exists(*path, ec)) {
        LogOnce("audio: missing " + path->string());
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path->string().c_str());
    if (!chunk) {
        LogOnce("audio: cannot load " + path->string() + ": " + Mix_GetError());
        return nullptr;
    }
    auto s = std::make_shared<Sound>();
    s->chunk = chunk;
    s->bytes = chunk->alen;
    return s;
}

std::shared_ptr<SdlAudioDevice::Sound> SdlAudioDevice::GetSound(const std::string& clip, float pitch) {
    int cents = static_cast<int>(std::lround(RoundPitch(pitch) * 100));
    std::string key = Key(clip, pitch);
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second->lastUse = ++useClock_;
        return it->second;
    }
    std::shared_ptr<Sound> s;
    if (cents == 100) {
        s = LoadOriginal(clip);
    } else {
        std::shared_ptr<Sound> original = GetSound(clip, 1);
        if (!original) return nullptr;
        const auto* in = reinterpret_cast<const int16_t*>(original->chunk->abuf);
        size_t frames = original->chunk->alen / (sizeof(int16_t) * static_cast<size_t>(channels_));
        s = std::make_shared<Sound>();
        s->samples = ResampleS16(in, frames, channels_, cents / 100.0f);
        if (s->samples.empty()) s->samples.assign(static_cast<size_t>(channels_), 0);
        s->bytes = s->samples.size() * sizeof(int16_t);
        s->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(s->samples.data()), static_cast<Uint32>(s->bytes));
        if (!s->chunk) {
            LogOnce("audio: cannot make a pitched copy of \"" + clip + "\": " + Mix_GetError());
            return nullptr;
        }
    }
    if (!s) return nullptr;
    s->lastUse = ++useClock_;
    cache_[key] = s;
    cachedBytes_ += s->bytes;
    Trim();
    return s;
}

// Drops the least recently used sounds over the budget; a playing sound stays alive through
// its voice's reference and is only forgotten by the cache.
void SdlAudioDevice::Trim() {
    while (cachedBytes_ > kCacheBudget && cache_.size() > 1) {
        auto oldest = cache_.end();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (oldest == cache_.end() || it->second->lastUse < oldest->second->lastUse) oldest = it;
        cachedBytes_ -= oldest->second->bytes;
        cache_.erase(oldest);
    }
}

int SdlAudioDevice::FreeChannel() {
    for (int ch = 0; ch < table_.Slots(); ++ch)
        if (const Voice* v = voices_[static_cast<size_t>(ch)].get(); !Mix_Playing(ch) && !(v && (v->resumeLoop || v->pending)))
            return ch;
    if (table_.Slots() < 256) {
        int old = table_.Slots();
        int n = Mix_AllocateChannels(old + 16);
        table_.Resize(n);
        voices_.resize(static_cast<size_t>(n));
        if (n > old) return old;
    }
    // All busy: take the channel of the oldest one-shot.
    int best = -1;
    for (int ch = 0; ch < table_.Slots(); ++ch) {
        const Voice* v = voices_[static_cast<size_t>(ch)].get();
        if (v && !v->loop && (best < 0 || v->startTicks < voices_[static_cast<size_t>(best)]->startTicks)) best = ch;
    }
    return best;
}

void SdlAudioDevice::ApplyVolume(int ch) {
    const Voice* v = voices_[static_cast<size_t>(ch)].get();
    if (!v) return;
    float f = std::clamp(v->volume, 0.0f, 1.0f) * master_;
    Mix_Volume(ch, static_cast<int>(std::lround(f * MIX_MAX_VOLUME)));
}

void SdlAudioDevice::Release(int ch) {
    Mix_HaltChannel(ch);
    table_.End(ch);
    voices_[static_cast<size_t>(ch)].reset();
}

// Plays v.sound on `ch`, from `offsetFrames` into it (a partial chunk then the loop).
void SdlAudioDevice::StartOnChannel(int ch, Voice& v, int offsetFrames) {
    if (v.partial) {
        Mix_FreeChunk(v.partial);
        v.partial = nullptr;
    }
    v.resumeLoop = false;
    Mix_Chunk* chunk = v.sound->chunk;
    size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels_);
    size_t offset = static_cast<size_t>(std::max(offsetFrames, 0)) * frameBytes;
    if (offset > 0 && offset < chunk->alen) {
        v.partial = Mix_QuickLoad_RAW(chunk->abuf + offset, static_cast<Uint32>(chunk->alen - offset));
        if (v.partial) {
            chunk = v.partial;
            v.resumeLoop = v.loop;
        }
    }
    ApplyVolume(ch);
    v.startTicks = SDL_GetTicks64();
    if (Mix_PlayChannel(ch, chunk, v.loop && !v.resumeLoop ? -1 : 0) < 0) {
        LogOnce(std::string("audio: cannot play \"") + v.clip + "\": " + Mix_GetError());
    }
}

uint64_t SdlAudioDevice::Play(const std::string& clip, float volume, float pitch, bool loop) {
    // A long clip not in yet never blocks: the voice waits for the loader.
    bool pending = loader_ && !cache_.count(Key(clip, pitch)) && !IsCached(clip) && IsLong(clip);
    std::shared_ptr<Sound> sound;
    if (!pending) {
        if (!IsCached(clip)) {
            // Read here instead; the loader would only repeat it.
            std::lock_guard lock(loadMutex_);
            toLoad_.erase(std::remove(toLoad_.begin(), toLoad_.end(), clip), toLoad_.end());
        }
        sound = GetSound(clip, pitch);
        if (!sound) return 0;
    }
    int ch = FreeChannel();
    if (ch < 0) {
        LogOnce("audio: every channel holds a looping sound; \"" + clip + "\" dropped");
        return 0;
    }
    Release(ch);
    auto v = std::make_unique<Voice>();
    v->clip = clip;
    v->volume = volume;
    v->pitch = RoundPitch(pitch);
    v->loop = loop;
    v->sound = std::move(sound);
    v->pending = pending;
    v->startTicks = SDL_GetTicks64();
    voices_[static_cast<size_t>(ch)] = std::move(v);
    if (pending) {
        RequestLoad(clip);
        ApplyVolume(ch);
    } else {
        StartOnChannel(ch, *voices_[static_cast<size_t>(ch)], 0);
    }
    return table_.Start(ch);
}

void SdlAudioDevice::Stop(uint64_t voice) {
    int ch = table_.SlotOf(voice);
    if (ch >= 0) Release(ch);
}

void SdlAudioDevice::SetVolume(uint64_t voice, float volume) {
    int ch = table_.SlotOf(voice);
    if (ch < 0) return;
    voices_[static_cast<size_t>(ch)]->volume = volume;
    ApplyVolume(ch);
}

void SdlAudioDevice::SetPitch(uint64_t voice, float pitch) {
    int ch = table_.SlotOf(voice);
    if (ch < 0) return;
    Voice& v = *voices_[static_cast<size_t>(ch)];
    float p = RoundPitch(pitch);
    if (v.pending) {
        // Clip time so far counts at the old pitch.
        uint64_t now = SDL_GetTicks64();
        v.startOffset += static_cast<double>(now - v.startTicks) / 1000.0 * v.pitch;
        v.startTicks = now;
        v.pitch = p;
        return;
    }
    if (p == v.pitch || (!Mix_Playing(ch) && !v.resumeLoop)) return;
    // Where the clip is now, in clip seconds, so the new pitch carries on from there.
    double elapsed = static_cast<double>(SDL_GetTicks64() - v.startTicks) / 1000.0;
    double at = v.startOffset + elapsed * v.pitch;
    double length = ClipLength(v.clip);
    if (length > 0) at = v.loop ? std::fmod(at, length) : std::min(at, length);
    auto sound = GetSound(v.clip, p);
    if (!sound) return;
    Mix_HaltChannel(ch);
    v.sound = std::move(sound);
    v.pitch = p;
    v.startOffset = at;
    StartOnChannel(ch, v, static_cast<int>(at / p * freq_));
}

bool SdlAudioDevice::IsPlaying(uint64_t voice) const {
    int ch = table_.SlotOf(voice);
    if (ch < 0) return false;
    const Voice& v = *voices_[static_cast<size_t>(ch)];
    return v.pending || Mix_Playing(ch) != 0 || v.resumeLoop;
}

bool SdlAudioDevice::IsLoading(uint64_t voice) const {
    int ch = table_.SlotOf(voice);
    return ch >= 0 && voices_[static_cast<size_t>(ch)]->pending;
}

void SdlAudioDevice::SetMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    for (int ch = 0; ch < table_.Slots(); ++ch) ApplyVolume(ch);
}

float SdlAudioDevice::ClipLength(const std::string& clip) const {
    if (auto it = cache_.find(clip + "@100"); it != cache_.end())
        return static_cast<float>(it->second->chunk->alen) / (sizeof(int16_t) * channels_ * freq_);
    return lengths_.Get(clip);
}

void SdlAudioDevice::Update() {
    TakeLoaded();
    for (int ch = 0; ch < table_.Slots(); ++ch) {
        Voice* v = voices_[static_cast<size_t>(ch)].get();
        if (!v || v->pending || Mix_Playing(ch)) continue;
        if (v->resumeLoop) {
            v->startOffset = 0;
            StartOnChannel(ch, *v, 0);
        } else {
            // Finished: the id goes stale and the chunk may be freed.
            table_.End(ch);
            voices_[static_cast<size_t>(ch)].reset();
        }
    }
}

std::unique_ptr<AudioDevice> OpenAudioDevice(const fs::path& audioDir, bool* real) {
    if (real) *real = false;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log(std::string("audio: no sound device (") + SDL_GetError() + "); running silent");
        return Silent(audioDir);
    }
    std::string why;
    if (auto dev = SdlAudioDevice::Open(audioDir, &why)) {
        if (real) *real = true;
        return dev;
    }
    Log("audio: cannot open the sound device (" + why + "); running silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Silent(audioDir);
}

}  // namespace platform::sdl
