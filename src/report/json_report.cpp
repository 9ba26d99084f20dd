#include "report/json_report.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "calendar/timestamp.h"
#include "report/number_format.h"
#include "report/report_figures.h"
#include "report/utf8_text.h"

namespace tavrin {

std::string json_string(std::string_view text) {
  static constexpr char k_hex[] = "0123456789abcdef";
  std::string json = "\"";
  for (const char c : valid_utf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (byte < 0x20) {
          json += "\\u00";
          json += k_hex[byte >> 4];
          json += k_hex[byte & 0xF];
        } else {
          json += c;
        }
    }
  }
  json += '"';
  return json;
}

std::string json_number(double value) {
  const std::string text = round_trip_number(value);
  return std::isfinite(value) ? text : "\"" + text + "\"";
}

namespace {

// Seconds since 01/01/70 as a zone-free ISO 8601 date and time; null for a
// bound that is not set.
std::string bound_json(Timestamp bound) {
  if (bound <= 0) return "null";
  const CalendarFields f = timestamp_to_calendar(bound);
  return "\"" + bound_date_text(bound) + "T" + zero_padded(f.hour, 2) + ":" +
         zero_padded(f.minute, 2) + ":" + zero_padded(f.second, 2) + "\"";
}

std::string field(std::string_view name, const std::string& value) {
  return "\"" + std::string(name) + "\": " + value;
}

// `"name": value` appended to `json`, built in place: the days of a year
// of many nodes are a hundred thousand records.
void append_field(std::string& json, std::string_view name, std::string_view value) {
  json += '"';
  json += name;
  json += "\": ";
  json += value;
}

// The additive figures that a node and the hub both carry, in the totals
// and in a period, appended to `json`.
void append_period_fields(std::string& json, const ReportFigures& f) {
  append_field(json, "connect_seconds", std::to_string(f.connect_seconds));
  for (const auto& [name, value] :
       {std::pair<std::string_view, double>{"bytes_received", f.bytes_received},
        {"bytes_sent", f.bytes_sent},
        {"bytes_created", f.bytes_created},
        {"bytes_sent_total", f.bytes_sent_total},
        {"bytes_total", f.bytes_total}}) {
    json += ", ";
    append_field(json, name, json_number(value));
  }
}

std::string period_fields(const ReportFigures& f) {
  std::string json;
  append_period_fields(json, f);
  return json;
}

// The byte figures and shares that a node and the hub both carry.
std::string byte_fields(const ReportFigures& f) {
  return period_fields(f) + ", " + field("percent_received", json_number(f.percent_received)) +
         ", " + field("percent_sent", json_number(f.percent_sent)) + ", " +
         field("percent_total", json_number(f.percent_total));
}

std::string cents_field(const ReportFigures& f) {
  return field("cents", f.cents ? std::to_string(*f.cents) : "null");
}

// The periods member, its comma before it, written period by period: a
// year of days of many nodes is tens of megabytes. Nothing where the form
// shows no periods.
void write_periods(Sink& out, const ReportInput& in) {
  if (in.period_unit == PeriodUnit::None) return;
  out.write(",\n  " +
            field("periods",
                  std::string("{") +
                      field("unit", in.period_unit == PeriodUnit::Day ? "\"day\"" : "\"month\"")) +
            ", \"items\": [");
  const char* separator = "\n";
  std::string json;
  each_period(in, in.period_unit, [&](const PeriodFigures& period) {
    json = separator;
    json += "    {";
    append_field(json, "start", "\"" + iso_date_of_day(period.start_day) + "\"");
    json += ", \"hub\": {";
    append_field(json, "sessions", std::to_string(period.hub.times_on));
    json += ", ";
    append_period_fields(json, period.hub);
    json += "}, \"nodes\": [";
    const char* between = "";
    for (const ReportFigures& node : period.nodes) {
      json += between;
      json += '{';
      append_field(json, "name", json_string(node.name));
      json += ", ";
      append_field(json, "times_on", std::to_string(node.times_on));
      json += ", ";
      append_period_fields(json, node);
      json += '}';
      between = ", ";
    }
    json += "]}";
    out.write(json);
    separator = ",\n";
  });
  out.write(separator[0] == '\n' ? "]}" : "\n  ]}");
}

}  // namespace

void print_json_report(Sink& out, const ReportInput& in) {
  const RunFigures run = report_figures(in);
  const bool dollars_on = in.config.dollars_on;
  const LocalTime& now = in.now;
  const std::string config =
      in.config_read ? "{" + field("path", json_string(in.config_path)) + ", " +
                           field("name", json_string(display_name(in.config_path))) + "}"
                     : "null";
  const std::string time = "\"" + full_date_text(now.year, now.month, now.day) + "T" +
                           zero_padded(now.hour, 2) + ":" + zero_padded(now.minute, 2) + "\"";
  const std::string hub = "{" + field("sessions", std::to_string(run.hub.times_on)) + ", " +
                          field("nodes", std::to_string(run.node_count)) + ", " +
                          cents_field(run.hub) + ", " + byte_fields(run.hub) + "}";

  std::string json = "{\n";
  json += "  " + field("format", std::to_string(k_json_format_version)) + ",\n";
  json += "  " + field("config", config) + ",\n";
  json += "  " + field("time", time) + ",\n";
  json += "  " + field("start", bound_json(in.config.begin)) + ",\n";
  json += "  " + field("end", bound_json(in.config.end)) + ",\n";
  json += "  " + field("dollars", dollars_on ? json_number(in.config.dollars) : "null") + ",\n";
  json += "  " + field("hub", hub) + ",\n";
  json += "  \"nodes\": [";
  const char* separator = "\n";
  for (const ReportFigures& node : run.nodes) {
    json += separator;
    json += "    {" + field("name", json_string(node.name)) + ", " +
            field("times_on", std::to_string(node.times_on)) + ", " +
            field("dollars", dollars_on ? json_number(node.dollars) : "null") + ", " +
            cents_field(node) + ", " + byte_fields(node) + "}";
    separator = ",\n";
  }
  json += run.nodes.empty() ? "]" : "\n  ]";
  out.write(json);
  write_periods(out, in);
  out.write("\n}\n");
}

}  // namespace tavrin
