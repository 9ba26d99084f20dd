#include "log/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace {

// A batch of the test: where it came from. Counts how many exist.
struct Batch {
  static inline std::atomic<int> made{0};
  Batch() { ++made; }
  std::size_t task = 0;
  int sequence = 0;
};

using Seen = std::vector<std::pair<std::size_t, int>>;

// Threads take tasks 0 .. count-1 in order and hand in a few batches for
// each, at their own pace; the batches must be taken task by task, each
// task's in the order handed in, one at a time: by the threads that hand
// them in, or, after take_in_finish(), by the thread that finishes alone.
TEST(OrderedBatches, BatchesAreTakenInOrder) {
  constexpr std::size_t k_tasks = 300;
  auto batches_of = [](std::size_t task) { return 1 + static_cast<int>((task * 7) % 5); };
  const std::thread::id finishing = std::this_thread::get_id();
  for (const bool one_taker : {false, true})
    for (std::size_t producers : {1, 2, 5}) {
      SCOPED_TRACE(one_taker ? "taken in finish()" : "taken as handed in");
      Batch::made = 0;
      const std::size_t limit = 6;
      Seen seen;
      std::atomic<int> taking{0};
      OrderedBatches<Batch> work(0, 4, limit, [&](Batch& batch) {
        EXPECT_EQ(taking++, 0) << "two takes at once";
        if (one_taker) {
          EXPECT_EQ(std::this_thread::get_id(), finishing);
        }
        seen.emplace_back(batch.task, batch.sequence);
        --taking;
        return true;
      });
      work.set_task_count(k_tasks);
      if (one_taker) work.take_in_finish();
      std::atomic<std::size_t> next{0};
      std::vector<std::thread> threads;
      for (std::size_t p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
          std::mt19937 random(static_cast<unsigned>(p));
          for (std::size_t task = next++; task < k_tasks; task = next++) {
            Batch* batch = work.start(task);
            for (int s = 0; s < batches_of(task); ++s) {
              ASSERT_NE(batch, nullptr);
              batch->task = task;
              batch->sequence = s;
              if (random() % 4 == 0) std::this_thread::yield();
              batch = work.hand_in(task, batch, s + 1 == batches_of(task));
            }
            EXPECT_EQ(batch, nullptr);
          }
        });
      }
      work.finish();
      for (std::thread& t : threads) t.join();

      Seen expected;
      for (std::size_t task = 0; task < k_tasks; ++task) {
        for (int s = 0; s < batches_of(task); ++s) expected.emplace_back(task, s);
      }
      EXPECT_EQ(seen, expected) << producers << " producers";
      // The tasks share the limit; the one due fills one more while another
      // waits to be taken, and one is being taken.
      EXPECT_LE(Batch::made.load(), static_cast<int>(limit) + 3) << producers << " producers";
    }
}

// A batch of which only `budget` can be made: the next one finds memory
// short, as the batches of a run under a memory limit do.
struct ScarceBatch {
  static inline std::atomic<int> budget{0};
  ScarceBatch() {
    if (budget-- <= 0) throw std::bad_alloc();
  }
  std::size_t task = 0;
  int sequence = 0;
};

// With memory for fewer batches than the limit, down to the two the queue
// makes first, every batch is still taken, in order; with memory for less
// than those two the queue cannot be made at all.
TEST(OrderedBatches, MemoryShortForBatchesOnlySlowsTheWork) {
  constexpr std::size_t k_tasks = 120;
  auto batches_of = [](std::size_t task) { return 1 + static_cast<int>((task * 7) % 5); };
  for (const int budget : {2, 3, 5}) {
    for (const std::size_t producers : {1, 3, 8}) {
      ScarceBatch::budget = budget;
      Seen seen;
      OrderedBatches<ScarceBatch> work(0, 6, 24, [&](ScarceBatch& batch) {
        seen.emplace_back(batch.task, batch.sequence);
        return true;
      });
      work.set_task_count(k_tasks);
      std::atomic<std::size_t> next{0};
      std::vector<std::thread> threads;
      for (std::size_t p = 0; p < producers; ++p) {
        threads.emplace_back([&] {
          for (std::size_t task = next++; task < k_tasks; task = next++) {
            ScarceBatch* batch = work.start(task);
            for (int s = 0; s < batches_of(task); ++s) {
              ASSERT_NE(batch, nullptr);
              batch->task = task;
              batch->sequence = s;
              batch = work.hand_in(task, batch, s + 1 == batches_of(task));
            }
          }
        });
      }
      work.finish();
      for (std::thread& t : threads) t.join();
      Seen expected;
      for (std::size_t task = 0; task < k_tasks; ++task) {
        for (int s = 0; s < batches_of(task); ++s) expected.emplace_back(task, s);
      }
      EXPECT_EQ(seen, expected) << "memory for " << budget << " batches, " << producers
                                << " producers";
    }
  }
  for (const int budget : {0, 1}) {
    ScarceBatch::budget = budget;
    EXPECT_THROW(OrderedBatches<ScarceBatch>(0, 6, 24, [](ScarceBatch&) { return true; }),
                 std::bad_alloc)
        << budget;
  }
}

TEST(OrderedBatches, AFailureComesInItsPlace) {
  Seen seen;
  OrderedBatches<Batch> work(5, 8, 8, [&](Batch& batch) {
    seen.emplace_back(batch.task, batch.sequence);
    return true;
  });
  work.set_task_count(8);
  // Tasks handed in out of order: 7 first, then 6, which fails after one
  // batch, then 5.
  for (std::size_t task : {7, 6, 5}) {
    Batch* batch = work.start(task);
    ASSERT_NE(batch, nullptr);
    batch->task = task;
    if (task == 6) {
      work.fail(6, batch, std::make_exception_ptr(std::runtime_error("task 6")));
    } else {
      EXPECT_EQ(work.hand_in(task, batch, true), nullptr);
    }
  }
  try {
    work.finish();
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "task 6");
  }
  EXPECT_EQ(seen, (Seen{{5, 0}, {6, 0}}));
}

// A take that throws, or says to stop, ends the work there.
TEST(OrderedBatches, TheTakeEndsTheWork) {
  for (bool throws : {false, true}) {
    Seen seen;
    OrderedBatches<Batch> work(0, 8, 8, [&](Batch& batch) {
      seen.emplace_back(batch.task, batch.sequence);
      if (batch.task == 1 && throws) throw std::runtime_error("bad batch");
      return batch.task != 1;
    });
    work.set_task_count(4);
    for (std::size_t task : {3, 2, 1, 0}) {
      Batch* batch = work.start(task);
      ASSERT_NE(batch, nullptr);
      batch->task = task;
      work.hand_in(task, batch, true);
    }
    if (throws) {
      EXPECT_THROW(work.finish(), std::runtime_error);
    } else {
      EXPECT_NO_THROW(work.finish());
    }
    EXPECT_EQ(seen, (Seen{{0, 0}, {1, 0}}));
    EXPECT_EQ(work.start(4), nullptr);
  }
}

TEST(OrderedBatches, StopEndsEveryWait) {
  OrderedBatches<Batch> work(0, 2, 2, [](Batch&) { return true; });
  std::atomic<int> ended{0};
  std::thread beyond_window([&] {
    EXPECT_EQ(work.start(5), nullptr);
    ++ended;
  });
  std::thread held_back([&] {
    // Task 1 is ahead of task 0, which is due: two batches are all it may
    // have.
    Batch* batch = work.start(1);
    ASSERT_NE(batch, nullptr);
    batch = work.hand_in(1, batch, false);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(work.hand_in(1, batch, false), nullptr);
    ++ended;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ended.load(), 0);
  work.stop();
  beyond_window.join();
  held_back.join();
  EXPECT_EQ(ended.load(), 2);
  EXPECT_NO_THROW(work.finish());
}

TEST(OrderedBatches, AbandonedWorkFails) {
  OrderedBatches<Batch> work(0, 2, 2, [](Batch&) { return true; });
  work.abandon(std::make_exception_ptr(std::bad_alloc()));
  EXPECT_THROW(work.finish(), std::bad_alloc);
}

}  // namespace
}  // namespace tavrin
