#include "report/text_parts.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "os/helper_threads.h"

namespace tavrin {

namespace {

// The parts made and not yet written, and those being made: room for this
// many per thread, so that a thread seldom waits for one slower than it
// to be written (k_days_per_part in report_figures.h).
constexpr std::size_t k_parts_per_thread = 4;

// The parts under way among the threads: each thread takes the next part
// while the window of parts held has room, this thread writes them in order.
class PartWork {
 public:
  PartWork(std::size_t count, std::size_t window,
           const std::function<void(std::size_t, std::string&)>& make)
      : count_(count), make_(make), held_(window) {}

  // A making thread's loop: part after part, until none is left or a part
  // has failed.
  void make_parts() {
    // The thread's text, which goes round with those of the window: a
    // part's text, made afresh, cost the system's calls for its memory,
    // one thread at a time.
    std::string text;
    std::unique_lock lock(mutex_);
    for (;;) {
      room_.wait(lock,
                 [this] { return failed_ || next_ == count_ || next_ < written_ + held_.size(); });
      if (failed_ || next_ == count_) return;
      const std::size_t part = next_++;
      lock.unlock();
      text.clear();
      std::exception_ptr failure;
      try {
        make_(part, text);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure) {
        if (!failed_) failure_ = failure;
        failed_ = true;
        room_.notify_all();
        made_.notify_all();
        return;
      }
      Held& slot = held_[part % held_.size()];
      slot.text.swap(text);
      slot.made = true;
      made_.notify_all();
    }
  }

  // Writes the parts in order as they are made; false where a part failed.
  bool write_parts(Sink& out) {
    std::unique_lock lock(mutex_);
    while (written_ < count_) {
      Held& slot = held_[written_ % held_.size()];
      made_.wait(lock, [&] { return failed_ || slot.made; });
      if (failed_) return false;
      // No thread takes the slot before it is written.
      lock.unlock();
      out.write(slot.text);
      lock.lock();
      slot.made = false;
      ++written_;
      room_.notify_all();
    }
    return true;
  }

  // Stops the making threads after the part each is making.
  void stop() {
    const std::lock_guard lock(mutex_);
    failed_ = true;
    room_.notify_all();
  }

  std::exception_ptr failure() const { return failure_; }

 private:
  struct Held {
    std::string text;
    bool made = false;
  };

  const std::size_t count_;
  const std::function<void(std::size_t, std::string&)>& make_;
  std::mutex mutex_;
  std::condition_variable room_;  // a part may be taken, or the work has stopped
  std::condition_variable made_;  // a part is made, or one has failed
  std::vector<Held> held_;  // part k at k modulo the window
  std::size_t next_ = 0;  // the next part to take
  std::size_t written_ = 0;
  bool failed_ = false;
  std::exception_ptr failure_;
};

}  // namespace

void write_parts(Sink& out, std::size_t count, std::size_t threads,
                 const std::function<void(std::size_t part, std::string& text)>& make) {
  const auto one_by_one = [&] {
    std::string text;
    for (std::size_t part = 0; part < count; ++part) {
      text.clear();
      make(part, text);
      out.write(text);
    }
  };
  const std::size_t makers = std::min(threads, count);
  if (makers <= 1) return one_by_one();
  PartWork work(count, k_parts_per_thread * makers, make);
  HelperThreads helpers([&work] { work.stop(); });
  helpers.start(makers, [&work](std::size_t) { work.make_parts(); });
  if (helpers.empty()) return one_by_one();
  if (!work.write_parts(out)) std::rethrow_exception(work.failure());
}

}  // namespace tavrin
