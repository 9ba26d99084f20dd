// Reads a configuration file into the run settings.
//
// Five keys count, each at the first column of a line and in any letter
// case: begindate=, enddate= (MM/DD/YY), include=, exclude= (a node name) and
// dollars= (a number). Every other line is passed over. Each reading empties
// both node lists first; the dates, the dollars and the flags carry over
// from an earlier reading.
#pragma once

#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "config/listed_names.h"
#include "config/run_config.h"
#include "dostext/piece_reader.h"

namespace tavrin {

// Throws FatalError: InvalidDate for a bad date, DollarsTooLarge for a
// dollar amount of 100000 or more (or an infinite one), each with its line
// number, EndBeforeBegin when the end date is earlier than the begin date
// once the file is read. Notes in `diagnostics` the lines that look like
// keys but are read as comments, dollar amounts that are not plain numbers
// and years before 1970; in `listed` the names of its include and exclude
// lines, forgetting those of a reading before.
void read_configuration(ByteSource& file, RunConfig& config, Diagnostics& diagnostics,
                        ListedNames& listed, std::size_t block_size = k_default_block_size);

// The text of a line without its line end and the blanks before it.
std::string_view without_line_end(std::string_view line);

// Digits with at most one point, and at least one digit: an amount that
// reads as written.
bool is_plain_amount(std::string_view value);

// The characters of `text` at positions first to last inclusive that are
// neither a blank nor a line feed.
std::string copy_value(std::string_view text, std::size_t last, std::size_t first);

// A decimal number at the start of `text`, after white space: an optional
// sign, digits with at most one point, an optional exponent. No hexadecimal,
// infinity or not-a-number forms; no digits gives zero.
double dollars_from_text(std::string_view text);

}  // namespace tavrin
