#!/usr/bin/env python3
"""Checks a browser's picture of the HTML report against the same run's JSON.

    check_report_png.py PICTURE.png REPORT.json

The picture must not be blank, and each chart must show one bar per node, in
report order, whose length in pixels is the node's share of its track (the
bar of 100 per cent) within a pixel and a half; and the chart of bytes per
period must show each period's bar, and each series in it, as tall as its
bytes make it within the same. Colours are those of the
light scheme. The PNG is decoded here with zlib and struct alone.
"""
import json
import struct
import sys
import zlib

BYTES_BAR = (0x09, 0x69, 0xDA)
DOLLARS_BAR = (0x1A, 0x7F, 0x37)
TRACK = (0xE6, 0xEA, 0xEF)
BACKGROUND = (0xFF, 0xFF, 0xFF)
TOLERANCE_PX = 1.5
# The chart of bytes per period: a colour for each of the six largest nodes
# (by their bytes over the whole range), the last for the others; the plot's
# height, which the highest period's bar fills.
SERIES = [(0xCF, 0x22, 0x2E), (0x82, 0x50, 0xDF), (0xBC, 0x4C, 0x00), (0x1B, 0x7C, 0x83),
          (0x9A, 0x67, 0x00), (0xBF, 0x39, 0x89), (0x6E, 0x77, 0x81)]
PLOT_HEIGHT = 200


def read_png(path):
    """Width, height and rows of (r, g, b) tuples of an 8-bit RGB/RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise SystemExit(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def near(pixel, colour):
    return all(abs(a - b) <= 6 for a, b in zip(pixel, colour))


def bands(rows):
    """The middle row of each horizontal band of bar tracks, top to bottom."""
    found, band = [], []
    for row in rows:
        filled = sum(1 for p in row if near(p, TRACK) or near(p, BYTES_BAR) or near(p, DOLLARS_BAR))
        if filled >= 200:
            band.append(row)
        elif band:
            found.append(band[len(band) // 2])
            band = []
    if band:
        found.append(band[len(band) // 2])
    return found


def measure(row, colour):
    """The bar's pixels and the whole track's, in the row's longest run of
    bar and track pixels (text beside it may hold pixels of like colours)."""
    best, run_start = (0, 0), None
    for x in range(len(row) + 1):
        inside = x < len(row) and (near(row[x], TRACK) or near(row[x], colour))
        if inside and run_start is None:
            run_start = x
        elif not inside and run_start is not None:
            if x - run_start > best[1] - best[0]:
                best = (run_start, x)
            run_start = None
    bar = sum(1 for p in row[best[0]:best[1]] if near(p, colour))
    return bar, best[1] - best[0]


def series_of(pixel):
    for index, colour in enumerate(SERIES):
        if near(pixel, colour):
            return index
    return None


def stacked_bars(rows):
    """Each bar of the chart over time, left to right: its height in pixels
    and the pixels of each series in its middle column. The bars stand on
    one baseline: the bottom of the tallest run of series pixels on the
    page, the highest period's bar (the legend's keys, of the same colours,
    are small squares)."""
    width = len(rows[0])
    runs = {}  # x: every (top, bottom) of a run of series pixels
    for x in range(width):
        top = None
        for y in range(len(rows) + 1):
            inside = y < len(rows) and series_of(rows[y][x]) is not None
            if inside and top is None:
                top = y
            elif not inside and top is not None:
                runs.setdefault(x, []).append((top, y))
                top = None
    tallest = max((bottom - top, bottom) for spans in runs.values() for top, bottom in spans)
    base = tallest[1]
    standing = {}
    for x, spans in runs.items():
        for top, bottom in spans:
            if abs(bottom - base) <= 1:
                standing[x] = (top, bottom)
    groups, group = [], []
    for x in sorted(standing):
        if group and x != group[-1] + 1:
            groups.append(group)
            group = []
        group.append(x)
    if group:
        groups.append(group)
    bars = []
    for group in groups:
        x = group[len(group) // 2]
        top, bottom = standing[x]
        parts = [0] * len(SERIES)
        for y in range(top, bottom):
            parts[series_of(rows[y][x])] += 1
        bars.append((bottom - top, parts))
    return bars


def check_traffic(rows, run, failures):
    """The bars of bytes per period against the JSON's periods: each bar's
    height, and each series' part of it, within the tolerance."""
    items = run["periods"]["items"]
    highest = max(item["hub"]["bytes_total"] for item in items)
    ranked = sorted(range(len(run["nodes"])), key=lambda i: -run["nodes"][i]["bytes_total"])
    series = {run["nodes"][i]["name"]: min(rank, len(SERIES) - 1) for rank, i in enumerate(ranked)}
    expected = []
    for item in items:
        parts = [0.0] * len(SERIES)
        for node in item["nodes"]:
            parts[series[node["name"]]] += node["bytes_total"] / highest * PLOT_HEIGHT
        expected.append((item["start"], item["hub"]["bytes_total"] / highest * PLOT_HEIGHT, parts))
    expected = [e for e in expected if e[1] >= 1.0]  # a bar under a pixel may not show
    bars = stacked_bars(rows)
    if len(items) < 2 or len(bars) != len(expected):
        failures.append(f"bytes per period: {len(bars)} bars on the page, expected "
                        f"{len(expected)} (of {len(items)} periods, at least 2)")
        return
    for (start, height, parts), (got, got_parts) in zip(expected, bars):
        if abs(got - height) > TOLERANCE_PX:
            failures.append(f"bytes per period, {start}: bar {got} px, expected {height:.1f}")
        for index, (part, got_part) in enumerate(zip(parts, got_parts)):
            if abs(got_part - part) > TOLERANCE_PX:
                failures.append(f"bytes per period, {start}, series {index}: {got_part} px, "
                                f"expected {part:.1f}")
    print(f"bytes per period: {len(bars)} bars measured")


def main():
    picture, report = sys.argv[1], sys.argv[2]
    with open(report, encoding="utf-8") as f:
        run = json.load(f)
    width, height, rows = read_png(picture)
    failures = []

    background = sum(1 for row in rows for p in row if near(p, BACKGROUND))
    ink = sum(1 for row in rows for p in row if max(p) < 0x60)
    if background == width * height or ink < 2000:
        failures.append(f"the page looks blank: {ink} dark pixels of {width * height}")

    shares = [node["percent_total"] for node in run["nodes"]]
    charts = [("bytes", BYTES_BAR, DOLLARS_BAR)]
    if run["dollars"] is not None:
        charts.append(("dollars", DOLLARS_BAR, BYTES_BAR))
    tracks = bands(rows)
    if len(tracks) != len(charts) * len(shares):
        failures.append(f"{len(tracks)} bars on the page, expected {len(shares)} in each of "
                        f"{len(charts)} charts")
        tracks = []
    # The charts follow each other down the page, one band per node each.
    for index, (name, colour, other) in enumerate(charts):
        chart = tracks[index * len(shares):(index + 1) * len(shares)]
        for node, share, row in zip(run["nodes"], shares, chart):
            bar, full = measure(row, colour)
            expected = share / 100.0 * full
            if any(near(p, other) for p in row):
                failures.append(f"{name} chart, {node['name']}: the other chart's colour")
            if full < 300 or abs(bar - expected) > TOLERANCE_PX:
                failures.append(f"{name} chart, {node['name']}: bar {bar} px of {full}, "
                                f"expected {expected:.1f} for {share}%")
        if chart:
            print(f"{name} chart: {len(chart)} bars measured")
    check_traffic(rows, run, failures)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
