#include "log/parallel_reading.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <new>

#include "log/event_scanner.h"
#include "os/cpu_count.h"
#include "os/helper_threads.h"

namespace tavrin {

namespace {

// The most threads that read a stream. A stream is read one block at a
// time, by one thread at a time, and more threads would only wait their
// turn. The benchmark target that holds it: its pipe reads in 0.46 of the
// time of `cat | cat`, within the limit of 1.00 (bench/README.md, "pipe:
// tavrin / cat | cat").
constexpr std::size_t k_stream_threads = 4;

// The most memory the batches of events in flight may take: room for
// about 150 batches, which the tasks under way with every CPU need. A
// batch grew with the day marks of the periods and the places of names cut
// short (bench/README.md, "Threads: where they waited"); the peak memory
// stays far under the limit of 32 MiB (bench/README.md, "peak RSS").
constexpr std::size_t k_batch_memory = std::size_t{22} << 20;

// Batches per thread, and tasks under way per thread: room for the events
// of every segment under way, so that a thread seldom waits inside one (a
// megabyte of an ordinary log is two or three batches; one of nothing but
// events eight times as many). The benchmark target that holds them: two
// threads read in 0.53 of the time one takes, within the limit of 0.55
// (bench/README.md, "2 CPUs: all threads / one thread").
constexpr std::size_t k_batches_per_thread = 12;
constexpr std::size_t k_tasks_per_thread = 2;

// The accounting of the batches due, as the queue takes them.
EventQueue::Take account_into(SessionAccounting& accounting) {
  return [&accounting](EventBatch& batch) { return accounting.take(batch); };
}

// The whole log as one segment, on this thread: front to back, once. Its
// one task is always the one due, which takes each batch as it hands it in.
// A file that ends before the size it had when opened fails there. All it
// needs is made with it, so that once made it can run whatever memory is
// left.
class WholeReading {
 public:
  WholeReading(ByteSource& file, const LogReading& reading, SessionAccounting& accounting)
      : checked_(file),
        scanner_(checked_, reading.block_size, nullptr, accounting.dated()),
        queue_(0, 1, 1, account_into(accounting)) {}

  void run() {
    queue_.set_task_count(1);
    scanner_.scan(queue_, 0);
    queue_.finish();
  }

 private:
  SizeCheckedSource checked_;
  EventScanner scanner_;
  EventQueue queue_;
};

// What one thread reads segments with, made before it takes one, so that a
// thread that finds too little memory for it leaves its share to others.
// Its batches are summed up as they are filled, so that the accounting,
// one thread at a time, mostly takes sums rather than events.
struct SegmentScanner {
  SegmentReader reader;
  EventScanner scanner;
  SegmentScanner(TextSegments& segments, const LogReading& reading, const RunConfig& config,
                 bool dated, const PublishedNames& names)
      : scanner(reader, reading.block_size, &config, dated, &names) {
    segments.prepare(reader);
  }
};

// One thread's part of a cut log: segment after segment, until there is
// none left or the queue stops, calling `after_each()` after each.
template <typename AfterEach>
void scan_segments(TextSegments& segments, EventQueue& queue, SegmentScanner& own,
                   AfterEach&& after_each) {
  try {
    std::size_t task = 0;
    while (segments.next(own.reader, task)) {
      if (!own.scanner.scan(queue, task)) return;
      after_each();
    }
    queue.set_task_count(segments.count());
  } catch (...) {
    // Nothing of the log: the accounting stops.
    queue.abandon(std::current_exception());
  }
}

// Helper thread `index` (from 0), started by a thread on CPU `starter`;
// without the memory for its reader it takes no segment. It starts on a
// CPU of its own: put on the CPU of the thread that started it, as the
// system often does, two threads took turns there for up to 48 ms of a
// 150 ms reading before the system moved one of them (perf sched), and two
// CPUs read 15 % slower (bench/README.md, "Threads: where they waited").
void help_scan(TextSegments& segments, EventQueue& queue, const LogReading& reading,
               const RunConfig& config, bool dated, const PublishedNames& names, std::size_t index,
               int starter) {
  start_apart(index, starter);
  std::unique_ptr<SegmentScanner> own;
  try {
    own = std::make_unique<SegmentScanner>(segments, reading, config, dated, names);
  } catch (const std::bad_alloc&) {
    return;
  }
  scan_segments(segments, queue, *own, [] {});
}

// The queue for `threads` threads; std::bad_alloc where memory is short for
// it, and the log is then left to the one pass.
std::unique_ptr<EventQueue> make_queue(std::size_t threads, SessionAccounting& accounting) {
  const QueueRoom room = queue_room(threads);
  return std::make_unique<EventQueue>(0, room.window, room.batch_limit, account_into(accounting));
}

// The segments of a cut log, read through `queue`, made for `threads`
// threads, this one among them with `own`, for the run `config` describes;
// where memory runs short, fewer do the work, down to this thread alone. A
// stream shows how big it is only as it is read: this thread reads its
// first blocks alone, and the others join once `threads_from` bytes have
// come.
void read_cut(TextSegments& segments, bool stream, std::size_t threads, const LogReading& reading,
              SegmentScanner& own, const RunConfig& config, const PublishedNames& names,
              EventQueue& queue) {
  if (segments.count() != TextSegments::k_count_unknown) queue.set_task_count(segments.count());
  HelperThreads helpers([&queue] { queue.stop(); });
  bool helped = false;
  auto start_helpers = [&] {
    helped = true;
    const int here = current_cpu();
    const bool dated = own.scanner.dated();
    helpers.start(threads - 1,
                  [&segments, &queue, &reading, &config, dated, &names, here](std::size_t index) {
                    help_scan(segments, queue, reading, config, dated, names, index, here);
                  });
  };
  if (!stream) start_helpers();
  scan_segments(segments, queue, own, [&] {
    if (!helped && segments.stream_bytes() >= reading.threads_from) start_helpers();
  });
  queue.finish();
}

}  // namespace

QueueRoom queue_room(std::size_t threads) {
  const std::size_t batch_limit =
      std::min(k_batches_per_thread * threads, k_batch_memory / sizeof(EventBatch));
  return {std::max<std::size_t>(1, std::min(k_tasks_per_thread * threads, batch_limit / 6)),
          batch_limit};
}

void read_events(ByteSource& file, const LogReading& reading, SessionAccounting& accounting) {
  const std::size_t threads = reading.threads;
  const PositionalSource* positional = file.positional();
  // The one pass is made first, and kept until the threads' reading is
  // made: without the memory for the segments, this thread's reader of them
  // and the queue even of one thread, the log is read by it, as by one
  // thread, nothing of it having been read yet. Made afresh after the
  // threads' failed, it could find no memory where it would have found
  // enough before.
  auto whole = std::make_unique<WholeReading>(file, reading, accounting);
  if (threads <= 1 || (positional != nullptr && positional->size() < reading.threads_from)) {
    return whole->run();
  }
  std::unique_ptr<TextSegments> cut;
  std::unique_ptr<SegmentScanner> own;
  std::unique_ptr<EventQueue> queue;
  // No more threads than segments; and no more than a stream keeps busy.
  std::size_t shared_by = 0;
  try {
    cut = std::make_unique<TextSegments>(file, reading.range_size, reading.stream_block);
    own = std::make_unique<SegmentScanner>(*cut, reading, accounting.config(), accounting.dated(),
                                           accounting.published_names());
    shared_by = positional != nullptr ? std::min(threads, cut->count())
                                      : std::min(threads, k_stream_threads);
    queue = make_queue(shared_by, accounting);
  } catch (const std::bad_alloc&) {
    queue.reset();
    own.reset();
    cut.reset();
    return whole->run();
  }
  whole.reset();
  read_cut(*cut, positional == nullptr, shared_by, reading, *own, accounting.config(),
           accounting.published_names(), *queue);
}

}  // namespace tavrin
