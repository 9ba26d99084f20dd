// A text cut into segments that several threads read at once.
//
// Every segment begins where a piece begins, so a PieceReader run over each
// segment on its own hands out exactly the pieces that one reader of the
// whole text hands out there, and the segments in order give all of them.
//
// A text that can be read at any offset (a regular file) is cut into ranges
// of a fixed size, which are read at once with positional reads. A range's
// segment runs from the first line that starts in the range to the end of
// the line in which the range ends, read past the range as far as that line
// goes; the line under way where a range begins is the previous range's.
// A range in which no line starts has an empty segment.
//
// Any other text (a pipe, a terminal) is read front to back, a block at a
// time and by one thread at a time. A block is cut after its last line feed
// and the rest goes to the front of the next block; a block inside a line
// longer than itself is cut after the line's last whole 80-byte piece.
// Reading stops at a 0x1A byte, which ends the text.
//
// A text read at any offset that ends before the size it had when opened
// has shrunk while it was read: a segment that meets that end fails there
// with a ReadFailure, after its bytes before it. One that has grown is read
// to the end it has when the last range gets there.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "os/byte_source.h"

namespace tavrin {

inline constexpr std::size_t k_default_range_size = 1024 * 1024;
inline constexpr std::size_t k_default_stream_block = 256 * 1024;

// One thread's reader of one segment after another; TextSegments::next()
// points it at the next. As a ByteSource it delivers the segment's bytes
// and then reports the end of the data.
class SegmentReader : public ByteSource {
 public:
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  friend class TextSegments;

  enum class Phase {
    FindStart,  // looking for the line feed before the range's first line
    Inside,  // reading the range
    FinishLine,  // reading on to the end of the line the range ends in
    Held,  // handing out the bytes of `held_`
    Done,
  };

  std::size_t read_positional(char* buffer, std::size_t size);
  // The file's bytes at `at_`, as read_at gives them; none where the file
  // ends, which before its size when opened is a ReadFailure.
  std::size_t read_file(char* buffer, std::size_t size);
  std::size_t read_held(char* buffer, std::size_t size);

  Phase phase_ = Phase::Done;
  // A range of a text read at any offset.
  const PositionalSource* file_ = nullptr;
  std::uint64_t end_ = 0;  // one past the range's last byte
  std::uint64_t at_ = 0;  // the next byte to read
  std::size_t probe_ = 0;  // bytes asked for by the next read past the range
  // A block of a text read front to back.
  std::vector<char> held_;  // the segment's bytes
  std::size_t held_size_ = 0;
  std::size_t held_taken_ = 0;  // bytes of `held_` delivered
  std::exception_ptr failure_;  // what stopped the reading, raised after the bytes
};

class TextSegments {
 public:
  // `text` is read with positional reads in ranges of `range_size` bytes
  // when it can be, else front to back in blocks of `block_size` bytes.
  TextSegments(ByteSource& text, std::size_t range_size, std::size_t block_size);

  // Points `reader` at the next segment and sets `index` to its place,
  // counted from 0 in the order of the text. False when there is none left.
  // Safe to call from several threads at once; for a text read front to
  // back, the block is read here, one caller at a time.
  bool next(SegmentReader& reader, std::size_t& index);

  // Makes `reader` ready for next(), so that next() needs no more memory
  // for it. Throws std::bad_alloc when the memory is not there.
  void prepare(SegmentReader& reader) const;

  static constexpr std::size_t k_count_unknown = static_cast<std::size_t>(-1);

  // The number of segments once it is known: from the start for a text
  // read at any offset, else once its end has been read. Before then,
  // k_count_unknown.
  std::size_t count() const { return count_.load(std::memory_order_acquire); }

  // Bytes read front to back so far (0 for a text read at any offset).
  std::uint64_t stream_bytes() const { return stream_bytes_.load(std::memory_order_relaxed); }

 private:
  bool next_range(SegmentReader& reader, std::size_t& index);
  bool next_block(SegmentReader& reader, std::size_t& index);

  ByteSource& text_;
  const PositionalSource* file_;
  std::size_t range_size_;
  std::size_t block_size_;
  std::atomic<std::size_t> count_;
  std::atomic<std::size_t> next_index_{0};
  std::atomic<std::uint64_t> stream_bytes_{0};

  std::mutex stream_mutex_;  // one block is read at a time
  std::vector<char> carry_;  // read, not yet in a segment
  bool stream_done_ = false;
};

}  // namespace tavrin
