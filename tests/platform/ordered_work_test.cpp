#include "platform/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace {

TEST(ThreadCount, SettingOrCpus) {
  struct Case {
    const char* setting;
    std::size_t cpus;
    std::size_t expected;
  };
  const Case cases[] = {
      {nullptr, 15, 15}, {"1", 15, 1},    {"2", 15, 2},     {"007", 15, 7},  {"64", 2, 64},
      {"65", 2, 64},     {"99999999999999999999", 2, 64},   {"0", 15, 15},   {"", 15, 15},
      {" 4", 15, 15},    {"4 ", 15, 15},  {"-4", 15, 15},   {"+4", 15, 15},  {"four", 15, 15},
      {"4x", 15, 15},    {"0x10", 15, 15}, {nullptr, 0, 1}, {nullptr, 200, 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thread_count_from(c.setting, c.cpus), c.expected)
        << (c.setting != nullptr ? c.setting : "(not set)") << ", " << c.cpus << " CPUs";
  }
}

// A batch of the test: where it came from. Counts how many exist.
struct Batch {
  static inline std::atomic<int> made{0};
  Batch() { ++made; }
  std::size_t task = 0;
  int sequence = 0;
};

// Producers take tasks 0 .. count-1 in order and hand in a few batches for
// each, at their own pace; the taker must see them task by task, each
// task's in the order handed in.
TEST(OrderedBatches, TheTakerSeesEveryTaskInOrder) {
  constexpr std::size_t k_tasks = 300;
  auto batches_of = [](std::size_t task) { return 1 + static_cast<int>((task * 7) % 5); };
  for (std::size_t producers : {1, 2, 5}) {
    Batch::made = 0;
    const std::size_t limit = 6;
    OrderedBatches<Batch> work(0, 4, limit);
    work.set_task_count(k_tasks);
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
    std::vector<std::pair<std::size_t, int>> seen;
    for (Batch* batch = work.take(nullptr); batch != nullptr; batch = work.take(batch)) {
      seen.emplace_back(batch->task, batch->sequence);
    }
    work.stop();
    for (std::thread& t : threads) t.join();

    std::vector<std::pair<std::size_t, int>> expected;
    for (std::size_t task = 0; task < k_tasks; ++task) {
      for (int s = 0; s < batches_of(task); ++s) expected.emplace_back(task, s);
    }
    EXPECT_EQ(seen, expected) << producers << " producers";
    // Past the limit: the task being taken fills one while one waits, and
    // the taker holds one.
    EXPECT_LE(Batch::made.load(), static_cast<int>(limit) + 3) << producers << " producers";
  }
}

TEST(OrderedBatches, AFailureComesInItsPlace) {
  OrderedBatches<Batch> work(5, 8, 8);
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
  Batch* first = work.take(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->task, 5u);
  Batch* second = work.take(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->task, 6u);
  try {
    work.take(second);
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "task 6");
  }
}

TEST(OrderedBatches, StopEndsEveryWait) {
  OrderedBatches<Batch> work(0, 2, 2);
  std::atomic<int> ended{0};
  std::thread beyond_window([&] {
    EXPECT_EQ(work.start(5), nullptr);
    ++ended;
  });
  std::thread held_back([&] {
    // Task 1 is ahead of task 0, which is being taken: two batches are all
    // it may have.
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
  EXPECT_EQ(work.take(nullptr), nullptr);
}

TEST(OrderedBatches, AbandonedWorkFailsTheTaker) {
  OrderedBatches<Batch> work(0, 2, 2);
  work.abandon(std::make_exception_ptr(std::bad_alloc()));
  EXPECT_THROW(work.take(nullptr), std::bad_alloc);
}

}  // namespace
}  // namespace tavrin
