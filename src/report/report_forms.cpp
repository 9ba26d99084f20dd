/*
 * Passes the sink and input straight to the printer the format selects, adding no output of its
 * own.
 */
#include "report/report_forms.h"

#include "report/csv_report.h"
#include "report/html_report.h"
#include "report/json_report.h"

namespace tavrin {

void print_formatted_report(Sink& out, const ReportInput& input, ReportFormat format) {
  // With no default, a format lacking a case prints nothing, but compilers can warn of the missing
  // enumerator.
  switch (format) {
    case ReportFormat::Text:
      print_report(out, input);
      return;
    case ReportFormat::Csv:
      print_csv_report(out, input);
      return;
    case ReportFormat::Json:
      print_json_report(out, input);
      return;
    case ReportFormat::Html:
      print_html_report(out, input);
      return;
  }
}

}  // namespace tavrin
