// Sequences: coroutines that wait in game time or real time. The engine resumes them (its
// call queue); a frame comes from a pool, so starting one in a running game does not allocate.
#pragma once

#include <coroutine>
#include <cstddef>

namespace coal {

class Sequence {
  public:
    struct promise_type {
        double wake = 0;
        bool realTime = false;
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from a pool, so starting a sequence in a running game does not allocate.
        static void* operator new(size_t size);
        static void operator delete(void* p, size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

  private:
    explicit Sequence(Handle h) : h_(h) {}
    Handle h_;
};

struct Wait {
    double seconds;
    bool realTime;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline Wait waitSeconds(double s) {
    return {s, false};
}  // game time
inline Wait waitRealSeconds(double s) {
    return {s, true};
}  // ignores the time scale

}  // namespace coal
