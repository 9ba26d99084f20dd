#!/usr/bin/env python3
"""Checks that the CSV and JSON reports of a run carry every figure of its
text report, unrounded:

    compare_forms.py TEXT CSV JSON

Each file is the standard output of the same run in that form. CSV is read
with Python's csv module, JSON with its json module (strict: valid UTF-8, no
NaN or Infinity, no control characters in strings). Every figure of the text
report must be what the text form makes of the CSV's and the JSON's number
(18 significant digits grouped by commas, two decimals for dollars, four for
per cent, HH:MM for connect time); the CSV and the JSON must hold the same
doubles; and the sums and shares recomputed from the raw bytes must give
those very doubles. Prints how many figures agree, or each disagreement.
"""
import csv
import io
import json
import math
import re
import sys
from decimal import Decimal, ROUND_HALF_EVEN, getcontext

getcontext().prec = 800
HEADER = ["record", "node", "times_on", "nodes", "connect_seconds", "dollars", "bytes_received",
          "bytes_sent", "bytes_created", "bytes_sent_total", "bytes_total", "percent_received",
          "percent_sent", "percent_total", "cents"]
RAW_NUMBER = re.compile(r"-?\d+(\.\d+)?|inf|-inf|nan")
RULE = b"\xcd" * 75
failures = []
checked = 0


def check(what, text_figure, expected):
    global checked
    checked += 1
    if text_figure != expected:
        failures.append(f"{what}: text {text_figure!r}, from the raw figure {expected!r}")


def render_number(value):
    """The text report's number: 18 significant digits, ties to even,
    positional, no trailing zeros, integer part grouped by commas."""
    if value != value:
        return "nan"
    if value in (float("inf"), float("-inf")):
        return "inf" if value > 0 else "-inf"
    if value == 0:
        return "0"
    exact = Decimal(value)
    rounded = exact.quantize(Decimal(1).scaleb(exact.adjusted() - 17), rounding=ROUND_HALF_EVEN)
    plain = format(rounded, "f")
    if "." in plain:
        plain = plain.rstrip("0").rstrip(".")
    whole, point, fraction = plain.partition(".")
    grouped = ""
    for i, digit in enumerate(whole):
        grouped += digit
        left = len(whole) - i - 1
        if left > 0 and left % 3 == 0:
            grouped += ","
    return grouped + point + fraction


def connect_time(seconds):
    magnitude = abs(seconds)
    hours = magnitude // 3600
    return ("-" if seconds < 0 else "") + f"{hours:02d}:{(magnitude - hours * 3600) // 60:02d}"


def numbers(line):
    """The figures of a text line from column 10; a figure wider than its
    field runs into the next one, which its comma groups tell apart."""
    return re.findall(r"\d{1,3}(?:,\d{3})*(?:\.\d+)?|inf|nan", line[10:])


def parse_text(raw):
    """The text report's figures, as texts."""
    start = raw.index(RULE)
    title = re.compile(rb"Config: (.*?) *HUB Activity {11}[^\n]*\n", re.S).match(raw, start + 76)
    report = {"config": title.group(1), "nodes": []}
    lines = raw[title.end():].split(b"\n")
    at = 0
    if lines[at] == b"\xc4" * 75:
        dates = re.match(rb" {10}Start Date: (\S+) +End Date: (\S+)$", lines[at + 1])
        report["start"], report["end"] = (d.decode() for d in dates.groups())
        at += 2
    report["dollars_on"] = lines[at + 2].startswith(b"Dollars")
    at += 5
    hub = lines[at][10:].split()
    report["hub"] = {"times_on": hub[0].decode(), "nodes": hub[1].decode(),
                     "time": hub[2].decode()}
    report["hub"]["bytes"] = numbers(lines[at + 1].decode("latin-1"))
    at += 4
    while at + 2 < len(lines) and lines[at]:
        first = lines[at].decode("latin-1")
        second = lines[at + 1].decode("latin-1")
        node = {"name": lines[at][:10].rstrip(b" "), "times_on": first[10:].split()[0],
                "time": first[10:].split()[1], "bytes": numbers(second),
                "percent": [p.rstrip("%") for p in lines[at + 2].decode()[10:].split()]}
        if report["dollars_on"]:
            node["dollars"] = second[1:10].strip()
        report["nodes"].append(node)
        at += 4
    return report


def read_csv(raw):
    if not raw.endswith(b"\r\n") or b"\n" in raw.replace(b"\r\n", b""):
        failures.append("CSV: a line does not end in CR LF")
    # Latin-1 keeps every byte of a name as one character.
    rows = list(csv.reader(io.StringIO(raw.decode("latin-1"), newline=""), strict=True))
    if rows[0] != HEADER:
        failures.append(f"CSV header {rows[0]}")
    for row in rows[1:]:
        if len(row) != len(HEADER):
            failures.append(f"CSV row of {len(row)} fields: {row}")
        for name, value in zip(HEADER[2:], row[2:]):
            if value and not RAW_NUMBER.fullmatch(value):
                failures.append(f"CSV {name} {value!r} is not a raw number")
    return [dict(zip(HEADER, row)) for row in rows[1:]]


def read_json(raw):
    def no_constant(name):
        raise ValueError(f"JSON holds {name}")
    return json.loads(raw.decode("utf-8"), parse_constant=no_constant)


def figure(value):
    """A JSON figure as the double it reads back as; json gives an integer
    text as a Python int, which would add without rounding."""
    return float(value)


def compare(text, rows, run):
    dollars_on = text["dollars_on"]
    check("JSON dollars set", run["dollars"] is not None, dollars_on)
    config = text["config"]
    if config == b"NONE":
        check("JSON config", run["config"], None)
    else:
        check("JSON config name", run["config"]["name"], config.decode("utf-8", "replace"))
    for bound in ("start", "end"):
        shown = text.get(bound, "NONE")
        value = run[bound]
        check(f"JSON {bound}", "NONE" if value is None else
              f"{value[5:7]}/{value[8:10]}/{int(value[:4]) - 1900:02d}", shown)

    hub_row, node_rows = rows[0], rows[1:]
    check("CSV first record", hub_row["record"], "hub")
    check("CSV node rows", len(node_rows), len(text["nodes"]))
    check("JSON nodes", len(run["nodes"]), len(text["nodes"]))
    check("node count", str(run["hub"]["nodes"]), text["hub"]["nodes"])
    check("CSV node count", hub_row["nodes"], text["hub"]["nodes"])
    grand = figure(run["hub"]["bytes_total"])

    def line(label, shown, row, obj, times_on_key, dollars):
        # The same doubles in CSV and JSON.
        # Whole cents: an integer in both, or empty and null without dollars.
        check(f"{label} cents CSV = JSON", row["cents"], "" if obj["cents"] is None
              else str(obj["cents"]))
        check(f"{label} cents set", obj["cents"] is not None, dollars_on)
        for key in HEADER[4:-1]:
            if key == "dollars" and not dollars_on:
                check(f"{label} CSV dollars", row[key], "")
                continue
            value = dollars if key == "dollars" else obj[key]
            check(f"{label} {key} CSV = JSON", float(row[key]), float(figure(value)))
        check(f"{label} times on CSV = JSON", int(row["times_on"]), obj[times_on_key])
        f = {key: figure(obj[key]) for key in HEADER[6:-1]}
        check(f"{label} times on", shown["times_on"], render_number(float(obj[times_on_key])))
        check(f"{label} connect time", shown["time"], connect_time(obj["connect_seconds"]))
        check(f"{label} bytes", shown["bytes"], [render_number(f["bytes_received"]),
                                                 render_number(f["bytes_sent_total"]),
                                                 render_number(f["bytes_total"])])
        # Unrounded: the sums and shares come out as the very same doubles.
        check(f"{label} sent total", f["bytes_sent"] + f["bytes_created"], f["bytes_sent_total"])
        check(f"{label} total", (f["bytes_received"] + f["bytes_sent"]) + f["bytes_created"],
              f["bytes_total"])
        for part, key in (("bytes_received", "percent_received"),
                          ("bytes_sent_total", "percent_sent"), ("bytes_total", "percent_total")):
            check(f"{label} {key}", f[key], 0.0 if grand == 0 else f[part] / grand * 100.0)
        return f

    line("hub", text["hub"], hub_row, run["hub"], "sessions", run["dollars"])
    for shown, row, obj in zip(text["nodes"], node_rows, run["nodes"]):
        label = shown["name"].decode("latin-1")
        check(f"{label} CSV name", row["node"].encode("latin-1"), shown["name"])
        check(f"{label} JSON name", obj["name"], shown["name"].decode("utf-8", "replace"))
        f = line(label, shown, row, obj, "times_on", obj["dollars"])
        check(f"{label} per cent", shown["percent"],
              [f"{f[k]:.4f}" for k in ("percent_received", "percent_sent", "percent_total")])
        if dollars_on:
            dollars = figure(obj["dollars"])
            check(f"{label} dollars", shown["dollars"], f"{dollars:.2f}")
            check(f"{label} dollar share", dollars,
                  0.0 if grand == 0 else f["bytes_total"] / grand * figure(run["dollars"]))
            # Within a cent and a half of the share: the amount's part of a
            # cent, and the cent a largest remainder may add.
            check(f"{label} cents near the share", abs(obj["cents"] - dollars * 100) < 1.5, True)
    if dollars_on:
        # The amount in cents, rounded half away from zero, and the nodes'
        # cents add up to it exactly (none when there are no bytes to share by).
        amount = figure(run["dollars"]) * 100
        check("hub cents", run["hub"]["cents"],
              int(math.copysign(math.floor(abs(amount) + 0.5), amount)))
        check("node cents add up", sum(node["cents"] for node in run["nodes"]),
              0 if grand == 0 or not run["nodes"] else run["hub"]["cents"])


def main():
    paths = sys.argv[1:4]
    raw = [open(path, "rb").read() for path in paths]
    try:
        compare(parse_text(raw[0]), read_csv(raw[1]), read_json(raw[2]))
    except (ValueError, KeyError, IndexError, AttributeError, csv.Error) as error:
        failures.append(f"cannot read the reports: {error!r}")
    for failure in failures:
        print("FAILED: " + failure)
    if not failures:
        print(f"text, CSV and JSON agree on {checked} figures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
