// Work spread over threads, its results taken back in order.
//
// The work comes as numbered tasks (0, 1, 2 ...) that threads take on in
// any order and at once. A task hands in its results as batches; one thread,
// the taker, gets every batch of the first task in the order they were
// handed in, then those of the next, and so on. Memory stays bounded
// whatever the amount of work: a task more than `window` places ahead of the
// one being taken waits to start, and the tasks hold `batch_limit` batches
// between them, except that the task being taken may go past the limit to
// fill one batch while one waits to be taken. With the one in the taker's
// hands, at most batch_limit + 3 batches exist.
//
// Threads wait only where they must and are woken only when they can go on;
// a batch given back goes to the task due soonest of those held back.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {

// How many threads work on a big text: the whole number TAVRIN_THREADS
// holds, when it holds one from 1 on (at most k_max_threads), else the
// number of CPUs the process may run on (at most k_max_threads). A value of
// 0 or one that is not written in digits alone is passed over.
inline constexpr std::size_t k_max_threads = 64;
std::size_t default_thread_count();
// The same rule for a given setting (null when the variable is not set) and
// number of CPUs.
std::size_t thread_count_from(const char* setting, std::size_t cpus);

template <typename Batch>
class OrderedBatches {
 public:
  // The tasks are numbered from `first` on.
  OrderedBatches(std::size_t first, std::size_t window, std::size_t batch_limit)
      : slots_(std::max<std::size_t>(window, 1)),
        batch_limit_(std::max<std::size_t>(batch_limit, 2)),
        taking_(first) {}
  OrderedBatches(const OrderedBatches&) = delete;
  OrderedBatches& operator=(const OrderedBatches&) = delete;

  // --- for the threads doing the work ---

  // Waits until `task` may start, then gives its first empty batch. Null
  // once stopped.
  Batch* start(std::size_t task) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& s = slot(task);
    while (!stopped_ && task >= taking_ + slots_.size()) wait(lock, s);
    return empty_batch(lock, task);
  }

  // Hands in the next batch of `task`, `last` when the task is done, and
  // gives the next empty one unless `last`. Null once stopped.
  Batch* hand_in(std::size_t task, Batch* full, bool last) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& s = slot(task);
    s.batches.push_back(full);
    s.finished = last;
    if (task == taking_ && taker_waiting_) {
      // Woken after the lock is let go, so that the taker need not wait for it.
      taker_waiting_ = false;
      lock.unlock();
      taker_cv_.notify_one();
      if (last) return nullptr;
      lock.lock();
    }
    if (last) return nullptr;
    return empty_batch(lock, task);
  }

  // `task` ends with `failure` after the batches it has handed in and
  // `partial` (when not null).
  void fail(std::size_t task, Batch* partial, std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& s = slot(task);
    if (partial != nullptr) s.batches.push_back(partial);
    s.failure = failure;
    s.finished = true;
    if (task == taking_) wake_taker();
  }

  // There are `count` tasks in all.
  void set_task_count(std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count < task_count_) task_count_ = count;
    wake_taker();
  }

  // The work cannot go on (a thread ran out of memory): the taker gets
  // `failure` at once.
  void abandon(std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!abandoned_) abandoned_ = failure;
    wake_taker();
  }

  // --- for the taker ---

  // Gives back `done` (when not null) and takes the next batch in order, or
  // null once every task is done. A task's failure is thrown in its place,
  // after the batches handed in before it.
  Batch* take(Batch* done) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (done != nullptr) free_.push_back(done);
    for (;;) {
      if (stopped_) return nullptr;
      if (abandoned_) {
        std::exception_ptr failure = abandoned_;
        lock.unlock();
        std::rethrow_exception(failure);
      }
      Slot& s = slot(taking_);
      if (!s.batches.empty()) {
        Batch* batch = s.batches.front();
        s.batches.pop_front();
        --out_;
        Slot* wake = s.waiting > 0 ? &s : held_back_ > 0 ? first_held_back() : nullptr;
        lock.unlock();
        if (wake != nullptr) wake->cv.notify_all();
        return batch;
      }
      if (s.finished) {
        if (s.failure) {
          std::exception_ptr failure = s.failure;
          lock.unlock();
          std::rethrow_exception(failure);
        }
        s.finished = false;
        ++taking_;
        // The slot is free for the task `window` places on, and the next
        // task's thread may now go past the limit.
        if (s.waiting > 0) s.cv.notify_all();
        Slot& next = slot(taking_);
        if (next.waiting > 0) next.cv.notify_all();
        continue;
      }
      if (taking_ >= task_count_) return nullptr;
      taker_waiting_ = true;
      taker_cv_.wait(lock);
      taker_waiting_ = false;
    }
  }

  // Ends every wait; start() and hand_in() give no batch from now on.
  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    for (Slot& s : slots_) s.cv.notify_all();
    taker_cv_.notify_all();
  }

 private:
  struct Slot {
    std::deque<Batch*> batches;  // handed in, not yet taken
    bool finished = false;
    std::exception_ptr failure;
    std::condition_variable cv;  // the threads of the slot's tasks wait here
    int waiting = 0;
    bool held_back = false;      // a thread waits for the limit
  };

  Slot& slot(std::size_t task) { return slots_[task % slots_.size()]; }

  void wait(std::unique_lock<std::mutex>& lock, Slot& s) {
    ++s.waiting;
    s.cv.wait(lock);
    --s.waiting;
  }

  Batch* empty_batch(std::unique_lock<std::mutex>& lock, std::size_t task) {
    Slot& s = slot(task);
    for (;;) {
      if (stopped_) return nullptr;
      // The task being taken fills one batch while one waits to be taken.
      if (task == taking_ ? s.batches.size() < 2 : out_ < batch_limit_) break;
      const bool held_back = task != taking_;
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
    if (free_.empty()) {
      made_.push_back(std::make_unique<Batch>());
      return made_.back().get();
    }
    Batch* batch = free_.back();
    free_.pop_back();
    return batch;
  }

  void wake_taker() {
    if (taker_waiting_) taker_cv_.notify_all();
  }

  // The slot of the task nearest the one being taken whose thread waits for
  // the limit: it gets the batch just taken, so that the tasks due soonest
  // are done first.
  Slot* first_held_back() {
    for (std::size_t task = taking_ + 1; task < taking_ + slots_.size(); ++task) {
      if (slot(task).held_back) return &slot(task);
    }
    return nullptr;
  }

  std::mutex mutex_;
  std::condition_variable taker_cv_;
  std::vector<Slot> slots_;  // task t uses slot t % size, from its start to its last batch taken
  std::size_t batch_limit_;
  std::vector<std::unique_ptr<Batch>> made_;
  std::vector<Batch*> free_;
  std::size_t taking_;  // the task whose batches are being taken
  std::size_t out_ = 0;  // batches given to tasks and not yet taken
  std::size_t task_count_ = static_cast<std::size_t>(-1);
  std::size_t held_back_ = 0;  // threads waiting for the limit
  bool taker_waiting_ = false;
  bool stopped_ = false;
  std::exception_ptr abandoned_;
};

}  // namespace tavrin
