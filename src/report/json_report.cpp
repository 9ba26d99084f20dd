#include "report/json_report.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "calendar/timestamp.h"
#include "report/number_format.h"
#include "report/report_figures.h"
#include "report/text_parts.h"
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
  std::string json;
  append_json_number(json, value);
  return json;
}

void append_json_number(std::string& json, double value) {
  if (std::isfinite(value)) return append_round_trip_number(json, value);
  json += '"';
  append_round_trip_number(json, value);
  json += '"';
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

// `, "name": ` appended to `json`, for a field whose value is appended next.
void append_name(std::string& json, std::string_view name) {
  json += ", \"";
  json += name;
  json += "\": ";
}

// The additive figures that a node and the hub both carry, in the totals
// and in a period, appended to `json`.
void append_period_fields(std::string& json, const ReportFigures& f) {
  json += "\"connect_seconds\": ";
  append_integer(json, f.connect_seconds);
  for (const auto& [name, value] :
       {std::pair<std::string_view, double>{"bytes_received", f.bytes_received},
        {"bytes_sent", f.bytes_sent},
        {"bytes_created", f.bytes_created},
        {"bytes_sent_total", f.bytes_sent_total},
        {"bytes_total", f.bytes_total}}) {
    append_name(json, name);
    append_json_number(json, value);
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

// A period's item, with the comma and line end before it, appended to
// `json`; `names` holds the nodes' names as JSON strings by slot.
void append_period_item(std::string& json, const PeriodFigures& period,
                        const std::vector<std::string>& names) {
  json += ",\n    {\"start\": \"";
  json += iso_date_of_day(period.start_day);
  json += "\", \"hub\": {\"sessions\": ";
  append_integer(json, period.hub.times_on);
  json += ", ";
  append_period_fields(json, period.hub);
  json += "}, \"nodes\": [";
  const char* between = "";
  for (const ReportFigures& node : period.nodes) {
    json += between;
    json += "{\"name\": ";
    json += names[static_cast<std::size_t>(node.slot)];
    json += ", \"times_on\": ";
    append_integer(json, node.times_on);
    json += ", ";
    append_period_fields(json, node);
    json += '}';
    between = ", ";
  }
  json += "]}";
}

// Passes the text on to `out` less its first byte: the comma before the
// first of the items, which are each made with one before them.
class FirstByteDropped : public Sink {
 public:
  explicit FirstByteDropped(Sink& out) : out_(out) {}
  void write(std::string_view text) override {
    if (!dropped_ && !text.empty()) {
      text.remove_prefix(1);
      dropped_ = true;
    }
    out_.write(text);
  }
  bool flush() override { return out_.flush(); }
  bool dropped() const { return dropped_; }

 private:
  Sink& out_;
  bool dropped_ = false;
};

// The periods member, its comma before it, written part by part: a year
// of days of many nodes is tens of megabytes. Nothing where the form
// shows no periods.
void write_periods(Sink& out, const ReportInput& in) {
  if (in.period_unit == PeriodUnit::None) return;
  out.write(",\n  " +
            field("periods",
                  std::string("{") +
                      field("unit", in.period_unit == PeriodUnit::Day ? "\"day\"" : "\"month\"")) +
            ", \"items\": [");
  std::vector<std::string> names;
  for (std::size_t slot = 0; slot < in.table.size(); ++slot)
    names.push_back(json_string(in.table[slot].name));
  const std::vector<std::int32_t> bounds = period_parts(in, in.period_unit);
  FirstByteDropped items(out);
  write_parts(items, bounds.size() - 1, in.threads, [&](std::size_t part, std::string& json) {
    each_period(in, in.period_unit, bounds[part], bounds[part + 1],
                [&](const PeriodFigures& period) { append_period_item(json, period, names); });
  });
  out.write(items.dropped() ? "\n  ]}" : "]}");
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
