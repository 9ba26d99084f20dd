#!/usr/bin/env python3
"""Writes examples/hub.log: five days of calls at a hub with a dozen nodes.

The log is made from a fixed seed, so running this again gives the same file.
Every event line starts with its date and time, MM/DD/YY at columns 0-7 and
HH:MM at columns 10-14. A "Packet Received from" line carries the node's name
at column 27 and the packet's size after " : "; the hub's own packets carry
their size after "Created (" and "Sent (".

    python3 examples/make-hub-log.py > examples/hub.log
"""

import random
import sys

NODES = [
    ("ALPHA", 9600), ("BETA42", 2400), ("CEDAR", 14400), ("DUNMORE", 9600),
    ("EASTSIDE", 2400), ("FALCON", 14400), ("GRANITE", 9600), ("HARBOR", 2400),
    ("IRONWOOD", 9600), ("JUNCTION", 14400), ("KESTREL", 2400), ("LAKEVIEW", 9600),
]
CONFERENCES = [(1, "Main Board"), (7, "Sysops"), (12, "Programming"),
               (19, "Ham Radio"), (23, "For Sale"), (31, "Genealogy")]
DAYS = ["03/01/92", "03/02/92", "03/03/92", "03/04/92", "03/05/92"]
RULE = "*" * 60


class Log:
    def __init__(self, out):
        self.out = out
        self.serial = 1000

    def line(self, text=""):
        self.out.write(text + "\n")

    def event(self, date, minutes, text):
        self.line(f"{date}  {minutes // 60:02d}:{minutes % 60:02d}  {text}")

    def next_serial(self):
        self.serial += 1
        return self.serial


def export_run(log, rng, date, minute):
    """The hub's nightly run that prepares outgoing packets for every node."""
    log.line(RULE)
    log.event(date, minute, "Regional Hub Export Run started")
    for name, _ in NODES:
        if rng.random() < 0.75:
            log.event(date, minute, f"Packet Prepared ({name}.QWK)")
    log.event(date, minute + 4, "Regional Hub Export Done")
    log.line(RULE)
    log.line()


def import_run(log, rng, date, minute, names):
    """The hub tossing the packets that came in since the last run."""
    log.line(RULE)
    log.event(date, minute, "Regional Hub Import Run started")
    for name in names:
        log.event(date, minute, f"Packet Received : {name}.REP")
        number, title = rng.choice(CONFERENCES)
        log.event(date, minute, f"  {rng.randint(3, 90):3d} messages received "
                  f"in conf {number} ({title})")
        if rng.random() < 0.3:
            log.event(date, minute, f"  {rng.randint(1, 6):3d} duplicate "
                      f"messages found in conf {number}")
    log.event(date, minute + 2, "Regional Hub Import Done")
    log.line(RULE)
    log.line()


def session(log, rng, date, start, name, baud):
    """One call from a node; returns the minute at which it ended."""
    minute = start
    log.line(RULE)
    log.event(date, minute, f"Session Started with {name} at {baud} baud")
    for _ in range(2 if rng.random() < 0.15 else 1):
        minute += rng.randint(0, 2)
        received = rng.randint(8, 160) * 512 + rng.randint(0, 511)
        log.event(date, minute, f"RX #{log.next_serial():05d} {name:<8s} "
                  f"Packet Received from     : {received}")
        number, _ = rng.choice(CONFERENCES)
        log.event(date, minute, f"  {rng.randint(1, 60):3d} messages "
                  f"received in conf {number}")
    if rng.random() < 0.1:
        log.event(date, minute, f"    1 finger print violations found in "
                  f"conference {rng.choice(CONFERENCES)[0]}")
    if rng.random() < 0.85:
        minute += rng.randint(1, 3)
        created = rng.randint(20, 400) * 512 + rng.randint(0, 511)
        log.event(date, minute, f"TX {name}.QWK Packet Successfully "
                  f"Created ({created} bytes)")
        minute += rng.randint(0, 1)
        log.event(date, minute, f"{name}.ZIP sent to {name}")
        minute += rng.randint(1, 9)
        sent = created * rng.randint(45, 70) // 100
        log.event(date, minute, f"TX {name}.ZIP Packet Successfully "
                  f"Sent ({sent} bytes)")
    else:
        log.event(date, minute, f"No mail waiting for {name}")
    minute += rng.randint(1, 3)
    log.event(date, minute, "Session Complete")
    log.line()
    return minute


def main():
    rng = random.Random(1992)
    log = Log(sys.stdout)
    for date in DAYS:
        log.line(RULE)
        log.event(date, 0, f"Relay log opened for {date}")
        log.line(RULE)
        log.line()
        export_run(log, rng, date, 2 * 60 + 30)
        callers = []
        # Most nodes call once a day, a few twice; one may miss a day. The
        # calls are spread over the day from 04:00, one to a time slot.
        order = [n for n in NODES if rng.random() < 0.92]
        order += rng.sample(NODES, 3)
        rng.shuffle(order)
        slot = (22 * 60 - 4 * 60) // len(order)
        for number, (name, baud) in enumerate(order):
            start = 4 * 60 + number * slot + rng.randint(0, slot - 40)
            minute = session(log, rng, date, start, name, baud)
            callers.append(name)
            if len(callers) == 6:
                import_run(log, rng, date, minute + 5, callers)
                minute += 10
                callers = []
        if callers:
            import_run(log, rng, date, minute + 5, callers)


if __name__ == "__main__":
    main()
