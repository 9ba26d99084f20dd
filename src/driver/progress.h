// How far the reading of the logs has come, shown to the operator on
// standard error while a long run goes on: one line that rewrites itself,
// with the bytes read of the log at hand, the rate and, for a log of known
// size, the per cent.
//
// The line first shows once the run has gone on for a while, and is
// cleared (overwritten with blanks) when the watch ends, before the report
// or a message comes. It is drawn by a thread of its own, which looks at
// the log's count of bytes (CountingSource) a few times a second; the
// reading itself only counts its blocks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "os/byte_source.h"
#include "os/output.h"

namespace tavrin {

// Which log of how many a series of logs is at (log/log_series.h); none
// for a log read on its own.
struct SeriesPlace {
  std::size_t log = 0;  // from 1
  std::size_t logs = 0;
};

// The text of the line: "tavrin: reading NAME: BYTES of SIZE (P%), RATE/s",
// or without " of SIZE (P%)" when `size` is 0 (not known). A log of a series
// shows as "NAME (log N of M)" and without the rate: read side by side with
// others, it has none of its own. The name is cut at its front to its last
// 32 characters, and bytes that would steer a terminal show as '?'.
std::string progress_text(std::string_view name, std::uint64_t bytes, std::uint64_t size,
                          double seconds, SeriesPlace place = {});

// A byte count as people read it: "512 B", "1.5 KiB", "20.0 MiB", "3.2 GiB".
std::string byte_amount(double bytes);

class Progress {
 public:
  // Draws on `err` from `delay` after it is made, every `interval`.
  Progress(Sink& err, std::chrono::milliseconds delay, std::chrono::milliseconds interval);
  // Ends the drawing and clears the line.
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // The log read from now on, until unwatch(): `source` must outlive it.
  void watch(std::string name, const CountingSource& source, SeriesPlace place = {});
  void unwatch();

 private:
  void draw_loop();
  void draw(const std::string& text);  // under the lock
  void clear();  // under the lock

  using Clock = std::chrono::steady_clock;

  Sink& err_;
  const Clock::time_point shown_from_;
  const std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string name_;
  const CountingSource* source_ = nullptr;  // the log at hand, or none
  std::uint64_t size_ = 0;  // its size, 0 when not known
  SeriesPlace place_;
  Clock::time_point watched_since_;
  std::size_t width_ = 0;  // the widest line drawn since the last clearing; 0 when none
  std::thread drawer_;
};

// Watches `source` on `progress`, when there is one, for its lifetime.
class ProgressWatch {
 public:
  ProgressWatch(Progress* progress, std::string name, const CountingSource& source)
      : progress_(progress) {
    if (progress_ != nullptr) progress_->watch(std::move(name), source);
  }
  ~ProgressWatch() {
    if (progress_ != nullptr) progress_->unwatch();
  }
  ProgressWatch(const ProgressWatch&) = delete;
  ProgressWatch& operator=(const ProgressWatch&) = delete;

 private:
  Progress* progress_;
};

}  // namespace tavrin
