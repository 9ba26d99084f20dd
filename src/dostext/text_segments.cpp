#include "dostext/text_segments.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "dostext/piece_reader.h"

namespace tavrin {

namespace {

constexpr std::uint64_t k_no_end = std::numeric_limits<std::uint64_t>::max();
// The first read past a range asks for this much: a line seldom runs on
// further. Each further read asks for twice as much, up to the caller's size.
constexpr std::size_t k_first_probe = 256;

std::size_t ranges_of(std::uint64_t size, std::size_t range_size) {
  const std::uint64_t ranges = (size + range_size - 1) / range_size;
  return static_cast<std::size_t>(std::max<std::uint64_t>(ranges, 1));
}

}  // namespace

std::size_t SegmentReader::read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  if (phase_ == Phase::Held) return read_held(buffer, size);
  return read_positional(buffer, size);
}

std::size_t SegmentReader::read_file(char* buffer, std::size_t size) {
  const std::size_t n = file_->read_at(at_, buffer, size);
  if (n == 0 && size > 0 && at_ < file_->size()) throw shrank_failure(file_->size(), at_);
  return n;
}

std::size_t SegmentReader::read_positional(char* buffer, std::size_t size) {
  if (phase_ == Phase::FindStart) {
    // The range's first line starts after the first line feed from the
    // byte before the range on; a line feed in the range's last byte or
    // later starts no line in it. The line feed is looked for with reads
    // that grow from a probe, as past the range, so that the reading of the
    // range proper starts at its first line rather than moving a whole
    // block into place.
    while (at_ + 1 < end_) {
      const std::uint64_t left = end_ - 1 - at_;
      const std::size_t n = read_file(
          buffer, static_cast<std::size_t>(std::min<std::uint64_t>(std::min(size, probe_), left)));
      probe_ = std::min(size, probe_ * 2);
      if (n == 0) break;
      if (const void* newline = std::memchr(buffer, '\n', n)) {
        const auto skip = static_cast<std::size_t>(static_cast<const char*>(newline) - buffer) + 1;
        at_ += skip;
        phase_ = Phase::Inside;
        probe_ = k_first_probe;
        const std::size_t kept = n - skip;
        if (kept == 0) break;
        // The bytes after the line feed are the segment's first; they lie
        // before the range's last byte.
        std::memmove(buffer, buffer + skip, kept);
        at_ += kept;
        return kept;
      }
      at_ += n;
    }
    if (phase_ == Phase::FindStart) {
      phase_ = Phase::Done;
      return 0;
    }
  }
  if (phase_ == Phase::Inside) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - at_));
    const std::size_t n = read_file(buffer, want);
    if (n == 0) {
      phase_ = Phase::Done;
      return 0;
    }
    at_ += n;
    if (at_ == end_) phase_ = buffer[n - 1] == '\n' ? Phase::Done : Phase::FinishLine;
    return n;
  }
  if (phase_ == Phase::FinishLine) {
    const std::size_t n = read_file(buffer, std::min(size, probe_));
    probe_ = std::min(size, probe_ * 2);
    if (n == 0) {
      phase_ = Phase::Done;
      return 0;
    }
    if (const void* newline = std::memchr(buffer, '\n', n)) {
      phase_ = Phase::Done;
      return static_cast<std::size_t>(static_cast<const char*>(newline) - buffer) + 1;
    }
    at_ += n;
    return n;
  }
  return 0;
}

std::size_t SegmentReader::read_held(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, held_size_ - held_taken_);
  if (n == 0) {
    phase_ = Phase::Done;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return 0;
  }
  std::memcpy(buffer, held_.data() + held_taken_, n);
  held_taken_ += n;
  return n;
}

TextSegments::TextSegments(ByteSource& text, std::size_t range_size, std::size_t block_size)
    : text_(text),
      file_(text.positional()),
      range_size_(std::max<std::size_t>(range_size, 1)),
      block_size_(std::max<std::size_t>(block_size, k_piece_length)),
      count_(file_ != nullptr ? ranges_of(file_->size(), range_size_) : k_count_unknown) {
  // What a block leaves over is never longer than a block.
  if (file_ == nullptr) carry_.reserve(block_size_);
}

void TextSegments::prepare(SegmentReader& reader) const {
  if (file_ == nullptr) reader.held_.resize(block_size_);
}

bool TextSegments::next(SegmentReader& reader, std::size_t& index) {
  return file_ != nullptr ? next_range(reader, index) : next_block(reader, index);
}

bool TextSegments::next_range(SegmentReader& reader, std::size_t& index) {
  const std::size_t k = next_index_.fetch_add(1, std::memory_order_relaxed);
  const std::size_t ranges = count();
  if (k >= ranges) return false;
  const std::uint64_t begin = static_cast<std::uint64_t>(k) * range_size_;
  reader.file_ = file_;
  // The last range takes whatever the file holds past its size when opened.
  reader.end_ = k + 1 == ranges ? k_no_end : begin + range_size_;
  reader.at_ = k == 0 ? 0 : begin - 1;
  reader.phase_ = k == 0 ? SegmentReader::Phase::Inside : SegmentReader::Phase::FindStart;
  reader.probe_ = k_first_probe;
  reader.failure_ = nullptr;
  index = k;
  return true;
}

bool TextSegments::next_block(SegmentReader& reader, std::size_t& index) {
  std::lock_guard<std::mutex> lock(stream_mutex_);
  if (stream_done_) return false;
  std::vector<char>& block = reader.held_;
  block.resize(block_size_);
  std::size_t filled = carry_.size();
  std::copy(carry_.begin(), carry_.end(), block.begin());
  carry_.clear();
  reader.failure_ = nullptr;

  bool ended = false;
  std::size_t cut = 0;
  for (;;) {
    try {
      while (!ended && filled < block.size()) {
        std::size_t n = text_.read(block.data() + filled, block.size() - filled);
        stream_bytes_.fetch_add(n, std::memory_order_relaxed);
        if (n == 0) {
          ended = true;
        } else if (const void* mark = std::memchr(block.data() + filled, '\x1A', n)) {
          // The 0x1A goes with the segment, whose reader ends the text there;
          // nothing after it is read.
          n = static_cast<std::size_t>(static_cast<const char*>(mark) - (block.data() + filled)) +
              1;
          ended = true;
        }
        filled += n;
      }
    } catch (...) {
      // The bytes read so far are handed out, then the failure.
      reader.failure_ = std::current_exception();
      ended = true;
    }
    if (ended) {
      cut = filled;
      break;
    }
    const std::size_t newline = std::string_view(block.data(), filled).rfind('\n');
    if (newline != std::string_view::npos) {
      cut = newline + 1;
      break;
    }
    // Inside a line longer than the block, which begins where a piece
    // begins: carriage returns do not count, so they go, and the block is
    // cut after its last whole piece. With fewer than 80 other bytes in
    // it, the block is read on.
    filled = static_cast<std::size_t>(std::remove(block.data(), block.data() + filled, '\r') -
                                      block.data());
    cut = filled - filled % k_piece_length;
    if (cut > 0) break;
  }
  carry_.assign(block.data() + cut, block.data() + filled);
  reader.held_size_ = cut;
  reader.held_taken_ = 0;
  reader.phase_ = SegmentReader::Phase::Held;
  index = next_index_.fetch_add(1, std::memory_order_relaxed);
  if (ended) {
    stream_done_ = true;
    count_.store(index + 1, std::memory_order_release);
  }
  return true;
}

}  // namespace tavrin
