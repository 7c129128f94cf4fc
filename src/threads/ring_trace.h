// What a ring (threads/ring.h) counts of its waits when built with
// TUVO_RING_TRACE: for the caller, the time spent waiting in Take or WaitIdle
// for the thread; for the thread, the time spent working on batches and
// waiting for the caller to hand one over. Printed to standard error as one
// line when the ring ends, named after its batch type:
//   ring FILL xlsx::ReadAhead::Block: 370 batches in 1510 ms; caller waited 12 ms (9 times);
//   thread worked 820 ms, waited 650 ms (301 times)
// A stage whose caller waits is the one that holds the pipeline up; a thread
// that waits is faster than its caller. Without TUVO_RING_TRACE every member
// is empty and inlined away.
#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

#ifdef TUVO_RING_TRACE
#include <cxxabi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#endif

namespace tuvo {

#ifndef TUVO_RING_TRACE

template <typename Batch>
class RingTrace {
 public:
  explicit RingTrace(bool /*fills*/) {}
  template <typename Ready>
  void CallerWait(std::condition_variable_any& cv, std::unique_lock<std::mutex>& lock,
                  Ready ready) {
    cv.wait(lock, ready);
  }
  template <typename Ready>
  bool ThreadWait(std::condition_variable_any& cv, std::unique_lock<std::mutex>& lock,
                  const std::stop_token& stop, Ready ready) {
    return cv.wait(lock, stop, ready);
  }
  struct Work {};
  Work StartWork() { return {}; }
};

#else

template <typename Batch>
class RingTrace {
  using Clock = std::chrono::steady_clock;
  static long long Ms(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  }

 public:
  explicit RingTrace(bool fills) : fills_(fills) {}
  RingTrace(const RingTrace&) = delete;
  RingTrace& operator=(const RingTrace&) = delete;
  ~RingTrace() {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(Batch).name(), nullptr, nullptr, &status);
    std::fprintf(stderr,
                 "ring %s %s: %lld batches in %lld ms; caller waited %lld ms (%lld times); "
                 "thread worked %lld ms, waited %lld ms (%lld times)\n",
                 fills_ ? "FILL" : "DRAIN", status == 0 ? name : typeid(Batch).name(),
                 static_cast<long long>(batches_), Ms(Clock::now() - born_), Ms(caller_waited_),
                 caller_waits_, Ms(worked_.load()), Ms(thread_waited_), thread_waits_);
    std::free(name);
  }

  template <typename Ready>
  void CallerWait(std::condition_variable_any& cv, std::unique_lock<std::mutex>& lock,
                  Ready ready) {
    if (ready()) return;
    const auto start = Clock::now();
    cv.wait(lock, ready);
    caller_waited_ += Clock::now() - start;
    ++caller_waits_;
  }

  template <typename Ready>
  bool ThreadWait(std::condition_variable_any& cv, std::unique_lock<std::mutex>& lock,
                  const std::stop_token& stop, Ready ready) {
    if (ready()) return true;
    const auto start = Clock::now();
    const bool got = cv.wait(lock, stop, ready);
    // Waiting before the first batch counts too: the thread had nothing to do.
    thread_waited_ += Clock::now() - start;
    ++thread_waits_;
    return got;
  }

  class Work {
   public:
    explicit Work(RingTrace& trace) : trace_(trace), start_(Clock::now()) {}
    ~Work() {
      trace_.worked_ = trace_.worked_.load() + (Clock::now() - start_);
      ++trace_.batches_;
    }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

   private:
    RingTrace& trace_;
    Clock::time_point start_;
  };
  Work StartWork() { return Work(*this); }

 private:
  const bool fills_;
  const Clock::time_point born_ = Clock::now();
  Clock::duration caller_waited_{};
  long long caller_waits_ = 0;
  Clock::duration thread_waited_{};
  long long thread_waits_ = 0;
  // Written by the thread, read once it has been joined (the trace outlives it).
  std::atomic<Clock::duration> worked_{};
  std::atomic<long long> batches_ = 0;
};

#endif

}  // namespace tuvo
