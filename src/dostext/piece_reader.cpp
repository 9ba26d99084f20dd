#include "dostext/piece_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tavrin {

namespace {

// Room behind the text, so that the loads of the block scan (64 bytes and
// a pair's offset) stay inside the buffer.
constexpr std::size_t k_padding = 64 + k_piece_length + 16;

std::size_t bitmap_words(std::size_t bytes) { return bytes / 64 + 4; }

std::size_t largest_pair_offset(const MarkSet* set) {
  std::size_t largest = 0;
  for (std::size_t k = 0; set != nullptr && k < set->count; ++k) {
    largest = std::max<std::size_t>(largest, set->pairs[k].offset);
  }
  return largest;
}

// Clears the bits from `from` on that a piece can look at: the pieces of a
// text that ends at `end` read no further than two words past the word of
// `end`. Clearing no more keeps a fill after a short read (a pipe) cheap.
void clear_from(std::vector<std::uint64_t>& bits, std::size_t from, std::size_t end) {
  const std::size_t w = from >> 6;
  bits[w] &= (std::uint64_t{1} << (from & 63)) - 1;
  const std::size_t stop = std::min(bits.size(), (end >> 6) + 4);
  std::fill(bits.begin() + static_cast<std::ptrdiff_t>(w) + 1,
            bits.begin() + static_cast<std::ptrdiff_t>(stop), 0);
}

}  // namespace

PieceReader::PieceReader(ByteSource& source, std::size_t block_size, const MarkSet* mark_set)
    : source_(source),
      block_size_(std::max<std::size_t>(block_size, 1)),
      mark_set_(mark_set),
      min_length_(mark_set != nullptr ? mark_set->min_length : ~std::size_t{0}),
      largest_pair_offset_(largest_pair_offset(mark_set)),
      buffer_(block_size_ + k_piece_length + k_padding),
      // Made now, so that reading needs no memory that could run short.
      spare_(buffer_.size()),
      newline_bits_(bitmap_words(buffer_.size())),
      mark_bits_(bitmap_words(buffer_.size())) {}

void PieceReader::restart() {
  begin_ = 0;
  end_ = 0;
  at_end_ = false;
  met_end_mark_ = false;
  // A new text: one log of CR LF lines among many of LF lines sends only
  // itself the longer way.
  met_cr_ = false;
  // The first window looks at these words before anything is read.
  clear_from(newline_bits_, 0, 0);
  clear_from(mark_bits_, 0, 0);
}

bool PieceReader::next(std::string_view& piece) {
  PieceMarks ignored;
  return next(piece, ignored);
}

bool PieceReader::next_slow(std::string_view& piece, PieceMarks& marks) {
  for (;;) {
    const std::size_t available = end_ - begin_;
    const std::size_t window = std::min(available, k_piece_length);
    const PieceMarks newlines = window_at(newline_bits_.data());
    std::size_t length = 0;
    if (newlines.low != 0) {
      length = static_cast<std::size_t>(std::countr_zero(newlines.low)) + 1;
    } else if (newlines.high != 0) {
      length = 64 + static_cast<std::size_t>(std::countr_zero(newlines.high)) + 1;
    }
    if (length == 0 || length > window) {
      if (available >= k_piece_length || (at_end_ && available > 0)) {
        length = window;
      } else {
        if (!at_end_) fill();
        if (at_end_ && end_ == begin_) return false;
        continue;
      }
    }
    take(length, piece, marks);
    return true;
  }
}

bool PieceReader::fill() {
  // Keep the unfinished piece (fewer than 80 bytes) at the front.
  const std::size_t kept = end_ - begin_;
  std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
  begin_ = 0;
  end_ = kept;

  char* fresh = buffer_.data() + end_;
  std::size_t n = source_.read(fresh, block_size_);
  if (n == 0) {
    at_end_ = true;
    scan_buffer();
    return false;
  }
  // Text without CR so far: the scan of the block tells whether it holds a
  // CR or a 0x1A, and without either, the block has been looked at once.
  // (A stale byte behind the text can only send it the longer way.)
  if (!met_cr_) {
    if (!scan_block_checked(buffer_.data(), end_ + n, newline_bits_.data(), mark_bits_.data(),
                            mark_set_)) {
      end_ += n;
      clear_past_text();
      return true;
    }
  }
  if (const void* eof = std::memchr(fresh, '\x1A', n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(eof) - fresh);
    at_end_ = true;
    met_end_mark_ = true;
  }
  // Drop carriage returns: CR LF text is copied without them into the
  // spare buffer, which then takes the place of this one.
  if (const void* cr = std::memchr(fresh, '\r', n)) {
    met_cr_ = true;
    const auto before = static_cast<std::size_t>(static_cast<const char*>(cr) - buffer_.data());
    std::memcpy(spare_.data(), buffer_.data(), before);
    const std::size_t rest =
        copy_without_cr(buffer_.data() + before + 1, fresh + n, spare_.data() + before);
    buffer_.swap(spare_);
    end_ = before + rest;
  } else {
    end_ += n;
  }
  scan_buffer();
  return true;
}

void PieceReader::scan_buffer() {
  scan_block(buffer_.data(), end_, newline_bits_.data(), mark_bits_.data(), mark_set_);
  clear_past_text();
}

void PieceReader::clear_past_text() {
  // Bytes past the text are stale: nothing there is a line feed, and a pair
  // whose second byte lies past the text is unknown, which no piece asks
  // about since its marks end min_length before its end.
  clear_from(newline_bits_, end_, end_);
  clear_from(mark_bits_, end_ > largest_pair_offset_ ? end_ - largest_pair_offset_ : 0, end_);
}

}  // namespace tavrin
