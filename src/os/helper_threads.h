// Threads that help the calling one with a piece of work, as many as the
// system gives of those asked for: where it cannot start a thread, or the
// memory for one is missing, the work is shared among those there are.
// When the set goes, the work is told to stop and every helper is joined,
// whether the work ended or an exception left the caller. Nothing here
// asks for memory but the starting of a thread, so that a run short of
// memory still has the threads there are.
#pragma once

#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace tavrin {

template <typename Stop>
class HelperThreads {
 public:
  // `stop()` ends the work, so that the helpers return; it must not throw.
  explicit HelperThreads(Stop stop) : stop_(stop) {}
  ~HelperThreads() {
    stop_();
    for (std::thread& thread : threads_) thread.join();
  }
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;

  // Starts up to `count` helpers, the k-th of them (from 0) running its
  // own copy of `run` as `run(k)`.
  template <typename Run>
  void start(std::size_t count, const Run& run) {
    try {
      threads_.reserve(threads_.size() + count);
      for (std::size_t k = 0; k < count; ++k) threads_.emplace_back([run, k] { run(k); });
    } catch (const std::system_error&) {
      // Fewer threads than asked for.
    } catch (const std::bad_alloc&) {
    }
  }

  // Whether any helper was started.
  bool empty() const { return threads_.empty(); }

 private:
  Stop stop_;
  std::vector<std::thread> threads_;
};

}  // namespace tavrin
