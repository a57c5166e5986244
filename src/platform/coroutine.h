#pragma once
// Timed sequences as C++20 coroutines:
//
//   platform::Co Blink(Sprite* s) {
//       s->color = red;
//       co_await platform::WaitSeconds{0.2f};
//       s->color = white;
//       co_await platform::NextFrame{};
//   }
//   component.StartCoroutine(Blink(s));
//
// A sequence runs synchronously up to its first co_await when started, then is resumed by the
// scene once per frame (after Update) when its wait is over. Seconds are scene time (frame dt).
// `co_await Other();` runs a nested sequence to its end (the caller resumes in the frame the
// nested one finishes).
#include <exception>
#include <utility>
#if __has_include(<coroutine>)
#include <coroutine>
namespace platform::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace platform::coro
#else
// An older standard library (libc++ 13, the browser build's) has them only under std::experimental,
// where the compiler looks too.
#include <experimental/coroutine>
namespace platform::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace platform::coro
#endif

namespace platform {

class Co {
public:
    struct promise_type {
        float waitSeconds = 0;  // > 0: resume once this much scene time has passed
        bool waitFrame = false; // resume next frame
        Co* child = nullptr;    // a nested sequence being awaited
        Co get_return_object() { return Co{coro::coroutine_handle<promise_type>::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Co() = default;
    explicit Co(Handle h) : h_(h) {}
    Co(Co&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Co& operator=(Co&& o) noexcept {
        if (this != &o) { Reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Co(const Co&) = delete;
    Co& operator=(const Co&) = delete;
    ~Co() { Reset(); }

    bool Done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    // Advance by dt seconds of scene time; resumes when due. Returns false once finished.
    bool Step(float dt) {
        if (Done()) return false;
        auto& p = h_.promise();
        if (p.child) {
            if (p.child->Step(dt)) return true;
            p.child = nullptr;
            h_.resume();
            return !h_.done();
        }
        if (p.waitFrame) { p.waitFrame = false; h_.resume(); return !h_.done(); }
        if (p.waitSeconds > 0) {
            p.waitSeconds -= dt;
            if (p.waitSeconds > 1e-6f) return true;  // tolerate float drift of summed frame times
            p.waitSeconds = 0;
        }
        h_.resume();
        return !h_.done();
    }
    // First run up to the first suspension (called when started).
    bool Begin() {
        if (Done()) return false;
        h_.resume();
        return !h_.done();
    }

private:
    void Reset() { if (h_) { h_.destroy(); h_ = {}; } }
    Handle h_{};
};

// Awaiting a sequence: it starts at once; the awaiting one waits until it has finished.
struct CoAwaiter {
    Co child;
    bool await_ready() { return !child.Begin(); }
    void await_suspend(Co::Handle h) noexcept {
        h.promise().child = &child;
        h.promise().waitSeconds = 0;
        h.promise().waitFrame = false;
    }
    void await_resume() const noexcept {}
};
inline CoAwaiter operator co_await(Co&& co) { return CoAwaiter{std::move(co)}; }

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const noexcept {
        h.promise().waitSeconds = seconds > 0 ? seconds : 1e-9f;
        h.promise().waitFrame = false;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const noexcept {
        h.promise().waitFrame = true;
        h.promise().waitSeconds = 0;
    }
    void await_resume() const noexcept {}
};

}  // namespace platform
