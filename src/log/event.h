// One counted line of a log, as the scanning threads record it and the
// session rules take it, and why the rules may pass over a session.
#pragma once

#include <cstdint>

#include "calendar/timestamp.h"

namespace tavrin {

// Why the accounting passes over the rest of a session.
enum class SkipCause : std::uint8_t { None, OutOfRange, FilteredNode };

// One counted line. Time stamps are read but never judged here: a bad one
// is an error only where the accounting reaches it, not inside a skipped
// session.
struct Event {
  std::uint32_t line;  // pieces from the batch's base line to this one
  std::uint8_t kind;  // a LineKind from SessionStarted to PacketSent
  std::uint8_t name_length;  // PacketReceivedFrom: bytes of `name` in use;
                             // session lines: bytes of the stamp's text kept
  union {
    // SessionStarted, SessionComplete: whether `time` holds the stamp, and
    // whether its date is one the date warnings note (check_date), found
    // as the stamp is read, so that the accounting and the summaries pass
    // over the usual stamp with one test of this byte.
    StampReading stamp;
    // The packet kinds, where the run counts per period: the day number of
    // the line's stamp (day_of_timestamp), 0 where it could not be read;
    // else not set.
    std::uint16_t day;
  };
  // PacketReceivedFrom: its bytes, zeros after them (packed_text). Session
  // lines: the first 8 bytes of the stamp's text (the date), for the
  // operator's messages.
  std::uint64_t name;
  union {
    Timestamp time;  // SessionStarted, SessionComplete with a stamp read
    double amount;  // the three packet kinds
    char stamp_rest[8];  // SessionStarted, SessionComplete without: bytes 8 to 15
  };
};
// Batches hold 4096 of them.
static_assert(sizeof(Event) == 24, "an event stays three words");

}  // namespace tavrin
