/*
 * Passes read-only copies of the index from the accounting to the scanning threads; pointer,
 * version and slots change together under the mutex.
 */
#include "log/published_names.h"

#include <new>

namespace tavrin {

PublishedNames& PublishedNames::operator=(const PublishedNames&) {
  // Nothing is taken from the source, and `wanted_` stays as it was.
  published_ = k_none;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    current_.reset();
    current_version_ = k_none;
    current_slots_ = 0;
  }
  version_.store(k_none, std::memory_order_relaxed);
  return *this;
}

void PublishedNames::publish(const NameIndex& index, std::size_t slots) {
  if (index.version() == published_ || !wanted_.load(std::memory_order_relaxed)) return;
  std::shared_ptr<const NameIndex> copy;
  try {
    copy = std::make_shared<const NameIndex>(index);
  } catch (const std::bad_alloc&) {
    // `published_` is still the old version, so the next call tries again.
    return;
  }
  published_ = index.version();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    current_ = std::move(copy);
    current_version_ = published_;
    current_slots_ = slots;
  }
  // Relaxed is enough: the mutex orders the data, and a late-seen version only delays a refresh.
  version_.store(published_, std::memory_order_relaxed);
}

void PublishedNames::refresh(View& view) const {
  if (version_.load(std::memory_order_relaxed) == view.version_) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  view.index_ = current_;
  // Not `version_`, which may lag behind the index just taken.
  view.version_ = current_version_;
  view.slots_ = current_slots_;
}

}  // namespace tavrin
