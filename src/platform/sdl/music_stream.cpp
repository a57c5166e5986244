/*
 * Carries WAV data from disk to the mixer: file bytes go into an SDL converter, from there as
 * 16-bit samples into a ring buffer, and out of the ring at the wanted pitch. Feed appends behind
 * the buffered samples and Fill takes from their front, both under the stream's mutex, while the
 * file and converter are used without it and so belong to the feeding side. A clip ends in two
 * steps: Feed marks it read out, then Fill marks it ended once the ring is drained. StreamReader
 * guards its list with a separate mutex and feeds from a copy.
 */
#include "platform/sdl/music_stream.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/wav_info.h"

namespace platform::sdl {

namespace fs = std::filesystem;

ClipStream::ClipStream(fs::path file, bool loop, int rate, int channels)
    : file_(std::move(file)), loop_(loop), rate_(rate), channels_(std::max(channels, 1)) {
    // Sized in whole frames: 44100 Hz stereo gives 88200 samples.
    ring_.resize(static_cast<size_t>(kBufferSeconds * rate_) * static_cast<size_t>(channels_));
}

ClipStream::~ClipStream() { Close(); }

// The pointers are nulled so that a second call does nothing, and because Feed takes a null in_ as
// "not open".
void ClipStream::Close() {
    if (in_) std::fclose(in_);
    in_ = nullptr;
    if (convert_) SDL_FreeAudioStream(convert_);
    convert_ = nullptr;
}

std::string ClipStream::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Takes mutex_, which is not recursive, so callers must not hold it.
bool ClipStream::Fail(const std::string& why) {
    {
        std::lock_guard lock(mutex_);
        error_ = "cannot stream " + file_.string() + ": " + why;
    }
    Close();
    failed_.store(true);
    return false;
}

bool ClipStream::Open() {
    std::string why;
    auto info = ReadWavHeader(file_, &why);
    if (!info) {
        failed_.store(true);
        std::lock_guard lock(mutex_);
        error_ = "cannot stream " + why;
        return false;
    }
    SDL_AudioFormat format = 0;
    const bool pcm = info->formatTag == 1 || info->formatTag == 0xFFFE;
    if (pcm && info->bitsPerSample == 8) format = AUDIO_U8;
    else if (pcm && info->bitsPerSample == 16) format = AUDIO_S16LSB;
    else if (pcm && info->bitsPerSample == 32) format = AUDIO_S32LSB;
    else if (info->formatTag == 3 && info->bitsPerSample == 32) format = AUDIO_F32LSB;
    if (format == 0 || info->channels > 8 || info->blockAlign != info->channels * info->bitsPerSample / 8)
        return Fail("unsupported sample format (" + std::to_string(info->bitsPerSample) + "-bit, format " +
                    std::to_string(info->formatTag) + ")");
    in_ = std::fopen(file_.string().c_str(), "rb");
    if (!in_ || std::fseek(in_, static_cast<long>(info->dataOffset), SEEK_SET) != 0) return Fail("cannot open");
    convert_ = SDL_NewAudioStream(format, static_cast<Uint8>(info->channels), info->sampleRate, AUDIO_S16SYS,
                                  static_cast<Uint8>(channels_), rate_);
    if (!convert_) return Fail(std::string("cannot convert: ") + SDL_GetError());
    dataOffset_ = info->dataOffset;
    // A partial frame at the end is cut off (1002 bytes at 4 per frame become 1000); left in, it
    // would round to an empty read in Feed and fail the stream.
    dataBytes_ = info->dataBytes - info->dataBytes % static_cast<uint64_t>(info->blockAlign);
    blockAlign_ = info->blockAlign;
    readBuf_.resize(kReadBytes - kReadBytes % static_cast<size_t>(blockAlign_));
    return true;
}

bool ClipStream::Feed() {
    // Cancel only sets a flag; the closing happens here because this side may be using the file
    // and converter.
    if (cancelled_.load()) {
        Close();
        return false;
    }
    if (failed_.load()) return false;
#ifdef __EMSCRIPTEN__
    // The page fetches the music after start-up: until the track is there, this stream waits.
    if (!in_ && !readOut_) {
        std::error_code ec;
        if (!fs::exists(file_, ec)) return true;
    }
#endif
    // readOut_ keeps a finished, closed clip from being opened again. Only this side writes it, so
    // it can be read here without the mutex.
    if (!in_ && !readOut_ && !Open()) return false;
    for (;;) {
        if (cancelled_.load()) {
            Close();
            return false;
        }
        size_t space = 0;
        {
            std::lock_guard lock(mutex_);
            // Still valid after unlocking: Fill only removes samples, so the free space can only
            // grow before the write below.
            space = ring_.size() - count_;
        }
        // Whole frames only.
        space -= space % static_cast<size_t>(channels_);
        if (space == 0) return true;
        int available = SDL_AudioStreamAvailable(convert_);
        if (available > 0) {
            size_t want = std::min(space, static_cast<size_t>(available) / sizeof(int16_t));
            convBuf_.resize(want);
            int got = SDL_AudioStreamGet(convert_, convBuf_.data(), static_cast<int>(want * sizeof(int16_t)));
            if (got < 0) return Fail(std::string("cannot convert: ") + SDL_GetError());
            size_t n = static_cast<size_t>(got) / sizeof(int16_t);
            std::lock_guard lock(mutex_);
            // Writing wraps at the end of the ring: with size 88200, readAt_ 88000 and count_ 100,
            // sample i = 100 lands at index 0.
            for (size_t i = 0; i < n; ++i) ring_[(readAt_ + count_ + i) % ring_.size()] = convBuf_[i];
            count_ += n;
            if (n > 0) started_.store(true);
            continue;
        }
        if (flushed_) {
            // Everything converted is in the buffer: the clip is read out.
            std::lock_guard lock(mutex_);
            readOut_ = true;
            // Set here too for a clip without samples, which never reaches the store above.
            started_.store(true);
            Close();
            return false;
        }
        if (dataRead_ >= dataBytes_) {
            // Without the size test an empty looping clip would rewind forever. The converter is
            // not flushed on a rewind, so the clip's end runs straight into its start.
            if (loop_ && dataBytes_ > 0) {
                if (std::fseek(in_, static_cast<long>(dataOffset_), SEEK_SET) != 0) return Fail("cannot seek");
                dataRead_ = 0;
            } else {
                // Makes SDL release the samples it holds back for resampling; the next turns move
                // them to the ring before the clip counts as read out.
                if (SDL_AudioStreamFlush(convert_) != 0) return Fail(std::string("cannot convert: ") + SDL_GetError());
                flushed_ = true;
            }
            continue;
        }
        size_t n = static_cast<size_t>(std::min<uint64_t>(readBuf_.size(), dataBytes_ - dataRead_));
        size_t got = std::fread(readBuf_.data(), 1, n, in_);
        got -= got % static_cast<size_t>(blockAlign_);
        if (got == 0) return Fail("the file ends before its data does");
        dataRead_ += got;
        if (SDL_AudioStreamPut(convert_, readBuf_.data(), static_cast<int>(got)) != 0)
            return Fail(std::string("cannot convert: ") + SDL_GetError());
    }
}

void ClipStream::Fill(uint8_t* out, int bytes) {
    const size_t ch = static_cast<size_t>(channels_);
    const size_t frames = static_cast<size_t>(std::max(bytes, 0)) / (sizeof(int16_t) * ch);
    auto* dst = reinterpret_cast<int16_t*>(out);
    std::memset(out, 0, static_cast<size_t>(std::max(bytes, 0)));
    if (ended_.load()) return;
    const double pitch = std::clamp(static_cast<double>(pitch_.load()), 0.05, 8.0);
    std::lock_guard lock(mutex_);
    const size_t size = ring_.size();
    size_t have = count_ / ch;  // frames buffered
    size_t done = 0;
    if (pitch == 1.0) {
        done = std::min(frames, have);
        for (size_t i = 0; i < done * ch; ++i) dst[i] = ring_[(readAt_ + i) % size];
        readAt_ = (readAt_ + done * ch) % size;
        count_ -= done * ch;
    } else {
        // Frame i of the output reads between buffered frames floor(t) and floor(t) + 1.
        for (; done < frames; ++done) {
            size_t i0 = static_cast<size_t>(frac_);
            // The last buffered frame waits for its successor, unless the clip is read out; then
            // it is used alone, with b = a.
            if (i0 + 1 >= have && !(readOut_ && i0 < have)) break;
            double f = frac_ - static_cast<double>(i0);
            for (size_t c = 0; c < ch; ++c) {
                double a = ring_[(readAt_ + i0 * ch + c) % size];
                double b = i0 + 1 < have ? ring_[(readAt_ + (i0 + 1) * ch + c) % size] : a;
                dst[done * ch + c] = static_cast<int16_t>(std::lround(a + (b - a) * f));
            }
            frac_ += pitch;
        }
        // Drops the frames passed and keeps the rest of the position. At pitch 1.5, three frames
        // from 0 leave frac_ at 4.5: 4 dropped, 0.5 kept. At pitch 8 with 10 buffered it stops at
        // 16: 10 dropped, and 6 still to skip when more arrives.
        size_t used = std::min(static_cast<size_t>(frac_), have);
        frac_ -= static_cast<double>(used);
        readAt_ = (readAt_ + used * ch) % size;
        count_ -= used * ch;
        if (readOut_ && count_ == 0) frac_ = 0;
    }
    // An empty ring alone is just a gap in the supply. If the last frames exactly fill the output,
    // the end is noted on the next call.
    if (readOut_ && count_ == 0 && done < frames) ended_.store(true);
}

// ---- the reader thread ----

StreamReader::StreamReader() {
    if (kPolled) return;
    thread_ = SDL_CreateThread(
        [](void* self) {
            static_cast<StreamReader*>(self)->Main();
            return 0;
        },
        "ml_audio_stream", this);
}

StreamReader::~StreamReader() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that Main cannot miss it between testing its condition and going
        // to sleep.
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_) SDL_WaitThread(thread_, nullptr);
}

void StreamReader::Add(std::shared_ptr<ClipStream> stream) {
    {
        std::lock_guard lock(mutex_);
        streams_.push_back(std::move(stream));
    }
    wake_.notify_one();
}

void StreamReader::Round(std::vector<std::shared_ptr<ClipStream>>& work) {
    std::vector<const ClipStream*> finished;
    for (auto& s : work)
        if (!s->Feed()) finished.push_back(s.get());
    std::lock_guard lock(mutex_);
    if (!finished.empty())
        streams_.erase(std::remove_if(streams_.begin(), streams_.end(),
                                      [&](const std::shared_ptr<ClipStream>& s) {
                                          // Matched by pointer, since Add may have changed
                                          // streams_ during the feeding; work still holds the
                                          // streams, so the pointers are valid.
                                          return std::find(finished.begin(), finished.end(), s.get()) !=
                                                 finished.end();
                                      }),
                       streams_.end());
    // Otherwise work would keep finished streams alive, and its differing size would end Main's
    // next wait at once.
    work = streams_;
}

void StreamReader::Poll() {
    if (!kPolled) return;
    std::vector<std::shared_ptr<ClipStream>> work;
    {
        std::lock_guard lock(mutex_);
        work = streams_;
    }
    Round(work);
}

void StreamReader::Main() {
    std::vector<std::shared_ptr<ClipStream>> work;
    std::unique_lock lock(mutex_);
    for (;;) {
        // A quarter of the buffer between rounds, sooner when a stream is added.
        wake_.wait_for(lock, std::chrono::milliseconds(static_cast<int>(ClipStream::kBufferSeconds * 250)),
                       [&] { return stop_ || streams_.size() != work.size(); });
        if (stop_) return;
        work = streams_;
        // Released for the file reading, so Add does not block on the disk, and because Round
        // locks the mutex itself.
        lock.unlock();
        Round(work);
        lock.lock();
    }
}

}  // namespace platform::sdl
