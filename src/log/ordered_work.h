// Work spread over threads, its results taken in order.
//
// The work comes as numbered tasks (0, 1, 2 ...) that threads take on in
// any order and at once. A task hands in its results as batches, and every
// batch of the first task is taken, in the order handed in, then those of
// the next task, and so on: one batch at a time, on whichever thread hands
// in the batch that lets the order move on. There is no thread that only
// takes: a thread whose task is the one due takes its own batches as it
// hands them in, and those of the tasks after it that are already there.
//
// Memory stays bounded whatever the amount of work: a task more than
// `window` places ahead of the one due waits to start, and the tasks hold
// `batch_limit` batches between them, except that the task due may go two
// past the limit: it fills one while another waits to be taken.
// A thread waits only where it must and is woken only when it can go on; a
// batch freed goes to the task due soonest of those held back by the limit.
//
// Running short of memory never ends the work: the first batches are made
// with the queue (its constructor throws std::bad_alloc when even they cannot
// be), and they are kept for the task due. When no further batch can be
// made, the limit falls to the batches there are, and tasks ahead of the one
// due wait for one to be freed; at worst the tasks run one after the other
// on the kept batches.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {

template <typename Batch>
class OrderedBatches {
 public:
  // Takes one batch; false ends the work after it, and so does an
  // exception, which finish() throws.
  using Take = std::function<bool(Batch&)>;

  // The tasks are numbered from `first` on.
  OrderedBatches(std::size_t first, std::size_t window, std::size_t batch_limit, Take take)
      : take_(std::move(take)),
        slots_(std::max<std::size_t>(window, 1)),
        batch_limit_(std::max<std::size_t>(batch_limit, 2)),
        most_(batch_limit_ + k_kept + 4),
        due_(first),
        due_seen_(first) {
    // Everything the work keeps track of is made here, as big as it can
    // ever get: while the work runs, only batches are made.
    made_.reserve(most_);
    free_.reserve(most_);
    for (Slot& s : slots_) s.batches.reserve(most_);
    for (std::size_t i = 0; i < k_kept; ++i) {
      made_.push_back(std::unique_ptr<Batch>(new Batch));
      free_.push_back(made_.back().get());
    }
  }
  OrderedBatches(const OrderedBatches&) = delete;
  OrderedBatches& operator=(const OrderedBatches&) = delete;

  // Waits until `task` may start, then gives its first empty batch. Null
  // says the work has stopped (it has ended): nothing is thrown for it.
  [[nodiscard]] Batch* start(std::size_t task) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& s = slot(task);
    while (!ended_ && task >= due_ + slots_.size()) {
      // The tasks before it are taken one after another: it looks, without
      // the lock, until the one it waits for is, and sleeps only after a
      // long look. Looking with the lock, every thread so held took it
      // again at every change, and the thread taking the batches, which
      // all of them wait for, waited for the lock in turn; sleeping at
      // once, that thread woke one of them for every task it took
      // (bench/README.md, "Many files").
      if (look_for_start(lock, task)) continue;
      ++s.waiting;
      s.cv.wait(lock);
      --s.waiting;
    }
    return empty_batch(lock, task);
  }

  // Hands in the next batch of `task`, `last` when the task is done, and
  // gives the next empty one unless `last`. Null, unless `last`, says the
  // work has stopped, as start() does.
  Batch* hand_in(std::size_t task, Batch* full, bool last) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& s = slot(task);
    s.batches.push_back(full);
    s.finished = last;
    changed();
    if (task == due_) due_handed_in(lock);
    if (last) return nullptr;
    return empty_batch(lock, task);
  }

  // `task` ends with `failure` after the batches it has handed in and
  // `partial` (when not null); the work ends there.
  void fail(std::size_t task, Batch* partial, std::exception_ptr failure) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& s = slot(task);
    if (partial != nullptr) s.batches.push_back(partial);
    s.failure = failure;
    s.finished = true;
    changed();
    if (task == due_) due_handed_in(lock);
  }

  // There are `count` tasks in all, from the first on.
  void set_task_count(std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count < task_count_) task_count_ = count;
    changed();
    if (complete()) done_cv_.notify_all();
    if (taker_waits_) taker_cv_.notify_one();
  }

  // Ends the work with `failure`, which came from outside any task.
  void abandon(std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    end(failure);
  }

  // Ends the work: every wait ends and no more batches are given out.
  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    end(nullptr);
  }

  // From now on the batches are taken only by the thread that calls
  // finish(), which then takes them all as they come, and no longer by the
  // threads that hand them in: the state the taking works on stays in that
  // one thread's cache. For many small tasks, whose batches are taken in a
  // moment each, the taking was what every thread waited for, and each
  // thread that took a turn at it found that state in another's cache
  // (bench/README.md, "Many files").
  void take_in_finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    one_taker_ = true;
  }

  // Waits until every task has been taken or the work has ended, and no
  // batch is being taken, taking the batches itself after
  // take_in_finish(); throws what ended the work, if anything did.
  void finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (one_taker_ && !ended_ && !complete()) {
      take_due(lock);
      if (ended_ || complete() || look_for_due(lock)) continue;
      taker_waits_ = true;
      taker_cv_.wait(lock);
      taker_waits_ = false;
    }
    done_cv_.wait(lock, [&] { return !taking_ && (ended_ || complete()); });
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // Batches in the order handed in, in room made beforehand.
  class BatchRing {
   public:
    void reserve(std::size_t size) { ring_.resize(size); }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    Batch* front() const { return ring_[head_]; }
    void push_back(Batch* batch) { ring_[(head_ + count_++) % ring_.size()] = batch; }
    void pop_front() {
      head_ = (head_ + 1) % ring_.size();
      --count_;
    }

   private:
    std::vector<Batch*> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
  };

  struct Slot {
    BatchRing batches;  // handed in, not yet taken
    bool finished = false;
    std::exception_ptr failure;
    std::condition_variable cv;  // the threads of the slot's tasks wait here
    int waiting = 0;
    bool held_back = false;  // a thread waits for the limit
  };

  Slot& slot(std::size_t task) { return slots_[task % slots_.size()]; }

  bool complete() const { return due_ >= task_count_; }

  // The task due has handed something in: it is taken now, by this
  // thread, or by the one thread that takes.
  void due_handed_in(std::unique_lock<std::mutex>& lock) {
    if (!one_taker_) return take_due(lock);
    if (taker_waits_) taker_cv_.notify_one();
  }

  // Before the one thread that takes sleeps, it looks for a while whether
  // anything changes. True when something has; the lock is held again
  // either way.
  bool look_for_due(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t seen = changes_.load(std::memory_order_relaxed);
    lock.unlock();
    for (int i = 0; i < k_start_looks && changes_.load(std::memory_order_relaxed) == seen; ++i) {
      std::this_thread::yield();
    }
    lock.lock();
    return changes_.load(std::memory_order_relaxed) != seen;
  }

  // Takes what is there in order, from the task due on, unless another
  // thread is at it; that one then takes what was just handed in.
  void take_due(std::unique_lock<std::mutex>& lock) {
    if (taking_) return;
    taking_ = true;
    while (!ended_) {
      Slot& s = slot(due_);
      if (!s.batches.empty()) {
        Batch* batch = s.batches.front();
        s.batches.pop_front();
        --out_;
        changed();
        if (s.waiting > 0) s.cv.notify_all();
        if (held_back_ > 0) {
          if (Slot* first = first_held_back()) first->cv.notify_all();
        }
        lock.unlock();
        bool go_on = false;
        std::exception_ptr failure;
        try {
          go_on = take_(*batch);
        } catch (...) {
          failure = std::current_exception();
        }
        lock.lock();
        release(batch);
        if (!go_on) end(failure);
        continue;
      }
      if (!s.finished) break;
      if (s.failure) {
        end(s.failure);
        break;
      }
      s.finished = false;
      ++due_;
      due_seen_.store(due_, std::memory_order_relaxed);
      changed();
      // The slot is free for the task `window` places on, and the next
      // task's thread may now go past the limit.
      if (s.waiting > 0) s.cv.notify_all();
      Slot& next = slot(due_);
      if (next.waiting > 0) next.cv.notify_all();
      if (complete()) break;
    }
    taking_ = false;
    if (ended_ || complete()) done_cv_.notify_all();
    // The one thread that takes may have found another still at it.
    if (taker_waits_) taker_cv_.notify_one();
  }

  Batch* empty_batch(std::unique_lock<std::mutex>& lock, std::size_t task) {
    Slot& s = slot(task);
    for (;;) {
      if (ended_) return nullptr;
      // The task due takes its batches as it hands them in, or finds
      // another thread taking them; it alone may use the kept batches.
      if (task == due_) {
        if (s.batches.size() < 2 && (!free_.empty() || make_batch())) break;
      } else if (out_ < batch_limit_ && (free_.size() > k_kept || make_batch())) {
        break;
      }
      const bool held_back = task != due_;
      if (held_back) {
        s.held_back = true;
        ++held_back_;
      }
      wait(lock, s);
      if (held_back) {
        s.held_back = false;
        --held_back_;
      }
    }
    ++out_;
    Batch* batch = free_.back();
    free_.pop_back();
    return batch;
  }

  // Adds a batch to the free ones, unless memory has run short; then the
  // limit falls to the batches there are, and none is made again.
  bool make_batch() {
    if (!can_make_) return false;
    try {
      if (made_.size() == most_) throw std::bad_alloc();
      // Default-initialized: the type says what a batch starts as. Made as a
      // value, an EventBatch was 60 KiB of zeros written under the lock,
      // which held up every other thread at the start of a run.
      std::unique_ptr<Batch> batch(new Batch);
      made_.push_back(std::move(batch));
    } catch (const std::bad_alloc&) {
      can_make_ = false;
      batch_limit_ = std::max<std::size_t>(std::min(batch_limit_, out_), 1);
      return false;
    }
    free_.push_back(made_.back().get());
    return true;
  }

  // A batch taken goes back to the free ones, and to a thread that waits
  // for one when no more can be made.
  void release(Batch* batch) {
    free_.push_back(batch);
    if (can_make_) return;
    changed();
    Slot& due = slot(due_);
    if (due.waiting > 0) due.cv.notify_all();
    if (held_back_ > 0) {
      if (Slot* first = first_held_back()) first->cv.notify_all();
    }
  }

  // Ends the work, with `failure` unless an earlier one stands.
  void end(std::exception_ptr failure) {
    if (failure && !failure_) failure_ = failure;
    ended_ = true;
    ended_seen_.store(true, std::memory_order_relaxed);
    if (taker_waits_) taker_cv_.notify_one();
    changed();
    for (Slot& s : slots_) s.cv.notify_all();
    if (!taking_) done_cv_.notify_all();
  }

  void wait(std::unique_lock<std::mutex>& lock, Slot& s) {
    if (look_again(lock)) return;
    ++s.waiting;
    s.cv.wait(lock);
    --s.waiting;
  }

  // Before a thread sleeps, it lets the others run for a moment and looks
  // whether anything has changed: the thread it waits for is often about to
  // hand something in, and a sleep and a wake-up cost more than the look.
  // True when something has changed; the lock is held again either way.
  bool look_again(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t seen = changes_.load(std::memory_order_relaxed);
    lock.unlock();
    for (int i = 0; i < k_looks && changes_.load(std::memory_order_relaxed) == seen; ++i) {
      std::this_thread::yield();
    }
    lock.lock();
    // Changes are made under the lock: with none since `seen`, there is
    // nothing to miss by sleeping now.
    return changes_.load(std::memory_order_relaxed) != seen;
  }

  // Before a thread whose `task` waits to start sleeps, it looks for a
  // while whether the task may start, or the work has ended. True when it
  // may; the lock is held again either way.
  bool look_for_start(std::unique_lock<std::mutex>& lock, std::size_t task) {
    lock.unlock();
    for (int i = 0; i < k_start_looks; ++i) {
      if (task < due_seen_.load(std::memory_order_relaxed) + slots_.size() ||
          ended_seen_.load(std::memory_order_relaxed)) {
        break;
      }
      std::this_thread::yield();
    }
    lock.lock();
    return ended_ || task < due_ + slots_.size();
  }

  // Counts a change that a waiting thread may wait for; under the lock.
  void changed() {
    changes_.store(changes_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }

  // The slot of the task nearest the one due whose thread waits for the
  // limit: it gets the batch just freed, so that the tasks due soonest are
  // done first.
  Slot* first_held_back() {
    for (std::size_t task = due_ + 1; task < due_ + slots_.size(); ++task) {
      if (slot(task).held_back) return &slot(task);
    }
    return nullptr;
  }

  static constexpr int k_looks = 50;
  static constexpr int k_start_looks = 2000;
  static constexpr std::size_t k_kept = 2;  // batches made first, kept for the task due

  Take take_;
  std::mutex mutex_;
  std::atomic<std::uint64_t> changes_{0};
  std::condition_variable done_cv_;
  bool one_taker_ = false;  // only finish() takes (take_in_finish())
  bool taker_waits_ = false;  // and it sleeps until the task due hands something in
  std::condition_variable taker_cv_;
  std::vector<Slot> slots_;  // task t uses slot t % size, from its start to its last batch taken
  std::size_t batch_limit_;
  std::size_t
      most_;  // the most batches there can be: the limit, the kept ones, the task due's excess
  std::vector<std::unique_ptr<Batch>> made_;
  std::vector<Batch*> free_;
  bool can_make_ = true;  // false once a batch could not be made
  std::size_t due_;  // the task whose batches are taken next
  // due_ and ended_ as threads see them without the lock.
  std::atomic<std::size_t> due_seen_{0};
  std::atomic<bool> ended_seen_{false};
  std::size_t out_ = 0;  // batches given to tasks, not yet taken
  std::size_t task_count_ = static_cast<std::size_t>(-1);
  std::size_t held_back_ = 0;  // threads waiting for the limit
  bool taking_ = false;  // a thread is taking batches
  bool ended_ = false;
  std::exception_ptr failure_;
};

}  // namespace tavrin
