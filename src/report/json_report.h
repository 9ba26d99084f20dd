// The report as one JSON object (RFC 8259), UTF-8, for programs: the
// form's version, the run (configuration, time, date range, dollar amount,
// the hub's totals) and the nodes in report order. Every figure is a JSON
// number that reads back as the very double the text report prints from.
#pragma once

#include <string>
#include <string_view>

#include "os/output.h"
#include "report/activity_report.h"

namespace tavrin {

// Raised when a field is renamed, removed or changes its meaning; adding a
// field leaves it as it is.
inline constexpr int k_json_format_version = 1;

void print_json_report(Sink& out, const ReportInput& input);

// `text` as a JSON string, quotes included: '"', '\' and the control
// characters escaped, what is not well-formed UTF-8 as U+FFFD (valid_utf8).
std::string json_string(std::string_view text);

// A figure as a JSON number; a value that is not finite, which JSON cannot
// hold, as the string "inf", "-inf" or "nan".
std::string json_number(double value);
// The same appended to `json`, for the forms that print many figures.
void append_json_number(std::string& json, double value);

}  // namespace tavrin
