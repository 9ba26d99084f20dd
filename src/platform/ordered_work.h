// Work spread over threads, its results taken back in order.
//
// The work comes as numbered tasks (0, 1, 2 ...) that threads take on in
// any order and at once. A task hands in its results as batches; one thread,
// the taker, gets every batch of task 0 in the order they were handed in,
// then those of task 1, and so on. Memory stays bounded whatever the amount
// of work: a task more than `window` places ahead of the one being taken
// waits to start, and once `batch_limit` batches exist a task waits for one
// to be given back, except the task being taken when the taker has nothing
// of it in hand, so that the work always moves on.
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

template <typename Batch>
class OrderedBatches {
 public:
  // The tasks are numbered from `first` on.
  OrderedBatches(std::size_t first, std::size_t window, std::size_t batch_limit)
      : slots_(std::max<std::size_t>(window, 1)),
        batch_limit_(std::max<std::size_t>(batch_limit, 1)),
        taking_(first) {}
  OrderedBatches(const OrderedBatches&) = delete;
  OrderedBatches& operator=(const OrderedBatches&) = delete;

  // --- for the threads doing the work ---

  // Waits until `task` may start. False once stopped.
  bool start(std::size_t task) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++workers_waiting_;
    workers_cv_.wait(lock, [&] { return stopped_ || task < taking_ + slots_.size(); });
    --workers_waiting_;
    return !stopped_;
  }

  // An empty batch for `task`; null once stopped.
  Batch* empty_batch(std::size_t task) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (stopped_) return nullptr;
      if (!free_.empty()) {
        Batch* batch = free_.back();
        free_.pop_back();
        return batch;
      }
      if (made_.size() < batch_limit_ || (task == taking_ && slot(task).batches.empty())) {
        made_.push_back(std::make_unique<Batch>());
        return made_.back().get();
      }
      ++workers_waiting_;
      workers_cv_.wait(lock);
      --workers_waiting_;
    }
  }

  // Hands in the next batch of `task`; `last` when the task is done.
  void hand_in(std::size_t task, Batch* batch, bool last) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& s = slot(task);
    s.batches.push_back(batch);
    s.finished = last;
    if (task == taking_ && taker_waiting_) taker_cv_.notify_one();
  }

  // `task` ends with `failure` after the batches it has handed in.
  void fail(std::size_t task, std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& s = slot(task);
    s.failure = failure;
    s.finished = true;
    if (task == taking_ && taker_waiting_) taker_cv_.notify_one();
  }

  // There are `count` tasks in all.
  void set_task_count(std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count < task_count_) task_count_ = count;
    if (taker_waiting_) taker_cv_.notify_one();
  }

  // The work cannot go on (a thread ran out of memory): the taker gets
  // `failure` at once.
  void abandon(std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!abandoned_) abandoned_ = failure;
    taker_cv_.notify_all();
  }

  // --- for the taker ---

  // The next batch in order, or null once every task is done. A task's
  // failure is thrown in its place, after the batches handed in before it.
  Batch* take() {
    std::unique_lock<std::mutex> lock(mutex_);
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
        return batch;
      }
      if (s.finished) {
        if (s.failure) {
          std::exception_ptr failure = s.failure;
          lock.unlock();
          std::rethrow_exception(failure);
        }
        s = Slot{};
        ++taking_;
        wake_workers();
        continue;
      }
      if (taking_ >= task_count_) return nullptr;
      // The task's thread may be waiting for a batch that only it may have.
      wake_workers();
      taker_waiting_ = true;
      taker_cv_.wait(lock);
      taker_waiting_ = false;
    }
  }

  void give_back(Batch* batch) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(batch);
    wake_workers();
  }

  // Ends every wait; start() and empty_batch() fail from now on.
  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    workers_cv_.notify_all();
    taker_cv_.notify_all();
  }

 private:
  struct Slot {
    std::deque<Batch*> batches;  // handed in, not yet taken
    bool finished = false;
    std::exception_ptr failure;
  };

  Slot& slot(std::size_t task) { return slots_[task % slots_.size()]; }

  void wake_workers() {
    if (workers_waiting_ > 0) workers_cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable workers_cv_;
  std::condition_variable taker_cv_;
  std::vector<Slot> slots_;  // task t uses slot t % size, from its start to its last batch taken
  std::size_t batch_limit_;
  std::vector<std::unique_ptr<Batch>> made_;
  std::vector<Batch*> free_;
  std::size_t taking_;  // the task whose batches are being taken
  std::size_t task_count_ = static_cast<std::size_t>(-1);
  std::size_t workers_waiting_ = 0;
  bool taker_waiting_ = false;
  bool stopped_ = false;
  std::exception_ptr abandoned_;
};

}  // namespace tavrin
