// The logs of a run read as one series: small files side by side.
//
// A run that names many logs, as a hub that starts a log every day does,
// would spend most of its time opening, reading and closing small files
// one after another on one thread. Read as a series, each thread takes the
// next log not yet taken, opens it and scans it whole as one task of one
// ordered queue, and the accounting takes the logs' batches in the order
// the logs were named, each log's from its start to its end: the run's
// sessions, skips, errors and warnings are those of reading the logs one
// after another. A log that is not a small regular file (standard input, a
// pipe, a big file, one that cannot be opened ahead) is read in its turn,
// whole, as it would be on its own, the threads reading on ahead meanwhile.
//
// Each thread's scanner and its buffers, and the queue's batches, serve
// every log of the series.
#pragma once

#include <cstddef>
#include <exception>

#include "log/parallel_reading.h"
#include "log/published_names.h"
#include "log/session_accounting.h"
#include "os/byte_source.h"

namespace tavrin {

// What the run does with the logs of a series. Each call but open_ahead()
// comes in the order of the logs, one at a time, on whichever thread's turn
// it is.
class LogSeries {
 public:
  virtual ~LogSeries() = default;

  // The number of logs.
  virtual std::size_t count() const = 0;

  // Log `index` opened ahead of its turn, on a reading thread, or null
  // where it is to be opened in its turn. Called once for each log, from
  // any thread; it must not wait for anything (a pipe's writer, a
  // terminal) and must not throw.
  virtual ByteSource* open_ahead(std::size_t index) = 0;

  // Log `index`, which open_ahead() gave, has been read to its end, on the
  // thread that scans it, before its last batch is handed in: what holds
  // it open may go. Must not throw.
  virtual void read_through(std::size_t index) { static_cast<void>(index); }

  // Reads log `index` in its turn, whole, as open_ahead() left it or opened
  // now; throws the run's error where it has one.
  virtual void read_in_turn(std::size_t index) = 0;

  // The accounting of log `index`, which open_ahead() gave, before its
  // first batch; end() comes after its last.
  virtual SessionAccounting& begin(std::size_t index) = 0;
  virtual void end(std::size_t index) = 0;

  // `failure` ended log `index`, which open_ahead() gave, in its reading or
  // in its accounting: throws the run's error for it. The thread that scans
  // the log may still be reading it.
  [[noreturn]] virtual void fail(std::size_t index, std::exception_ptr failure) = 0;
};

// Reads every log of `series` in order, by up to `reading.threads`
// threads; `summarize_for` is the run's configuration, and `dated` whether
// packet events carry their day. One thread reads the logs one after
// another, each front to back once, as read_log() would, but with one
// scanner for them all. A log below `reading.threads_from` bytes
// that open_ahead() gives is scanned as one task; any other is read in its
// turn. False, with nothing read, where the memory for even one thread's
// share is missing: the logs are then to be read one after another. With
// `names`, the run's index as published for the threads, the sums find
// their names' places there.
bool read_series(LogSeries& series, const LogReading& reading, const RunConfig& summarize_for,
                 bool dated, const PublishedNames* names = nullptr);

}  // namespace tavrin
