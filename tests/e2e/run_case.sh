#!/usr/bin/env bash
# Runs one end-to-end case against the built binary and compares its output.
#
# A case is a folder holding the input files and:
#   args          the arguments, one a line (optional)
#   stdin         what the binary reads on standard input (optional)
#   run           a bash script run instead of the plain call, with $TAVRIN
#                 naming the binary (optional; for pipes and redirections)
#   expected.out  standard output, byte for byte, the title's time masked
#   expected.err  standard error (optional; empty when absent)
#   status        the exit status (optional; 0 when absent)
# The case runs in a scratch copy of its folder, so a TAVRIN.CFG in it is found.
set -u
tavrin=$1
case_dir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$case_dir"/. "$work"/
cd "$work" || exit 1

args=()
[ -f args ] && mapfile -t args < args
input=/dev/null
[ -f stdin ] && input=stdin

if [ -f run ]; then
  TAVRIN=$tavrin bash run < "$input" > actual.out 2> actual.err
else
  "$tavrin" "${args[@]}" < "$input" > actual.out 2> actual.err
fi
status=$?

# The title line ends with the time of the run: HH:MM on MM/DD/YY.
LC_ALL=C sed -E '/HUB Activity/s#[0-9]{2}:[0-9]{2} on [0-9]{2}/[0-9]{2}/[0-9]{2,}$#HH:MM on MM/DD/YY#' \
  actual.out > actual.masked

failed=0
expected_status=0
[ -f status ] && expected_status=$(cat status)
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  failed=1
fi
if ! cmp -s expected.out actual.masked; then
  echo "standard output differs (expected, actual):"
  diff <(od -c expected.out) <(od -c actual.masked) | head -40
  failed=1
fi
[ -f expected.err ] || : > expected.err
if ! cmp -s expected.err actual.err; then
  echo "standard error differs:"
  diff expected.err actual.err | head -20
  failed=1
fi
exit $failed
