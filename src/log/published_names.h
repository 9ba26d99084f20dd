// The run's index of names as the threads that scan the logs see it: a
// copy, made by the accounting whenever the index has changed, which a
// scanning thread takes up when it is newer than its own. A thread that
// sums a batch finds there the place of each of its names, so that the
// accounting, one batch at a time, need not look them up itself; it takes
// those places only where its index is still the one they were found in.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "log/name_index.h"

namespace tavrin {

class PublishedNames {
 public:
  // The version of no index: places found in none are never taken.
  static constexpr std::uint64_t k_none = ~std::uint64_t{0};

  // What one scanning thread holds of the index.
  class View {
   public:
    const NameIndex* index() const { return index_.get(); }
    std::uint64_t version() const { return version_; }
    // The node table's named slots when the index was copied.
    std::size_t slots() const { return slots_; }

   private:
    friend class PublishedNames;
    std::shared_ptr<const NameIndex> index_;
    std::uint64_t version_ = k_none;
    std::size_t slots_ = 0;
  };

  PublishedNames() = default;
  // A copy of a node table publishes its index afresh: it has published
  // nothing yet.
  PublishedNames(const PublishedNames&) {}
  PublishedNames& operator=(const PublishedNames&);

  // The accounting's side: `index` copied where it has changed since it
  // was last, once a thread wants it. Without the memory for the copy, the
  // threads keep the one they have, and the accounting looks their names
  // up.
  void publish(const NameIndex& index, std::size_t slots);

  // A scanning thread's side: it will look for places (a run read by one
  // thread publishes nothing); `view` made the latest.
  void want() const { wanted_.store(true, std::memory_order_relaxed); }
  void refresh(View& view) const;

 private:
  std::uint64_t published_ = k_none;  // the accounting's own note of what it published
  mutable std::mutex mutex_;
  std::shared_ptr<const NameIndex> current_;  // under the mutex, with its version
  std::uint64_t current_version_ = k_none;
  std::size_t current_slots_ = 0;
  std::atomic<std::uint64_t> version_{k_none};  // current_version_, looked at without the lock
  mutable std::atomic<bool> wanted_{false};
};

}  // namespace tavrin
