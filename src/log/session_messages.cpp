// The session accounting's rare steps, out of its loop: the errors it
// raises with their messages, the stamps it warns of, the log's first and
// last time stamps for the order of the logs, and the names cut short.
#include "log/session_accounting.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/byte_words.h"
#include "base/fatal_error.h"
#include "calendar/date_warnings.h"
#include "line_kinds/line_classifier.h"
#include "log/line_fields.h"
#include "log/log_messages.h"

namespace tavrin {

void SessionAccounting::unusual_stamp(const Event& event) {
  char text[16];
  const std::size_t length = event.name_length;
  store_word(text, event.name);
  if (event.stamp == StampReading::Unread) {
    std::memcpy(text + 8, event.stamp_rest, 8);
    throw FatalError(ErrorCode::InvalidDate, line_number_,
                     invalid_time_stamp(std::string_view(text, length)));
  }
  check_date(diagnostics_, line_number_, std::string_view(text, length));
}

void SessionAccounting::first_stamp(const EventBatch& batch, std::int64_t base) {
  const Event* event = nullptr;
  for (std::size_t i = 0; i < batch.count && event == nullptr; ++i) {
    const auto kind = static_cast<LineKind>(batch.events[i].kind);
    if (kind == LineKind::SessionStarted || kind == LineKind::SessionComplete) {
      event = &batch.events[i];
    }
  }
  if (event == nullptr) return;
  first_stamp_taken_ = true;
  SessionState::LogStamps& stamps = state_.log_stamps;
  stamps.first_line = base + event->line;
  stamps.log = log_index_;
  stamps.first_read = event->stamp != StampReading::Unread;
  if (stamps.first_read) stamps.first = event->time;
}

void SessionAccounting::last_stamp(const EventBatch& batch) {
  for (std::size_t i = batch.count; i-- > 0;) {
    const Event& event = batch.events[i];
    const auto kind = static_cast<LineKind>(event.kind);
    if ((kind == LineKind::SessionStarted || kind == LineKind::SessionComplete) &&
        event.stamp != StampReading::Unread) {
      state_.log_stamps.last_read = true;
      state_.log_stamps.last = event.time;
      return;
    }
  }
}

// The first of the batch's events whose name is cut short from event
// `from` on, or the end of their list.
const std::uint16_t* SessionAccounting::first_cut_from(const EventBatch& batch, std::size_t from) {
  return std::lower_bound(batch.cuts.data(), batch.cuts.data() + batch.cut_count, from);
}

void SessionAccounting::names_cut(const EventBatch& batch, const Event& event,
                                  std::uint64_t times) {
  char counted[8];
  store_word(counted, event.name);
  note_names_cut(
      diagnostics_, line_number_, times,
      name_field_written(std::string_view(batch.first_cut_text.data(), batch.first_cut_length)),
      std::string_view(counted, event.name_length));
}

std::string SessionAccounting::out_of_order(Timestamp t) const {
  const SessionState::LogStamps& stamps = state_.log_stamps;
  if (line_number_ != stamps.first_line) return {};
  const SessionState::LogStamps& earlier = state_.earlier_stamps;
  if (earlier.last_read && stamps.first_read && t < earlier.last) {
    return logs_out_of_order_cause(state_.log_paths[earlier.log], earlier.last);
  }
  // The first log, with others to come: a newer one may have been put first.
  if (log_index_ == 0 && state_.logs_in_run > 1) return logs_maybe_newest_first();
  return {};
}

Step SessionAccounting::second_start(Timestamp t) {
  throw FatalError(ErrorCode::MissingSessionEnd, line_number_, open_session() + out_of_order(t));
}

// Where the open session started, and its node, for the message of a
// second start.
std::string SessionAccounting::open_session() const {
  const bool other_log = state_.session_start_log + 1 < state_.log_paths.size();
  const NodeRecord& node = table_[static_cast<std::size_t>(state_.current_node)];
  return second_session_start(
      state_.session_start_line,
      other_log ? std::string_view(state_.log_paths[state_.session_start_log]) : std::string_view(),
      state_.packet_in_session ? std::string_view(node.name) : std::string_view());
}

Step SessionAccounting::end_before_start(SkipCause ended_in_skip, Timestamp t) {
  if (ended_in_skip == SkipCause::None) {
    throw FatalError(ErrorCode::SessionEndBeforeStart, line_number_,
                     session_end_before_start() + out_of_order(t));
  }
  throw FatalError(ErrorCode::SessionEndBeforeStart, line_number_,
                   end_after_uncounted_session(ended_in_skip == SkipCause::OutOfRange));
}

}  // namespace tavrin
