// What the log reader says, in its own words: what happened, for the
// errors it raises (base/fatal_error.h), and its warnings, for the run's
// warnings (base/diagnostics.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "calendar/timestamp.h"

namespace tavrin {

// An invalid date or time in the stamp of a session line; `piece` is the
// piece it was read from.
std::string invalid_time_stamp(std::string_view piece);
// A name that finds every slot of the node table taken: the 201st.
std::string too_many_nodes(std::string_view name);
// A Session Started line while the session that started at `line` is
// open: in the log `log` (empty: the same log), charged to `node` (empty:
// no packet received in it yet).
std::string second_session_start(std::int64_t line, std::string_view log, std::string_view node);
// A Session Complete line while no session is open.
std::string session_end_before_start();
// The same at the start of a log, where the log before ended inside a
// session that was not counted, because it started outside the date range
// (`out_of_range`) or because its node was filtered out.
std::string end_after_uncounted_session(bool out_of_range);
// What an error at a log's first session line adds where the logs look
// out of order: the log before, `earlier_log`, ends at `earlier_last`,
// later than the line; or, for the first log of several, a newer log may
// have been given first.
std::string logs_out_of_order_cause(std::string_view earlier_log, Timestamp earlier_last);
std::string logs_maybe_newest_first();
// A time stamp as the logs write it, MM/DD/YY HH:MM.
std::string stamp_text(Timestamp t);

// A session completed without a packet received in it; its connect time
// went to `node`, or, where `node` is empty, to the node of the run's
// first packet, none having come yet.
void note_session_without_packet(Diagnostics& diagnostics, std::int64_t line,
                                 std::string_view node);
// A session completed `seconds` (a negative count) after it started.
void note_negative_connect_time(Diagnostics& diagnostics, std::int64_t line, std::int32_t seconds);
// The log being read starts, at `line`, at `first`, earlier than the last
// time stamp, `earlier_last`, of the log before it, `earlier_log`.
void note_logs_out_of_order(Diagnostics& diagnostics, std::int64_t line, Timestamp first,
                            std::string_view earlier_log, Timestamp earlier_last);
// `times` packet-received lines, the first at `line`, whose field at
// column 27 holds more than the name: `written` there, `counted` read.
void note_names_cut(Diagnostics& diagnostics, std::int64_t line, std::uint64_t times,
                    std::string_view written, std::string_view counted);
// The log's last line, `line`, has no line end and holds a counted event.
void note_unended_last_line(Diagnostics& diagnostics, std::int64_t line);

}  // namespace tavrin
