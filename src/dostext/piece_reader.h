// Reading DOS text in pieces, the way both the log reader and the
// configuration reader see their files.
//
// Carriage returns are dropped wherever they stand, a 0x1A byte ends the
// text, and lines arrive in pieces of at most 80 characters, the line feed
// counting as one of them: a longer line yields further pieces. Every other
// byte, NUL included, is an ordinary character.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dostext/scan_kernels.h"
#include "os/byte_source.h"

namespace tavrin {

inline constexpr std::size_t k_piece_length = 80;
inline constexpr std::size_t k_default_block_size = 64 * 1024;  // small enough to stay in cache

// The marked positions of one piece: bit i of the 80 is position i.
struct PieceMarks {
  std::uint64_t low = 0;  // positions 0 to 63
  std::uint64_t high = 0;  // positions 64 to 79
  bool any() const { return (low | high) != 0; }
};

// Reads the text block by block and finds its line feeds, and the marks a
// reader asked for, for a whole block at once; handing out a piece is then
// a matter of a few bit operations.
class PieceReader {
 public:
  // `block_size` is how many bytes each read asks the source for.
  explicit PieceReader(ByteSource& source, std::size_t block_size = k_default_block_size,
                       const MarkSet* mark_set = nullptr);

  // The next piece, or false at the end of the text. The view stays valid
  // until the next call.
  bool next(std::string_view& piece);
  // The same, with the marks of the piece (none without a MarkSet).
  bool next(std::string_view& piece, PieceMarks& marks) {
    // The common case, inline: a line feed among the next 80 bytes. Line
    // feeds past the text are never set, so one found lies within it.
    const PieceMarks newlines = window_at(newline_bits_.data());
    std::size_t length;
    if (newlines.low != 0) {
      length = static_cast<std::size_t>(std::countr_zero(newlines.low)) + 1;
    } else if ((newlines.high & 0xFFFF) != 0) {
      length = 64 + static_cast<std::size_t>(std::countr_zero(newlines.high)) + 1;
    } else {
      return next_slow(piece, marks);
    }
    take(length, piece, marks);
    return true;
  }

  // Reads to the end of the text and returns how many pieces it holds,
  // calling `handle(piece, marks, number)` for every piece with marks, where
  // `number` counts the pieces from 1. The same pieces as next() gives, in a
  // loop that keeps its place in registers. `handle` is called through a
  // copy, so it keeps its state through pointers or references.
  // `MinLength` is the mark set's min_length, which the caller knows at
  // compile time, so that the loop tests each piece's length against a
  // constant; std::logic_error when it is not.
  template <std::size_t MinLength, typename Handle>
  std::int64_t for_each_marked(Handle&& handle);

  // Starts over with the source's next bytes, as a reader made afresh on
  // the source would, keeping the buffers.
  void restart();
  // Whether the text ended at a 0x1A byte rather than with the source.
  bool met_end_mark() const { return met_end_mark_; }

 private:
  bool next_slow(std::string_view& piece, PieceMarks& marks);

  // The 64 bits of `bits` from bit `at` on.
  static std::uint64_t word_at(const std::uint64_t* bits, std::size_t at) {
    const std::size_t word = at >> 6;
    const unsigned shift = at & 63;
#if defined(__SIZEOF_INT128__)
    // The two words as one number, shifted: a single double-width shift
    // where the processor has one.
    __extension__ using Pair = unsigned __int128;
    return static_cast<std::uint64_t>(((static_cast<Pair>(bits[word + 1]) << 64) | bits[word]) >>
                                      shift);
#else
    // (x << 1) << (63 - shift) is x << (64 - shift), and 0 when shift is 0.
    return (bits[word] >> shift) | ((bits[word + 1] << 1) << (63 - shift));
#endif
  }

  // The 128 bits of `bits` from the first unread byte on.
  PieceMarks window_at(const std::uint64_t* bits) const {
    return {word_at(bits, begin_), word_at(bits, begin_ + 64)};
  }

  // The marks of the piece of `length` bytes at `at`: those at positions
  // from which `min_length` bytes remain.
  static PieceMarks marks_at(const std::uint64_t* bits, std::size_t at, std::size_t length,
                             std::size_t min_length) {
    PieceMarks marks;
    if (length < min_length) return marks;
    const std::size_t count = length - min_length + 1;  // at most 80
    const std::uint64_t low = word_at(bits, at);
    if (count < 64) {
      marks.low = low & ((std::uint64_t{1} << count) - 1);
    } else {
      marks.low = low;
      marks.high = word_at(bits, at + 64) & ((std::uint64_t{1} << (count - 64)) - 1);
    }
    return marks;
  }

  std::size_t min_length() const { return min_length_; }

  // Sets the last bit of a word for its lifetime.
  class Sentinel {
   public:
    explicit Sentinel(std::uint64_t& word) : word_(word) { word_ |= k_bit; }
    ~Sentinel() { word_ &= ~k_bit; }
    Sentinel(const Sentinel&) = delete;
    Sentinel& operator=(const Sentinel&) = delete;

   private:
    static constexpr std::uint64_t k_bit = std::uint64_t{1} << 63;
    std::uint64_t& word_;
  };

  // Hands out the next `length` bytes as a piece, with their marks.
  void take(std::size_t length, std::string_view& piece, PieceMarks& marks) {
    piece = std::string_view(buffer_.data() + begin_, length);
    marks = marks_at(mark_bits_.data(), begin_, length, min_length());
    begin_ += length;
  }

  // Reads another block behind the unread bytes; false when the source is done.
  bool fill();
  // Finds the line feeds and the marks of the whole buffer.
  void scan_buffer();
  // Clears the bits of the bytes past the text, which are stale.
  void clear_past_text();

  ByteSource& source_;
  std::size_t block_size_;
  const MarkSet* mark_set_;
  std::size_t min_length_;  // the mark set's min_length; without one: never reached
  std::size_t largest_pair_offset_;  // 0 without a mark set
  std::vector<char> buffer_;
  std::vector<char> spare_;  // the other half of CR removal
  std::vector<std::uint64_t> newline_bits_;  // bit i: buffer_[i] is a line feed
  std::vector<std::uint64_t> mark_bits_;  // bit i: a pair stands at i
  std::size_t begin_ = 0;  // first unread byte
  std::size_t end_ = 0;  // one past the last byte of text in the buffer
  bool at_end_ = false;  // the source is exhausted or a 0x1A was met
  bool met_end_mark_ = false;
  bool met_cr_ = false;  // each block is searched for CRs first, and copied without them
};

template <std::size_t MinLength, typename Handle>
std::int64_t PieceReader::for_each_marked(Handle&& handle) {
  if (MinLength != min_length_) {
    throw std::logic_error("for_each_marked: not the mark set's min_length");
  }
  std::int64_t pieces = 0;
  std::string_view piece;
  PieceMarks marks;
  // A copy of the handler whose address nothing else knows, so that what
  // it captured can stay in registers across the stores it makes.
  std::remove_cvref_t<Handle> each = handle;
  for (;;) {
    // Pieces taken from the line-feed bits a word at a time: a line of at
    // most 80 bytes whole, a longer one 80 bytes at a time while the line
    // feed found for it stays ahead, so that no word is looked at twice.
    // What is left at the end of the buffer goes
    // through next_slow(), which reads more, and the loop starts over. The
    // place is kept in `at` and stored back only then: `handle` does not
    // touch the reader.
    const char* data = buffer_.data();
    const std::uint64_t* newline_bits = newline_bits_.data();
    const std::uint64_t* mark_bits = mark_bits_.data();
    constexpr std::size_t shortest = MinLength;
    const std::size_t end = end_;
    const std::size_t words = (end + 63) >> 6;
    std::size_t at = begin_;
    {
      std::size_t word = at >> 6;
      // A line feed of its own, the last bit of the word after next, stops
      // the search for the next line feed without a test of the word count:
      // it stands 80 bytes or more past every piece's start, like a line feed
      // of a longer line. Gone again however the loop is left, before
      // next_slow() looks at the bits.
      const Sentinel sentinel(newline_bits_[words + 1]);
      std::uint64_t newlines_ahead = newline_bits[word] & (~std::uint64_t{0} << (at & 63));
      for (;;) {
        while (newlines_ahead == 0) newlines_ahead = newline_bits[++word];
        const std::size_t newline =
            (word << 6) + static_cast<std::size_t>(std::countr_zero(newlines_ahead));
        std::size_t length = k_piece_length;
        if (newline - at < k_piece_length) {
          length = newline - at + 1;
          newlines_ahead &= newlines_ahead - 1;
        } else if (end - at < k_piece_length) {
          break;
        }
        // A line of at most 80 bytes, or the next 80 of a longer one.
        ++pieces;
        const PieceMarks found = marks_at(mark_bits, at, length, shortest);
        if (found.any()) each(std::string_view(data + at, length), found, pieces);
        at += length;
      }
    }
    begin_ = at;
    if (!next_slow(piece, marks)) return pieces;
    ++pieces;
    if (marks.any()) each(piece, marks, pieces);
  }
}

}  // namespace tavrin
