// The forms the report is printed in: the text report, and the csv, json
// and html forms of the same figures.
#pragma once

#include "os/output.h"
#include "report/activity_report.h"

namespace tavrin {

// The form of the report: the text of old, or a document for a program or a
// browser to read.
enum class ReportFormat { Text, Csv, Json, Html };

// Prints the report of `input` in `format`.
void print_formatted_report(Sink& out, const ReportInput& input, ReportFormat format);

}  // namespace tavrin
