// The report as one self-contained web page: the figures as a table and
// two bar charts in inline SVG, each node's share of the bytes and of the
// dollars. No script, no external file, nothing fetched; colours for light
// and dark schemes and for print. Every text from the input is escaped.
#pragma once

#include <string>
#include <string_view>

#include "os/output.h"
#include "report/activity_report.h"

namespace tavrin {

// The length in pixels of a bar of 100 per cent.
inline constexpr int k_bar_full_width = 400;

void print_html_report(Sink& out, const ReportInput& input);

// `text` for HTML text or an attribute value: '&', '<', '>', '"' and '\''
// as character references, control characters as their visible pictures
// (U+2400 and on), bytes that are not well-formed UTF-8 as U+FFFD.
std::string html_text(std::string_view text);

}  // namespace tavrin
