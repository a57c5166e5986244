#pragma once
// Long clips (music) are never held decoded whole: a voice of one is a ClipStream, a buffer of
// about a second that a reader thread keeps topped up from the WAV file, converting to the
// mixer's format on the way, and that the mixer's audio thread drains. Neither the main thread
// nor the audio thread ever touches the disk.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct _SDL_AudioStream;
struct SDL_Thread;

namespace platform::sdl {

class ClipStream {
public:
    // Plays `file` into interleaved signed 16-bit frames of `channels` at `rate` Hz.
    ClipStream(std::filesystem::path file, bool loop, int rate, int channels);
    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    // Audio thread: writes `bytes` of output, silence where nothing is buffered yet, at the pitch
    // set (linear interpolation). Once a clip that does not loop is played out, Ended() holds.
    void Fill(uint8_t* out, int bytes);
    // Reader thread: reads and converts until the buffer is full or the clip is read out. False
    // when this stream needs no more feeding (read out, failed or cancelled).
    bool Feed();

    void SetPitch(float pitch) { pitch_.store(pitch); }
    void Cancel() { cancelled_.store(true); }
    bool Started() const { return started_.load(); }  // data has arrived
    bool Ended() const { return ended_.load(); }
    bool Failed() const { return failed_.load(); }
    std::string Error() const;  // why it failed, naming the file

    static constexpr double kBufferSeconds = 1.0;
    static constexpr size_t kReadBytes = 32u << 10;  // file bytes read at a time

private:
    bool Open();
    bool Fail(const std::string& why);
    void Close();

    const std::filesystem::path file_;
    const bool loop_;
    const int rate_, channels_;

    // Reader thread only.
    std::FILE* in_ = nullptr;
    _SDL_AudioStream* convert_ = nullptr;
    uint64_t dataOffset_ = 0, dataBytes_ = 0, dataRead_ = 0;
    int blockAlign_ = 1;
    bool flushed_ = false;
    std::vector<uint8_t> readBuf_;
    std::vector<int16_t> convBuf_;

    // Shared, under mutex_.
    mutable std::mutex mutex_;
    std::vector<int16_t> ring_;  // interleaved samples
    size_t readAt_ = 0, count_ = 0;
    bool readOut_ = false;  // the reader has put in everything there is
    std::string error_;

    // Audio thread only.
    double frac_ = 0;

    std::atomic<float> pitch_{1};
    std::atomic<bool> started_{false}, ended_{false}, failed_{false}, cancelled_{false};
};

// The one reader thread feeding every stream. Streams are added from the main thread; one that
// is cancelled, read out or failed is let go of. A browser build without threads has no reader
// thread: the main thread feeds the streams once a frame (Poll), and the audio callback runs on
// the main thread there too.
class StreamReader {
public:
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static constexpr bool kPolled = true;
#else
    static constexpr bool kPolled = false;
#endif
    StreamReader();
    ~StreamReader();  // stops after the read in hand
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    bool Running() const { return kPolled || thread_ != nullptr; }
    void Add(std::shared_ptr<ClipStream> stream);
    // Without a reader thread: one round of feeding every stream (nothing with one).
    void Poll();

private:
    void Main();
    // Feeds each stream of `work` once; lets go of the finished ones. Called with mutex_ unlocked.
    void Round(std::vector<std::shared_ptr<ClipStream>>& work);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<ClipStream>> streams_;
    bool stop_ = false;
    SDL_Thread* thread_ = nullptr;  // an SDL thread, so SDL frees its per-thread error text
};

}  // namespace platform::sdl
