#pragma once
// Timed routines: a coroutine that waits scaled seconds (or one frame) between its steps.
//   sg::Routine blink() { for (;;) { show(); co_await sg::WaitForSeconds{0.5f}; hide(); ... } }
#include <coroutine>
#include <exception>
#include <utility>

namespace sg {

class Routine {
 public:
  struct promise_type {
    float waitSeconds = 0.0f;  // set by the last co_await
    bool waitFrame = false;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using HandleType = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(HandleType h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  // Runs to the next wait; returns false once finished.
  bool resume() {
    if (done()) return false;
    h_.promise().waitSeconds = 0.0f;
    h_.promise().waitFrame = false;
    h_.resume();
    if (h_.promise().error) std::rethrow_exception(std::exchange(h_.promise().error, nullptr));
    return !h_.done();
  }
  float pendingWait() const { return h_ ? h_.promise().waitSeconds : 0.0f; }
  bool waitsForFrame() const { return h_ && h_.promise().waitFrame; }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  HandleType h_;
};

// Waits the given seconds of scaled game time (stands still while paused).
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const noexcept { h.promise().waitSeconds = seconds; }
  void await_resume() const noexcept {}
};

// Waits until the next frame's routine pass.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) const noexcept { h.promise().waitFrame = true; }
  void await_resume() const noexcept {}
};

}  // namespace sg
