/*
 * Shows a progress line from a thread of its own while logs are read. watch and unwatch set the
 * source at hand, and draw_loop polls its byte count and draws the text made by progress_text.
 * Both sides hold mutex_ for the fields they share. The destructor joins the thread before it
 * clears the line, so nothing is drawn afterwards.
 */
#include "driver/progress.h"

#include <algorithm>
#include <cstdio>

namespace tavrin {

namespace {

constexpr std::size_t k_name_limit = 32;

// The last `limit` characters of `name`, counted as UTF-8 sequences, with
// "..." in front when it was longer; control bytes as '?'.
std::string shown_name(std::string_view name) {
  std::size_t characters = 0;
  std::size_t from = name.size();
  while (from > 0) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the start of a character, so the cut
    // never splits one.
    std::size_t at = from - 1;
    while (at > 0 && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) --at;
    // Reached with a further character still in front, which leaves from above 0 and brings the
    // "...". A name of 40 ASCII characters stops at from = 8; one of exactly 32 is shown whole.
    if (characters == k_name_limit) break;
    ++characters;
    from = at;
  }
  std::string shown = from > 0 ? "..." : "";
  for (const char c : name.substr(from)) {
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return shown;
}

}  // namespace

std::string byte_amount(double bytes) {
  constexpr const char* k_units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
  std::size_t unit = 0;
  // 1536 bytes become 1.5 KiB. The last unit is never left, so larger amounts stay in PiB.
  while (bytes >= 1024.0 && unit + 1 < std::size(k_units)) {
    bytes /= 1024.0;
    ++unit;
  }
  char text[32];
  if (unit == 0) {
    std::snprintf(text, sizeof text, "%.0f B", bytes);
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", bytes, k_units[unit]);
  }
  return text;
}

std::string progress_text(std::string_view name, std::uint64_t bytes, std::uint64_t size,
                          double seconds, SeriesPlace place) {
  // Where segments of a file meet a few bytes are read twice.
  if (size > 0 && bytes > size) bytes = size;
  std::string text = "tavrin: reading " + shown_name(name);
  if (place.logs > 0) {
    text += " (log " + std::to_string(place.log) + " of " + std::to_string(place.logs) + ")";
  }
  text += ": " + byte_amount(static_cast<double>(bytes));
  if (size > 0) {
    // The division rounds down: 999 of 1000 bytes show as 99%, and 100% needs the whole size.
    text += " of " + byte_amount(static_cast<double>(size)) + " (" +
            std::to_string(bytes * 100 / size) + "%)";
  }
  if (place.logs > 0) return text;
  const double rate = seconds > 0.001 ? static_cast<double>(bytes) / seconds : 0.0;
  text += ", " + byte_amount(rate) + "/s";
  return text;
}

Progress::Progress(Sink& err, std::chrono::milliseconds delay, std::chrono::milliseconds interval)
    : err_(err), shown_from_(Clock::now() + delay), interval_(interval) {
  // Started in the body, when the members that draw_loop uses are all initialised.
  drawer_ = std::thread([this] { draw_loop(); });
}

Progress::~Progress() {
  {
    // Set under the lock, so the change cannot fall between the drawer's check and its wait and be
    // missed. The lock is released before the join, as the drawer needs it to wake and leave.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  drawer_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  clear();
}

void Progress::watch(std::string name, const CountingSource& source, SeriesPlace place) {
  std::lock_guard<std::mutex> lock(mutex_);
  name_ = std::move(name);
  place_ = place;
  source_ = &source;
  const PositionalSource* positional = source.positional();
  size_ = positional != nullptr ? positional->size() : 0;
  watched_since_ = Clock::now();
}

void Progress::unwatch() {
  // The drawer reads the source only under this lock, so once unwatch returns the source may be
  // destroyed.
  std::lock_guard<std::mutex> lock(mutex_);
  source_ = nullptr;
}

void Progress::draw_loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A run that ends before shown_from_ draws nothing.
  if (wake_.wait_until(lock, shown_from_, [this] { return stopping_; })) return;
  while (!stopping_) {
    if (source_ != nullptr) {
      const std::chrono::duration<double> seconds = Clock::now() - watched_since_;
      draw(progress_text(name_, source_->bytes(), size_, seconds.count(), place_));
    }
    wake_.wait_for(lock, interval_, [this] { return stopping_; });
  }
}

void Progress::draw(const std::string& text) {
  std::string line = "\r" + text;
  // Blanks cover what is left of a longer line: 35 bytes after a width of 40 get 5 blanks.
  if (text.size() < width_) line.append(width_ - text.size(), ' ');
  width_ = std::max(width_, text.size());
  err_.write(line);
  err_.flush();
}

void Progress::clear() {
  if (width_ == 0) return;
  err_.write("\r" + std::string(width_, ' ') + "\r");
  err_.flush();
  width_ = 0;
}

}  // namespace tavrin
