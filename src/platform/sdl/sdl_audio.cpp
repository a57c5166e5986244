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
    std::shared_ptr<ClipStream> stream;  // a long clip: streamed, sound is null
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
    // SDL picks its sample converters lazily, on the first conversion, and that choice is not
    // safe to race: a clip loading here while the reader thread opens a stream could find no
    // converter and fail. Make the choice now, before the reader thread exists.
    SDL_AudioCVT warm;
    SDL_BuildAudioCVT(&warm, AUDIO_S16SYS, 1, 22050, AUDIO_S16SYS, 2, 44100);
    std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice(std::move(audioDir)));
    int n = Mix_AllocateChannels(32);
    dev->table_.Resize(n);
    dev->voices_.resize(static_cast<size_t>(n));
    dev->reader_ = std::make_unique<StreamReader>();
    if (!dev->reader_->Running())
        LogOnce(std::string("audio: no reader thread (") + SDL_GetError() + "); long clips load whole");
    // A looping channel of silence carries each stream; 4096 frames is a few mixer buffers.
    dev->silence_.assign(4096 * static_cast<size_t>(dev->channels_), 0);
    dev->silentChunk_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(dev->silence_.data()),
                                          static_cast<Uint32>(dev->silence_.size() * sizeof(int16_t)));
    return dev;
}

SdlAudioDevice::~SdlAudioDevice() {
    // Halting every channel takes the streams' effects off the audio thread first.
    Mix_HaltChannel(-1);
    for (auto& v : voices_)
        if (v && v->stream) v->stream->Cancel();
    reader_.reset();
    voices_.clear();
    cache_.clear();
    if (silentChunk_) Mix_FreeChunk(silentChunk_);
    Mix_CloseAudio();
}

bool SdlAudioDevice::IsLong(const std::string& clip) {
    auto [it, fresh] = isLong_.try_emplace(clip, false);
    if (fresh) {
        if (auto path = ClipPath(lengths_.Dir(), clip)) {
            std::error_code ec;
            uintmax_t size = fs::file_size(*path, ec);
#ifdef __EMSCRIPTEN__
            // A track the page has not fetched yet: as long as its listed length makes it.
            if (ec) {
                ec.clear();
                size = static_cast<uintmax_t>(lengths_.Get(clip) * static_cast<float>(freq_ * channels_) * 2);
            }
#endif
            it->second = !ec && size >= longClipBytes_;
        }
    }
    return it->second;
}

namespace {
void StreamEffect(int /*channel*/, void* stream, int len, void* udata) {
    static_cast<ClipStream*>(udata)->Fill(static_cast<uint8_t*>(stream), len);
}
}  // namespace

// A long clip sounds through an effect on a channel that loops silence: the effect writes the
// stream's sound over it, and the channel's volume applies after, as for any chunk.
bool SdlAudioDevice::StartStream(int ch, Voice& v) {
    auto path = ClipPath(lengths_.Dir(), v.clip);
    if (!path) {
        LogOnce("audio: bad clip name \"" + v.clip + "\"");
        return false;
    }
    v.stream = std::make_shared<ClipStream>(*path, v.loop, freq_, channels_);
    v.stream->SetPitch(v.pitch);
    ApplyVolume(ch);
    v.startTicks = SDL_GetTicks64();
    if (!silentChunk_ || Mix_PlayChannel(ch, silentChunk_, -1) < 0 ||
        Mix_RegisterEffect(ch, StreamEffect, nullptr, v.stream.get()) == 0) {
        LogOnce(std::string("audio: cannot play \"") + v.clip + "\": " + Mix_GetError());
        Mix_HaltChannel(ch);
        v.stream.reset();
        return false;
    }
    reader_->Add(v.stream);
    return true;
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
    peakCachedBytes_ = std::max(peakCachedBytes_, cachedBytes_);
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
        if (const Voice* v = voices_[static_cast<size_t>(ch)].get(); !Mix_Playing(ch) && !(v && (v->resumeLoop || v->stream)))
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
    Mix_HaltChannel(ch);  // also takes a stream's effect off the channel
    if (Voice* v = voices_[static_cast<size_t>(ch)].get(); v && v->stream) v->stream->Cancel();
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
    // A long clip is streamed; it never loads on this thread (its file must be there).
    bool stream = reader_ && reader_->Running() && IsLong(clip);
    std::shared_ptr<Sound> sound;
    if (!stream) {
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
    v->startTicks = SDL_GetTicks64();
    voices_[static_cast<size_t>(ch)] = std::move(v);
    Voice& placed = *voices_[static_cast<size_t>(ch)];
    if (stream) {
        if (!StartStream(ch, placed)) {
            voices_[static_cast<size_t>(ch)].reset();
            return 0;
        }
    } else {
        StartOnChannel(ch, placed, 0);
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
    if (v.stream) {
        v.pitch = p;
        v.stream->SetPitch(p);  // resampled as it plays, from where it is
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
    if (v.stream) return !v.stream->Ended() && !v.stream->Failed();
    return Mix_Playing(ch) != 0 || v.resumeLoop;
}

bool SdlAudioDevice::IsLoading(uint64_t voice) const {
    int ch = table_.SlotOf(voice);
    if (ch < 0) return false;
    const Voice& v = *voices_[static_cast<size_t>(ch)];
    return v.stream && !v.stream->Started() && !v.stream->Failed();
}

bool SdlAudioDevice::IsStreamed(uint64_t voice) const {
    int ch = table_.SlotOf(voice);
    return ch >= 0 && voices_[static_cast<size_t>(ch)]->stream != nullptr;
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
    if (reader_) reader_->Poll();
    for (int ch = 0; ch < table_.Slots(); ++ch) {
        Voice* v = voices_[static_cast<size_t>(ch)].get();
        if (v && v->stream) {
            if (v->stream->Failed()) {
                LogOnce("audio: " + v->stream->Error());
                Release(ch);
            } else if (v->stream->Ended()) {
                Release(ch);
            }
            continue;
        }
        if (!v || Mix_Playing(ch)) continue;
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
