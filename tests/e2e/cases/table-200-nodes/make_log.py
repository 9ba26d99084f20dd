# Writes a relay log to standard output: one five-minute session for N001,
# then a packet from each of N001 .. N<count>, then one more from N001.
import sys

count = int(sys.argv[1])
lines = ["01/05/92  10:00  Session Started, caller N001",
         "01/05/92  10:05  Session Complete"]
for i in range(1, count + 1):
    lines.append("01/05/92  11:00  RX #%05d N%03d     Packet Received from     : 100" % (i, i))
    if i == 200:
        lines.append("01/05/92  11:30  RX #00999 N001     Packet Received from     : 100")
sys.stdout.write("".join(line + "\n" for line in lines))
