#pragma once
// Timed routines: C++20 coroutines that run in steps on a component.
//
//     Routine GameController::StartingCutScene() {
//         co_await WaitRealSeconds{0.5f};   // real time, ignores the time scale
//         co_await setGameStart;            // a WaitSeconds field: game time
//         co_await NextFrame{};
//     }
//     StartRoutine(StartingCutScene());
//
// The engine resumes a waiting routine in the routine phase of the first frame after the one it waited in whose
// clock has reached the wake time, so every wait, even of 0 s, lasts at least one frame.

#include <coroutine>
#include <cstddef>
#include <cstdint>

#include "platform/core/Time.h"

namespace lr {

class Routine {
public:
    enum class WaitKind : uint8_t { Frame, GameTime, RealTime };

    struct promise_type {
        WaitKind waitKind = WaitKind::Frame;
        double wakeAt = 0.0;     // on the clock of waitKind
        uint64_t waitFrame = 0;  // the frame in which the wait began

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Routine frames come from a recycling pool, so starting routines during play does not reach the heap.
        static void* operator new(size_t size);
        static void operator delete(void* memory, size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = {}; }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    // Hands the coroutine over to the engine.
    Handle Release() {
        Handle h = handle;
        handle = {};
        return h;
    }

    // True when `h` may run again now.
    static bool IsDue(const promise_type& p) {
        if (Time::FrameCount() <= p.waitFrame) return false;
        constexpr double kSlack = 1e-9;  // frame times summed in doubles must not miss a wait by rounding
        switch (p.waitKind) {
            case WaitKind::Frame: return true;
            case WaitKind::GameTime: return Time::Now() + kSlack >= p.wakeAt;
            case WaitKind::RealTime: return Time::RealNow() + kSlack >= p.wakeAt;
        }
        return true;
    }

private:
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

namespace detail {
struct WaitAwaiter {
    Routine::WaitKind kind;
    double wakeAt;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitKind = kind;
        h.promise().wakeAt = wakeAt;
        h.promise().waitFrame = Time::FrameCount();
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits seconds of game time.
struct WaitSeconds {
    float seconds = 0.0f;
    detail::WaitAwaiter operator co_await() const {
        return {Routine::WaitKind::GameTime, Time::Now() + static_cast<double>(seconds)};
    }
};

// Waits seconds of real time.
struct WaitRealSeconds {
    float seconds = 0.0f;
    detail::WaitAwaiter operator co_await() const {
        return {Routine::WaitKind::RealTime, Time::RealNow() + static_cast<double>(seconds)};
    }
};

// Waits until the next frame.
struct NextFrame {
    detail::WaitAwaiter operator co_await() const { return {Routine::WaitKind::Frame, 0.0}; }
};

}  // namespace lr
