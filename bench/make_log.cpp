// make_log: writes a large, plausible relay log for the benchmark.
//
//   make_log SIZE NODES lf|crlf|nolf|long SEED OUTPUT
//
// SIZE is the number of bytes of text before line ends are widened: the
// generator stops after the first block that reaches it, so an LF log and a
// CR LF log made with the same seed hold the same lines, the CR LF one longer
// by one byte a line. SIZE takes a K, M or G suffix (powers of 1024).
//
// The other two endings make logs of long lines that read as the LF log of
// the same seed does, for timing a reader on them: with nolf every line is
// padded with blanks to 80 characters and there is no line feed at all, so
// that every 80 bytes are one piece; with long every line is padded to 80
// characters and followed by 20 to 99 dots before its line feed, a second
// piece that counts for nothing. For these two, SIZE counts the bytes as
// written.
// NODES (1 to 200) distinct node names take part, each at least once when the
// log is long enough for a session apiece.
//
// The log is a run of blocks: sessions of 5 to 15 lines with a node (started,
// packets received, conference and duplicate counts, a packet created and
// sent, chatter, completed), separated by rules and blank lines, with export
// runs, import runs and chatter between them. Sessions never nest and their
// time stamps rise through the years 90 to 99, each completing no earlier
// than it starts (a minute or more later unless the log holds more sessions
// than the ten years have minutes to spread them over), so the log reads
// through to a report. Every line is shorter than 80 characters, before the
// padding of nolf and long.

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, fast and good enough to vary a log.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high].
  std::uint32_t between(std::uint32_t low, std::uint32_t high) {
    return low + static_cast<std::uint32_t>(next() % (high - low + 1));
  }
  bool chance(std::uint32_t percent) { return next() % 100 < percent; }

 private:
  std::uint64_t state_;
};

// Month, day and year of every day from 01/01/90 to 12/31/99.
struct Day {
  char text[8];  // "MM/DD/YY"
};

std::vector<Day> make_calendar() {
  static constexpr int k_month_length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<Day> days;
  for (int year = 90; year <= 99; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int length = k_month_length[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
      for (int day = 1; day <= length; ++day) {
        Day d{};
        const char text[9] = {
            static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10), '/',
            static_cast<char>('0' + day / 10),   static_cast<char>('0' + day % 10),   '/',
            static_cast<char>('0' + year / 10),  static_cast<char>('0' + year % 10),  '\0'};
        std::memcpy(d.text, text, 8);
        days.push_back(d);
      }
    }
  }
  return days;
}

// Distinct names of letters and digits, 3 to 8 characters.
std::vector<std::string> make_names(std::size_t count, Random& random) {
  static constexpr std::string_view k_stems[] = {
      "ALPHA",  "BETA",   "CEDAR",   "DUNMORE", "EASTSIDE", "FALCON", "GRANITE", "HARBOR",
      "IRON",   "JUNCTN", "KESTREL", "LAKE",    "MAPLE",    "NORTH",  "OAK",     "PINE",
      "QUARRY", "RIVER",  "SUMMIT",  "TIMBER",  "UPLAND",   "VALLEY", "WEST",    "YARROW"};
  std::set<std::string> seen;
  std::vector<std::string> names;
  while (names.size() < count) {
    std::string name(k_stems[random.next() % std::size(k_stems)]);
    const auto digits = random.between(0, 3);
    for (std::uint32_t k = 0; k < digits; ++k)
      name += static_cast<char>('0' + random.between(0, 9));
    if (name.size() > 8) name.resize(8);
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

enum class Ending { Lf, CrLf, NoLf, Long };

class LogWriter {
 public:
  LogWriter(int fd, Ending ending) : fd_(fd), ending_(ending) { buffer_.reserve(k_flush_at + 256); }

  void text(std::string_view s) { buffer_.append(s); }
  void character(char c) { buffer_.push_back(c); }
  void number(std::uint64_t value) {
    char digits[20];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0) buffer_.push_back(digits[--n]);
  }
  // `value` in `width` digits with leading zeros.
  void padded(std::uint64_t value, int width) {
    for (int k = width - 1; k >= 0; --k) {
      std::uint64_t scale = 1;
      for (int j = 0; j < k; ++j) scale *= 10;
      buffer_.push_back(static_cast<char>('0' + (value / scale) % 10));
    }
  }
  // `s` left-aligned in `width` columns.
  void field(std::string_view s, std::size_t width) {
    buffer_.append(s);
    if (s.size() < width) buffer_.append(width - s.size(), ' ');
  }
  void end_line() {
    const std::size_t length = buffer_.size() - line_start_;
    switch (ending_) {
      case Ending::Lf:
      case Ending::CrLf:
        content_bytes_ += length + 1;
        if (ending_ == Ending::CrLf) buffer_.push_back('\r');
        buffer_.push_back('\n');
        break;
      case Ending::NoLf:
      case Ending::Long:
        buffer_.append(k_piece - length, ' ');
        if (ending_ == Ending::Long) {
          // 20 to 99 dots, varied without touching the generator's numbers
          // so that the lines stay those of the LF log.
          buffer_.append(20 + (lines_ * 37) % 80, '.');
          buffer_.push_back('\n');
        }
        content_bytes_ += buffer_.size() - line_start_;
        break;
    }
    ++lines_;
    if (buffer_.size() >= k_flush_at) flush();
    line_start_ = buffer_.size();
  }
  void flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        std::perror("make_log: write");
        std::exit(1);
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
    line_start_ = 0;
  }
  std::uint64_t content_bytes() const { return content_bytes_; }
  std::uint64_t lines() const { return lines_; }

 private:
  static constexpr std::size_t k_flush_at = std::size_t{8} << 20;
  static constexpr std::size_t k_piece = 80;
  int fd_;
  Ending ending_;
  std::string buffer_;
  std::size_t line_start_ = 0;
  std::uint64_t content_bytes_ = 0;  // bytes so far, every LF or CR LF line end counted as one
  std::uint64_t lines_ = 0;
};

constexpr std::uint64_t k_minutes_in_span = 3652ULL * 1440;  // 01/01/90 00:00 to 12/31/99 24:00

class Generator {
 public:
  Generator(LogWriter& out, Random& random, std::vector<std::string> names, std::uint64_t size)
      : out_(out), random_(random), names_(std::move(names)), calendar_(make_calendar()) {
    // Spread the expected sessions over the ten years: there is one session
    // for about every 750 bytes of log.
    const std::uint64_t sessions = std::max<std::uint64_t>(size / 720, 1);
    step_ = std::max<std::uint64_t>((k_minutes_in_span << 16) / sessions, 1);
  }

  void block() {
    const auto roll = random_.between(0, 99);
    if (roll < 80) {
      session();
    } else if (roll < 87) {
      export_run();
    } else if (roll < 93) {
      import_run();
    } else {
      chatter_block();
    }
  }

 private:
  // The slot of the next session, in 1/65536 minutes: a session starts and
  // completes within its slot, so sessions rise and never overlap.
  std::uint64_t next_slot(std::uint64_t& end) {
    const std::uint64_t begin = clock_;
    clock_ += step_;
    end = clock_;
    return begin;
  }

  void stamp(std::uint64_t minute) {
    minute = std::min(minute, k_minutes_in_span - 1);
    out_.text(std::string_view(calendar_[minute / 1440].text, 8));
    out_.text("  ");
    out_.padded(minute % 1440 / 60, 2);
    out_.character(':');
    out_.padded(minute % 60, 2);
    out_.text("  ");
  }

  std::uint64_t now() const { return std::min(clock_ >> 16, k_minutes_in_span - 1); }

  void rule() {
    out_.text("************************************************************");
    out_.end_line();
  }

  void blank() { out_.end_line(); }

  const std::string& pick_node() {
    // The first sessions visit every node once, in order, so that all of
    // them appear; after that the choice is uniform.
    if (visited_ < names_.size()) return names_[visited_++];
    return names_[random_.next() % names_.size()];
  }

  void session() {
    std::uint64_t slot_end = 0;
    const std::uint64_t slot_begin = next_slot(slot_end);
    std::uint64_t start = slot_begin >> 16;
    const std::uint64_t last = slot_end >> 16;  // the next session starts no earlier
    std::uint64_t complete = start;
    if (last > start) {
      // Idle time before and after the call; most calls are short.
      start += random_.next() % ((last - start) / 2 + 1);
      complete = start + 1 + random_.next() % (last - start);
    }
    start = std::min(start, k_minutes_in_span - 1);
    complete = std::min(complete, k_minutes_in_span - 1);

    const std::string& node = pick_node();
    const std::uint32_t baud[] = {1200, 2400, 9600, 14400};
    rule();
    stamp(start);
    out_.text("Session Started with ");
    out_.text(node);
    out_.text(" at ");
    out_.number(baud[random_.next() % 4]);
    out_.text(" baud");
    static constexpr std::string_view k_links[] = {", ARQ/V42bis", ", ARQ/MNP5",
                                                   ", no error control", ", ARQ/V42"};
    out_.text(k_links[random_.next() % std::size(k_links)]);
    out_.end_line();

    // Inner lines: 3 to 13, so 5 to 15 with the start and the completion.
    const std::uint32_t inner = random_.between(3, 13);
    const std::uint32_t packets = random_.chance(15) ? 2 : 1;
    std::uint32_t written = 0;
    auto inner_stamp = [&]() { stamp(start + (complete - start) * written / inner); };

    for (std::uint32_t p = 0; p < packets; ++p) {
      inner_stamp();
      out_.text("RX #");
      out_.padded(++packet_number_ % 100000, 5);
      out_.character(' ');
      out_.field(node, 8);
      out_.text(" Packet Received from     : ");
      out_.number(random_.between(200, 99999));
      out_.end_line();
      ++written;
    }
    const bool created = written < inner;
    if (created) ++written;
    const bool sent = written < inner;
    if (sent) ++written;
    const bool zip = written < inner;
    if (zip) ++written;
    while (written < inner) {
      inner_stamp();
      const auto roll = random_.between(0, 99);
      if (roll < 55) {
        out_.text("   ");
        out_.number(random_.between(1, 120));
        out_.text(" messages received in conf ");
        conference();
      } else if (roll < 70) {
        out_.text("   ");
        out_.number(random_.between(1, 9));
        out_.text(" duplicate messages found in conf ");
        conference();
      } else if (roll < 78) {
        out_.text("   ");
        out_.number(random_.between(1, 5));
        out_.text(" finger print violations found in conference ");
        out_.number(random_.between(1, 40));
      } else {
        chatter_text();
      }
      out_.end_line();
      ++written;
    }
    if (created) {
      stamp(complete);
      out_.text("TX ");
      out_.text(node);
      out_.text(".QWK Packet Successfully Created (");
      out_.number(random_.between(1000, 250000));
      out_.text(" bytes)");
      out_.end_line();
    }
    if (zip) {
      stamp(complete);
      out_.text(node);
      out_.text(".ZIP sent to ");
      out_.text(node);
      out_.end_line();
    }
    if (sent) {
      stamp(complete);
      out_.text("TX ");
      out_.text(node);
      out_.text(".ZIP Packet Successfully Sent (");
      out_.number(random_.between(1000, 150000));
      out_.text(" bytes)");
      out_.end_line();
    }
    stamp(complete);
    out_.text("Session Complete");
    out_.end_line();
    blank();
  }

  void export_run() {
    const std::uint64_t t = now();
    rule();
    stamp(t);
    out_.text("Regional Hub Export Run started");
    out_.end_line();
    const std::uint32_t count = random_.between(2, 10);
    for (std::uint32_t k = 0; k < count; ++k) {
      stamp(t);
      out_.text("Packet Prepared (");
      out_.text(names_[random_.next() % names_.size()]);
      out_.text(".QWK)");
      out_.end_line();
    }
    stamp(t);
    out_.text("Regional Hub Export Done");
    out_.end_line();
    rule();
    blank();
  }

  void import_run() {
    const std::uint64_t t = now();
    rule();
    stamp(t);
    out_.text("Regional Hub Import Run started");
    out_.end_line();
    const std::uint32_t count = random_.between(1, 6);
    for (std::uint32_t k = 0; k < count; ++k) {
      stamp(t);
      out_.text(names_[random_.next() % names_.size()]);
      out_.text(".REP Packet Received : ");
      out_.number(random_.between(200, 60000));
      out_.end_line();
    }
    stamp(t);
    out_.text("Regional Hub Import Done");
    out_.end_line();
    rule();
    blank();
  }

  // A conference number and its name.
  void conference() {
    static constexpr std::string_view k_conferences[] = {
        "General",  "Sysops",  "Astronomy", "Ham Radio", "Genealogy", "Programming",
        "For Sale", "Weather", "Chess",     "Gardening", "Medical",   "Fishing",
    };
    const auto number = random_.between(1, 40);
    out_.number(number);
    out_.text(" (");
    out_.text(k_conferences[number % std::size(k_conferences)]);
    out_.character(')');
  }

  void chatter_text() {
    static constexpr std::string_view k_chatter[] = {
        "Carrier detected, negotiating protocol",  "Transfer rate 1650 cps, 0 errors",
        "Waiting for caller to answer the prompt", "Disk space check passed, 41 MB free",
        "Mail door closed by remote operator",     "Line noise, block resent",
        "Archive verified, CRC matches",           "Remote operator paged the hub",
    };
    out_.text(k_chatter[random_.next() % std::size(k_chatter)]);
  }

  void chatter_block() {
    const std::uint32_t count = random_.between(1, 4);
    for (std::uint32_t k = 0; k < count; ++k) {
      stamp(now());
      chatter_text();
      out_.end_line();
    }
    blank();
  }

  LogWriter& out_;
  Random& random_;
  std::vector<std::string> names_;
  std::vector<Day> calendar_;
  std::uint64_t clock_ = 0;  // start of the next session's slot, in 1/65536 minutes
  std::uint64_t step_ = 1;  // slot length, in 1/65536 minutes
  std::size_t visited_ = 0;
  std::uint64_t packet_number_ = 0;
};

bool parse_size(const char* text, std::uint64_t& size) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text) return false;
  std::uint64_t scale = 1;
  if (*end == 'K' || *end == 'k') scale = 1ULL << 10;
  if (*end == 'M' || *end == 'm') scale = 1ULL << 20;
  if (*end == 'G' || *end == 'g') scale = 1ULL << 30;
  if (scale != 1) ++end;
  if (*end != '\0') return false;
  size = value * scale;
  return true;
}

int usage() {
  std::fputs(
      "usage: make_log SIZE NODES lf|crlf|nolf|long SEED OUTPUT\n"
      "  SIZE   bytes of text, with an optional K, M or G suffix\n"
      "  NODES  distinct node names, 1 to 200\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return usage();
  std::uint64_t size = 0;
  std::uint64_t nodes = 0;
  std::uint64_t seed = 0;
  if (!parse_size(argv[1], size) || size == 0) return usage();
  if (!parse_size(argv[2], nodes) || nodes < 1 || nodes > 200) return usage();
  const std::string_view ending_name = argv[3];
  Ending ending = Ending::Lf;
  if (ending_name == "crlf") {
    ending = Ending::CrLf;
  } else if (ending_name == "nolf") {
    ending = Ending::NoLf;
  } else if (ending_name == "long") {
    ending = Ending::Long;
  } else if (ending_name != "lf") {
    return usage();
  }
  if (!parse_size(argv[4], seed)) return usage();

  const int fd = ::open(argv[5], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(argv[5]);
    return 1;
  }
  Random random(seed);
  LogWriter out(fd, ending);
  Generator generator(out, random, make_names(nodes, random), size);
  while (out.content_bytes() < size) generator.block();
  out.flush();
  if (::close(fd) != 0) {
    std::perror(argv[5]);
    return 1;
  }
  std::fprintf(stderr, "make_log: %s: %llu lines, %llu bytes of text\n", argv[5],
               static_cast<unsigned long long>(out.lines()),
               static_cast<unsigned long long>(out.content_bytes()));
  return 0;
}
