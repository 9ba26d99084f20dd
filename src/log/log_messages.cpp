/*
 * Builds the wording of the log reader's errors and warnings from values the caller has already
 * worked out; nothing here tests whether the reported condition holds. One group of functions
 * returns finished strings or endings to append to another message. The other hands Diagnostics a
 * warning kind, a line and a lambda, so the text is put together when Diagnostics runs the lambda.
 * Those lambdas capture the parameters by reference, string views included, so they must run
 * before the function that made them returns.
 */
#include "log/log_messages.h"

#include "base/fatal_error.h"

namespace tavrin {

std::string invalid_time_stamp(std::string_view piece) {
  // A shorter piece gives what it has. Trailing blanks and line feeds are dropped so that the
  // closing quote follows the last visible character.
  std::string_view stamp = piece.substr(0, 15);
  while (!stamp.empty() && (stamp.back() == ' ' || stamp.back() == '\n')) stamp.remove_suffix(1);
  return "invalid date or time in \"" + printable(stamp) +
         "\" (MM/DD/YY at columns 0 to 7, HH:MM at columns 10 to 14)";
}

// The limit is spelled out in the text as 200 and 201, so a change to the number of nodes allowed
// has to be made here too.
std::string too_many_nodes(std::string_view name) {
  const std::string named =
      name.empty() ? "the empty name (no letter or digit at column 27)" : printable(name);
  return "more than 200 nodes: " + named +
         " is the 201st; include= or exclude= lines in a configuration file (/c), or a "
         "begindate= and enddate= range, keep nodes out of the count";
}

std::string second_session_start(std::int64_t line, std::string_view log, std::string_view node) {
  std::string where = "at line " + std::to_string(line);
  if (!log.empty()) where += " of " + printable(log);
  return "Session Started while a session is open (missing Session End line): the open session "
         "started " +
         where + (node.empty() ? ", no packet received in it yet" : ", node " + printable(node)) +
         ", and has no Session Complete line";
}

std::string session_end_before_start() {
  return "Session Complete while no session is open (Session End before a Session Start)";
}

std::string end_after_uncounted_session(bool out_of_range) {
  return session_end_before_start() +
         ": the log before ended inside a session that was not counted (" +
         (out_of_range ? "it started outside the date range"
                       : "its node is filtered out by the include or exclude lines") +
         "), and such a session ends with its log";
}

// Hour and minute are padded to two digits by hand, since std::to_string gives no leading zero: 9
// and 5 become 09:05.
std::string stamp_text(Timestamp t) {
  const CalendarFields f = timestamp_to_calendar(t);
  return date_text(f.month, f.day, f.year) + " " + (f.hour < 10 ? "0" : "") +
         std::to_string(f.hour) + ":" + (f.minute < 10 ? "0" : "") + std::to_string(f.minute);
}

namespace {

constexpr const char* k_oldest_first =
    "give the oldest log first (a glob such as hub.log* puts the live log before the rotated "
    "ones)";

}  // namespace

// Starts with a semicolon because it continues another message, as does logs_maybe_newest_first().
std::string logs_out_of_order_cause(std::string_view earlier_log, Timestamp earlier_last) {
  return "; the logs look out of order: the log given before this one, " + printable(earlier_log) +
         ", ends at " + stamp_text(earlier_last) + ", later than this line: " + k_oldest_first;
}

std::string logs_maybe_newest_first() {
  return std::string(
             "; this is the first session line of the run's first log: if the logs are "
             "given newest first, ") +
         k_oldest_first;
}

void note_logs_out_of_order(Diagnostics& diagnostics, std::int64_t line, Timestamp first,
                            std::string_view earlier_log, Timestamp earlier_last) {
  diagnostics.note(WarningKind::LogsOutOfOrder, line, [&] {
    return "the logs look out of order: this log starts at " + stamp_text(first) +
           ", before the end of the log given before it, " + printable(earlier_log) + " (" +
           stamp_text(earlier_last) + "); " + k_oldest_first;
  });
}

void note_names_cut(Diagnostics& diagnostics, std::int64_t line, std::uint64_t times,
                    std::string_view written, std::string_view counted) {
  diagnostics.note_times(WarningKind::NodeNameCut, line, times, [&] {
    // RIVER-SD counted as RIVER suggests include=RIVER or exclude=RIVER; an empty counted name can
    // only be offered the bare include=.
    return "the node name \"" + printable(written) + "\" is counted as \"" + printable(counted) +
           "\": a name is the letters and digits at column 27, at most 8 of them (" +
           (counted.empty() ? std::string("include= with nothing after it names it")
                            : "include=" + printable(counted) +
                                  " or exclude=" + printable(counted) + " names it") +
           ")";
  });
}

void note_session_without_packet(Diagnostics& diagnostics, std::int64_t line,
                                 std::string_view node) {
  diagnostics.note(WarningKind::SessionWithoutPacket, line, [&] {
    // An empty `node` means that no packet has come yet in the whole run, not just in this
    // session.
    const std::string charged = node.empty()
                                    ? "the node of the run's first packet, none having come yet"
                                    : printable(node) + ", the node of the last packet received";
    return "session with no packet received: its connect time and the bytes sent in it went to " +
           charged;
  });
}

void note_negative_connect_time(Diagnostics& diagnostics, std::int64_t line, std::int32_t seconds) {
  diagnostics.note(WarningKind::NegativeConnectTime, line, [&] {
    // Widened before the sign is turned, as the lowest 32-bit value has no positive counterpart.
    // The division drops part minutes: -90 seconds reads as 1 minute, -30 as 0 minutes.
    const std::int64_t minutes = -static_cast<std::int64_t>(seconds) / 60;
    return "session completed " + std::to_string(minutes) +
           (minutes == 1 ? " minute" : " minutes") +
           " before it started; the negative time is added to the connect time";
  });
}

void note_unended_last_line(Diagnostics& diagnostics, std::int64_t line) {
  diagnostics.note(WarningKind::UnendedLastLine, line, [&] {
    return std::string(
        "the log's last line has no line end: the log may have been cut off while it was "
        "written, and the amount or time of the line that is counted may be cut");
  });
}

}  // namespace tavrin
